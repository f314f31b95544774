// Cell blocks: copying, cutting, clearing and deleting marked cells through the scrap, pasting
// them beside a cell or over cells, refusals, a block pasted into plain text, and a heap that fails
// at each allocation in turn leaving table and scrap as they were.
#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/bridge/doc_ui_hooks.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/scrap.h"
#include "objects/cell_block.h"
#include "tests/objects/table_fixture.h"
#include "tests/support/doc_test_support.h"
#include "tests/support/failing_heap.h"

namespace qel::test {
namespace {

using namespace qel::literals;

// A control key's code is its letter's place in the alphabet: C is 3, X is 24 and E is 5. In these
// tests 3 copies, 24 cuts, and 5 deletes without filling the scrap.
constexpr int kCtrlC = 3;
constexpr int kCtrlX = 24;
constexpr int kCtrlE = 5;

// The operations take no table argument: they work on the current table and on g_tableCtx, so a
// test builds a grid, sets curCell, marks a block if it needs one, and then runs the operation.
// Results are compared as strings from shape() and texts(), so a failure prints the whole table.
class CellBlockTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        setDocParas({"abc"});
    }

    // A grid whose cells hold their own index as text ("c0", "c1", ...).
    BoxObj* makeNamedGrid(const std::vector<int>& widths, const std::vector<int>& heights) {
        BoxObj* box = makeGrid(widths, heights);
        for (int i = 0; i < box->cellCount; ++i)
            setCellText(box, i, "c" + std::to_string(i));
        return box;
    }

    // ASSERT_TRUE can stand only in a function returning void. When it fails it leaves this helper
    // but not the calling test, which goes on with the old cell text.
    static void setCellText(BoxObj* box, int cell, const std::string& text) {
        Units units = unitsOf(text);
        std::vector<TextCode> codes(units.begin(), units.end());
        ASSERT_TRUE(fillCellFromText(box, cell, codes));
    }

    static std::string cellText(const BoxObj& box, int cell) {
        // The last unit of a paragraph is not part of its text, so length - 1 units are read. Only
        // the first paragraph of the cell is looked at.
        const ParaNode* para = box.cells[cell].text;
        return textOf(paraText(para), para->length - 1);
    }

    // The texts of the live cells in cell order.
    static std::vector<std::string> texts(const BoxObj& box) {
        // Cells that are not live are skipped, so position in the result equals the cell index
        // only while the table has no dropped cells.
        std::vector<std::string> out;
        for (int i = 0; i < box.cellCount; ++i)
            if (box.cells[i].live)
                out.push_back(cellText(box, i));
        return out;
    }

    // Cells from the current cell to `other` marked as the block.
    static void markBlock(int other) {
        // curCell must be set before this call, because setBlockRect gets only the opposite
        // corner. The rectangle must in turn be set before markBlockCells, which turns it into
        // marks on the cells.
        g_tableCtx.blockActive = true;
        setBlockRect(other);
        markBlockCells();
    }

    // Ends the block by hand after an operation. Without this the flag and the marks would carry
    // over into the next step, where a copy is meant to take the current cell alone.
    static void endBlock() {
        g_tableCtx.blockActive = false;
        clearBlockMarks(false);
    }

    // A picture of a table: geometry and texts of its live cells.
    static std::string shape(const BoxObj& box) {
        // The format is the content size and then x,y,widthxheight=text for each live cell, as in
        // "1100x400: 0,0,500x400=c4 500,0,600x400=c5". An emptied cell still appears, with nothing
        // after its equals sign, while a removed one is missing.
        std::ostringstream out;
        out << box.contentWidth << "x" << box.contentHeight << ":";
        for (int i = 0; i < box.cellCount; ++i) {
            const CellRec& c = box.cells[i];
            if (c.live)
                out << " " << c.x << "," << c.y << "," << c.width << "x" << c.height << "=" << cellText(box, i);
        }
        return out.str();
    }
};

