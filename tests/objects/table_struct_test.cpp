// The structure commands of a table: splitting, merging, removing and inserting rows and columns
// and resizing by keys, their edge cases, and random sequences of them that must keep the cells
// tiling the table and leave the cells byte for byte as they were whenever one is refused.
#include "core/para_node.h"
#include "objects/table_struct.h"
#include "tests/objects/table_fixture.h"

#include <random>

namespace qel::test {
namespace {

// Runs the table's structure commands on small grids and checks the cells they leave. A test
// builds a grid, sets the current cell or marks a block in g_tableCtx, runs a command and then
// looks at the cells through the same box pointer. checkTiling comes first after a command, since
// sizes mean little if cells overlap or leave gaps. The first tests pin down exact results, and
// the last one runs long random sequences against the general rules.
class TableStructTest : public TableTest {
protected:
    // setBlockRect is given only the far cell, so the near one has to be in curCell before the
    // call. The marks are made last, from the finished rectangle.
    void markBlock(int from, int to) {
        g_tableCtx.curCell = from;
        g_tableCtx.blockActive = true;
        setBlockRect(to);
        markBlockCells();
    }
    // Cells that are not live are skipped, so two results compare equal when the visible cells
    // match in order and size, whatever unused slots lie between them.
    std::string rects(const BoxObj& box) {
        std::string out;
        for (int i = 0; i < box.cellCount; ++i) {
            const CellRec& c = box.cells[i];
            if (c.live)
                out += std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.width) + "x" +
                       std::to_string(c.height) + "; ";
        }
        return out;
    }
};

TEST_F(TableStructTest, SplittingANarrowCellWidensItsColumnFirst) {
    BoxObj* box = makeGrid({100, 1000}, {400, 400});
    // This is the least width a cell can have. The first column is only 100 wide, so splitting it
    // in three has to widen it to 3 * piece.
    const int piece = g_tableCtx.marginWidth + kMinCellTextWidth;
    g_tableCtx.curCell = 0;
    ASSERT_TRUE(splitCells(0, 3));
    EXPECT_EQ(checkTiling(*box), "");
    EXPECT_EQ(box->contentWidth, 3 * piece + 1000) << "the whole column widened";
    EXPECT_EQ(box->cells[0].width, piece);
    // The new pieces are placed directly after the cell that was split, so indices 1 and 2 are
    // pieces and the old neighbour has moved up.
    EXPECT_EQ(box->cells[1].x, piece);
    EXPECT_EQ(box->cells[2].x, 2 * piece);
    // The cell below has a new index after the split, so it is looked up by its rectangle. It was
    // not split itself but must have grown with its column.
    EXPECT_EQ(rects(*box).find("0,400 " + std::to_string(3 * piece) + "x400") != std::string::npos, true)
        << rects(*box);
}

TEST_F(TableStructTest, SplittingIntoRowsGivesNewRowsTheLeastHeight) {
    BoxObj* box = makeGrid({1000, 1000}, {2000});
    // The least height is one line in the pending font plus the cell's margins. Two new rows of
    // this height leave 2000 - 2 * least for the first piece.
    const int least = getPendingFontSize() + g_tableCtx.marginHeight;
    g_tableCtx.curCell = 1;
    ASSERT_TRUE(splitCells(1, 3));
    EXPECT_EQ(checkTiling(*box), "");
    EXPECT_EQ(box->contentHeight, 2000) << "a tall cell needs no growing";
    EXPECT_EQ(box->cells[1].height, 2000 - 2 * least) << "the first piece keeps the rest";
    EXPECT_EQ(box->cells[2].height, least);
    EXPECT_EQ(box->cells[3].height, least);
}

// Splitting the first cell puts a new piece at index 1, inside the range being walked. If the walk
// took it for a block cell, it would be split too and there would be more than four cells. Both
// halves fit in 1000, so the width stays 2000.
TEST_F(TableStructTest, SplittingABlockWalksOnlyTheCellsItBeganWith) {
    BoxObj* box = makeGrid({1000, 1000}, {400});
    markBlock(0, 1);
    ASSERT_TRUE(splitCells(0, 2));
    EXPECT_EQ(checkTiling(*box), "");
    EXPECT_EQ(box->contentWidth, 2000);
    int live = 0;
    for (int i = 0; i < box->cellCount; ++i)
        live += box->cells[i].live;
    EXPECT_EQ(live, 4) << "each of the two cells split once: " << rects(*box);
}

// Texts of a block are joined paragraph by paragraph, and empty cells add none. The top-left cell
// is the exception: its text stays first even when it is empty, so "", "b", "c", "" gives three
// paragraphs.
TEST_F(TableStructTest, MergingKeepsTheTextsInCellOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        std::vector<std::string> merged;
    };
    const std::vector<Case> cases = {
        {"only the top-left cell has text", {"a", "", "", ""}, {"a"}},
        {"empty cells drop out", {"a", "", "", "d"}, {"a", "d"}},
        {"an empty top-left cell stays", {"", "b", "c", ""}, {"", "b", "c"}},
    };
    for (const Case& c : cases) {
        // Merging turns all four cells into one, so each case needs a new grid.
        BoxObj* box = makeGrid({1000, 1000}, {400, 400});
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(fillCellFromText(box, i, unitsOf(c.texts[static_cast<std::size_t>(i)])));
        markBlock(0, 3);
        CellRec* merged = mergeCells();
        ASSERT_NE(merged, nullptr) << c.what;
        EXPECT_EQ(checkTiling(*box), "") << c.what;
        EXPECT_EQ(merged->width, 2000) << c.what;
        EXPECT_EQ(merged->height, 800) << c.what;
        std::vector<std::string> paras;
        const ParaNode* para = merged->text;
        // The paragraphs form a ring whose last one points back to the first, so the loop has to
        // test after the step. Testing before it would end the loop at once.
        do {
            paras.push_back(textOf(paraText(para), para->length - 1));
            para = para->next;
        } while (para != merged->text);
        EXPECT_EQ(paras, c.merged) << c.what;
        // The block belongs to the grid just merged and must not stay active for the next one.
        g_tableCtx.blockActive = false;
    }
}

