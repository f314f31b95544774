/*
 * Holds the state of the current table box and carries out the geometry of its cells: adding,
 * dropping, moving, resizing and selecting them. Axis 0 is horizontal and axis 1 vertical
 * throughout. Structural edits reserve slots, add or drop cells and then call tidyCells, which
 * sorts the array and so changes cell indexes. Size changes that touch several cells run a check
 * pass before the changing pass. Changed text heights set relayout flags, which relayoutTable
 * turns into growCell and shrinkCell calls before it updates the box size.
 */
#include "objects/table_ctx.h"

#include "base/memory.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/frame_size.h"
#include "core/line_breaker.h"
#include "core/para_node.h"
#include "objects/table_cells.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace qel {

TableCtx g_tableCtx;

namespace {

TableCtx& ctx() {
    return g_tableCtx;
}

CellRec* cells() {
    return ctx().box ? ctx().box->cells : nullptr;
}

// Reserved slots lie behind this count, so loops over the cells do not see them. Without a box or
// array it is 0 and those loops do nothing.
int cellCount() {
    return ctx().box && ctx().box->cells ? ctx().box->cellCount : 0;
}

void markCellRedraw(CellRec& cell) {
    cell.marks |= kCellMarkForRedraw;
}

// The edge is exclusive: a cell at 100 with size 50 ends at 150, and its last unit is 149.
int farEdge(const CellRec& cell, int axis) {
    return cellPos(cell, axis) + cellSize(cell, axis);
}

// Rounds towards minus infinity, unlike plain division: 5 gives 2 and -5 gives -3.
int floorHalf(int value) {
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

} // namespace

void resetTableCtx() {
    // Unused reserved rings are found through the box and the counts, so they must be freed before
    // the context is cleared.
    releaseReservedCells();
    ctx() = TableCtx{};
}

void forgetTableBox(const BoxObj* box) {
    TableCtx& table = ctx();
    if (!box)
        return;
    if (table.box == box) {
        // Leaving the box parks it, which stores the pointer that is to be forgotten. The parked
        // check below therefore has to come second.
        setCurBox(nullptr);
    }
    if (table.parkedBox == box) {
        table.parkedBox = nullptr;
        table.parkedCell = -1;
        table.parkedTidy = false;
        table.parkedDropped = 0;
    }
}

BoxObj* setCurBox(BoxObj* box) {
    TableCtx& table = ctx();
    BoxObj* previous = table.box;
    if (box == previous)
        return previous;
    // The reserved slots belong to the outgoing box and cannot be found once table.box changes.
    releaseReservedCells();
    // This snapshot keeps the old parked values readable while the outgoing box overwrites them.
    // Going from A at cell 3 to B and back to A restores cell 3, because A's values are read from
    // the snapshot while B is being parked.
    const TableCtx parked = table;
    const bool unparked = box && box == parked.parkedBox;
    // With no outgoing box the parked entry stays, so leaving a box for none and coming back to it
    // also restores its cell.
    if (previous) {
        table.parkedBox = previous;
        table.parkedCell = parked.curCell;
        table.parkedTidy = parked.needsTidy;
        table.parkedDropped = parked.droppedCount;
    }
    table.box = box;
    table.curCell = unparked ? parked.parkedCell : -1;
    table.droppedCount = unparked ? parked.parkedDropped : 0;
    table.needsTidy = unparked && parked.parkedTidy;
    table.needsRelayout = false;
    if (!box) {
        table.marginWidth = table.marginHeight = 0;
        return previous;
    }
    table.marginWidth = box->cellMargins[kFrameLeft] + box->cellMargins[kFrameRight];
    table.marginHeight = box->cellMargins[kFrameTop] + box->cellMargins[kFrameBottom];
    // The array may have become shorter while the box was parked, in which case the loop below
    // picks the first live cell.
    if (table.curCell >= cellCount())
        table.curCell = -1;
    // Relayout requests made while the box was not current survive on its cells and are gathered
    // here.
    for (int i = 0; i < cellCount(); ++i) {
        const CellRec& cell = box->cells[i];
        if (cell.live && cell.needsRelayout)
            table.needsRelayout = true;
        if (table.curCell < 0 && cell.live)
            table.curCell = i;
    }
    return previous;
}

// The pointer leads into the cell array, so it goes stale when growCells reallocates or tidyCells
// sorts.
CellRec* getCurCell() {
    int index = ctx().curCell;
    return index >= 0 && index < cellCount() ? &cells()[index] : nullptr;
}

int getCentringOffset(const CellRec& cell) {
    if (!cell.centred || cell.contentHeight >= cell.height)
        return 0;
    // Half of the free height goes above the text: height 1000 and content height 701 give an
    // offset of 149.
    return floorHalf(cell.height - cell.contentHeight);
}

int getCellTextTop(const CellRec& cell) {
    // The margin is that of the current box, so the cell should belong to it.
    int top = ctx().box ? ctx().box->cellMargins[kFrameTop] : 0;
    return top + getCentringOffset(cell);
}

bool growCells(int count) {
    BoxObj* box = ctx().box;
    if (!box || count < 0)
        return false;
    int old = cellCount();
    // Neither this branch nor the shrinking one frees paragraph rings. The slots cut off must have
    // given up their text already, as dropCell does.
    if (count == 0) {
        freeMem(box->cells);
        box->cells = nullptr;
        box->cellCount = 0;
        return true;
    }
    // The array can move, so pointers and references to cells taken earlier must not be used after
    // this call.
    auto* grown = static_cast<CellRec*>(reallocMem(box->cells, static_cast<std::size_t>(count) * sizeof(CellRec)));
    if (!grown)
        return false;
    for (int i = old; i < count; ++i)
        new (&grown[i]) CellRec{};
    box->cells = grown;
    // New slots are constructed but not counted: growing from 10 to 12 leaves cellCount at 10.
    // Shrinking lowers it.
    box->cellCount = static_cast<int16_t>(std::min(old, count));
    return true;
}

bool reserveCells(int count, int contentHeight) {
    TableCtx& table = ctx();
    BoxObj* box = table.box;
    if (!box || count < 0 || cellCount() + count > kMaxCellCoord)
        return false;
    // Leftovers of an earlier reservation go first, since growCells would construct new records
    // over slots that still hold rings.
    releaseReservedCells();
    int base = cellCount();
    if (!growCells(base + count))
        return false;
    for (int i = 0; i < count; ++i) {
        // Everything that can run out of memory happens here. addCell can then take slots without
        // allocating, so an edit does not stop halfway for lack of a ring.
        if (!initCell(box, base + i, 0, 0, 0, 0, contentHeight, true)) {
            // The failing slot received no ring, so just the ones before it are freed. The
            // reserved count is still 0 from the release above.
            for (int j = 0; j < i; ++j) {
                freeParaList(box->cells[base + j].text, kOwnerNone);
                box->cells[base + j].text = nullptr;
            }
            return false;
        }
    }
    table.reservedCount = count;
    table.addedCount = 0;
    return true;
}

void releaseReservedCells() {
    TableCtx& table = ctx();
    if (table.reservedCount > table.addedCount && table.box && table.box->cells) {
        // addCell raises cellCount with each slot it uses, so the unused ones begin there.
        // Reserving 3 behind 10 cells and adding 1 gives a count of 11 and leaves slots 11 and 12
        // to free. The count must not be changed in another way while slots are reserved.
        int first = table.box->cellCount;
        for (int i = 0; i < table.reservedCount - table.addedCount; ++i) {
            CellRec& slot = table.box->cells[first + i];
            freeParaList(slot.text, kOwnerNone);
            slot.text = nullptr;
        }
    }
    table.reservedCount = 0;
    table.addedCount = 0;
}

int addCell(int axis, int along, int across, int sizeAlong, int sizeAcross, int contentHeight, const CellRec* like) {
    TableCtx& table = ctx();
    if (!table.box || table.addedCount >= table.reservedCount)
        return -1;
    int index = table.box->cellCount;
    CellRec& cell = table.box->cells[index];
    int x = axis == 0 ? along : across;
    int y = axis == 0 ? across : along;
    int width = axis == 0 ? sizeAlong : sizeAcross;
    int height = axis == 0 ? sizeAcross : sizeAlong;
    // Without withRing the slot keeps the ring from reserveCells. The array does not move here, so
    // like may point to one of its cells.
    initCell(table.box, index, x, y, width, height, contentHeight, false);
    cell.live = 1;
    if (like) {
        cell.centred = like->centred;
        cell.shading = like->shading;
        cell.colour = like->colour;
        cell.diagonals = like->diagonals;
        cell.borders = like->borders;
    }
    ++table.addedCount;
    ++table.box->cellCount;
    table.needsTidy = true;
    table.needsRelayout = true;
    return index;
}

// The slot stays in the array, so other indexes remain valid until tidyCells runs and a loop such
// as the one in removeStrip can go on. A cell already dropped is ignored.
void dropCell(int cell) {
    TableCtx& table = ctx();
    if (cell < 0 || cell >= cellCount() || !cells()[cell].live)
        return;
    CellRec& rec = cells()[cell];
    freeParaList(rec.text, kOwnerDocument);
    rec.text = nullptr;
    rec.live = 0;
    ++table.droppedCount;
    table.needsTidy = true;
    table.needsRelayout = true;
}

void tidyCells() {
    TableCtx& table = ctx();
    if (!table.needsTidy || !table.box)
        return;
    releaseReservedCells();
    int x = 0;
    int y = 0;
    // The index will mean another cell after sorting, so the place is remembered instead. A
    // dropped current cell still has its x and y, and the selection then goes to a cell near them.
    if (const CellRec* cur = getCurCell()) {
        x = cur->x;
        y = cur->y;
    }
    CellRec* array = cells();
    // Live cells come first, ordered by y and then x, which makes cell order reading order and
    // gathers the dropped slots at the end.
    std::stable_sort(array, array + cellCount(), [](const CellRec& a, const CellRec& b) {
        if (a.live != b.live)
            return a.live > b.live;
        if (!a.live)
            return false;
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    table.needsTidy = false;
    int live = 0;
    while (live < cellCount() && array[live].live)
        ++live;
    // A dropped slot's ring is freed when it is dropped; the slots themselves go now.
    if (live < cellCount())
        growCells(live);
    // The count is set here even if the smaller array could not be allocated; the dropped slots
    // then just lie behind it. With no live cell left, growCells has already freed the array.
    table.box->cellCount = static_cast<int16_t>(live);
    table.droppedCount = 0;
    table.curCell = -1;
    selectCellAt(x, y);
}

int findNearestCell(int x, int y, int weightX, int weightY, bool exactOnly, int exclude, int stepX, int stepY) {
    const TableCtx& table = ctx();
    int best = -1;
    long long bestDistance = 0;
    for (int i = 0; i < cellCount(); ++i) {
        const CellRec& cell = cells()[i];
        if (!cell.live || i == exclude || (cell.isProtected && !table.protectedReachable))
            continue;
        bool outX = x < cell.x || x >= cell.x + cell.width;
        bool outY = y < cell.y || y >= cell.y + cell.height;
        // A cell containing the point wins at once. Far edges are exclusive, so a point on a
        // shared border belongs to the cell that begins there.
        if (!outX && !outY)
            return i;
        if (exactOnly)
            continue;
        // The distance runs to the cell's left or top edge in whole kCellDistanceUnit steps, so
        // smaller differences count as 0. It is squared and weighted, and 64-bit values keep the
        // products from overflowing.
        long long dx = outX ? (cell.x - x) / kCellDistanceUnit : 0;
        long long dy = outY ? (cell.y - y) / kCellDistanceUnit : 0;
        long long distance = dx * dx * weightX + dy * dy * weightY;
        // A positive step asks for cells to the right or below. With stepX 1 and dx -2 the product
        // is negative, and the large surcharge puts that cell behind those in the wanted direction
        // without ruling it out.
        if (stepX * dx < 0 || stepY * dy < 0)
            distance += 0x40000000;
        // On equal distance the lower index stays, which in a tidied table is the upper or left
        // one.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (best < 0 && !exactOnly && cellCount() > 0)
        return 0;
    return best;
}

bool selectCellAt(int x, int y) {
    int found = findNearestCell(x, y, 1, 1, false, -1, 0, 0);
    if (found < 0)
        return false;
    ctx().curCell = found;
    return true;
}

bool selectCellAtPos(int& x, int& y) {
    if (!selectCellAt(x, y))
        return false;
    // The caller's point is moved to the corner of the cell found, which need not have contained
    // it.
    x = getCurCell()->x;
    y = getCurCell()->y;
    return true;
}

int countDistinctPos(int axis, bool stopAtTwo) {
    std::set<int> seen;
    for (int i = 0; i < cellCount(); ++i) {
        const CellRec& cell = cells()[i];
        if (!cell.live)
            continue;
        // The set drops duplicates: starts at 0, 500, 500 and 1000 count as 3. The result does not
        // go above kMaxDistinctPos, or above 2 with stopAtTwo.
        seen.insert(cellPos(cell, axis));
        if (stopAtTwo && seen.size() >= 2)
            return 2;
        if (static_cast<int>(seen.size()) >= kMaxDistinctPos)
            break;
    }
    return static_cast<int>(seen.size());
}

bool resizeCell(int axis, int cell, int delta, bool checkOnly) {
    TableCtx& table = ctx();
    if (!table.box || cell < 0 || cell >= cellCount())
        return false;
    CellRec& rec = cells()[cell];
    int minimum = table.marginWidth + kMinCellTextWidth;
    // A height may not go below the content or, outside setHeightMode, below the set height. At
    // height 600, content 300 and set height 500, a delta of -250 is refused; in setHeightMode it
    // passes and 350 becomes the set height. Neighbours are left to the caller.
    if (axis == 1) {
        minimum = rec.contentHeight;
        if (rec.setHeight > minimum && !table.setHeightMode)
            minimum = rec.setHeight;
    }
    int size = cellSize(rec, axis) + delta;
    if (size < minimum || table.box->sizeProtected || cellPos(rec, axis) + size > kMaxCellCoord)
        return false;
    if (checkOnly)
        return true;
    cellSize(rec, axis) = static_cast<int16_t>(size);
    // During a relayout pass runRelayoutPass looks after the flags itself, and setting them here
    // would ask for work it is already doing.
    if (table.relayoutPass == kNoRelayoutPass) {
        rec.needsRelayout = 1;
        table.needsRelayout = true;
    }
    if (table.keyResizeMode)
        rec.marks |= kCellChanged;
    markCellRedraw(rec);
    table.redrawBits |= kTableRedrawCells;
    // A new width changes the line breaks, so the text is laid out at once; a new height leaves
    // them as they are.
    if (axis == 0)
        layoutCellText(table.box, cell);
    else if (table.setHeightMode)
        rec.setHeight = rec.height;
    return true;
}

bool setCellPos(int cell, int axis, int value, bool checkOnly) {
    TableCtx& table = ctx();
    if (cell < 0 || cell >= cellCount())
        return false;
    CellRec& rec = cells()[cell];
    // The limit is tested with the cell's present size, so a caller that also resizes the cell
    // gets a different answer depending on which call comes first.
    if (value < 0 || value + cellSize(rec, axis) > kMaxCellCoord)
        return false;
    if (checkOnly)
        return true;
    cellPos(rec, axis) = static_cast<int16_t>(value);
    markCellRedraw(rec);
    table.redrawBits |= kTableRedrawCells;
    // Also in a relayout pass: two cells that begin inside a removed strip end up level, which
    // can put them out of cell order.
    table.needsTidy = true;
    return true;
}

bool removeStrip(int axis, int start, int width, bool checkOnly, bool noDrop) {
    TableCtx& table = ctx();
    if (!table.box || width <= 0)
        return false;
    int live = 0;
    int gone = 0;
    for (int i = 0; i < cellCount(); ++i) {
        CellRec& cell = cells()[i];
        if (!cell.live)
            continue;
        ++live;
        int first = cellPos(cell, axis);
        int last = first + cellSize(cell, axis) - 1;
        // Cells that end before the strip are not affected.
        if (last < start)
            continue;
        if (first >= start && last >= start + width) {
            if (first >= start + width) {
                if (!setCellPos(i, axis, first - width, checkOnly))
                    return false;
            } else {
                // The cell begins inside the strip and reaches beyond it. With a strip at 100 of
                // width 50, a cell from 120 to 199 changes by 120 - 100 - 50 = -30 to size 50 and
                // then moves to 100.
                if (!resizeCell(axis, i, first - start - width, checkOnly))
                    return false;
                if (!setCellPos(i, axis, start, checkOnly))
                    return false;
            }
        } else if (first >= start) {
            if (noDrop)
                return false;
            if (!checkOnly)
                dropCell(i);
            ++gone;
        } else {
            // The cell begins before the strip and loses what the two share. With the same strip,
            // a cell from 50 to 119 loses 20; one that runs right across loses the full 50.
            int overlap = std::min(width, last - start + 1);
            if (!resizeCell(axis, i, -overlap, checkOnly))
                return false;
        }
        if (!checkOnly && cell.live)
            markCellRedraw(cell);
    }
    if (!checkOnly)
        table.redrawBits |= kTableRedrawCells;
    // A strip that would take the last live cell is reported as failure, in the check as well as
    // in the change.
    return live - gone > 0;
}

bool removeStripChecked(int axis, int start, int width, bool noDrop) {
    // The trial run comes first because a refusal in the middle of the real one would leave some
    // cells changed and others not.
    return removeStrip(axis, start, width, true, noDrop) && removeStrip(axis, start, width, false, noDrop);
}

// Returns 0 on success and 1 on failure, as growCell does. A strip is taken out across the whole
// table, so cells beside this one shrink and those beyond move up, and no cell may be dropped.
int shrinkCell(int axis, int cell, int delta, bool checkOnly) {
    if (cell < 0 || cell >= cellCount() || delta <= 0)
        return 1;
    const CellRec& rec = cells()[cell];
    int start = cellPos(rec, axis);
    int offset = cellSize(rec, axis) - delta;
    if (offset < 0)
        return 1;
    if (checkOnly)
        return removeStrip(axis, start + offset, delta, true, true) ? 0 : 1;
    bool once = ctx().relayoutPass == kShrinkingPass;
    // The first try is the cell's far end: position 0, size 500 and delta 100 give the strip from
    // 400 to 499. If another cell refuses, the strip moves towards the start, since one anywhere
    // inside the cell shortens it by the same delta. The shrinking pass makes a single try.
    for (; offset >= 0; offset -= kShrinkRetryStep) {
        if (removeStripChecked(axis, start + offset, delta, true))
            return 0;
        if (once)
            break;
    }
    return 1;
}

int growCell(int axis, int cell, int delta, bool checkOnly) {
    TableCtx& table = ctx();
    if (!table.box || cell < 0 || cell >= cellCount() || delta < 0)
        return 1;
    if (axis == 0 && table.box->outerWidth >= curDocSlot().pageSetup.paperWidth)
        return 1;
    const CellRec& grown = cells()[cell];
    // Taken before any change, because the second pass enlarges this cell too and the dividing
    // line must stay put for the cells that follow.
    int last = farEdge(grown, axis) - 1;
    int outer = axis == 0 ? table.box->outerWidth : table.box->outerHeight;
    if (outer + delta > kMaxCellCoord)
        return 1;
    for (int pass = 0; pass < (checkOnly ? 1 : 2); ++pass) {
        bool check = pass == 0;
        for (int i = 0; i < cellCount(); ++i) {
            CellRec& other = cells()[i];
            if (!other.live)
                continue;
            int first = cellPos(other, axis);
            // Cells beginning beyond the old edge move, and those covering its last unit grow,
            // this cell included. Growing a cell from 0 to 499 by 100 moves a neighbour from 500
            // to 600 and widens one from 200 to 799 to size 700.
            if (first > last) {
                if (!setCellPos(i, axis, first + delta, check))
                    return 1;
            } else if (farEdge(other, axis) > last) {
                if (!resizeCell(axis, i, delta, check))
                    return 1;
            }
        }
    }
    return 0;
}

bool moveCellEdge(int cell, int axis, int delta) {
    if (!ctx().box || cell < 0 || cell >= cellCount() || !cells()[cell].live)
        return false;
    const int across = 1 - axis;
    // Edge and span are read once, as the second pass resizes the cell before it looks for the
    // neighbours at the old edge.
    const int edge = farEdge(cells()[cell], axis);
    const int spanFirst = cellPos(cells()[cell], across);
    const int spanEnd = spanFirst + cellSize(cells()[cell], across);
    for (int pass = 0; pass < 2; ++pass) {
        bool check = pass == 0;
        if (!resizeCell(axis, cell, delta, check))
            return false;
        bool neighbour = false;
        for (int i = 0; i < cellCount(); ++i) {
            CellRec& other = cells()[i];
            if (!other.live || i == cell || cellPos(other, axis) != edge)
                continue;
            int first = cellPos(other, across);
            int end = first + cellSize(other, across);
            if (end <= spanFirst || first >= spanEnd)
                continue;
            // A neighbour that sticks out past the cell's span also borders another cell, and
            // moving its edge would open a gap or overlap there, so the move is refused.
            if (first < spanFirst || end > spanEnd)
                return false;
            neighbour = true;
            if (check) {
                if (!resizeCell(axis, i, -delta, true) || !setCellPos(i, axis, edge + delta, true))
                    return false;
            } else {
                // The neighbour gives up what the cell gains and its far edge stays. With edge 500
                // and delta 40, a neighbour of size 300 goes to 540 with size 260 and still ends
                // at 800.
                resizeCell(axis, i, -delta, false);
                setCellPos(i, axis, edge + delta, false);
            }
        }
        if (!neighbour)
            return false;
    }
    return true;
}

void updateCellHeight(BoxObj* box, int cell) {
    if (!box || !box->cells || cell < 0 || cell >= box->cellCount)
        return;
    CellRec& rec = box->cells[cell];
    int margins = box->cellMargins[kFrameTop] + box->cellMargins[kFrameBottom];
    int textHeight = rec.live && rec.text ? getTextHeight(rec.text) : 0;
    // The content height includes the top and bottom margins, and a cell without text height
    // counts as kEmptyCellTextHeight. The cell's own height is not changed here; that is left to
    // relayoutTable.
    int height = (textHeight ? textHeight : kEmptyCellTextHeight) + margins;
    height = std::min(height, kMaxCellCoord);
    if (height == rec.contentHeight)
        return;
    rec.contentHeight = static_cast<int16_t>(height);
    markCellRedraw(rec);
    TableCtx& table = ctx();
    bool current = box == table.box;
    // A cell of another box keeps its flag until setCurBox finds it. In a relayout pass of the
    // current box no new request is made.
    if (!current || table.relayoutPass == kNoRelayoutPass) {
        rec.needsRelayout = 1;
        if (current)
            table.needsRelayout = true;
    }
}

namespace {

// Brings each cell that needs it to max(content height, set height); true when a shrink failed.
bool runRelayoutPass(bool everyCell) {
    bool failed = false;
    for (int i = 0; i < cellCount(); ++i) {
        CellRec& cell = cells()[i];
        if (!cell.live || (!everyCell && !cell.needsRelayout))
            continue;
        int target = std::max(cell.contentHeight, cell.setHeight);
        // Growing is tried once and its result ignored; a failed shrink is reported so that
        // relayoutTable can make a second round.
        if (cell.height < target)
            growCell(1, i, target - cell.height, false);
        else if (cell.height > target && shrinkCell(1, i, cell.height - target, false))
            failed = true;
        cells()[i].needsRelayout = 0;
    }
    return failed;
}

} // namespace

int relayoutTable(int value) {
    TableCtx& table = ctx();
    if (!table.box || !table.needsRelayout)
        return value;
    table.relayoutPass = kGrowingPass;
    // A shrink can fail because a neighbour has not shrunk yet. Two cells side by side are 500
    // high and need 300 and 400: the first cannot lose 200, then the second loses 100 and takes
    // the first to 400. The second round tries all live cells again, and here the row stays at
    // 400, the height of its tallest cell.
    if (runRelayoutPass(false)) {
        table.relayoutPass = kShrinkingPass;
        runRelayoutPass(true);
    }
    // The flags are reset after both rounds, and the size is then computed from the final cell
    // positions. The value passed in comes back untouched.
    table.needsRelayout = false;
    table.relayoutPass = kNoRelayoutPass;
    updateTableSize();
    return value;
}

void updateTableSize() {
    TableCtx& table = ctx();
    BoxObj* box = table.box;
    if (!box)
        return;
    int width = 0;
    int height = 0;
    for (int i = 0; i < cellCount(); ++i) {
        const CellRec& cell = cells()[i];
        if (!cell.live)
            continue;
        width = std::max(width, farEdge(cell, 0));
        height = std::max(height, farEdge(cell, 1));
    }
    // An unchanged size needs no new frame size and no repaint.
    if (width == box->contentWidth && height == box->contentHeight)
        return;
    box->contentWidth = static_cast<int16_t>(width);
    box->contentHeight = static_cast<int16_t>(height);
    calcFrameSize(box);
    table.redrawBits |= kTableRedrawSize;
    table.repaintOnLeave = 2;
}

void setBlockRect(int cell) {
    TableCtx& table = ctx();
    const CellRec* cur = getCurCell();
    if (!cur || cell < 0 || cell >= cellCount())
        return;
    const CellRec& other = cells()[cell];
    // The rectangle spans both cells whichever comes first, and its far sides are inclusive: cells
    // from 0 to 499 and from 500 to 799 give blockX1 0 and blockX2 799.
    table.blockX1 = std::min(cur->x, other.x);
    table.blockY1 = std::min(cur->y, other.y);
    table.blockX2 = std::max(farEdge(*cur, 0), farEdge(other, 0)) - 1;
    table.blockY2 = std::max(farEdge(*cur, 1), farEdge(other, 1)) - 1;
}

void markBlockCells() {
    TableCtx& table = ctx();
    if (!table.blockActive)
        return;
    for (int i = 0; i < cellCount(); ++i) {
        CellRec& cell = cells()[i];
        cell.marks &= static_cast<uint8_t>(~kCellSelected);
        if (!cell.live)
            continue;
        // Any overlap with the rectangle selects the cell, so a merged cell that reaches in is
        // selected whole. isBlockRectangular tells later whether one sticks out.
        bool inX = cell.x <= table.blockX2 && farEdge(cell, 0) - 1 >= table.blockX1;
        bool inY = cell.y <= table.blockY2 && farEdge(cell, 1) - 1 >= table.blockY1;
        if (inX && inY)
            cell.marks |= kCellSelected;
    }
}

bool isBlockRectangular(const CellRec* ref) {
    TableCtx& table = ctx();
    if (!table.blockActive)
        return true;
    for (int i = 0; i < cellCount(); ++i) {
        const CellRec& cell = cells()[i];
        if (!cell.live || !(cell.marks & kCellSelected))
            continue;
        bool outside = cell.x < table.blockX1 || cell.y < table.blockY1 || farEdge(cell, 0) - 1 > table.blockX2 ||
                       farEdge(cell, 1) - 1 > table.blockY2;
        // With ref given, a second selected cell at the same x in another row also fails the test.
        // blockRectangular is cleared here but not set again on success.
        if (outside || (ref && cell.x == ref->x && cell.y != ref->y)) {
            table.blockRectangular = false;
            return false;
        }
    }
    return true;
}

void clearBlockMarks(bool redraw) {
    for (int i = 0; i < cellCount(); ++i) {
        CellRec& cell = cells()[i];
        if (!cell.live)
            continue;
        cell.marks &= static_cast<uint8_t>(~kCellSelected);
        if (redraw)
            markCellRedraw(cell);
    }
    ctx().redrawBits |= kTableRedrawCells;
}

void markAllCellsRedraw() {
    for (int i = 0; i < cellCount(); ++i)
        if (cells()[i].live)
            markCellRedraw(cells()[i]);
    ctx().redrawBits |= kTableRedrawCells;
}

// The caller starts with index 0 and passes it back unchanged between calls. With a block, index
// moves past the cell returned; without one, the current cell comes once and then -1.
int nextSelectedCell(int& index) {
    const TableCtx& table = ctx();
    if (!table.blockActive) {
        if (index > 0 || table.curCell < 0)
            return -1;
        index = 1;
        return table.curCell;
    }
    while (index < cellCount()) {
        int i = index++;
        if (cells()[i].live && (cells()[i].marks & kCellSelected))
            return i;
    }
    return -1;
}

} // namespace qel