TEST_F(CellBlockTest, CopyingTheCurrentCellPutsAOneCellTableInTheScrap) {
    BoxObj* box = makeNamedGrid({500, 500}, {400, 400});
    // The document is set to saved first, so that a copy which touched the modified state would
    // show.
    curDocSlot().modified = kDocSaved;
    // No block is marked here, so the copy falls back to the current cell. Cell 3 is the lower
    // right one, at 500,400.
    g_tableCtx.curCell = 3;
    EXPECT_TRUE(cellBlockKey(kCtrlC));
    BoxObj* scrap = getScrapTable();
    ASSERT_NE(scrap, nullptr);
    EXPECT_EQ(scrap->cellCount, 1);
    EXPECT_EQ(texts(*scrap), (std::vector<std::string>{"c3"}));
    EXPECT_EQ(scrap->contentWidth, 500);
    // The copied cell stood at x 500 in its table. In the scrap it starts at 0, since positions
    // are counted from the block's own corner.
    EXPECT_EQ(scrap->cells[0].x, 0);
    EXPECT_EQ(curDocSlot().modified, kDocSaved) << "a copy leaves the document unmodified";
    EXPECT_FALSE(box->cells[3].marks & kCellSelected);
    EXPECT_TRUE(g_tableCtx.blockConsumed);
    // An ordinary letter is not a block key, and the false result tells the caller that it was not
    // handled.
    EXPECT_FALSE(cellBlockKey('a'));
}

TEST_F(CellBlockTest, CutsClearsAndDeletesAsTheBlockSpans) {
    struct Case {
        const char* what;
        int key;
        int from, to; // block corners by cell index in the 2 x 3 grid
        std::string table;
        std::vector<std::string> scrap;
    };
    // Columns 500 and 600 wide, rows 400 high: cells c0 c1 / c2 c3 / c4 c5.
    const std::vector<Case> cases = {
        {"two whole rows are removed and the gap closes",
         kCtrlX,
         0,
         3,
         "1100x400: 0,0,500x400=c4 500,0,600x400=c5",
         {"c0", "c1", "c2", "c3"}},
        {"the whole table is only emptied",
         kCtrlX,
         0,
         5,
         "1100x1200: 0,0,500x400= 500,0,600x400= 0,400,500x400= 500,400,600x400= 0,800,500x400= 500,800,600x400=",
         {"c0", "c1", "c2", "c3", "c4", "c5"}},
        {"a whole column is removed",
         kCtrlX,
         1,
         5,
         "500x1200: 0,0,500x400=c0 0,400,500x400=c2 0,800,500x400=c4",
         {"c1", "c3", "c5"}},
        {"a block in the middle is deleted as contents",
         kCtrlE,
         2,
         2,
         "1100x1200: 0,0,500x400=c0 500,0,600x400=c1 0,400,500x400= 500,400,600x400=c3 0,800,500x400=c4 "
         "500,800,600x400=c5",
         {}},
    };
    for (const Case& c : cases) {
        // The scrap is emptied for each case. Otherwise the delete case, which expects no scrap
        // table, would find the one cut by the case before it.
        resetScrap();
        BoxObj* box = makeNamedGrid({500, 600}, {400, 400, 400});
        g_tableCtx.curCell = c.from;
        // The corners decide between removing and emptying. From 0 to 3 the block covers both
        // columns of the upper two rows, so 800 of the 1200 units of height go and c4 moves from y
        // 800 to 0. From 1 to 5 it covers the right column over the full height, and the width
        // falls from 1100 to 500.
        markBlock(c.to);
        EXPECT_TRUE(cellBlockKey(c.key)) << c.what;
        endBlock();
        EXPECT_EQ(shape(*box), c.table) << c.what;
        EXPECT_EQ(checkTiling(*box), "") << c.what;
        BoxObj* scrap = getScrapTable();
        // An empty list means that the scrap must hold no table at all, not a table without cells.
        if (c.scrap.empty()) {
            EXPECT_EQ(scrap, nullptr) << c.what;
        } else {
            ASSERT_NE(scrap, nullptr) << c.what;
            EXPECT_EQ(texts(*scrap), c.scrap) << c.what;
        }
    }
}

