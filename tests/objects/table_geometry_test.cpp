// The cell geometry of the current table: the nearest-cell search, the resizing primitives and
// their refusals, the row heights, the cell array upkeep and the block marks; and random
// sequences of structure changes and cell-block copies, cuts and pastes that must keep the cells
// tiling the table.
#include "core/doc_slot.h"
#include "core/page_table.h"
#include "core/scrap.h"
#include "objects/cell_block.h"
#include "objects/table_ctx.h"
#include "render/page_setup.h"
#include "tests/objects/table_fixture.h"

#include <array>
#include <random>

namespace qel::test {
namespace {

class TableGeometryTest : public TableTest {};

TEST_F(TableGeometryTest, NearestCellTiesGoToTheEarlierCell) {
    // Two cells stacked in one column; a point right of the table level with the upper cell's
    // middle is as far from both, since distances are taken from the cells' top left corners.
    BoxObj* box = makeGrid({500}, {320, 320});
    struct Case {
        int x, y, stepX, stepY, expected;
    };
    const std::vector<Case> cases = {
        {1000, 160, 0, 0, 0},  // tie: the earlier cell
        {200, 400, 0, 0, 1},   // inside the lower cell
        {200, 1500, 0, 0, 1},  // below: the lower cell is nearer
        {200, -600, 0, 0, 0},  // above: the upper one
        {1000, 160, 0, 1, 0},  // a move down: the upper cell lies against it only in y = 0, so no penalty
        {200, 1500, 0, -1, 1}, // a move up from below: both cells lie above, neither against the move
    };
    for (const Case& c : cases)
        EXPECT_EQ(findNearestCell(c.x, c.y, 1, 1, false, -1, c.stepX, c.stepY), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(findNearestCell(1000, 160, 1, 1, true, -1, 0, 0), -1) << "exact search finds nothing outside";
    EXPECT_EQ(findNearestCell(1000, 160, 1, 1, false, 0, 0, 0), 1) << "the excluded cell is passed over";
    std::swap(box->cells[0], box->cells[1]);
    EXPECT_EQ(findNearestCell(1000, 160, 1, 1, false, -1, 0, 0), 0) << "after the swap the lower cell is first";
    EXPECT_EQ(box->cells[0].y, 320);
}

TEST_F(TableGeometryTest, ProtectedCellsAreFoundOnlyWhenReachable) {
    BoxObj* box = makeGrid({500, 500}, {320});
    box->cells[1].isProtected = 1;
    EXPECT_EQ(findNearestCell(700, 100, 1, 1, false, -1, 0, 0), 0);
    g_tableCtx.protectedReachable = true;
    EXPECT_EQ(findNearestCell(700, 100, 1, 1, false, -1, 0, 0), 1);
}

TEST_F(TableGeometryTest, ShrinkingRetriesTheStrip17UnitsEarlier) {
    // Column 0: one tall cell; column 1: a cell and a low cell below it. Taking 100 units off the
    // tall cell's bottom would swallow the low cell whole, so the strip moves up 17 units.
    BoxObj* box = makeGrid({500, 500}, {1000});
    ASSERT_TRUE(reserveCells(1, 10));
    box->cells[1].height = 900;
    int low = addCell(1, 900, 500, 100, 500, 10, &box->cells[1]);
    ASSERT_EQ(low, 2);
    tidyCells();
    box->cells[1].contentHeight = 10;
    EXPECT_EQ(shrinkCell(1, 0, 100, false), 0);
    updateTableSize();
    EXPECT_EQ(checkTiling(*box), "");
    EXPECT_EQ(box->cells[0].height, 900);
    EXPECT_EQ(box->cells[1].height, 883);
    EXPECT_EQ(box->cells[2].y, 883);
    EXPECT_EQ(box->cells[2].height, 17);
}

TEST_F(TableGeometryTest, TheShrinkingPassTriesOnePositionOnly) {
    BoxObj* box = makeGrid({500, 500}, {1000});
    ASSERT_TRUE(reserveCells(1, 10));
    box->cells[1].height = 900;
    addCell(1, 900, 500, 100, 500, 10, &box->cells[1]);
    tidyCells();
    const auto before = cellBytes(*box);
    g_tableCtx.relayoutPass = kShrinkingPass;
    EXPECT_EQ(shrinkCell(1, 0, 100, false), 1);
    g_tableCtx.relayoutPass = kNoRelayoutPass;
    EXPECT_EQ(cellBytes(*box), before);
}

TEST_F(TableGeometryTest, RefusedChangesLeaveTheCellsAsTheyWere) {
    struct Case {
        const char* what;
        bool (*refused)(BoxObj* box);
    };
    const std::vector<Case> cases = {
        {"the only column cannot be removed",
         [](BoxObj* box) { return !removeStripChecked(0, 0, box->contentWidth, false); }},
        {"no cell may be dropped", [](BoxObj*) { return !removeStripChecked(0, 0, 500, true); }},
        {"a width below the margins and 71", [](BoxObj*) { return !resizeCell(0, 0, -360, false); }},
        {"a height below the content", [](BoxObj*) { return !resizeCell(1, 0, -81, false); }},
        {"a size-protected table",
         [](BoxObj* box) {
             box->sizeProtected = 1;
             bool refused = growCell(1, 0, 100, false) == 1;
             box->sizeProtected = 0;
             return refused;
         }},
        {"an edge without neighbour", [](BoxObj*) { return !moveCellEdge(0, 0, 100); }},
        {"a table height past 32767", [](BoxObj*) { return growCell(1, 0, 32767, false) == 1; }},
        {"a position past 32767", [](BoxObj*) { return !setCellPos(0, 1, 32767 - 100, false); }},
        {"a size past 32767", [](BoxObj*) { return !resizeCell(0, 0, 32767, false); }},
    };
    for (const Case& c : cases) {
        BoxObj* box = makeGrid({500}, {400, 400});
        const auto before = cellBytes(*box);
        EXPECT_TRUE(c.refused(box)) << c.what;
        EXPECT_EQ(cellBytes(*box), before) << c.what;
    }
}

TEST_F(TableGeometryTest, AWidthGrowthStopsAtThePaperWidth) {
    BoxObj* box = makeGrid({1000, 1000}, {400});
    int paper = curDocSlot().pageSetup.paperWidth;
    growCell(0, 1, paper - box->outerWidth, false);
    updateTableSize();
    ASSERT_GE(box->outerWidth, paper);
    const auto before = cellBytes(*box);
    EXPECT_EQ(growCell(0, 0, 71, false), 1);
    EXPECT_EQ(cellBytes(*box), before);
    EXPECT_EQ(shrinkCell(0, 0, 71, false), 0) << "narrowing still works";
    updateTableSize();
    EXPECT_EQ(checkTiling(*box), "");
    EXPECT_LT(box->outerWidth, paper);
}

TEST_F(TableGeometryTest, MovingASharedEdgeResizesBothSides) {
    BoxObj* box = makeGrid({500, 500}, {400, 400});
    ASSERT_TRUE(moveCellEdge(0, 0, 100));
    EXPECT_EQ(box->cells[0].width, 600);
    EXPECT_EQ(box->cells[1].x, 600);
    EXPECT_EQ(box->cells[1].width, 400);
    EXPECT_EQ(box->cells[2].width, 500) << "the row below keeps its edge";
    updateTableSize();
    EXPECT_EQ(checkTiling(*box), "");
    // Below the first cell now lie two cells, one reaching past it: its bottom edge cannot move.
    const auto before = cellBytes(*box);
    EXPECT_FALSE(moveCellEdge(0, 1, -50));
    EXPECT_EQ(cellBytes(*box), before);

    BoxObj* column = makeGrid({500}, {400, 400});
    ASSERT_TRUE(moveCellEdge(0, 1, -50));
    EXPECT_EQ(column->cells[0].height, 350);
    EXPECT_EQ(column->cells[1].y, 350);
    EXPECT_EQ(column->cells[1].height, 450);
    EXPECT_FALSE(moveCellEdge(0, 1, -31)) << "below the empty cell's 320";
}

TEST_F(TableGeometryTest, EmptyCellHeightIs250PlusTheMargins) {
    BoxObj* box = makeGrid({500}, {600});
    struct Case {
        const char* what;
        bool live;
        int expected;
    };
    for (const Case& c : std::vector<Case>{{"a dropped cell", false, 320}, {"an empty text", true, 320}}) {
        box->cells[0].contentHeight = 0;
        box->cells[0].live = c.live;
        updateCellHeight(box, 0);
        EXPECT_EQ(box->cells[0].contentHeight, c.expected) << c.what;
        EXPECT_EQ(box->cells[0].marks & kCellMarkForRedraw, kCellMarkForRedraw) << c.what;
    }
    box->cells[0].live = 1;
}

TEST_F(TableGeometryTest, RowHeightsFollowTheContents) {
    BoxObj* box = makeGrid({500, 500}, {400, 400});
    // The first cell's content grows: its whole row grows with it and the row below moves down.
    box->cells[0].contentHeight = 700;
    box->cells[0].needsRelayout = 1;
    g_tableCtx.needsRelayout = true;
    relayoutTable(0);
    EXPECT_EQ(box->cells[0].height, 700);
    EXPECT_EQ(box->cells[1].height, 700);
    EXPECT_EQ(box->cells[2].y, 700);
    EXPECT_EQ(box->contentHeight, 1100);
    EXPECT_TRUE(g_tableCtx.redrawBits & kTableRedrawSize);
    // It shrinks again, but only down to what the set height of its neighbour keeps.
    box->cells[1].setHeight = 500;
    box->cells[0].contentHeight = 320;
    box->cells[0].needsRelayout = 1;
    g_tableCtx.needsRelayout = true;
    relayoutTable(0);
    // The shrinking pass then brings every row to its own contents, the lower row too.
    EXPECT_EQ(box->cells[0].height, 500);
    EXPECT_EQ(box->cells[2].height, 320);
    EXPECT_EQ(box->contentHeight, 820);
    EXPECT_FALSE(g_tableCtx.needsRelayout);
    EXPECT_EQ(checkTiling(*box), "");
}

TEST_F(TableGeometryTest, AddCellTakesOnlyReservedSlots) {
    BoxObj* box = makeGrid({500}, {400});
    EXPECT_EQ(addCell(0, 500, 0, 300, 400, 320, nullptr), -1) << "nothing reserved";
    ASSERT_TRUE(reserveCells(1, 320));
    EXPECT_EQ(addCell(0, 500, 0, 300, 400, 320, &box->cells[0]), 1);
    EXPECT_EQ(addCell(0, 800, 0, 300, 400, 320, nullptr), -1) << "beyond the reservation";
    EXPECT_EQ(box->cellCount, 2);
    tidyCells();
    updateTableSize();
    EXPECT_EQ(checkTiling(*box), "");
}

TEST_F(TableGeometryTest, UnusedReservedSlotsGiveTheirRingsBack) {
    BoxObj* box = makeGrid({500}, {400});
    ASSERT_TRUE(reserveCells(3, 320));
    EXPECT_EQ(addCell(0, 500, 0, 300, 400, 320, nullptr), 1);
    g_tableCtx.needsTidy = true;
    tidyCells(); // the two rings left over are freed here (ASan sees a leak otherwise)
    EXPECT_EQ(box->cellCount, 2);
}

TEST_F(TableGeometryTest, TidySortsByRowThenColumnAndKeepsTheCurrentCell) {
    BoxObj* box = makeGrid({300, 300}, {400, 400});
    std::swap(box->cells[0], box->cells[3]);
    std::swap(box->cells[1], box->cells[2]);
    g_tableCtx.curCell = 1; // the cell at (0, 400)
    dropCell(0);            // the cell at (300, 400)
    tidyCells();
    ASSERT_EQ(box->cellCount, 3);
    EXPECT_EQ(box->cells[0].x, 0);
    EXPECT_EQ(box->cells[0].y, 0);
    EXPECT_EQ(box->cells[1].x, 300);
    EXPECT_EQ(box->cells[2].y, 400);
    EXPECT_EQ(g_tableCtx.curCell, 2);
    EXPECT_EQ(countDistinctPos(0, false), 2);
    EXPECT_EQ(countDistinctPos(1, true), 2);
}

TEST_F(TableGeometryTest, BlockMarksAndRectangularity) {
    // Row 0 has one cell across both columns, row 1 two cells.
    BoxObj* box = makeGrid({300, 300}, {400, 400});
    dropCell(1);
    box->cells[0].width = 600;
    tidyCells();
    g_tableCtx.blockActive = true;
    g_tableCtx.curCell = 1; // (0, 400)
    setBlockRect(2);        // (300, 400)
    markBlockCells();
    EXPECT_EQ(g_tableCtx.blockX1, 0);
    EXPECT_EQ(g_tableCtx.blockX2, 599);
    EXPECT_EQ(g_tableCtx.blockY1, 400);
    EXPECT_EQ(g_tableCtx.blockY2, 799);
    EXPECT_FALSE(box->cells[0].marks & kCellSelected);
    EXPECT_TRUE(isBlockRectangular(nullptr));
    g_tableCtx.blockX1 = 0;
    g_tableCtx.blockY1 = 0;
    g_tableCtx.blockX2 = 299;
    g_tableCtx.blockY2 = 399;
    markBlockCells(); // the wide top cell reaches out of the rectangle
    EXPECT_FALSE(isBlockRectangular(nullptr));
    EXPECT_FALSE(g_tableCtx.blockRectangular);
    int index = 0;
    EXPECT_EQ(nextSelectedCell(index), 0);
    EXPECT_EQ(nextSelectedCell(index), -1);
    clearBlockMarks(true);
    EXPECT_FALSE(box->cells[0].marks & kCellSelected);
}

TEST_F(TableGeometryTest, WorkOnAnotherTableLeavesTheCurrentCellAsItWas) {
    BoxObj* other = makeGrid({500}, {400});
    BoxObj* box = makeGrid({500, 500}, {400, 400});
    g_tableCtx.curCell = 3;
    dropCell(2);
    BoxObj* saved = setCurBox(other);
    EXPECT_EQ(saved, box);
    EXPECT_EQ(g_tableCtx.curCell, 0);
    EXPECT_FALSE(g_tableCtx.needsTidy);
    setCurBox(saved);
    EXPECT_EQ(g_tableCtx.curCell, 3);
    EXPECT_TRUE(g_tableCtx.needsTidy) << "the dropped cell is still to be tidied away";
    tidyCells();
    EXPECT_EQ(box->cellCount, 3);
}

TEST_F(TableGeometryTest, AnEditInTheTableUpdatesTheCurrentCellHeight) {
    ParaNode* head = setDocParas({"abc"});
    BoxObj* box = makeGrid({500, 500}, {400});
    g_tableCtx.curCell = 1;
    box->cells[1].contentHeight = 0;
    struct Case {
        int editCtx;
        int expected;
    };
    for (const Case& c : std::vector<Case>{{kEditMainText, 0}, {kEditTable, kGridEmptyHeight}}) {
        g_docWindows.editCtx = static_cast<uint8_t>(c.editCtx);
        markPagesDirty(head, 0);
        EXPECT_EQ(box->cells[1].contentHeight, c.expected) << c.editCtx;
    }
    g_docWindows.editCtx = kEditMainText;
}

// One random structure change of the current table; false when it was refused.
class RandomTableOps {
public:
    explicit RandomTableOps(unsigned seed) : m_random(seed) {}

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    int liveCell(const BoxObj& box) {
        int live = 0;
        while (live < box.cellCount && box.cells[live].live)
            ++live;
        return live ? pick(0, live - 1) : -1;
    }

    // Splits a cell in two along an axis, the way inserting a cell does.
    bool split(BoxObj& box, int cell, int axis) {
        if (box.cellCount > 60)
            return false;
        CellRec model = box.cells[cell];
        int size = cellSize(model, axis);
        int first = size / 2;
        int second = size - first;
        int minimum = axis == 0 ? 2 * kGridMargin + kMinCellTextWidth : kGridEmptyHeight;
        if (second < minimum || !resizeCell(axis, cell, -second, true))
            return false;
        if (!reserveCells(1, kGridEmptyHeight))
            return false;
        resizeCell(axis, cell, -second, false);
        return addCell(axis, cellPos(model, axis) + first, cellPos(model, 1 - axis), second, cellSize(model, 1 - axis),
                       kGridEmptyHeight, &model) >= 0;
    }

    // Joins a cell with the neighbour of the same span beyond its far edge.
    bool merge(BoxObj& box, int cell, int axis) {
        const CellRec& rec = box.cells[cell];
        for (int i = 0; i < box.cellCount; ++i) {
            const CellRec& other = box.cells[i];
            if (!other.live || i == cell || cellPos(other, axis) != cellPos(rec, axis) + cellSize(rec, axis) ||
                cellPos(other, 1 - axis) != cellPos(rec, 1 - axis) ||
                cellSize(other, 1 - axis) != cellSize(rec, 1 - axis))
                continue;
            int size = cellSize(other, axis);
            if (!resizeCell(axis, cell, size, true))
                return false;
            dropCell(i);
            return resizeCell(axis, cell, size, false);
        }
        return false;
    }

    // A cell-block copy or cut of the block from `cell` to another live cell; false when refused.
    bool copyOrCut(BoxObj& box, int cell, int op) {
        g_tableCtx.curCell = cell;
        g_tableCtx.blockActive = true;
        setBlockRect(liveCell(box));
        markBlockCells();
        return runCellBlockOp(op);
    }

    // Pastes the scrap's table beside `cell` or over the cells from it; false when refused.
    bool paste(BoxObj& box, int cell) {
        const BoxObj* scrap = getScrapTable();
        if (!scrap || box.cellCount + scrap->cellCount > 80)
            return false;
        g_tableCtx.curCell = cell;
        const int direction = pick(-1, 3);
        return direction < 0 ? pasteCellBlockOver() : pasteCellBlockAt(direction);
    }

    std::mt19937 m_random;
};

TEST_F(TableGeometryTest, RandomChangesKeepTheCellsTilingTheTable) {
    setDocParas({"abc"});
    resetScrap();
    RandomTableOps ops(20261215);
    int refusedCount = 0;
    int doneCount = 0;
    std::array<int, 9> doneByKind{};
    for (int round = 0; round < 100; ++round) {
        std::vector<int> widths(static_cast<std::size_t>(ops.pick(1, 5)));
        std::vector<int> heights(static_cast<std::size_t>(ops.pick(1, 5)));
        for (int& w : widths)
            w = ops.pick(150, 900);
        for (int& h : heights)
            h = ops.pick(kGridEmptyHeight, 800);
        BoxObj* box = makeGrid(widths, heights);
        ASSERT_NE(box, nullptr);
        for (int i = 0; i < box->cellCount; ++i)
            ASSERT_TRUE(fillCellFromText(box, i, std::vector<TextCode>{TextCode('a' + i % 26)}));
        for (int step = 0; step < 100; ++step) {
            int cell = ops.liveCell(*box);
            ASSERT_GE(cell, 0);
            int axis = ops.pick(0, 1);
            int delta = ops.pick(1, 400);
            const auto before = cellBytes(*box);
            const int countBefore = box->cellCount;
            int kind = ops.pick(0, 8);
            bool done = false;
            switch (kind) {
            case 0:
                done = growCell(axis, cell, delta, false) == 0;
                break;
            case 1:
                done = shrinkCell(axis, cell, delta, false) == 0;
                break;
            case 2: {
                int extent = axis == 0 ? box->contentWidth : box->contentHeight;
                done = removeStripChecked(axis, ops.pick(0, extent - 1), delta, ops.pick(0, 1) == 1);
                break;
            }
            case 3:
                done = moveCellEdge(cell, axis, ops.pick(0, 1) ? delta : -delta);
                break;
            case 4:
                done = ops.split(*box, cell, axis);
                break;
            case 5:
                done = ops.merge(*box, cell, axis);
                break;
            case 6:
                done = ops.copyOrCut(*box, cell, ops.pick(0, 1) ? kCellBlockCopy : kCellBlockCut);
                g_tableCtx.blockActive = false;
                clearBlockMarks(false);
                if (done) {
                    ASSERT_NE(getScrapTable(), nullptr);
                    ASSERT_EQ(checkTiling(*getScrapTable()), "") << "the scrap's table";
                }
                break;
            default:
                done = ops.paste(*box, cell);
                break;
            }
            if (!done && (kind <= 3 || kind == 7 || kind == 8)) {
                ASSERT_EQ(box->cellCount, countBefore);
                ASSERT_EQ(cellBytes(*box), before) << "refused change " << kind << " altered the cells";
            }
            (done ? doneCount : refusedCount)++;
            if (done)
                ++doneByKind[static_cast<std::size_t>(kind)];
            tidyCells();
            updateTableSize();
            ASSERT_EQ(checkTiling(*box), "") << "round " << round << " step " << step << " change " << kind;
            relayoutTable(0);
            tidyCells();
            ASSERT_EQ(checkTiling(*box), "") << "relayout after round " << round << " step " << step;
        }
        setCurBox(nullptr);
        freeFrameObj(kCodeBox, box);
        m_boxes.pop_back();
    }
    EXPECT_GT(doneCount, 1000);
    EXPECT_GT(refusedCount, 100);
    for (std::size_t kind = 0; kind < doneByKind.size(); ++kind)
        EXPECT_GT(doneByKind[kind], 0) << "change " << kind << " never succeeded";
}

// A table freed while it is current or parked (its document closed, its code deleted) must not
// stay in the table context: the next switch would reach its freed cells.
TEST_F(TableTest, FreeingTheCurrentOrParkedTableLetsTheContextGo) {
    BoxObj* parked = makeGrid({1000, 1000}, {500});
    BoxObj* current = makeGrid({1000}, {500, 500});
    m_boxes.clear();
    ASSERT_EQ(g_tableCtx.box, current);
    ASSERT_EQ(g_tableCtx.parkedBox, parked);
    freeFrameObj(kCodeBox, parked);
    EXPECT_EQ(g_tableCtx.parkedBox, nullptr);
    EXPECT_EQ(g_tableCtx.box, current);
    ASSERT_TRUE(reserveCells(2, kGridEmptyHeight));
    freeFrameObj(kCodeBox, current);
    EXPECT_EQ(g_tableCtx.box, nullptr);
    EXPECT_EQ(g_tableCtx.parkedBox, nullptr);
    EXPECT_EQ(g_tableCtx.reservedCount, 0);
    BoxObj* next = makeGrid({1000}, {500});
    EXPECT_EQ(g_tableCtx.curCell, 0);
    EXPECT_EQ(checkTiling(*next), "");
}

} // namespace
} // namespace qel::test