TEST_F(TableStructTest, RemovingRowsAndColumns) {
    BoxObj* box = makeGrid({1000}, {400});
    const std::vector<unsigned char> before = cellBytes(*box);
    EXPECT_FALSE(removeCellStrip(1, 0)) << "the only row stays";
    EXPECT_EQ(cellBytes(*box), before);

    // A cell two rows high loses the row it shares.
    box = makeGrid({1000, 1000}, {400, 400});
    // Cell 0 now lies over cell 2, so the table is not tiled until cell 2 is dropped and the cells
    // are tidied. Only then is checkTiling called.
    box->cells[0].height = 800;
    dropCell(2);
    tidyCells();
    ASSERT_EQ(checkTiling(*box), "");
    g_tableCtx.curCell = 1;
    // The first argument picks rows and the second names a cell in the row to remove. Cell 0 lies
    // in both rows, so it is not removed but shrinks from 800 to 400.
    ASSERT_TRUE(removeCellStrip(1, 1));
    EXPECT_EQ(checkTiling(*box), "");
    EXPECT_EQ(box->cells[0].height, 400) << rects(*box);
    EXPECT_EQ(box->contentHeight, 400);
}

TEST_F(TableStructTest, InsertingAColumnBesideASpanningCell) {
    // Row 0: one cell across both columns; row 1: two cells. A column inserted before the second
    // cell of row 1 widens the spanning cell and adds one cell, in row 1.
    BoxObj* box = makeGrid({1000, 1000}, {400, 400});
    box->cells[0].width = 2000;
    dropCell(1);
    tidyCells();
    ASSERT_EQ(checkTiling(*box), "");
    // Tidying closed the gap left by cell 1, so the old cell 3 is now at index 2.
    g_tableCtx.curCell = 2; // the second cell of row 1
    ASSERT_TRUE(insertCells(0, false));
    EXPECT_EQ(checkTiling(*box), "");
    EXPECT_EQ(box->contentWidth, 3000);
    // The new column is 1000 wide. The cell at its place moves from 1000 to 2000, and the spanning
    // cell grows from 2000 to 3000 in place of getting a neighbour.
    EXPECT_EQ(rects(*box), "0,0 3000x400; 0,400 1000x400; 1000,400 1000x400; 2000,400 1000x400; ");

    g_tableCtx.curCell = 0;
    ASSERT_TRUE(insertCells(1, true));
    EXPECT_EQ(checkTiling(*box), "");
    EXPECT_GT(box->contentHeight, 800) << "a row was added at the end";
}