TEST_F(CellBlockTest, ABlockThatIsNotARectangleIsRefused) {
    // The top row is one wide cell; a block from the lower left cell up to the top row takes the
    // wide cell, which reaches past the block.
    BoxObj* box = makeNamedGrid({500, 500}, {400, 400});
    // Cell 1 is dropped and cell 0 widened over its place, so the table has no hole. After
    // tidyCells the indexes close up, and the lower left cell, once 2, becomes 1.
    dropCell(1);
    box->cells[0].width = 1000;
    tidyCells();
    const std::string before = shape(*box);
    g_tableCtx.curCell = 1;
    // The rectangle is written directly instead of through setBlockRect, to get exactly the left
    // column: x 0 to 499 and y 0 to 799, both ends included. The wide cell runs on to x 999, so
    // the marked cells do not form this rectangle.
    g_tableCtx.blockActive = true;
    g_tableCtx.blockX1 = 0;
    g_tableCtx.blockY1 = 0;
    g_tableCtx.blockX2 = 499;
    g_tableCtx.blockY2 = 799;
    markBlockCells();
    EXPECT_FALSE(runCellBlockOp(kCellBlockCut));
    EXPECT_EQ(g_errorState.code, kErrCustom);
    EXPECT_EQ(shape(*box), before);
    // The scrap was empty before the cut, so this shows that the refusal comes without a partial
    // copy left behind.
    EXPECT_EQ(getScrapTable(), nullptr);
    EXPECT_TRUE(g_tableCtx.blockConsumed) << "the block still ends";
}

TEST_F(CellBlockTest, PastingBesideACellStretchesTheLowerSide) {
    struct Case {
        const char* what;
        std::vector<int> blockRows; // heights of the block's rows; its two columns are 300 wide
        std::vector<int> tableColumns;
        std::vector<int> tableRows;
        int direction;
        std::string table;
    };
    // The block's cells are b0, b1, ...; it goes beside cell c0 of the table.
    const std::vector<Case> cases = {
        {"right: the block's bottom row stretches to the table's height",
         {400, 400},
         {600, 600},
         {400, 400, 400},
         kPasteRight,
         "1800x1200: 0,0,600x400=c0 600,0,300x400=b0 900,0,300x400=b1 1200,0,600x400=c1 0,400,600x400=c2 "
         "600,400,300x800=b2 900,400,300x800=b3 1200,400,600x400=c3 0,800,600x400=c4 1200,800,600x400=c5"},
        {"above: the block's right column stretches to the table's width",
         {400, 400},
         {600, 600},
         {400, 400, 400},
         kPasteAbove,
         "1200x2000: 0,0,300x400=b0 300,0,900x400=b1 0,400,300x400=b2 300,400,900x400=b3 0,800,600x400=c0 "
         "600,800,600x400=c1 0,1200,600x400=c2 600,1200,600x400=c3 0,1600,600x400=c4 600,1600,600x400=c5"},
        {"left, a block higher than the table: the table's bottom cells stretch",
         {400, 400, 400, 400},
         {600, 600},
         {400, 400, 400},
         kPasteLeft,
         "1800x1600: 0,0,300x400=b0 300,0,300x400=b1 600,0,600x400=c0 1200,0,600x400=c1 0,400,300x400=b2 "
         "300,400,300x400=b3 600,400,600x400=c2 1200,400,600x400=c3 0,800,300x400=b4 300,800,300x400=b5 "
         "600,800,600x800=c4 1200,800,600x800=c5 0,1200,300x400=b6 300,1200,300x400=b7"},
        {"below, as wide as the table: nothing stretches",
         {200},
         {300, 300},
         {200},
         kPasteBelow,
         "600x400: 0,0,300x200=c0 300,0,300x200=c1 0,200,300x200=b0 300,200,300x200=b1"},
    };
    for (const Case& c : cases) {
        resetScrap();
        BoxObj* block = makeNamedGrid({300, 300}, c.blockRows);
        // The block's cells are renamed from c to b, so that the expected strings tell pasted
        // cells from the table's own.
        for (int i = 0; i < block->cellCount; ++i)
            setCellText(block, i, "b" + std::to_string(i));
        g_tableCtx.curCell = 0;
        markBlock(block->cellCount - 1);
        ASSERT_TRUE(cellBlockKey(kCtrlC));
        endBlock();
        // Building the second grid makes it the current table, and the paste below goes into it.
        // The block survives as the copy in the scrap.
        BoxObj* box = makeNamedGrid(c.tableColumns, c.tableRows);
        g_tableCtx.curCell = 0;
        // For the first case, the block is 600 x 800 and the table 1200 x 1200. The missing 400
        // units go to the block's bottom row, which grows from 400 to 800, and c1 moves right from
        // x 600 to 1200 to make room.
        ASSERT_TRUE(pasteCellBlockAt(c.direction)) << c.what;
        EXPECT_EQ(shape(*box), c.table) << c.what;
        EXPECT_EQ(checkTiling(*box), "") << c.what;
    }
}

