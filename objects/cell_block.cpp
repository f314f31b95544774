/*
 * Copies, cuts, clears and deletes marked cells of the current table, and pastes a scrap table
 * back beside its cells or over them. An operation lists the marked cells with their bounding
 * rectangle, then builds what it has to allocate (the copied table, empty text rings, the scrap
 * paragraph), and only then alters the table and the scrap. Pasting likewise duplicates the
 * scrap's texts before it replaces or adds cell texts. The functions share the current table
 * through g_tableCtx and the scrap ring through g_scrap, and they hand cells to each other as
 * indexes into the cell array.
 */
#include "objects/cell_block.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "base/memory.h"
#include "core/bridge/doc_ui_hooks.h"
#include "core/char_metrics.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/frame_size.h"
#include "core/line_breaker.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payload_transfer.h"
#include "core/payloads.h"
#include "core/scrap.h"
#include "gfx/key_code.h"
#include "objects/table_cells.h"
#include "objects/table_ctx.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qel {

using namespace qel::literals;

namespace {

constexpr int kErrCellsNotInLine = 87;
constexpr int kHelpPasteDirection = 470;
// The box code fills four units: the code itself, the handle between, and the code again as the
// last unit.
constexpr int kBoxCodeUnits = 4;

CellRec* curCells() {
    return g_tableCtx.box ? g_tableCtx.box->cells : nullptr;
}

// Zero without a table or without cells, so loops bounded by it never index the null that curCells
// gives then.
int curCount() {
    return g_tableCtx.box && g_tableCtx.box->cells ? g_tableCtx.box->cellCount : 0;
}

// Axis 0 is x and width, axis 1 is y and height. The edge is exclusive: a cell at 100 that is 50
// wide ends at 150, where its neighbour may begin.
int farEdge(const CellRec& cell, int axis) {
    return cellPos(cell, axis) + cellSize(cell, axis);
}

// A table made for the scrap holds texts copied to the scrap's side.
void freeScrapBox(BoxObj* box) {
    if (box)
        destroyPayloadObject(kCodeBox, box, kOwnerScrap);
}

bool isMarked(const CellRec& cell) {
    return cell.live && (cell.marks & kCellSelected);
}

// Rings made ahead of a change, freed again unless the change takes them.
struct RingStock {
    // Owns its rings until take hands one over. An early return therefore frees whatever has been
    // made so far.
    std::vector<ParaNode*> rings;
    ~RingStock() {
        for (ParaNode* ring : rings)
            freeParaList(ring, kOwnerNone);
    }
    // Leaves null in the slot, so the destructor no longer holds the ring that the cell now owns.
    ParaNode* take(std::size_t i) { return std::exchange(rings[i], nullptr); }
};

// On failure the rings already made stay in the stock, and its destructor frees them.
bool makeEmptyRings(RingStock& stock, int count) {
    for (int i = 0; i < count; ++i) {
        ParaNode* ring = newParaRing();
        if (!ring)
            return false;
        applyPendingCharShape(ring);
        stock.rings.push_back(ring);
    }
    return true;
}

// What takeCellBlock works from: the marked cells and their bounding rectangle.
struct MarkedCells {
    std::vector<int> cells;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool removeRows = false;
    bool removeColumns = false;
};

// Besides collecting indexes in ascending order, this decides whether a cut or delete takes whole
// rows or columns out or merely empties the cells.
MarkedCells findMarkedCells(int op) {
    MarkedCells marked;
    const BoxObj* box = g_tableCtx.box;
    for (int i = 0; i < curCount(); ++i) {
        const CellRec& cell = curCells()[i];
        if (!isMarked(cell))
            continue;
        // The first marked cell seeds the rectangle; starting from zeros would pin left and top to
        // 0.
        if (marked.cells.empty()) {
            marked.left = cell.x;
            marked.top = cell.y;
            marked.right = farEdge(cell, 0);
            marked.bottom = farEdge(cell, 1);
        }
        marked.left = std::min<int>(marked.left, cell.x);
        marked.top = std::min<int>(marked.top, cell.y);
        marked.right = std::max(marked.right, farEdge(cell, 0));
        marked.bottom = std::max(marked.bottom, farEdge(cell, 1));
        marked.cells.push_back(i);
    }
    // Cutting contents and clearing keep the cells, so the two remove flags stay false for them.
    if (marked.cells.empty() || (op != kCellBlockCut && op != kCellBlockDelete))
        return marked;
    const bool rows = marked.left == 0 && marked.right == box->contentWidth;
    const bool columns = marked.top == 0 && marked.bottom == box->contentHeight;
    // Exactly one direction must be spanned. In a table 300 by 200, a block from x 0 to 300 and y
    // 50 to 100 removes rows. A block covering the whole table spans both ways and is only
    // emptied, as is one spanning neither.
    if (rows != columns) {
        marked.removeRows = rows;
        marked.removeColumns = columns;
    }
    return marked;
}

// The marked cells copied into a new table, the current table untouched; null when memory ran out.
BoxObj* copyMarkedCells(const MarkedCells& marked) {
    BoxObj* copy = newCellBlockBox(static_cast<int>(marked.cells.size()));
    if (!copy)
        return nullptr;
    for (std::size_t k = 0; k < marked.cells.size(); ++k) {
        const CellRec& source = curCells()[marked.cells[k]];
        CellRec& cell = copy->cells[k];
        // Positions become relative to the block's corner: with left at 100, a cell at x 120 lands
        // at 20 in the copy.
        cell.x = static_cast<int16_t>(source.x - marked.left);
        cell.y = static_cast<int16_t>(source.y - marked.top);
        cell.width = source.width;
        cell.height = source.height;
        cell.setHeight = source.setHeight;
        cell.live = 1;
        if (!copyCellContent(copy, static_cast<int>(k), source, source.width, kCopyIntoScrap)) {
            freeScrapBox(copy);
            return nullptr;
        }
        // Set after the content copy, so the source's measured height stands and the copy does not
        // ask for a new layout.
        cell.contentHeight = source.contentHeight;
        cell.marks = 0;
        cell.needsRelayout = 0;
    }
    copy->contentWidth = static_cast<int16_t>(marked.right - marked.left);
    copy->contentHeight = static_cast<int16_t>(marked.bottom - marked.top);
    calcFrameSize(copy);
    return copy;
}

// Empties or removes the marked cells with rings made beforehand; nothing here can fail.
void clearMarkedCells(const MarkedCells& marked, RingStock& emptyRings) {
    // Takes the rings by position: ring k belongs to marked cell k, so the stock must have been
    // filled for the same list unless whole rows or columns go.
    setDocModified(kDocModified);
    const bool remove = marked.removeRows || marked.removeColumns;
    for (std::size_t k = 0; k < marked.cells.size(); ++k) {
        int index = marked.cells[k];
        // The indexes were gathered before the first drop, so this loop relies on dropped cells
        // keeping their slots; tidyCells runs only after the gap is closed.
        if (remove) {
            dropCell(index);
            continue;
        }
        CellRec& cell = curCells()[index];
        freeParaList(cell.text, kOwnerDocument);
        cell.text = emptyRings.take(k);
        cell.marks |= kCellMarkForRedraw;
        updateCellHeight(g_tableCtx.box, index);
    }
    // Closes the gap left by the removed band. With rows from y 50 to 100 gone, a cell at y 100
    // moves to 50, while one that starts above 50 stays where it is.
    if (remove) {
        const int axis = marked.removeRows ? 1 : 0;
        const int from = axis == 1 ? marked.top : marked.left;
        const int gap = axis == 1 ? marked.bottom - marked.top : marked.right - marked.left;
        for (int i = 0; i < curCount(); ++i) {
            CellRec& cell = curCells()[i];
            if (cell.live && cellPos(cell, axis) >= from)
                setCellPos(i, axis, cellPos(cell, axis) - gap, false);
        }
        tidyCells();
        updateTableSize();
    }
    markAllCellsRedraw();
}

// The scrap paragraph holding the box's code, not yet linked; null (with the box freed) when
// memory runs out.
ParaNode* makeBoxPara(BoxObj* box) {
    // Takes over the box. On failure it is freed here, so a caller must not free it again.
    ParaNode* para = newParaNode(kBoxCodeUnits + 1, 1, false);
    PayloadHandle handle = para ? registerPayload(kCodeBox, box) : kNoPayload;
    if (handle == kNoPayload) {
        freeParaList(para, kOwnerNone);
        freeScrapBox(box);
        return nullptr;
    }
    TextCode* units = paraText(para);
    units[0] = kCodeBox;
    units[kBoxCodeUnits - 1] = kCodeBox;
    setCodeHandle(units, handle);
    // The paragraph is the box code and its end mark, five units in all. The mask bit has to be
    // set too, because getScrapTable skips a paragraph without it.
    units[kBoxCodeUnits] = kCodeParaEnd;
    para->length = kBoxCodeUnits + 1;
    para->codeMask = 1u << kCodeBox;
    return para;
}

// The scrap now holds only the paragraph.
void replaceScrapWith(ParaNode* para) {
    ParaNode* ring = g_scrap.ring;
    clearParaRing(ring, kOwnerScrap);
    linkParaAfter(ring, para);
}

// The cells of the scrap table in cell order, live ones first.
void sortBoxCells(BoxObj& box) {
    // Puts the live cells in reading order, top to bottom and then left to right, so cell 0 is the
    // top left one. pasteCellBlockOver starts its walk there.
    std::stable_sort(box.cells, box.cells + box.cellCount, [](const CellRec& a, const CellRec& b) {
        if (a.live != b.live)
            return a.live > b.live;
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
}

// The visited mark belongs to a single walk over the cells; one left behind would hide its cell
// from the next walk.
void clearVisited(BoxObj& box) {
    for (int i = 0; box.cells && i < box.cellCount; ++i)
        box.cells[i].marks &= static_cast<uint8_t>(~kCellVisited);
}

// Copies of the contents of the scrap table's cells, made before anything changes.
bool copyScrapRings(const BoxObj& scrap, const std::vector<int>& cells, RingStock& stock) {
    // Ring k matches entry k of the list. A cell without text gets an empty ring, so the receiving
    // cell still has a paragraph.
    for (int index : cells) {
        const ParaNode* text = scrap.cells[index].text;
        ParaNode* ring = text ? copyParaRing(text, kCopyIntoText) : newParaRing();
        if (!ring)
            return false;
        stock.rings.push_back(ring);
    }
    return true;
}

// Colour, centring, borders, shading and diagonals only. Place and size stay those of the
// receiving cell.
void takeLook(CellRec& cell, const CellRec& from) {
    cell.colour = from.colour;
    cell.centred = from.centred;
    cell.borders = from.borders;
    cell.shading = from.shading;
    cell.diagonals = from.diagonals;
}

} // namespace

bool cellBlockKey(int key) {
    int op = 0;
    switch (key) {
    case kKeyCtrlC:
        op = kCellBlockCopy;
        break;
    case kKeyCtrlD:
        op = kCellBlockCutContents;
        break;
    case kKeyCtrlX:
        op = kCellBlockCut;
        break;
    case kKeyCtrlS:
        op = kCellBlockClear;
        break;
    case kKeyCtrlE:
        op = kCellBlockDelete;
        break;
    default:
        return false;
    }
    // The key counts as handled even when the operation fails or is refused, so the result is not
    // passed on.
    runCellBlockOp(op);
    return true;
}

// Runs in three stages: settle which cells are marked, allocate, then change. A return before the
// last stage has to undo the temporary mark and free the copy if one was made.
bool runCellBlockOp(int op) {
    TableCtx& table = g_tableCtx;
    CellRec* current = getCurCell();
    if (!table.box || !current)
        return false;
    // Kept so that a plain copy can put the modified state back at the end.
    const uint8_t savedModified = curDocSlot().modified;
    table.blockConsumed = true;
    const bool block = table.blockActive;
    // Without a block the current cell is marked for the length of the call, so the rest of the
    // function deals with marked cells alone.
    if (!block) {
        clearBlockMarks(false);
        current->marks |= kCellSelected;
    } else if (!isBlockRectangular(nullptr)) {
        setCustomError("블록이 사각형이 아닙니다."_jh);
        return false;
    }
    // The index is kept rather than the pointer, and unmark compares it with the count again,
    // since removing rows or columns can leave fewer cells.
    const int currentIndex = table.curCell;
    const auto unmark = [&] {
        if (!block && currentIndex < curCount())
            curCells()[currentIndex].marks &= static_cast<uint8_t>(~kCellSelected);
    };
    // Copy, cut contents and cut are 1 to 3 and fill the scrap; clear and delete are 4 and 5 and
    // leave it alone. The order of the enum matters here.
    const bool toScrap = op <= kCellBlockCut;
    const MarkedCells marked = findMarkedCells(op);
    if (marked.cells.empty())
        return unmark(), false;
    // Everything that needs memory first: the copy, the empty rings, the scrap paragraph.
    BoxObj* copy = nullptr;
    ParaNode* scrapPara = nullptr;
    RingStock emptyRings;
    if (toScrap) {
        copy = copyMarkedCells(marked);
        if (!copy || !getScrapRing())
            return freeScrapBox(copy), unmark(), false;
    }
    // Empty rings are needed only where cells stay in the table. Removed cells take their texts
    // with them.
    const bool clears = op != kCellBlockCopy && !(marked.removeRows || marked.removeColumns);
    if (clears && !makeEmptyRings(emptyRings, static_cast<int>(marked.cells.size())))
        return freeScrapBox(copy), unmark(), false;
    // Last step that can fail. makeBoxPara has freed the copy by then, so only the mark is undone.
    if (toScrap && !(scrapPara = makeBoxPara(copy)))
        return unmark(), false;
    // From here on nothing allocates for the operation, so the table and the scrap change
    // together.
    if (op != kCellBlockCopy)
        clearMarkedCells(marked, emptyRings);
    if (scrapPara)
        replaceScrapWith(scrapPara);
    unmark();
    if (op == kCellBlockCopy)
        setDocModified(savedModified);
    return true;
}

// The counterpart of runCellBlockOp for a caller that keeps the table itself. It expects the cells
// to be marked already and does not fall back on the current cell or test for a rectangle. The
// caller owns the result.
BoxObj* takeCellBlock(int op) {
    const MarkedCells marked = findMarkedCells(op);
    if (marked.cells.empty())
        return nullptr;
    BoxObj* copy = nullptr;
    if (op <= kCellBlockCut && !(copy = copyMarkedCells(marked)))
        return nullptr;
    RingStock emptyRings;
    const bool clears = op != kCellBlockCopy && !(marked.removeRows || marked.removeColumns);
    // The copy is not yet handed out, so it is freed here before the marked cells have been
    // touched.
    if (clears && !makeEmptyRings(emptyRings, static_cast<int>(marked.cells.size()))) {
        freeScrapBox(copy);
        return nullptr;
    }
    if (op != kCellBlockCopy)
        clearMarkedCells(marked, emptyRings);
    return copy;
}

// Takes ownership whatever the outcome: the box ends up in the scrap or is freed.
bool putCellBlockToScrap(BoxObj* box) {
    if (!box)
        return false;
    if (!getScrapRing()) {
        freeScrapBox(box);
        return false;
    }
    // Built before the old content is cleared, so a failure leaves the scrap as it was.
    ParaNode* para = makeBoxPara(box);
    if (!para)
        return false;
    replaceScrapWith(para);
    return true;
}

BoxObj* getScrapTable() {
    ParaNode* ring = g_scrap.ring;
    // A ring whose head points to itself holds no paragraph.
    if (!ring || ring->next == ring)
        return nullptr;
    ParaNode* para = ring->next;
    if (!(para->codeMask & (1u << kCodeBox)))
        return nullptr;
    TextCode* units = paraText(para);
    // Stops short of the paragraph's end mark. The first box code decides: if it is not a table
    // with cells, later ones are not tried.
    for (int i = 0; i < para->length - 1;) {
        if (units[i] == kCodeBox) {
            auto* box = getCodePayload<BoxObj>(units + i);
            return box && box->boxKind == kBoxTable && box->cells ? box : nullptr;
        }
        // Steps over a control code as a whole, so the units inside it are not mistaken for codes.
        i += isCtrlCode(units[i]) ? getCodeLength(units[i]) : 1;
    }
    return nullptr;
}

// Directions 2 and 3 are above and below and give a horizontal line. With the current cell from x
// 100 to 150 and a paste to the right, the line is 150: a cell from 120 to 200 is cut and refuses
// it, one that starts or ends at 150 does not.
bool checkPasteLine(int direction) {
    const CellRec* current = getCurCell();
    if (!current)
        return false;
    const int axis = direction >= kPasteAbove ? 1 : 0;
    const int line =
        direction == kPasteLeft || direction == kPasteAbove ? cellPos(*current, axis) : farEdge(*current, axis);
    for (int i = 0; i < curCount(); ++i) {
        const CellRec& cell = curCells()[i];
        if (cell.live && cellPos(cell, axis) < line && line < farEdge(cell, axis))
            return false;
    }
    return true;
}

bool pasteCellBlockAt(int direction) {
    BoxObj* scrap = getScrapTable();
    BoxObj* box = g_tableCtx.box;
    if (!scrap || !box || !getCurCell() || box->sizeProtected)
        return false;
    if (direction == kPasteAsk) {
        // The items stand in the order of PasteDirection, so the chosen index is the direction
        // itself. A negative answer means nothing was chosen.
        direction = chooseDocItem("붙일 방향"_jh, {"왼쪽"_jh, "오른쪽"_jh, "위"_jh, "아래"_jh}, 0, kHelpPasteDirection);
        if (direction < 0)
            return false;
    }
    if (!checkPasteLine(direction))
        return setError(kErrCellsNotInLine), false;
    tidyCells();
    std::vector<int> pasted;
    for (int i = 0; i < scrap->cellCount; ++i)
        if (scrap->cells[i].live)
            pasted.push_back(i);
    const int axis = direction >= kPasteAbove ? 1 : 0;
    const int across = 1 - axis;
    const CellRec current = *getCurCell();
    const int line =
        direction == kPasteLeft || direction == kPasteAbove ? cellPos(current, axis) : farEdge(current, axis);
    const int along = axis == 0 ? scrap->contentWidth : scrap->contentHeight;
    const int tableAcross = across == 0 ? box->contentWidth : box->contentHeight;
    const int scrapAcross = across == 0 ? scrap->contentWidth : scrap->contentHeight;
    // Evens out the sides that meet. If the table is 200 high and the scrap 150, stretch is 50 and
    // the pasted cells ending at 150 grow by 50. If the sizes are swapped, stretch is -50 and the
    // table's cells ending at 150 grow instead.
    const int stretch = tableAcross - scrapAcross;
    const int shorter = std::min(tableAcross, scrapAcross);
    // The table may not pass 32767 either way.
    const int tableAlong = axis == 0 ? box->contentWidth : box->contentHeight;
    // When stretch is negative, tableAcross - stretch equals the scrap's size, which the table
    // will take on.
    if (tableAlong + along > kMaxCellCoord || (stretch < 0 && tableAcross - stretch > kMaxCellCoord))
        return false;
    RingStock copies;
    // Texts and room for the new cells are both secured before a cell is shifted.
    if (!copyScrapRings(*scrap, pasted, copies) || !reserveCells(static_cast<int>(pasted.size()), kEmptyCellTextHeight))
        return false;
    for (int i = 0; i < curCount(); ++i) {
        CellRec& cell = curCells()[i];
        if (!cell.live)
            continue;
        // Opens a gap as wide as the block. Cells that end at the line stay, and checkPasteLine
        // has ruled out cells lying across it.
        if (cellPos(cell, axis) >= line)
            setCellPos(i, axis, cellPos(cell, axis) + along, false);
        if (stretch < 0 && farEdge(cell, across) == shorter)
            resizeCell(across, i, -stretch, false);
    }
    for (std::size_t k = 0; k < pasted.size(); ++k) {
        const CellRec from = scrap->cells[pasted[k]];
        int index = addCell(axis, line + cellPos(from, axis), cellPos(from, across), cellSize(from, axis),
                            cellSize(from, across), from.contentHeight, &from);
        // Looked up after addCell has run, and its text is swapped for the copy made above, so the
        // scrap keeps its own and can be pasted again.
        CellRec& cell = curCells()[index];
        freeParaList(cell.text, kOwnerNone);
        cell.text = copies.take(k);
        cell.setHeight = from.setHeight;
        layoutCellText(box, index);
        if (stretch > 0 && farEdge(from, across) == shorter)
            resizeCell(across, index, stretch, false);
    }
    tidyCells();
    updateTableSize();
    markAllCellsRedraw();
    setDocModified(kDocModified);
    return true;
}

// Tests one point just outside the middle of the chosen side. A cell at x 100, y 0, 50 wide and 40
// high looks for (150, 20) on its right and (99, 20) on its left. The first live cell containing
// the point wins.
int findNeighbourCell(BoxObj& box, int index, int direction, bool markVisited) {
    if (!box.cells || index < 0 || index >= box.cellCount)
        return -1;
    const CellRec& cell = box.cells[index];
    int x = cell.x + cell.width / 2;
    int y = cell.y + cell.height / 2;
    switch (direction) {
    case kPasteLeft:
        x = cell.x - 1;
        break;
    case kPasteRight:
        x = cell.x + cell.width;
        break;
    case kPasteAbove:
        y = cell.y - 1;
        break;
    default:
        y = cell.y + cell.height;
        break;
    }
    for (int i = 0; i < box.cellCount; ++i) {
        CellRec& other = box.cells[i];
        // With markVisited a cell is returned once per walk, so a tall cell beside two rows is not
        // paired twice.
        if (i == index || !other.live || (markVisited && (other.marks & kCellVisited)))
            continue;
        if (x >= other.x && x < other.x + other.width && y >= other.y && y < other.y + other.height) {
            if (markVisited)
                other.marks |= kCellVisited;
            return i;
        }
    }
    return -1;
}

// Pairs scrap cells with table cells by exact place and size first, and by neighbourhood when one
// of them does not fit.
bool pasteCellBlockOver() {
    BoxObj* scrap = getScrapTable();
    BoxObj* box = g_tableCtx.box;
    if (!scrap || !box || !getCurCell())
        return false;
    tidyCells();
    sortBoxCells(*scrap);
    clearVisited(*box);
    clearVisited(*scrap);
    const CellRec current = *getCurCell();
    std::vector<int> targets;
    std::vector<int> sources;
    bool exact = true;
    for (int i = 0; exact && i < scrap->cellCount; ++i) {
        const CellRec& from = scrap->cells[i];
        if (!from.live)
            continue;
        // Looks up the table cell at the scrap cell's place, counted from the current cell. One
        // mismatch in position or size ends the attempt; the lists built so far, perhaps with a -1
        // at the end, are then thrown away.
        int found = findNearestCell(current.x + from.x, current.y + from.y, 1, 1, true, -1, 0, 0);
        exact = found >= 0 && curCells()[found].x == current.x + from.x && curCells()[found].y == current.y + from.y &&
                curCells()[found].width == from.width && curCells()[found].height == from.height;
        targets.push_back(found);
        sources.push_back(i);
    }
    if (!exact) {
        targets.clear();
        sources.clear();
        int rowTarget = g_tableCtx.curCell;
        int rowSource = 0;
        // Walks both tables in step, rightwards along a row and then down from the row's first
        // cell. Either side running out ends the row, so two scrap columns over three table
        // columns leave the third alone.
        while (rowTarget >= 0 && rowSource >= 0 && scrap->cells[rowSource].live) {
            int target = rowTarget;
            int source = rowSource;
            while (target >= 0 && source >= 0) {
                targets.push_back(target);
                sources.push_back(source);
                target = findNeighbourCell(*box, target, kPasteRight, true);
                source = findNeighbourCell(*scrap, source, kPasteRight, true);
            }
            rowTarget = findNeighbourCell(*box, rowTarget, kPasteBelow, true);
            rowSource = findNeighbourCell(*scrap, rowSource, kPasteBelow, true);
        }
        clearVisited(*box);
        clearVisited(*scrap);
    }
    RingStock copies;
    // Last point of failure; no text of the table has been replaced yet.
    if (!copyScrapRings(*scrap, sources, copies))
        return false;
    for (std::size_t k = 0; k < targets.size(); ++k) {
        CellRec& cell = curCells()[targets[k]];
        freeParaList(cell.text, kOwnerDocument);
        cell.text = copies.take(k);
        takeLook(cell, scrap->cells[sources[k]]);
        // The new text is laid out at the width the cell already has, and only then can the cell's
        // height be brought up to date.
        layoutCellText(box, targets[k]);
        updateCellHeight(box, targets[k]);
        cell.marks |= kCellMarkForRedraw;
    }
    g_tableCtx.redrawBits |= kTableRedrawCells;
    setDocModified(kDocModified);
    return true;
}

} // namespace qel
