/*
 * Moves the cursor between the cells of a table, and between a table and the text around it. A key
 * becomes a probe point, the cell found there becomes current in g_tableCtx, and its paragraphs
 * are then loaded as the text being edited, with the cursor set from a goal position. The
 * measuring this needs, from x to a character and from y to a line, is done here too. The order
 * matters: a cell is made current first, then its text is loaded, then the cursor is placed.
 */
#include "objects/table_nav.h"

#include "core/bridge/editor_services.h"
#include "core/bridge/status_line_hooks.h"
#include "core/char_metrics.h"
#include "core/code_text.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/cursor_moves.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/pagination.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/shape_pool.h"
#include "gfx/key_code.h"
#include "objects/frame_obj.h"
#include "objects/object_services.h"
#include "objects/table_cells.h"
#include "objects/table_ctx.h"
#include "render/dev_scale.h"
#include "render/doc_draw.h"
#include "render/view_services.h"
#include "storage/config.h"

#include <algorithm>

namespace qel {

// Links to the editor that may be unset: without enterBoxText no box can be entered, and without
// pushBackKey an Up or Down that leaves a table is used up by leaving it.
TableEditHooks g_tableEditHooks;

void resetTableEditHooks() {
    g_tableEditHooks = TableEditHooks{};
}

namespace {

// The glyph a paragraph end is drawn as when marks are shown.
constexpr TextCode kParaEndMarkGlyph = 13458;
// The horizontal probe step's base and the vertical one's, beside the margins.
constexpr int kProbeStepX = 1276;
constexpr int kProbeStepY = 250;
// The distance weight of the axis a key does not move along.
constexpr int kCrossAxisWeight = 1000;

// Where the search for a key starts and how it goes on while it finds nothing. acceptsSame lets it
// end in the cell it started from, as Home may; the plain arrow keys step on instead.
struct KeyProbe {
    int probeX = 0;
    int probeY = 0;
    int stepX = 0;
    int stepY = 0;
    int weightX = 1;
    int weightY = 1;
    bool acceptsSame = false;
};

bool probeForKey(int key, const CellRec& cell, int x, int y, int tableWidth, int tableHeight, KeyProbe& probe) {
    const TableCtx& table = g_tableCtx;
    // With a marginWidth of 100 the step is (100 + 1276) / 2 = 688.
    const int stepX = (table.marginWidth + kProbeStepX) / 2;
    const int stepY = table.marginHeight + kProbeStepY;
    switch (key) {
    case 0:
        probe = {x, y, 0, 0, 1, 1, true};
        return true;
    case kKeyHome:
        probe = {0, y, stepX, 0, 1, kCrossAxisWeight, true};
        return true;
    case kKeyEnd:
        probe = {tableWidth - 1, y, -stepX, 0, 1, kCrossAxisWeight, true};
        return true;
    case kKeyLeft:
        // The first point outside the cell is x - 1 on the left but x + width on the right, since
        // a cell ends just before that.
        probe = {cell.x - 1, y, -stepX, 0, 1, kCrossAxisWeight, false};
        return true;
    case kKeyRight:
        probe = {cell.x + cell.width, y, stepX, 0, 1, kCrossAxisWeight, false};
        return true;
    case kKeyUp:
        probe = {x, cell.y - 1, 0, -stepY, kCrossAxisWeight, 1, false};
        return true;
    case kKeyDown:
        probe = {x, cell.y + cell.height, 0, stepY, kCrossAxisWeight, 1, false};
        return true;
    case kKeyPgUp:
        // A step of -1 from 0 leaves the table at once, so PgUp gets a single probe; PgDn likewise
        // steps from height - 1 to height.
        probe = {x, 0, 0, -1, kCrossAxisWeight, 1, false};
        return true;
    case kKeyPgDn:
        probe = {x, tableHeight - 1, 0, 1, kCrossAxisWeight, 1, false};
        return true;
    default:
        return false;
    }
}

bool codesShownOnScreen() {
    return isScreenMode() && g_devScale.mode == kPrintNone && (g_config.get(cfg::kMarksShown) & 0x02) != 0;
}

// The advance of the code at index on the line, pen being where it starts.
int measureAdvance(const ParaNode* para, int line, int index, int pen) {
    const TextCode* text = paraText(para);
    const CharShape& shape = getCharShape(getCharShapeAt(para, index));
    const TextCode code = text[index];
    // The paragraph end takes the width of its mark glyph, with neither character spacing nor
    // justification added.
    if (code == kCodeParaEnd) {
        TextCode mark = kParaEndMarkGlyph;
        return getCharWidth(&mark, shape);
    }
    int width = isCtrlCode(code) && codesShownOnScreen() ? getCodeNameWidth(text + index, shape)
                                                         : getCharWidth(text + index, shape);
    int advance = width + getCharSpacing(code, width, shape);
    const LineRec* record = getLineRec(para, line);
    // A blank that starts at or past the right limit gets no extra width either.
    if (code != kFirstCharCode || pen >= record->rightLimit)
        return advance;
    // Blanks that open a line stay as they are; every other blank takes the justification extra.
    for (int i = index - 1; i >= record->start; --i) {
        // On a line of blank, blank, letter, blank with a justifyExtra of 3, the walk back finds
        // the letter only for the last blank, so that one alone grows by 3.
        if (text[i] != kFirstCharCode)
            return advance + record->justifyExtra;
    }
    return advance;
}

// The end is exclusive: where the next line starts, or the paragraph's length for its last line.
int lineEnd(const ParaNode* para, int line) {
    return line + 1 < para->lineCount ? getLineRec(para, line + 1)->start : para->length;
}

// A code may take several units, so end - 1 can lie inside one. For a line from 10 to 14 holding
// codes of length 1 and 3 the walk gives 11. An empty line gives its start.
int lastCodeOfLine(const ParaNode* para, int line) {
    const TextCode* text = paraText(para);
    const int end = lineEnd(para, line);
    int last = getLineRec(para, line)->start;
    for (int i = last; i < end; i += getCodeLength(text[i]))
        last = i;
    return last;
}

// Leaves the table the cursor keys walked out of.
void leaveTableByKey(int key) {
    TableCtx& table = g_tableCtx;
    BoxObj* box = table.box;
    g_editState.statusDirty = true;
    if (!box)
        return;
    EditState& state = g_editState;
    if (box->anchorKind != kAnchorChar) {
        leaveDocSubText(false);
        return;
    }
    // rememberedX counts from the box body, and the margins make it an offset from the box's place
    // on its line. With 500, an outer margin of 100 and a cell margin of 50 it is 650, so a box at
    // 2000 gives a goalX of 2650 if the column is that wide.
    const int goal = table.rememberedX + box->outerMargins[kFrameLeft] + box->cellMargins[kFrameLeft];
    leaveDocSubText(false);
    if (state.cursorPara) {
        LinePos pos = makeTextPos(state.cursorPara, state.cursorLine);
        findPosPage(pos);
        // The goal is taken from the box's left edge on its line, within the column.
        int index = state.cursorIndex;
        const int codeX = findCharAtX(kMeasureToIndex, 0, state.cursorPara, state.cursorLine, index);
        state.goalX = std::clamp(codeX + goal, 0, std::max(state.colWidth, 0));
        state.scrollReq |= kScrollKeepGoalX;
    }
    // Up and Down are handed back to be handled again in the surrounding text, Right steps on by
    // one character, and Left leaves the cursor where it is.
    if (key == kKeyUp || key == kKeyDown) {
        if (g_tableEditHooks.pushBackKey)
            g_tableEditHooks.pushBackKey(key);
    } else if (key == kKeyRight) {
        moveCharRight();
    }
}

} // namespace

bool cursorKeysCrossTables() {
    // The stored byte is 0 while the option is on.
    return g_config.get(cfg::kEnterTables) == 0;
}

// Makes the cell a key leads to current. True means that the key left the table; false covers both
// a move and no move, and the caller loads the text. x and y hold the remembered point and follow
// the move. With stay set the search ends after its first probe, even in the same cell.
bool moveCellByKey(int key, int& x, int& y, bool leaveAllowed, bool stay) {
    TableCtx& table = g_tableCtx;
    BoxObj* box = table.box;
    const CellRec* cur = getCurCell();
    if (!box || !cur)
        return false;
    const int width = box->contentWidth;
    const int height = box->contentHeight;
    KeyProbe probe;
    if (!probeForKey(key, *cur, x, y, width, height, probe))
        return false;
    const int start = table.curCell;
    const int exclude = key == 0 ? -1 : start;
    // For a key the first probe is an exact one; the probes after it settle for the nearest cell.
    bool exactOnly = key != 0;
    int rowStep = cur->height;
    for (;;) {
        int found = findNearestCell(probe.probeX, probe.probeY, probe.weightX, probe.weightY, exactOnly, exclude,
                                    probe.stepX, probe.stepY);
        exactOnly = false;
        if (found >= 0)
            table.curCell = found;
        if (table.curCell != start || probe.acceptsSame || stay) {
            const CellRec& cell = box->cells[table.curCell];
            // A coordinate the search did not alter keeps its value, so repeated Down keys hold
            // their column across cells of different widths, while Right sets x to the new cell's
            // left edge.
            if (probe.probeX != x)
                x = cell.x;
            if (probe.probeY != y)
                y = cell.y;
            return false;
        }
        if (probe.stepX == 0 && probe.stepY == 0)
            break;
        probe.probeX += probe.stepX;
        probe.probeY += probe.stepY;
        // Off the left end the search goes on at the right end, one step higher. With margins of
        // 100 and 50, a y of 600 and a cell at x 0, Left probes at -1, steps to -689 and wraps to
        // width - 1 at y 300.
        if (probe.probeX < 0) {
            probe.probeX = width - 1;
            probe.probeY -= table.marginHeight + kProbeStepY;
        } else if (probe.probeX >= width) {
            probe.probeX = 0;
            // The first wrap goes down by the height of the starting cell, later ones by the fixed
            // step.
            probe.probeY += rowStep;
            rowStep = table.marginHeight + kProbeStepY;
        }
        if (probe.probeY < 0 || probe.probeY >= height)
            break;
    }
    table.curCell = start;
    if (!leaveAllowed || key == 0)
        return false;
    leaveTableByKey(key);
    return true;
}

// Works in two ways on one line. With kMeasureToIndex it adds up advances and returns where index
// starts, or its distance from the line's left with kAdvancesOnly; x is not used. Otherwise it
// writes the picked index and returns where that code starts. A null paragraph or a line out of
// range gives 0 and leaves index alone, so callers set it first.
int findCharAtX(int flags, int x, const ParaNode* para, int line, int& index) {
    if (!para || line < 0 || line >= std::max<int>(para->lineCount, 1))
        return 0;
    const LineRec* record = getLineRec(para, line);
    const TextCode* text = paraText(para);
    const int first = record->start;
    const int last = lastCodeOfLine(para, line);
    const int left = std::max(record->leftStart, record->leftLimit);
    int pen = left;
    if (flags & kMeasureToIndex) {
        for (int i = first; i < index && i <= last; i += getCodeLength(text[i]))
            pen += measureAdvance(para, line, i, pen);
        return (flags & kAdvancesOnly) ? pen - left : pen;
    }
    if (x < left) {
        index = first;
        return pen;
    }
    for (int i = first; i <= last; i += getCodeLength(text[i])) {
        const int advance = measureAdvance(para, line, i, pen);
        // With two codes of advance 100 starting at 0, an x of 60 is past the middle of the first
        // and picks the second; with kPickHolding it picks the first, which covers it.
        const bool holds = (flags & kPickHolding) ? x < pen + advance : x < pen + advance / 2;
        if (holds) {
            index = i;
            return pen;
        }
        // Leaving before the pen moves keeps the result at the start of the last code, also for an
        // x beyond the line.
        if (i == last)
            break;
        pen += advance;
    }
    index = last;
    return pen;
}

// Adds up line heights from 0 at the top of the first line until a line's band holds y, then picks
// the character at x in it. Both coordinates are therefore relative to the text, not to the cell
// or the table.
void findLineAtY(int flags, ParaNode* para, int line, const ParaNode* lastPara, int lastLine, int x, int y,
                 CodePos& pos, int& outLine) {
    ParaNode* foundPara = para;
    int foundLine = line;
    ParaNode* walkPara = para;
    int walkLine = line;
    int top = 0;
    for (;;) {
        const bool isLast = walkPara == lastPara && walkLine == lastLine;
        int bottom = top + getLineHeight(walkPara, walkLine);
        // The gap below a line and the space above the next paragraph count towards the upper
        // line, so the bands meet and a y between two lines still finds one.
        if (!isLast)
            bottom += getLineGap(walkPara, walkLine);
        if (walkLine + 1 >= walkPara->lineCount && !isLast && walkPara->next)
            bottom += getParaShapeOf(walkPara->next).spaceAbove;
        if (y >= top && y < bottom) {
            foundPara = walkPara;
            foundLine = walkLine;
            break;
        }
        if (isLast || !nextLineBeforeHead(walkPara, walkLine))
            break;
        top = bottom;
    }
    int index = 0;
    const int pen = findCharAtX(flags & kPickHolding, x, foundPara, foundLine, index);
    // Past the middle of a wrapped line's last character the cursor belongs after it, where the
    // next line starts.
    const bool lastLineOfPara = foundLine + 1 >= foundPara->lineCount;
    // If the last code is at index 9, starts at 900 and has an advance of 100, an x of 950 gives
    // index 10. outLine stays on the upper line, which index 10 alone would not tell.
    if (!(flags & kMeasureToIndex) && !lastLineOfPara && index == lastCodeOfLine(foundPara, foundLine) &&
        x >= pen + measureAdvance(foundPara, foundLine, index, pen) / 2)
        index = lineEnd(foundPara, foundLine);
    pos = {foundPara, index};
    outLine = foundLine;
}

// Makes the current cell's paragraphs the text being edited, with the cursor at their start.
// curCell must be set before; without a box, cell or text nothing changes.
void loadCellText() {
    TableCtx& table = g_tableCtx;
    CellRec* cell = getCurCell();
    if (!table.box || !cell || !cell->text)
        return;
    EditState& state = g_editState;
    g_docWindows.subText.cell = table.curCell;
    // Requests still pending for the table are kept across the change of list and the page table
    // reset, so that they are not lost.
    const uint8_t redraw = table.redrawBits;
    const bool relayout = table.needsRelayout;
    useParaList(cell->text);
    resetPageTable();
    table.redrawBits = redraw;
    table.needsRelayout = relayout;
    // The lower bound gives a cell narrower than its margins a line width to work with.
    enterSingleColumn(std::max(cell->width - table.marginWidth, kMinLineWidth));
    state.cursorPara = cell->text;
    state.cursorIndex = 0;
    state.cursorLine = 0;
    setCursor(cell->text, 0);
    state.statusDirty = true;
}

// x and y count from the cell's corner, as a pick in drawCell records them; the left margin and
// the text top, centring included, are taken off here.
void placeCursorInCell(int x, int y) {
    const TableCtx& table = g_tableCtx;
    const CellRec* cell = getCurCell();
    if (!table.box || !cell || !cell->text)
        return;
    ParaNode* head = cell->text;
    // The head's prev leads round to the last paragraph; a head without one stands alone.
    ParaNode* last = head->prev ? head->prev : head;
    const int textX = x - table.box->cellMargins[kFrameLeft];
    const int textY = y - getCellTextTop(*cell);
    CodePos pos;
    int line = 0;
    findLineAtY(0, head, 0, last, std::max<int>(last->lineCount - 1, 0), textX, textY, pos, line);
    setCursor(pos.para, pos.index);
    // Set after setCursor, and with the flag to keep it, so that the goal is the x asked for and
    // not the start of the character found.
    g_editState.goalX = textX;
    g_editState.scrollReq |= kScrollKeepGoalX;
}

void gotoCellByKey(int key) {
    TableCtx& table = g_tableCtx;
    if (g_docWindows.editCtx != kEditTable || !table.box)
        return;
    // During a block no text is loaded; the column width is just matched to the current cell.
    if (g_editState.blockMode != kBlockNone || table.blockActive) {
        if (const CellRec* cell = getCurCell())
            enterSingleColumn(std::max(cell->width - table.marginWidth, kMinLineWidth));
        return;
    }
    // True means the table has been left, and loading a cell's text now would pull the editor back
    // into it.
    if (key != 0 && moveCellByKey(key, table.rememberedX, table.rememberedY, cursorKeysCrossTables(), false))
        return;
    loadCellText();
    const CellRec* cell = getCurCell();
    if (!cell || !cell->text)
        return;
    ParaNode* head = cell->text;
    const int goal = g_editState.goalX;
    // Up enters on the last line and Down on the first, at the same goal. Left enters at the end
    // of the text, and other keys keep the start set by loadCellText.
    if (key == kKeyUp || key == kKeyPgUp) {
        ParaNode* last = head->prev ? head->prev : head;
        int index = 0;
        findCharAtX(0, goal, last, std::max<int>(last->lineCount - 1, 0), index);
        setCursor(last, index);
        g_editState.goalX = goal;
        g_editState.scrollReq |= kScrollKeepGoalX;
    } else if (key == kKeyDown || key == kKeyPgDn) {
        int index = 0;
        findCharAtX(0, goal, head, 0, index);
        setCursor(head, index);
        g_editState.goalX = goal;
        g_editState.scrollReq |= kScrollKeepGoalX;
    } else if (key == kKeyLeft) {
        ParaNode* last = head->prev ? head->prev : head;
        setCursorParaEnd(last);
    }
}

// Goes by index in the cell array, not by position, and does not wrap: with no further cell it
// returns false and the current one stays.
bool gotoNextCell(bool includeProtected) {
    TableCtx& table = g_tableCtx;
    BoxObj* box = table.box;
    if (!box || box->boxKind != kBoxTable || !box->cells)
        return false;
    const PaginationState& pages = g_editState.pagination;
    // Outstanding layout is finished while the old cell is still current, before another text
    // takes its place.
    if (pages.pending || pages.paused || table.needsRelayout) {
        paginateUpTo(-1, false);
        relayoutTable(0);
    }
    for (int i = table.curCell + 1; i < box->cellCount; ++i) {
        const CellRec& cell = box->cells[i];
        if (!cell.live || (cell.isProtected && !includeProtected))
            continue;
        table.curCell = i;
        loadCellText();
        return true;
    }
    return false;
}

// One step of a walk over the selected cells, or the current cell alone without a block. The
// caller starts with walk.state 0 and calls until it gets false; that last call returns to the
// starting cell, so a walk given up early does not.
bool selectNextCell(CellWalk& walk) {
    TableCtx& table = g_tableCtx;
    if (!table.box || g_docWindows.editCtx != kEditTable)
        return false;
    if (walk.state == 0)
        walk.startCell = table.curCell;
    int cell = nextSelectedCell(walk.state);
    if (cell < 0) {
        table.curCell = walk.startCell;
        loadCellText();
        return false;
    }
    table.curCell = cell;
    loadCellText();
    CellRec& rec = table.box->cells[cell];
    rec.marks |= kCellMarkForRedraw;
    ParaNode* head = rec.text;
    ParaNode* last = head->prev ? head->prev : head;
    EditState& state = g_editState;
    state.blockStartPara = head;
    state.blockStartIndex = 0;
    state.blockEndPara = last;
    // The length includes the paragraph end code: for a length of 5 the block ends at index 4,
    // where that code stands.
    state.blockEndIndex = last->length - 1;
    return true;
}

void relayoutAllCells(BoxObj* box) {
    if (!box)
        return;
    TableCtx& table = g_tableCtx;
    BoxObj* saved = setCurBox(box);
    if (saved == box && g_docWindows.editCtx == kEditTable) {
        if (const CellRec* cell = getCurCell())
            enterSingleColumn(std::max(cell->width - table.marginWidth, kMinLineWidth));
    }
    relayoutCellTexts(box);
    // Set again so that relayoutTable works on this box whichever one the text pass left current;
    // the box that was current at the start comes back at the end.
    setCurBox(box);
    table.needsRelayout = true;
    relayoutTable(0);
    setCurBox(saved);
    invalidateView(kRepaintView, nullptr, 0);
}

bool enterTable(BoxObj* box, int x, int y, bool noRedraw, int key) {
    if (!box || !box->cells || box->cellCount <= 0)
        return false;
    TableCtx& table = g_tableCtx;
    if (box->boxKind == kBoxEquation) {
        setCurBox(box);
        table.curCell = 0;
        return g_tableEditHooks.enterBoxText && g_tableEditHooks.enterBoxText(box, kSubEquation);
    }
    setCurBox(box);
    table.curCell = 0;
    int probeX = x;
    int probeY = y;
    // An arrow key replaces the given point with the side it enters from: Up keeps x and takes the
    // bottom, Left takes the top right corner. A contentHeight of 2000 is one past the end and is
    // clamped to 1999.
    switch (key) {
    case kKeyUp:
        probeY = box->contentHeight;
        break;
    case kKeyLeft:
        probeX = box->contentWidth;
        probeY = 0;
        break;
    case kKeyRight:
        probeX = 0;
        probeY = 0;
        break;
    case kKeyDown:
        probeY = 0;
        break;
    default:
        break;
    }
    probeX = std::clamp(probeX, 0, std::max(box->contentWidth - 1, 0));
    probeY = std::clamp(probeY, 0, std::max(box->contentHeight - 1, 0));
    selectCellAt(probeX, probeY);
    table.rememberedX = probeX;
    table.rememberedY = probeY;
    table.drawnWidth = box->contentWidth;
    table.drawnHeight = box->contentHeight;
    if (!noRedraw)
        invalidateView(kRepaintView, nullptr, 0);
    // On a refusal the box and the selected cell stay current although false is returned.
    if (!g_tableEditHooks.enterBoxText || !g_tableEditHooks.enterBoxText(box, kSubBoxCell))
        return false;
    // Cleared before loadCellText, which carries needsRelayout over and would keep an old request
    // alive.
    table.droppedCount = 0;
    table.needsRelayout = false;
    g_docWindows.editCtx = kEditTable;
    loadCellText();
    const CellRec* cell = getCurCell();
    if (!cell || !cell->text)
        return true;
    ParaNode* head = cell->text;
    ParaNode* last = head->prev ? head->prev : head;
    // From the box body to the cell's text: a probe at 1500 in a cell at 1000 with a left margin
    // of 50 gives 450.
    const int cellGoal = probeX - cell->x - box->cellMargins[kFrameLeft];
    if (key == kKeyUp || key == kKeyDown) {
        ParaNode* para = key == kKeyUp ? last : head;
        const int line = key == kKeyUp ? std::max<int>(para->lineCount - 1, 0) : 0;
        int index = 0;
        findCharAtX(0, cellGoal, para, line, index);
        setCursor(para, index);
        g_editState.goalX = cellGoal;
    } else if (key == kKeyLeft) {
        setCursorParaEnd(last);
    }
    return true;
}

bool enterTableAtCursor(int x, int key) {
    const EditState& state = g_editState;
    if (g_docWindows.editCtx != kEditMainText || !cursorKeysCrossTables() || codesShownOnScreen())
        return false;
    ParaNode* para = state.cursorPara;
    // The code at length - 1 is the paragraph end, so a cursor there has no box to enter.
    if (!para || state.cursorIndex < 0 || state.cursorIndex >= para->length - 1)
        return false;
    const TextCode* code = paraText(para) + state.cursorIndex;
    if (*code != kCodeBox)
        return false;
    auto* box = getCodePayload<BoxObj>(code);
    if (!box || box->anchorKind != kAnchorChar || box->boxKind == kBoxEquation)
        return false;
    // The box's left edge on its line, so that x becomes a point of the box body.
    int index = state.cursorIndex;
    const int codeX = findCharAtX(kMeasureToIndex, 0, para, state.cursorLine, index);
    const int bodyX = x - codeX - box->outerMargins[kFrameLeft];
    // The arrow keys choose y in enterTable, so 0 serves for them.
    return enterTable(box, bodyX, 0, false, key);
}

} // namespace qel