TEST_F(CellBlockTest, TheDirectionIsAskedWhenNotGiven) {
    struct Case {
        const char* what;
        int answer;
        bool pasted;
        int width, height;
    };
    // The table is 1000 x 400 and the block 300 x 400. On the left the widths add up to 1300;
    // below, the heights add up to 800 while the width stays 1000.
    const std::vector<Case> cases = {
        {"Esc pastes nothing", -1, false, 1000, 400},
        {"left", kPasteLeft, true, 1300, 400},
        {"below", kPasteBelow, true, 1000, 800},
    };
    // These are static so that the hook's lambda can use them without capturing anything. They
    // outlive a round of the loop, so both are set again for each case.
    static int s_answer = 0;
    static std::vector<std::string> s_asked;
    for (const Case& c : cases) {
        resetScrap();
        makeNamedGrid({300}, {400});
        g_tableCtx.curCell = 0;
        ASSERT_TRUE(cellBlockKey(kCtrlC));
        BoxObj* box = makeNamedGrid({500, 500}, {400});
        const std::string before = shape(*box);
        s_answer = c.answer;
        s_asked.clear();
        // The hook stands in for the menu: it records the title, the items in order and the help
        // number, then returns the case's answer. The -1 of the first case plays the part of Esc.
        g_docUiHooks.chooseItem = [](const char* title, std::initializer_list<const char*> items, int, int help) {
            s_asked.push_back(title);
            for (const char* item : items)
                s_asked.push_back(item);
            s_asked.push_back(std::to_string(help));
            return s_answer;
        };
        EXPECT_EQ(pasteCellBlockAt(kPasteAsk), c.pasted) << c.what;
        // The hooks are put back before the checks, so that no later step or test meets the
        // recording one.
        resetDocUiHooks();
        EXPECT_EQ(s_asked,
                  (std::vector<std::string>{"붙일 방향"_jh, "왼쪽"_jh, "오른쪽"_jh, "위"_jh, "아래"_jh, "470"}))
            << c.what;
        EXPECT_EQ(box->contentWidth, c.width) << c.what;
        EXPECT_EQ(box->contentHeight, c.height) << c.what;
        if (!c.pasted) {
            EXPECT_EQ(shape(*box), before) << c.what;
        }
        EXPECT_EQ(checkTiling(*box), "") << c.what;
    }
}