// The result of resizeByKey tells whether the key is a resize key, not whether anything changed. A
// refused resize therefore still returns true, and the change is judged by comparing the
// rectangles.
TEST_F(TableStructTest, ResizeKeysAndTheirRefusals) {
    struct Case {
        const char* what;
        int key;
        int cell;
        bool changes;
    };
    const std::vector<Case> cases = {
        {"Ctrl+Right widens", kKeyCtrlRight, 0, true},
        {"Ctrl+Left narrows", kKeyCtrlLeft, 0, true},
        {"Ctrl+Up on a row needing all its height", kKeyCtrlUp, 0, false},
        {"Ctrl+Down makes the row higher", kKeyCtrlDown, 0, true},
        {"Shift+Right at the right edge", kKeyShiftRight, 1, false},
        {"Shift+Right inside moves the edge", kKeyShiftRight, 0, true},
        {"Alt+Right trades width with the neighbour", kKeyAltRight, 0, true},
        {"Alt+Right without a neighbour", kKeyAltRight, 1, false},
    };
    for (const Case& c : cases) {
        // A row of kGridEmptyHeight has no height to spare, which is why Ctrl+Up cannot lower it
        // while Ctrl+Down can still raise it.
        BoxObj* box = makeGrid({1000, 1000}, {kGridEmptyHeight});
        g_tableCtx.curCell = c.cell;
        const std::string before = rects(*box);
        EXPECT_TRUE(resizeByKey(c.key)) << c.what;
        EXPECT_EQ(checkTiling(*box), "") << c.what;
        EXPECT_EQ(rects(*box) != before, c.changes) << c.what << ": " << rects(*box);
        g_tableCtx.setHeightMode = false;
    }
    makeGrid({1000}, {400});
    EXPECT_FALSE(resizeByKey('a')) << "not a resize key";
}

// Random structure commands on random cells and blocks: the cells always tile the table, and a
// refused command leaves them byte for byte as they were.
TEST_F(TableStructTest, RandomStructureCommandsKeepTheTiling) {
    // The seed is fixed, so a failing step number can be reached again with the same build.
    std::mt19937 random(39);
    BoxObj* box = makeGrid({700, 700, 700}, {400, 400, 400});
    // Gives a number from 0 to n - 1, so n must be above 0; the check that live is not empty
    // protects the calls that use its size.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::vector<int> keys = {kKeyCtrlLeft,  kKeyCtrlRight,  kKeyCtrlUp,  kKeyCtrlDown,
                                   kKeyShiftLeft, kKeyShiftRight, kKeyShiftUp, kKeyShiftDown,
                                   kKeyAltLeft,   kKeyAltRight,   kKeyAltUp,   kKeyAltDown};
    for (int step = 0; step < 10000; ++step) {
        std::vector<int> live;
        for (int i = 0; i < box->cellCount; ++i)
            if (box->cells[i].live)
                live.push_back(i);
        ASSERT_FALSE(live.empty());
        g_tableCtx.curCell = live[static_cast<std::size_t>(pick(static_cast<int>(live.size())))];
        g_tableCtx.blockActive = false;
        clearBlockMarks(false);
        const int command = pick(6);
        // Merging gets a block whenever a second live cell exists, the other commands about one
        // time in four. The far cell may turn out to be the current one.
        if ((command == 1 || pick(4) == 0) && live.size() > 1)
            markBlock(g_tableCtx.curCell, live[static_cast<std::size_t>(pick(static_cast<int>(live.size())))]);
        // The copy is taken after the block is marked, so the marks are already part of it.
        const std::vector<unsigned char> before = cellBytes(*box);
        const int countBefore = box->cellCount;
        bool done = false;
        std::string what;
        // Keep the table small enough to stay within 16-bit coordinates and a quick test.
        const bool small = box->cellCount < 60 && box->contentWidth < 12000 && box->contentHeight < 12000;
        // Splitting and inserting are held back once the table is large, and then count as
        // refused. Merging, removing and resizing still run, so the table can become small again.
        switch (command) {
        case 0:
            what = "split";
            done = small && splitCells(pick(2), 2 + pick(2));
            break;
        case 1:
            what = "merge";
            done = mergeCells() != nullptr;
            break;
        case 2:
            what = "remove";
            done = removeCellStrip(pick(2), g_tableCtx.curCell);
            break;
        case 3:
            what = "insert";
            done = small && insertCells(pick(2), pick(2) == 0);
            break;
        // Numbers 4 and 5 both end here, so resizing is drawn twice as often as each other
        // command.
        default:
            what = "resize";
            done = resizeByKey(keys[static_cast<std::size_t>(pick(static_cast<int>(keys.size())))]);
            g_tableCtx.setHeightMode = false;
            break;
        }
        const std::string tiling = checkTiling(*box);
        ASSERT_EQ(tiling, "") << "step " << step << ", " << what;
        // Resizing is left out because its result does not tell whether the cells changed. The
        // equal cell count lets the loop below use the same offsets in both copies.
        if (!done && what != "resize" && box->cellCount == countBefore) {
            std::vector<unsigned char> after = cellBytes(*box);
            // Block marks are the command's input, not its result.
            for (int i = 0; i < box->cellCount; ++i) {
                // The copy holds the records one after another, so for cell i the byte lies i
                // whole records in, plus the field's offset.
                const std::size_t marks = i * sizeof(CellRec) + offsetof(CellRec, marks);
                after[marks] = before[marks];
            }
            ASSERT_TRUE(after == before) << "step " << step << ": a refused " << what << " changed the cells";
        }
    }
}

} // namespace
} // namespace qel::test
