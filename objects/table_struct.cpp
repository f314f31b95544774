/*
 * Changes the cell structure of the table in g_tableCtx: splitting, merging, removing or inserting
 * strips, and resizing by key. Commands take their box from curBox, and those that add or drop
 * cells gather the indexes to visit before they start. An axis of 0 (columns) or 1 (rows) lets one
 * body serve both directions through cellPos and cellSize. New cells are reserved beforehand and
 * the reservation is released afterwards. Changes end in finishChange, whose tidying may move
 * cells, so an index held from before it is stale.
 */
#include "objects/table_struct.h"

#include "base/error_state.h"
#include "core/doc_slot.h"
#include "core/line_breaker.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "gfx/key_code.h"
#include "objects/frame_obj.h"
#include "objects/object_services.h"
#include "objects/table_cells.h"
#include "objects/table_ctx.h"
#include "objects/table_nav.h"

#include <algorithm>
#include <vector>

namespace qel {

namespace {

constexpr int kErrNoMemory = 50;
constexpr int kResizeStep = kMinCellTextWidth;

BoxObj* curBox() {
    return g_tableCtx.box && g_tableCtx.box->cells ? g_tableCtx.box : nullptr;
}

// The cells the command covers as they are now, so that cells it adds are not walked again.
std::vector<int> coveredCells() {
    std::vector<int> covered;
    int index = 0;
    for (int cell = nextSelectedCell(index); cell >= 0; cell = nextSelectedCell(index))
        covered.push_back(cell);
    return covered;
}

int farEdge(const CellRec& cell, int axis) {
    return cellPos(cell, axis) + cellSize(cell, axis);
}

// A paragraph linked to itself is the ring's only one; a length of 1 still counts as empty, while
// two empty paragraphs do not.
bool isEmptyText(const ParaNode* head) {
    return !head || (head->next == head && head->length <= 1);
}

// Appends ring `tail` after the last paragraph of ring `head`.
void appendRing(ParaNode* head, ParaNode* tail) {
    // Both last nodes are read before any link is rewritten. Joining A-B with C-D gives A-B-C-D,
    // with D linked back to A; neither ring may be null.
    ParaNode* headLast = head->prev;
    ParaNode* tailLast = tail->prev;
    headLast->next = tail;
    tail->prev = headLast;
    tailLast->next = head;
    head->prev = tailLast;
}

// The neighbour a cursor key finds from the current cell, without changing the current cell; -1
// when there is none.
int findKeyNeighbour(int key) {
    TableCtx& table = g_tableCtx;
    const CellRec* cur = getCurCell();
    if (!cur)
        return -1;
    const int start = table.curCell;
    int x = cur->x;
    int y = cur->y;
    // moveCellByKey answers by moving table.curCell, so that is saved before the call and put back
    // after it.
    moveCellByKey(key, x, y, false, false);
    const int found = table.curCell;
    table.curCell = start;
    return found == start ? -1 : found;
}

void finishChange() {
    TableCtx& table = g_tableCtx;
    tidyCells();
    updateTableSize();
    table.redrawBits |= kTableRedrawAll;
    markAllCellsRedraw();
}

} // namespace

bool splitCells(int axis, int n) {
    BoxObj* box = curBox();
    TableCtx& table = g_tableCtx;
    if (!box || n < 2 || (axis != 0 && axis != 1))
        return false;
    if (table.blockActive)
        table.redrawBits |= kTableRedrawAll;
    bool done = true;
    for (int cell : coveredCells()) {
        const int least = getPendingFontSize() + table.marginHeight;
        // Reserving all n - 1 cells first means a shortage of memory is found before this cell is
        // altered.
        if (!reserveCells(n - 1, least)) {
            setError(kErrNoMemory);
            done = false;
            break;
        }
        const int piece = axis == 1 ? least : table.marginWidth + kMinCellTextWidth;
        const int size = cellSize(box->cells[cell], axis);
        // The cell must hold n smallest pieces: with n = 3, a piece of 200 and a size of 500, it
        // first has to grow by 100.
        if (size < n * piece && growCell(axis, cell, n * piece - size, false) != 0) {
            releaseReservedCells();
            done = false;
            break;
        }
        CellRec& rec = box->cells[cell];
        // The size is read again because growCell may have changed it. Columns share the width and
        // the first keeps the remainder: 1000 in 3 gives a step of 333, so the cell keeps 334 and
        // the new ones start 334 and 667 from its left edge. New rows are only least high: 900
        // with least 300 and n = 2 leaves the original 600.
        const int step = axis == 1 ? least : cellSize(rec, axis) / n;
        cellSize(rec, axis) = static_cast<int16_t>(cellSize(rec, axis) - (n - 1) * step);
        rec.marks |= kCellMarkForRedraw;
        int along = farEdge(rec, axis);
        for (int k = 1; k < n; ++k, along += step) {
            // Copied by value, because addCell works on the array the template comes from.
            const CellRec like = box->cells[cell];
            addCell(axis, along, cellPos(like, 1 - axis), step, cellSize(like, 1 - axis), least, &like);
        }
        releaseReservedCells();
    }
    finishChange();
    return done;
}

CellRec* mergeCells() {
    BoxObj* box = curBox();
    TableCtx& table = g_tableCtx;
    if (!box || !table.blockActive || !isBlockRectangular(nullptr))
        return nullptr;
    std::vector<int> marked;
    int topLeft = -1;
    for (int i = 0; i < box->cellCount; ++i) {
        const CellRec& cell = box->cells[i];
        if (!cell.live || !(cell.marks & kCellSelected))
            continue;
        marked.push_back(i);
        if (cell.x == table.blockX1 && cell.y == table.blockY1)
            topLeft = i;
    }
    if (topLeft < 0 || !box->cells[topLeft].text)
        return nullptr;
    int width = 0;
    int height = 0;
    // Only cells on the block's top edge add to the width, and only those on its left edge to the
    // height: top cells 300 and 500 wide give 800, however many rows lie below.
    for (int i : marked) {
        const CellRec& cell = box->cells[i];
        if (cell.y == table.blockY1)
            width += cell.width;
        if (cell.x == table.blockX1)
            height += cell.height;
    }
    ParaNode* ring = box->cells[topLeft].text;
    for (int i : marked) {
        if (i == topLeft)
            continue;
        CellRec& cell = box->cells[i];
        // Empty texts are not joined, so blank cells add no blank paragraphs. A joined text is
        // detached before dropCell, as its paragraphs now belong to the merged ring.
        if (cell.text && !isEmptyText(cell.text)) {
            appendRing(ring, cell.text);
            cell.text = nullptr;
        }
        dropCell(i);
    }
    renumberParas(ring, ring);
    CellRec& merged = box->cells[topLeft];
    merged.width = static_cast<int16_t>(width);
    merged.height = static_cast<int16_t>(height);
    merged.marks |= kCellMarkForRedraw;
    layoutCellText(box, topLeft);
    clearBlockMarks(true);
    tidyCells();
    // Tidying moved the cells: the merged one is the live cell at the block's corner.
    for (int i = 0; i < box->cellCount; ++i) {
        const CellRec& cell = box->cells[i];
        if (cell.live && cell.x == table.blockX1 && cell.y == table.blockY1)
            table.curCell = i;
    }
    finishChange();
    setDocModified(0);
    return getCurCell();
}

bool removeCellStrip(int axis, int cell) {
    BoxObj* box = curBox();
    if (!box || cell < 0 || cell >= box->cellCount || !box->cells[cell].live)
        return false;
    const CellRec& rec = box->cells[cell];
    const int tableSize = axis == 0 ? box->contentWidth : box->contentHeight;
    // A cell reaching from 0 across the whole table is refused, since its strip would be the
    // entire table.
    if (cellPos(rec, axis) == 0 && cellSize(rec, axis) >= tableSize)
        return false;
    if (!removeStripChecked(axis, cellPos(rec, axis), cellSize(rec, axis), false))
        return false;
    finishChange();
    return true;
}

bool insertCells(int axis, bool atEnd) {
    BoxObj* box = curBox();
    TableCtx& table = g_tableCtx;
    const CellRec* cur = getCurCell();
    if (!box || !cur || (axis != 0 && axis != 1))
        return false;
    const int least = getPendingFontSize() + table.marginHeight;
    // A set height of 0 means none was set, so the least height is used instead.
    const int rowHeight = cur->setHeight ? cur->setHeight : least;
    const int size = axis == 0 ? cur->width : rowHeight;
    const int tableSize = axis == 0 ? box->contentWidth : box->contentHeight;
    const int line = atEnd ? tableSize : cellPos(*cur, axis);
    if (tableSize + size > kMaxCellCoord)
        return false;
    std::vector<int> existing;
    for (int i = 0; i < box->cellCount; ++i)
        if (box->cells[i].live)
            existing.push_back(i);
    if (!reserveCells(countDistinctPos(1 - axis, false), least)) {
        setError(kErrNoMemory);
        return false;
    }
    // Inserting before the current cell has four cases. With line = 300 and size = 200, a cell
    // from 0 to 300 stays; one starting at 300 gets a new cell there and moves to 500; one from
    // 100 to 400 straddles the line and is stretched to end at 600; one at 600 moves to 800. At
    // the table's end, only cells whose far edge touches the line are copied, and none moves.
    for (int i : existing) {
        CellRec& cell = box->cells[i];
        const int first = cellPos(cell, axis);
        const int end = farEdge(cell, axis);
        if (atEnd) {
            if (end != line)
                continue;
        } else if (end <= line) {
            continue;
        }
        cell.marks |= kCellMarkForRedraw;
        if (atEnd || first == line) {
            const CellRec like = cell;
            const int added =
                addCell(axis, line, cellPos(like, 1 - axis), size, cellSize(like, 1 - axis), least, &like);
            if (added >= 0)
                box->cells[added].setHeight = static_cast<int16_t>(rowHeight);
            // Reached by index again rather than through the reference, since addCell has run in
            // between.
            if (!atEnd)
                cellPos(box->cells[i], axis) = static_cast<int16_t>(first + size);
        } else if (first < line) {
            cellSize(cell, axis) = static_cast<int16_t>(cellSize(cell, axis) + size);
        } else {
            cellPos(cell, axis) = static_cast<int16_t>(first + size);
        }
    }
    releaseReservedCells();
    finishChange();
    return true;
}

bool resizeByKey(int key) {
    BoxObj* box = curBox();
    TableCtx& table = g_tableCtx;
    const CellRec* cur = getCurCell();
    if (!box || !cur)
        return false;
    int axis = 0;
    int delta = 0;
    // kSize resizes the covered cells, kEdge moves an edge of each, and kPair gives the neighbour
    // the opposite of what the current cell gets.
    enum Kind { kSize, kEdge, kPair } kind = kSize;
    const int lower = cur->setHeight - cur->contentHeight;
    // Lets a shrinking height land exactly on the content: with a set height 30 above the content
    // height and a larger kResizeStep, the step is 30. A difference below 1 or above kResizeStep
    // gives the full step.
    const int heightStep = lower >= 1 && lower <= kResizeStep ? lower : kResizeStep;
    switch (key) {
    case kKeyCtrlLeft:
    case kKeyCtrlRight:
        delta = key == kKeyCtrlLeft ? -kResizeStep : kResizeStep;
        break;
    case kKeyCtrlUp:
    case kKeyCtrlDown:
        axis = 1;
        delta = key == kKeyCtrlUp ? -heightStep : kResizeStep;
        break;
    case kKeyShiftLeft:
    case kKeyShiftRight:
        kind = kEdge;
        delta = key == kKeyShiftLeft ? -kResizeStep : kResizeStep;
        break;
    case kKeyShiftUp:
    case kKeyShiftDown:
        kind = kEdge;
        axis = 1;
        delta = key == kKeyShiftUp ? -kResizeStep : kResizeStep;
        break;
    case kKeyAltLeft:
    case kKeyAltRight:
        kind = kPair;
        delta = key == kKeyAltLeft ? -kResizeStep : kResizeStep;
        break;
    case kKeyAltUp:
    case kKeyAltDown:
        kind = kPair;
        axis = 1;
        delta = key == kKeyAltUp ? -heightStep : kResizeStep;
        break;
    default:
        return false;
    }
    if (kind == kPair && table.blockActive)
        return true;
    if (axis == 1)
        table.setHeightMode = true;
    table.keyResizeMode = true;
    // The sign picks the operation, and both calls take a positive amount and return 0 for
    // success.
    auto change = [&](int cell, int amount, bool checkOnly) {
        return amount < 0 ? shrinkCell(axis, cell, -amount, checkOnly) == 0
                          : growCell(axis, cell, amount, checkOnly) == 0;
    };
    const std::vector<int> covered = coveredCells();
    if (kind == kPair) {
        const int neighbour = findKeyNeighbour(axis == 0 ? kKeyRight : kKeyDown);
        const int cell = table.curCell;
        if (neighbour >= 0 && change(cell, delta, true) && change(neighbour, -delta, true)) {
            // The first change may move the strips the second works on: it is made only when the
            // second still holds afterwards, else the first is taken back.
            const std::vector<CellRec> before(box->cells, box->cells + box->cellCount);
            if (change(cell, delta, false) && !change(neighbour, -delta, false))
                std::copy(before.begin(), before.end(), box->cells);
        }
    } else {
        for (int cell : covered) {
            if (kind == kEdge)
                moveCellEdge(cell, axis, delta);
            else
                change(cell, delta, false);
        }
    }
    // These indexes date from before the resizing, hence the bounds test.
    for (int cell : covered)
        if (cell < box->cellCount)
            box->cells[cell].marks &= static_cast<uint8_t>(~kCellChanged);
    table.keyResizeMode = false;
    finishChange();
    return true;
}

} // namespace qel