TEST_F(CellBlockTest, OnlyATableInTheScrapsFirstParagraphIsPasted) {
    struct Case {
        const char* what;
        void (*fill)(); // puts something other than a pastable table into the scrap
    };
    const std::vector<Case> cases = {
        {"an empty scrap", [] {}},
        {"plain text",
         [] {
             const Units units = unitsOf("text");
             ASSERT_TRUE(setScrapText(units.data(), static_cast<int>(units.size())));
         }},
        {"a text box",
         [] {
             ASSERT_TRUE(cellBlockKey(kCtrlC));
             getScrapTable()->boxKind = kBoxTextBox;
         }},
        {"a table after a paragraph of text",
         [] {
             ASSERT_TRUE(cellBlockKey(kCtrlC));
             linkParaAfter(g_scrap.ring, makeAsciiPara("text"));
         }},
    };
    // Each fill runs while the small grid is current, since two of them copy its cell before
    // changing the scrap. The target table is built only afterwards.
    for (const Case& c : cases) {
        resetScrap();
        makeNamedGrid({300}, {400});
        g_tableCtx.curCell = 0;
        c.fill();
        EXPECT_EQ(getScrapTable(), nullptr) << c.what;
        BoxObj* box = makeNamedGrid({500, 500}, {400});
        // The cell records are compared as bytes here because shape() shows only the geometry and
        // texts of live cells and would miss a change in another field.
        const std::vector<unsigned char> before = cellBytes(*box);
        EXPECT_FALSE(pasteCellBlockAt(kPasteRight)) << c.what;
        EXPECT_FALSE(pasteCellBlockOver()) << c.what;
        EXPECT_EQ(cellBytes(*box), before) << c.what;
    }
}

TEST_F(CellBlockTest, APasteLineThroughACellIsRefused) {
    struct Case {
        const char* what;
        int direction;
        bool refused;
    };
    // Three columns 500 wide, three rows 400 high; one cell spans the top row and one the right
    // column's two lower rows. The current cell is the middle one (500,400).
    const std::vector<Case> cases = {
        {"left: the line x = 500 cuts the top row's cell", kPasteLeft, true},
        {"right: the line x = 1000 cuts the top row's cell", kPasteRight, true},
        {"above: the line y = 400 runs under the top row", kPasteAbove, false},
        {"below: the line y = 800 cuts the tall right cell", kPasteBelow, true},
    };
    for (const Case& c : cases) {
        resetScrap();
        makeNamedGrid({300}, {400});
        g_tableCtx.curCell = 0;
        ASSERT_TRUE(cellBlockKey(kCtrlC));
        BoxObj* box = makeNamedGrid({500, 500, 500}, {400, 400, 400});
        // Dropping a cell does not renumber the others, so 1, 2, 8 and 5 are all indexes of the
        // original 3 x 3 grid. Cell 0 grows over 1 and 2, and cell 5 over 8. Only tidyCells closes
        // the gaps, so it has to come last.
        dropCell(1);
        dropCell(2);
        box->cells[0].width = 1500;
        dropCell(8);
        box->cells[5].height = 800;
        tidyCells();
        // Cells: 0 the top row, 1 (0,400), 2 (500,400), 3 (1000,400) 800 high, 4 (0,800), 5 (500,800).
        g_tableCtx.curCell = 2;
        // The table was reshaped by hand, so its tiling is checked first. A fault in the setup
        // would otherwise look like a fault of the paste.
        ASSERT_EQ(checkTiling(*box), "") << c.what;
        const std::string before = shape(*box);
        // The error is cleared so that the code read below comes from this case and not from an
        // earlier refusal.
        resetErrorState();
        // The check alone and the full paste must give the same answer, for all four directions.
        EXPECT_EQ(checkPasteLine(c.direction), !c.refused) << c.what;
        EXPECT_EQ(pasteCellBlockAt(c.direction), !c.refused) << c.what;
        if (c.refused) {
            EXPECT_EQ(g_errorState.code, 87) << c.what;
            EXPECT_EQ(shape(*box), before) << c.what;
        }
        EXPECT_EQ(checkTiling(*box), "") << c.what;
    }
}

