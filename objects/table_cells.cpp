/*
 * Creates framed objects at the cursor, builds the cell arrays of boxes and fills cells with text.
 * A new table starts as a local BoxObj: initNewFrame sets its defaults, initTableByWidths sizes it
 * and makes its cells, then a box code is inserted and the box moves into that code's payload.
 * Until that move the cells belong to the local box, and a failure frees them there. Position,
 * column width and typing shape come from g_editState, so the cursor must stand at the target
 * first. The filling methods work on existing cells and set relayout flags that the table context
 * picks up later.
 */
#include "objects/table_cells.h"

#include "base/error_state.h"
#include "base/memory.h"
#include "core/char_metrics.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/frame_size.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/para_edit.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payload_transfer.h"
#include "core/payloads.h"
#include "core/shape_pool.h"
#include "objects/table_ctx.h"
#include "storage/config.h"

#include <algorithm>
#include <vector>

namespace qel {

namespace {

constexpr int kLineThickness = 8;
constexpr int kSolidShade = 100;

// The width of the cursor's column.
int cursorTextWidth() {
    // A page column width of zero or less counts as unknown, and the width kept in the edit state
    // is used instead.
    int width = calcPageColumns(g_editState.cursorPos.page);
    return width > 0 ? width : g_editState.colWidth;
}

// Room on the cursor's line: the text width less the cursor's x and the paragraph's right margin.
int cursorLineRoom() {
    const EditState& state = g_editState;
    int right = state.cursorPara ? getParaShapeOf(state.cursorPara).rightMargin : 0;
    return cursorTextWidth() - state.cursorX - right;
}

// Values outside 0 to kMaxCellCoord become the nearer bound, so a negative room turns into 0 and
// not into a wrapped 16-bit number.
int16_t clampUnits(int value) {
    return static_cast<int16_t>(std::clamp(value, 0, kMaxCellCoord));
}

void setButtonDefaults(BoxObj& box) {
    box.outerMargins = {kButtonSideMargin, kButtonSideMargin, 0, 0};
    if (box.boxKind == kBoxTextButton) {
        box.cellMargins[kFrameLeft] = kButtonSideMargin;
        box.cellMargins[kFrameRight] = kButtonSideMargin;
    }
    // Both sizes are built from the inner margins as they stand now, so those must be set before
    // this call. The height follows the typing size, so the button fits one line of text.
    box.contentWidth = clampUnits(box.innerMargins[kFrameLeft] + box.innerMargins[kFrameRight] + kNewFrameSize);
    box.contentHeight = clampUnits(getPendingFontSize() + box.innerMargins[kFrameTop] + box.innerMargins[kFrameBottom]);
}

void initBoxDefaults(BoxObj& box, int kind) {
    box.boxKind = static_cast<uint8_t>(kind);
    switch (kind) {
    case kBoxTable:
        box.number = 1;
        box.outerMargins = {kTableMargin, kTableMargin, kTableMargin, kTableMargin};
        box.cellMargins = {kTableMargin, kTableMargin, kTableMargin, kTableMargin};
        break;
    case kBoxTextBox: {
        // The outer margins here are still the general ones from initNewFrame, since this case
        // does not replace them.
        int sides = box.innerMargins[kFrameLeft] + box.innerMargins[kFrameRight] + box.outerMargins[kFrameLeft] +
                    box.outerMargins[kFrameRight] + kRoomAllowance;
        int room = cursorLineRoom() - sides;
        // Too little room is left beside the cursor, so the width is measured from the column's
        // left edge instead. Column 9000, cursor x 8900, no right or inner margins: sides are 213
        // + 213 + 71 = 497 and room is -397, below 426, so 8900 is added back and the box becomes
        // 8503 wide.
        if (room < 2 * box.outerMargins[kFrameLeft])
            room += g_editState.cursorX;
        box.contentWidth = clampUnits(room);
        int height = getPendingFontSize() + box.innerMargins[kFrameTop] + box.innerMargins[kFrameBottom];
        box.contentHeight = clampUnits(std::max(height, kNewFrameSize));
        break;
    }
    case kBoxEquation:
        box.captionPos = kNewEquationCaptionPos;
        box.number = 1;
        setButtonDefaults(box);
        break;
    default:
        setButtonDefaults(box);
        break;
    }
}

void initLineDefaults(LineObj& line) {
    line.anchorKind = kAnchorPara;
    line.wrapKind = kFlowTransparent;
    int width = cursorTextWidth();
    line.x1 = 0;
    line.y1 = 0;
    // The end point is inclusive: a column of 9000 units gives x2 = 8999. The y values set here
    // are replaced at the end of initNewFrame.
    line.x2 = clampUnits(width - 1);
    line.y2 = 0;
    line.thickness = kLineThickness;
    line.shade = kSolidShade;
    line.colour = 0;
}

// The look of the previous frame of the same code (and box kind) before the cursor.
void takeOverPrevFrame(FrameObj& frame, int code, int kind) {
    CodePos pos;
    TextCode* found = nullptr;
    // The box kind takes part in the search for boxes alone, so a new table copies from an earlier
    // table and not from a text box.
    if (!findPrevCodeEx(code, code == kCodeBox ? kind : -1, -1, &pos, &found) || !found)
        return;
    const FrameObj* prev = getCodeFrame(found);
    // If the search finds the code that holds this very frame, there is nothing to take over.
    if (!prev || prev == &frame)
        return;
    // These values replace the defaults set earlier. The content size and a box's cell margins are
    // not copied and keep their new-object values.
    frame.anchorKind = prev->anchorKind;
    frame.wrapKind = prev->wrapKind;
    frame.hPos = prev->hPos;
    frame.vPos = prev->vPos;
    frame.flags = prev->flags;
    frame.outerMargins = prev->outerMargins;
    frame.innerMargins = prev->innerMargins;
    // Caption placement is taken over for pictures and tables. Other boxes keep their default,
    // such as kNewEquationCaptionPos for an equation.
    if (code == kCodePicture || (code == kCodeBox && kind == kBoxTable)) {
        frame.sideCaptionWidth = prev->sideCaptionWidth;
        frame.captionPos = prev->captionPos;
    }
}

// Frees the cells of a box that no code holds yet.
void dropBuiltCells(BoxObj& box) {
    freeCellTexts(&box, box.cellCount, true, kOwnerNone);
}

// Allocates the cleared cell array of a box being built; false with error 50.
bool allocBuiltCells(BoxObj& box, int count) {
    if (count <= 0 || count > kMaxCellCoord)
        return false;
    auto* array = static_cast<CellRec*>(allocMem(static_cast<std::size_t>(count) * sizeof(CellRec)));
    if (!array)
        return false;
    // allocMem returns raw storage, so each record is constructed in place. With all slots in a
    // defined state, buildCells can stop halfway and still hand the full cellCount to
    // dropBuiltCells.
    for (int i = 0; i < count; ++i)
        new (&array[i]) CellRec{};
    box.cells = array;
    box.cellCount = static_cast<int16_t>(count);
    return true;
}

// Inserts a box code at the cursor and moves the built box into its payload, keeping the
// payload's caption ring; `built` is left without cells either way.
BoxObj* placeBuiltBox(BoxObj& built) {
    if (!insCodeAtCursor(kCodeBox)) {
        dropBuiltCells(built);
        return nullptr;
    }
    // The cursor is expected to stand on the inserted code, so its index leads straight to the new
    // payload.
    TextCode* code = paraText(g_editState.cursorPara) + g_editState.cursorIndex;
    auto* payload = getCodePayload<BoxObj>(code);
    // The assignment below overwrites the whole payload, including the pointer to the caption ring
    // made with the code. Without this copy that ring would be lost.
    ParaNode* caption = payload->caption;
    *payload = built;
    payload->caption = caption;
    payload->nextFrame = nullptr;
    payload->nextCaptioned = nullptr;
    // Payload and built point at the same array after the assignment. Clearing built leaves the
    // payload as the one owner, so dropping built later cannot free the placed cells.
    built.cells = nullptr;
    built.cellCount = 0;
    return payload;
}

// The cells of a new box: rows of the given heights, columns of the given widths.
bool buildCells(BoxObj& box, int kind, int rows, int cols, std::span<const int> widths, int rowHeight) {
    if (!allocBuiltCells(box, rows * cols))
        return false;
    int contentHeight = getPendingFontSize() + box.cellMargins[kFrameTop] + box.cellMargins[kFrameBottom];
    // The centring setting is asked for tables and equations; cells of other box kinds are centred
    // regardless of it.
    bool centred = kind == kBoxTable || kind == kBoxEquation ? g_config.get(cfg::kCentreTables) != 0 : true;
    int y = 0;
    for (int row = 0; row < rows; ++row) {
        int x = 0;
        for (int col = 0; col < cols; ++col) {
            // Cells are stored row by row. With 3 columns, index 4 is row 1, column 1, at x =
            // widths[0] and y = rowHeight.
            int index = row * cols + col;
            int width = kind == kBoxTable ? widths[static_cast<std::size_t>(col)] : box.contentWidth;
            int height = kind == kBoxTable ? rowHeight : box.contentHeight;
            // On failure the rings already given to earlier cells go with the array, and the
            // caller gets a box without usable cells.
            if (!initCell(&box, index, x, y, width, height, contentHeight, true)) {
                dropBuiltCells(box);
                return false;
            }
            CellRec& cell = box.cells[index];
            cell.live = 1;
            cell.centred = centred ? 1 : 0;
            // A set height keeps relayoutTable from shrinking the single cell of a button or text
            // box down to its text, because the target there is the larger of content height and
            // set height.
            if (kind != kBoxTable)
                cell.setHeight = box.contentHeight;
            x += width;
        }
        y += rowHeight;
    }
    calcFrameSize(&box);
    return true;
}

// The line of the paragraph in which unit `index` lies.
int lineOfIndex(ParaNode* para, int index) {
    int line = 0;
    while (line + 1 < para->lineCount && getLineRec(para, line + 1)->start <= index)
        ++line;
    return line;
}

} // namespace

int getPendingFontSize() {
    int size = g_editState.pendingCharShape.size;
    return size > 0 ? size : makeDefaultCharShape().size;
}

void initNewFrame(FrameObj* frame, int code, int kind) {
    if (!frame)
        return;
    const EditState& state = g_editState;
    frame->ownerCode = static_cast<int16_t>(code);
    frame->anchorKind = kAnchorChar;
    frame->keepLineSpacing = 1;
    frame->placedX = clampUnits(state.cursorX);
    frame->placedY = clampUnits(state.cursorPos.y);
    frame->contentWidth = kNewFrameSize;
    frame->contentHeight = kNewFrameSize;
    // A line object has no surrounding margins or text gap set here; the other kinds get the
    // general ones, which initBoxDefaults may replace.
    if (code != kCodeLine) {
        frame->textGap = kNewFrameMargin;
        frame->outerMargins = {kNewFrameMargin, kNewFrameMargin, kNewFrameMargin, kNewFrameMargin};
    }
    switch (code) {
    case kCodeBox:
        initBoxDefaults(*static_cast<BoxObj*>(frame), kind);
        break;
    case kCodePicture:
        frame->number = 1;
        frame->flags |= kFramePictureBorder;
        break;
    case kCodeLine:
        initLineDefaults(*static_cast<LineObj*>(frame));
        break;
    default:
        break;
    }
    // This has to follow the defaults, or they would overwrite what was taken over, and it has to
    // come before the line's y below, because it can change the anchor kind that y depends on.
    takeOverPrevFrame(*frame, code, kind);
    if (code == kCodeLine) {
        // A new line runs across the column at the cursor, in its anchor's coordinates.
        auto* line = static_cast<LineObj*>(frame);
        line->y1 = line->y2 = clampUnits(getCursorYFromAnchor(line->anchorKind));
    }
    calcFrameSize(frame);
}

int getCursorYFromAnchor(int anchor) {
    const EditState& state = g_editState;
    const PageSetup& setup = curDocSlot().pageSetup;
    switch (anchor) {
    case kAnchorPage:
        return state.cursorPos.y;
    case kAnchorPaper:
        // The cursor's y counts from the top of the page text, so the margins above it are added.
        // With y 300, top margin 1000 and header margin 500, the result is 1800.
        return state.cursorPos.y + setup.margins[kMarginTop] + setup.margins[kMarginHeader];
    default:
        // A paragraph's frame is placed below the anchor's line, a character's on it.
        return 0;
    }
}

bool initCell(BoxObj* box, int cell, int x, int y, int width, int height, int contentHeight, bool withRing) {
    CellRec& rec = box->cells[cell];
    ParaNode* ring = rec.text; // a reserved slot keeps the ring it was given
    // The slot's earlier ring is replaced without being freed, so a caller that passes withRing
    // must hand in a slot that holds none. The ring is made before the record is touched, so a
    // failure leaves the slot as it was.
    if (withRing) {
        ring = newParaRing();
        if (!ring)
            return false;
        applyPendingCharShape(ring);
    }
    // The whole record is reset, the live flag included. Callers such as buildCells and addCell
    // set live, centring and look after this call.
    rec = CellRec{};
    rec.text = ring;
    rec.x = clampUnits(x);
    rec.y = clampUnits(y);
    rec.width = clampUnits(width);
    rec.height = clampUnits(height);
    rec.contentHeight = clampUnits(contentHeight);
    rec.marks = kCellMarkForRedraw;
    rec.centred = 1;
    rec.borders = {1, 1, 1, 1};
    // Redraw bits belong to the current table, so a box still being built leaves them alone.
    if (box == g_tableCtx.box)
        g_tableCtx.redrawBits |= kTableRedrawCells;
    return true;
}

BoxObj* initBoxCells(BoxObj& built, int kind, int rows, int cols) {
    if (rows <= 0 || cols <= 0)
        return nullptr;
    built.boxKind = static_cast<uint8_t>(kind);
    // Boxes other than tables have exactly one cell, whatever counts were passed.
    if (kind != kBoxTable)
        rows = cols = 1;
    int marginSum = built.cellMargins[kFrameLeft] + built.cellMargins[kFrameRight];
    int room = cursorLineRoom() - built.outerMargins[kFrameLeft] - built.outerMargins[kFrameRight] - kRoomAllowance;
    // The room is shared equally and the remainder is dropped: 1000 units over 3 columns give 333
    // each. The lower bound keeps room for text beside the cell margins, so a table with many
    // columns can become wider than the line.
    int width = std::max(room / cols, marginSum + kMinCellTextWidth);
    int rowHeight = getPendingFontSize() + built.cellMargins[kFrameTop] + built.cellMargins[kFrameBottom];
    if (kind == kBoxTable) {
        // The products are checked before they are stored in 16-bit fields and before any cell is
        // allocated.
        if (static_cast<long>(width) * cols > kMaxCellCoord || static_cast<long>(rowHeight) * rows > kMaxCellCoord)
            return nullptr;
        built.contentWidth = static_cast<int16_t>(width * cols);
        built.contentHeight = static_cast<int16_t>(rowHeight * rows);
    } else {
        rowHeight = built.contentHeight;
    }
    std::vector<int> widths(static_cast<std::size_t>(cols), width);
    if (!buildCells(built, kind, rows, cols, widths, rowHeight))
        return nullptr;
    return placeBuiltBox(built);
}

BoxObj* initTableByWidths(BoxObj& built, int rows, int cols, std::span<const int32_t> widths) {
    // More widths than columns are accepted and the extra ones are ignored; fewer are refused.
    if (rows <= 0 || cols <= 0 || static_cast<int>(widths.size()) < cols)
        return nullptr;
    built.boxKind = kBoxTable;
    long total = 0;
    std::vector<int> columns;
    for (int col = 0; col < cols; ++col) {
        int32_t width = widths[static_cast<std::size_t>(col)];
        if (width <= 0 || width > kMaxCellCoord)
            return nullptr;
        total += width;
        columns.push_back(width);
    }
    int rowHeight = getPendingFontSize() + built.cellMargins[kFrameTop] + built.cellMargins[kFrameBottom];
    if (total > kMaxCellCoord || static_cast<long>(rowHeight) * rows > kMaxCellCoord)
        return nullptr;
    built.contentWidth = static_cast<int16_t>(total);
    built.contentHeight = static_cast<int16_t>(rowHeight * rows);
    if (!buildCells(built, kBoxTable, rows, cols, columns, rowHeight))
        return nullptr;
    // Tables made from given widths are centred even where the setting read by buildCells says
    // otherwise.
    for (int i = 0; i < built.cellCount; ++i)
        built.cells[i].centred = 1;
    return placeBuiltBox(built);
}

void removeCodeAtCursor() {
    ParaNode* para = g_editState.cursorPara;
    int at = g_editState.cursorIndex;
    // The payload is freed while its code still stands in the text. After the cut the same range
    // would cover the units that followed the code. The mask is rebuilt last, from the text that
    // remains.
    freeCodesInRange(para, at, at + CtrlCodeLengths[kCodeBox], kOwnerNone);
    cutParaUnits(para, at, CtrlCodeLengths[kCodeBox]);
    updateCodeMask(para);
}

bool isolateFrameCode() {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    if (!para)
        return false;
    int at = state.cursorIndex;
    int end = at + CtrlCodeLengths[kCodeBox];
    // The last unit of a paragraph is its end code, so a frame code directly before it has nothing
    // after it to split off. With the code at 5 taking 8 units in a paragraph of 20, end is 13,
    // below 19, and a split is needed.
    bool splitAfter = end < para->length - 1;
    // The tail is split off first. Splitting before the code first would move the code to another
    // paragraph and make both para and end wrong for the second split.
    if (splitAfter && !splitPara(para, lineOfIndex(para, end), end))
        return false;
    if (at > 0) {
        if (!splitPara(para, lineOfIndex(para, at), at)) {
            // Joining the tail back undoes the first split, so the caller finds the text as it
            // was.
            if (splitAfter)
                joinParaWithNext(para, kOwnerDocument);
            return false;
        }
        // The second split put the code at the start of the following paragraph, and the cursor
        // moves along with it. removeCodeAtCursor and insTableByWidths rely on the cursor standing
        // on the code.
        state.cursorPara = para->next;
        state.cursorIndex = 0;
        state.cursorLine = 0;
    }
    return true;
}

BoxObj* insTableByWidths(int rows, int cols, std::span<const int32_t> widths) {
    if (!g_editState.cursorPara)
        return nullptr;
    BoxObj built;
    initNewFrame(&built, kCodeBox, kBoxTable);
    BoxObj* box = initTableByWidths(built, rows, cols, widths);
    if (!box)
        return nullptr;
    // initNewFrame may have copied another anchor from an earlier table. This table stands as a
    // character in its own paragraph, so the anchor is set again.
    box->anchorKind = kAnchorChar;
    box->placement = -1;
    box->ownerCode = kCodeBox;
    if (!isolateFrameCode()) {
        removeCodeAtCursor();
        return nullptr;
    }
    renumberDoc();
    box->relayout = 1;
    ParaNode* para = g_editState.cursorPara;
    // Isolating the code can shorten the paragraph before and create the one after, so both
    // neighbours are laid out too. Paragraphs form a ring: a lone paragraph is its own prev, and a
    // next equal to curText means the end was reached.
    if (para->prev != para)
        relayoutPara(para->prev, 0);
    relayoutPara(para, 0);
    if (para->next != g_editState.curText)
        relayoutPara(para->next, 0);
    markPagesDirty(para->prev, 0);
    setDocModified(kDocModified);
    layoutFrameText(box);
    g_tableCtx.repaintOnLeave = 2;
    return box;
}

BoxObj* newCellBlockBox(int count) {
    if (count <= 0 || count > kMaxCellCoord)
        return nullptr;
    auto* box = allocPayload<BoxObj>();
    if (!box)
        return nullptr;
    box->caption = newParaRing();
    bool made = box->caption && allocBuiltCells(*box, count);
    // The loop stops at the first ring that cannot be made; slots not reached still hold default
    // records when freeFrameObj takes the whole box down.
    for (int i = 0; made && i < count; ++i) {
        box->cells[i].text = newParaRing();
        made = box->cells[i].text != nullptr;
    }
    if (!made) {
        freeFrameObj(kCodeBox, box);
        return nullptr;
    }
    if (const BoxObj* current = g_tableCtx.box) {
        box->outerMargins = current->outerMargins;
        box->innerMargins = current->innerMargins;
        box->cellMargins = current->cellMargins;
    }
    box->ownerCode = kCodeBox;
    box->boxKind = kBoxTable;
    box->keepLineSpacing = 1;
    return box;
}

void freeFrameObj(int code, FrameObj* frame) {
    destroyPayloadObject(code, frame, kOwnerNone);
}

bool copyCellContent(BoxObj* box, int dst, const CellRec& src, int srcWidth, int direction) {
    if (!box || !box->cells || dst < 0 || dst >= box->cellCount)
        return false;
    // The copy is made before the old content is freed, so a failure leaves the cell unchanged. A
    // source without text yields an empty ring.
    ParaNode* copy = src.text ? copyParaRing(src.text, direction) : newParaRing();
    if (!copy)
        return false;
    CellRec& cell = box->cells[dst];
    freeParaList(cell.text, direction == kCopyIntoScrap ? kOwnerNone : kOwnerDocument);
    cell.text = copy;
    cell.colour = src.colour;
    cell.centred = src.centred;
    cell.borders = src.borders;
    cell.shading = src.shading;
    cell.diagonals = src.diagonals;
    // Line breaks depend on the width, so text from a cell of equal width needs no new layout. The
    // height is measured afterwards, when the lines are final.
    if (srcWidth != cell.width)
        layoutCellText(box, dst);
    updateCellHeight(box, dst);
    cell.marks |= kCellMarkForRedraw;
    return true;
}

bool fillCellFromText(BoxObj* box, int cell, std::span<const TextCode> codes) {
    if (!box || !box->cells || cell < 0 || cell >= box->cellCount || !box->cells[cell].text)
        return false;
    std::size_t n = codes.size();
    // A closing paragraph end in the input is dropped because one is appended below. Two
    // characters plus an end code give n = 2 and a length of 3, the same as without the end code.
    if (n > 0 && codes[n - 1] == kCodeParaEnd)
        --n;
    ParaNode* para = box->cells[cell].text;
    if (static_cast<int>(n) + 1 > kMaxCellCoord || !ensureParaCap(para, static_cast<int>(n) + 1, 0))
        return false;
    std::copy_n(codes.begin(), n, paraText(para));
    paraText(para)[n] = kCodeParaEnd;
    para->length = static_cast<int16_t>(n + 1);
    updateCodeMask(para);
    if (n > 0 && codes[0] == kCodeTab)
        para->codeMask |= 1u << kCodeTab;
    CellRec& rec = box->cells[cell];
    rec.live = 1;
    // The cell alone is flagged here. setCurBox raises the table's own flag from such cells when
    // the box becomes current.
    rec.needsRelayout = 1;
    rec.marks |= kCellMarkForRedraw;
    return true;
}

bool fillCellRowFromText(BoxObj* box, int row, int cols, std::span<const TextCode> text,
                         std::span<const SheetTabInfo> colInfo) {
    if (!box || !box->cells || row < 0 || cols <= 0 || (row + 1) * cols > box->cellCount)
        return false;
    std::size_t pos = 0;
    std::vector<TextCode> piece;
    // pos may equal the text size: after a trailing tab one more, empty, piece is looked at.
    // Columns beyond the last piece keep their cells as they are.
    for (int col = 0; col < cols && pos <= text.size(); ++col) {
        std::size_t end = pos;
        while (end < text.size() && text[end] != kCodeTab && text[end] != 0)
            ++end;
        piece.clear();
        const SheetTabInfo info =
            col < static_cast<int>(colInfo.size()) ? colInfo[static_cast<std::size_t>(col)] : SheetTabInfo{};
        // The tab code takes four units: the code, its width, a zero and the code again.
        if (info.tab)
            piece.insert(piece.end(), {kCodeTab, static_cast<TextCode>(info.width), 0, kCodeTab});
        std::size_t lead = piece.size();
        piece.insert(piece.end(), text.begin() + static_cast<std::ptrdiff_t>(pos),
                     text.begin() + static_cast<std::ptrdiff_t>(end));
        // An empty piece does not touch its cell, even where colInfo asks for a leading tab, so
        // the comparison is with the length before the text was added.
        if (piece.size() > lead && !fillCellFromText(box, row * cols + col, piece))
            return false;
        if (end >= text.size() || text[end] == 0)
            break;
        pos = end + 1;
    }
    return true;
}

void relayoutCellTexts(BoxObj* box) {
    if (!box || !box->cells)
        return;
    // The box is made current so that the layout works with its margins. Switching back recomputes
    // the table flag for the saved box, while the cell flags set here stay with this box until it
    // is current again.
    BoxObj* saved = setCurBox(box);
    for (int i = 0; i < box->cellCount; ++i) {
        CellRec& cell = box->cells[i];
        if (!cell.live || !cell.text)
            continue;
        cell.needsRelayout = 1;
        cell.marks |= kCellChanged;
        g_tableCtx.needsRelayout = true;
        layoutCellText(box, i);
    }
    setCurBox(saved);
}

} // namespace qel