TEST_F(CellBlockTest, APasteThatWouldPassThe16BitLimitIsRefused) {
    resetScrap();
    makeNamedGrid({20000}, {400});
    g_tableCtx.curCell = 0;
    ASSERT_TRUE(cellBlockKey(kCtrlC));
    BoxObj* box = makeNamedGrid({15000}, {400});
    const std::vector<unsigned char> before = cellBytes(*box);
    // Side by side the widths add up: 15000 + 20000 = 35000, above the 32767 that a signed 16-bit
    // value can hold.
    EXPECT_FALSE(pasteCellBlockAt(kPasteRight)) << "35000 units wide";
    EXPECT_EQ(cellBytes(*box), before);
    // Below, the wider of the two widths counts instead of their sum, giving 20000. The same table
    // is used again, so this also shows that the refused paste left it usable.
    EXPECT_TRUE(pasteCellBlockAt(kPasteBelow)) << "stretching the new row to 20000 units is allowed";
    EXPECT_EQ(box->contentWidth, 20000);
    EXPECT_EQ(checkTiling(*box), "");
}

TEST_F(CellBlockTest, PastingOverCellsFollowsRowsAndStopsAtTheEdge) {
    struct Case {
        const char* what;
        std::vector<int> widths;
        std::vector<int> heights;
        int at;
        std::vector<std::string> texts;
    };
    // The target is a 3 x 3 table of 400 x 400 cells c0..c8.
    const std::vector<Case> cases = {
        {"an exact fit", {400, 400}, {400}, 4, {"c0", "c1", "c2", "c3", "p0", "p1", "c6", "c7", "c8"}},
        {"other shapes copy cell by cell",
         {200, 900},
         {300, 300},
         4,
         {"c0", "c1", "c2", "c3", "p0", "p1", "c6", "p2", "p3"}},
        {"the table's edge stops the walk",
         {400, 400},
         {400, 400},
         8,
         {"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "p0"}},
    };
    for (const Case& c : cases) {
        resetScrap();
        BoxObj* block = makeNamedGrid(c.widths, c.heights);
        for (int i = 0; i < block->cellCount; ++i)
            setCellText(block, i, "p" + std::to_string(i));
        g_tableCtx.curCell = 0;
        markBlock(block->cellCount - 1);
        ASSERT_TRUE(cellBlockKey(kCtrlC));
        endBlock();
        BoxObj* box = makeNamedGrid({400, 400, 400}, {400, 400, 400});
        const std::string before = shape(*box);
        g_tableCtx.curCell = c.at;
        // The paste walks the block row by row from the current cell. With a 2 x 2 block at cell
        // 4, p0 and p1 go to cells 4 and 5, and p2 starts again below p0, at cell 7. At cell 8
        // nothing lies to the right or below, so only p0 lands.
        ASSERT_TRUE(pasteCellBlockOver()) << c.what;
        EXPECT_EQ(texts(*box), c.texts) << c.what;
        // Pasting over cells replaces texts and adds no cells, even when the block reaches past
        // the table.
        EXPECT_EQ(box->cellCount, 9) << c.what;
    }
}

TEST_F(CellBlockTest, ACutBlockPastedIntoPlainTextArrivesAsATable) {
    makeNamedGrid({500, 600}, {400, 400});
    g_tableCtx.curCell = 0;
    // Cells 0 and 1 are the whole top row, so the scrap table is 500 + 600 = 1100 wide, the width
    // expected of each pasted table.
    markBlock(1);
    ASSERT_TRUE(cellBlockKey(kCtrlX));
    endBlock();
    // With no current box the paste goes to the document's text and not into a cell.
    setCurBox(nullptr);
    ParaNode* head = g_editState.curText;
    // Pasted twice: each paste is a table of its own, and the scrap keeps its table.
    for (int paste = 0; paste < 2; ++paste) {
        placeCursor(head, 1);
        ASSERT_TRUE(pasteScrap(false, nullptr, nullptr));
    }
    std::vector<const BoxObj*> tables;
    // The paragraphs form a ring, so the walk ends when the next one is the head again, not at a
    // null pointer.
    for (ParaNode* para = head;; para = para->next) {
        const TextCode* units = paraText(para);
        // The step is the length of the whole code, so units inside a code are not mistaken for
        // the start of another. The bound keeps all four units from i to i + 3 inside the
        // paragraph before a payload is read.
        for (int i = 0; i + 3 < para->length; i += getCodeLength(units[i]))
            if (units[i] == kCodeBox)
                tables.push_back(getCodePayload<BoxObj>(units + i));
        if (para->next == head)
            break;
    }
    const BoxObj* scrap = getScrapTable();
    ASSERT_NE(scrap, nullptr);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_NE(tables[0], tables[1]);
    for (const BoxObj* table : tables) {
        ASSERT_NE(table, nullptr);
        EXPECT_NE(table, scrap);
        EXPECT_EQ(table->boxKind, kBoxTable);
        EXPECT_EQ(texts(*table), (std::vector<std::string>{"c0", "c1"}));
        EXPECT_EQ(table->contentWidth, 1100);
        EXPECT_EQ(checkTiling(*table), "");
        EXPECT_NE(table->cells[0].text, scrap->cells[0].text) << "each paste has texts of its own";
    }
}

TEST_F(CellBlockTest, AFailingHeapLeavesTableAndScrapAsTheyWere) {
    struct Case {
        const char* what;
        bool (*run)();
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in Case that
    // withHeapBudget is given.
    const std::vector<Case> cases = {
        {"copy", [] { return runCellBlockOp(kCellBlockCopy); }},
        {"cut", [] { return runCellBlockOp(kCellBlockCut); }},
        {"cut contents", [] { return runCellBlockOp(kCellBlockCutContents); }},
        {"paste beside", [] { return pasteCellBlockAt(kPasteBelow); }},
        {"paste over", [] { return pasteCellBlockOver(); }},
    };
    for (const Case& c : cases) {
        bool done = false;
        int budget = 0;
        // The budget grows by one each round, so the operation fails one allocation later each
        // time until it succeeds. The limit of 200 ends the loop if it never does, and the check
        // on done after the loop reports that.
        for (; !done && budget < 200; ++budget) {
            // Everything is built anew in each round, outside the budget, so each failure starts
            // from the same table, block and scrap.
            resetScrap();
            BoxObj* block = makeNamedGrid({300}, {400});
            setCellText(block, 0, "old");
            g_tableCtx.curCell = 0;
            ASSERT_TRUE(cellBlockKey(kCtrlC));
            BoxObj* box = makeNamedGrid({500, 500}, {400, 400});
            g_tableCtx.curCell = 0;
            markBlock(1);
            const std::string table = shape(*box);
            // Counted after the setup and just before the run. A failed operation that kept a
            // half-built copy, or freed something still in use, would change the number.
            const int payloads = countLivePayloads();
            done = withHeapBudget(budget, c.run);
            if (!done) {
                EXPECT_EQ(shape(*box), table) << c.what << " budget " << budget;
                ASSERT_NE(getScrapTable(), nullptr) << c.what << " budget " << budget;
                EXPECT_EQ(texts(*getScrapTable()), (std::vector<std::string>{"old"})) << c.what;
                EXPECT_EQ(countLivePayloads(), payloads) << c.what;
            }
            endBlock();
        }
        EXPECT_TRUE(done) << c.what;
        // The loop adds one more after the round that succeeds, so a value above 2 means success
        // came at budget 2 or later, and that budgets 0 and 1 both took the failure path.
        EXPECT_GT(budget, 2) << c.what << ": it needs memory, so the first budgets fail";
    }
}

} // namespace
} // namespace qel::test
