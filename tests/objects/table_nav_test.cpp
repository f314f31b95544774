// Moving through a table by cells: the cursor keys' search with its wrapping and leaving rules on a
// table with spanning cells, the walk over the next cells, and finding the character and line
// under a point of a cell's text.
#include "core/code_text.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/para_edit.h"
#include "core/shape_pool.h"
#include "gfx/key_code.h"
#include "objects/table_nav.h"
#include "storage/config.h"
#include "tests/objects/table_fixture.h"

namespace qel::test {
namespace {

// Checks how the cursor moves between table cells and how a point is turned into a text position.
// The table tests build a grid, overwrite its rectangles and call the movement functions, which
// take the current cell from g_tableCtx and leave their result there, so each step sets curCell
// first. The two cell walks also touch the edited text and the block in g_editState. The character
// tests skip layout and fill one line record by hand, while the last test lets real paragraphs
// wrap and searches them by y.
struct Rect {
    int x, y, width, height;
};

// Rows of 400; A spans rows 0 and 1, F and G split row 2 in halves.
//   +-----+-----+-----+
//   |     |  B  |  C  |
//   |  A  +-----+-----+
//   |     |  D  |  E  |
//   +-----+--+--+-----+
//   |   F    |   G    |
//   +--------+--------+
enum Cell : int { A, B, C, D, E, F, G };
// The order follows enum Cell, so box->cells[D] is the fourth rectangle. Moving an entry without
// its enumerator would make every expected cell below wrong.
const std::vector<Rect> kSpanningTable = {
    {0, 0, 1000, 800},      {1000, 0, 1000, 400}, {2000, 0, 1000, 400},   {1000, 400, 1000, 400},
    {2000, 400, 1000, 400}, {0, 800, 1500, 400},  {1500, 800, 1500, 400},
};
// Cell indices start at 0, so -1 cannot be mistaken for a cell that was reached.
constexpr int kLeft = -1; // the table was left

class TableNavTest : public TableTest {
protected:
    // A current table of the given cells (in cell order), each with an empty text.
    BoxObj* makeCells(const std::vector<Rect>& rects) {
        // One row with a column for each rectangle gives exactly as many cells as are needed. The
        // sizes of 100 do not matter, because the loop below overwrites them.
        BoxObj* box = makeGrid(std::vector<int>(rects.size(), 100), {100});
        if (!box)
            return nullptr;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            CellRec& cell = box->cells[i];
            cell.x = static_cast<int16_t>(rects[i].x);
            cell.y = static_cast<int16_t>(rects[i].y);
            cell.width = static_cast<int16_t>(rects[i].width);
            cell.height = static_cast<int16_t>(rects[i].height);
        }
        // The grid was built 100 high and 100 wide per cell, so its size has to be brought up to
        // date after the rectangles change. For the spanning table the result is 3000 by 1200.
        updateTableSize();
        g_tableCtx.curCell = 0;
        return box;
    }

    // The cell a key reaches from `from` with the remembered point (x, y), or kLeft.
    int moveFrom(int from, int key, int& x, int& y, bool leaveAllowed = true) {
        g_tableCtx.curCell = from;
        // A true result means that the key led out of the table, and curCell is then not looked
        // at.
        if (moveCellByKey(key, x, y, leaveAllowed, false))
            return kLeft;
        return g_tableCtx.curCell;
    }
};

// Each case gives a starting cell and point and expects both the new cell and the new point. A
// vertical move keeps x and takes y from the new cell's top, and a horizontal one keeps y and
// takes x from its left edge, so a later key can go on along the same line.
TEST_F(TableNavTest, CursorKeysFindTheCellOnTheirSide) {
    BoxObj* box = makeCells(kSpanningTable);
    // These are assertions because a wrong layout would make every case below fail for a reason
    // that has nothing to do with the keys.
    ASSERT_EQ(checkTiling(*box), "");
    ASSERT_EQ(box->contentWidth, 3000);
    ASSERT_EQ(box->contentHeight, 1200);
    struct Case {
        const char* what;
        int from, key, x, y;
        int expected, expectedX, expectedY;
    };
    // Down from D at x 1200 lands in F, which covers 0 to 1500, and x stays 1200 although F begins
    // at 0. At x 1800 the same key lands in G. Right from C wraps to the row at y 400, whose first
    // cell is A; since A begins in the row above, the point becomes 0, 0. In the four leaving
    // cases the point stays as it was.
    const std::vector<Case> cases = {
        {"Down from a two-row cell goes below its bottom", A, kKeyDown, 500, 0, F, 500, 800},
        {"Down keeps the remembered x", D, kKeyDown, 1200, 400, F, 1200, 800},
        {"Down at the right half", D, kKeyDown, 1800, 400, G, 1800, 800},
        {"Right at the remembered row", A, kKeyRight, 0, 500, D, 1000, 500},
        {"Right in the top row", A, kKeyRight, 0, 0, B, 1000, 0},
        {"Left into a spanning cell", D, kKeyLeft, 1000, 400, A, 0, 400},
        {"Left wraps to the row above's last cell", F, kKeyLeft, 0, 800, E, 2000, 400},
        {"Right wraps to the next row's first cell", C, kKeyRight, 2000, 0, A, 0, 0},
        {"Up from a wide cell at its left", F, kKeyUp, 500, 800, A, 500, 0},
        {"Up from a wide cell at the remembered x", F, kKeyUp, 1200, 800, D, 1200, 400},
        {"PgUp goes to the top row", F, kKeyPgUp, 1200, 800, B, 1200, 0},
        {"PgDn goes to the bottom row", B, kKeyPgDn, 2500, 0, G, 2500, 800},
        {"Home goes to the row's first cell", C, kKeyHome, 2000, 0, A, 0, 0},
        {"Home on the first cell keeps it", A, kKeyHome, 0, 0, A, 0, 0},
        {"End goes to the row's last cell", A, kKeyEnd, 0, 0, C, 2000, 0},
        {"End on the last cell keeps it", E, kKeyEnd, 2000, 400, E, 2000, 400},
        {"Key 0 re-finds the cell at the point", B, 0, 2100, 450, E, 2100, 450},
        {"Left leaves at the top-left cell", A, kKeyLeft, 0, 0, kLeft, 0, 0},
        {"Up leaves from the top row", B, kKeyUp, 1000, 0, kLeft, 1000, 0},
        {"Right leaves from the last cell", G, kKeyRight, 1500, 800, kLeft, 1500, 800},
        {"Down leaves from the bottom row", F, kKeyDown, 0, 800, kLeft, 0, 800},
    };
    for (const Case& c : cases) {
        int x = c.x;
        int y = c.y;
        EXPECT_EQ(moveFrom(c.from, c.key, x, y), c.expected) << c.what;
        EXPECT_EQ(x, c.expectedX) << c.what;
        EXPECT_EQ(y, c.expectedY) << c.what;
    }
}

// With leaving refused, a key that points out of the table has to return false and keep curCell.
// The point is not compared here.
TEST_F(TableNavTest, WithoutLeavingTheEdgeCellStaysCurrent) {
    BoxObj* box = makeCells(kSpanningTable);
    for (auto [from, key] :
         std::vector<std::pair<int, int>>{{A, kKeyLeft}, {B, kKeyUp}, {G, kKeyRight}, {G, kKeyDown}}) {
        int x = box->cells[from].x;
        int y = box->cells[from].y;
        EXPECT_EQ(moveFrom(from, key, x, y, false), from) << "key " << key;
    }
}

// From A at y 500 the neighbour to the right is D, which covers 400 to 800. With D protected the
// search goes on along the same row to E.
TEST_F(TableNavTest, ProtectedCellsAreSkippedUnlessACommandRuns) {
    BoxObj* box = makeCells(kSpanningTable);
    box->cells[D].isProtected = 1;
    int x = 0;
    int y = 500;
    EXPECT_EQ(moveFrom(A, kKeyRight, x, y), E) << "the protected cell is passed over";
    g_tableCtx.protectedReachable = true;
    // The first move may have changed the point through the references, so it is put back before
    // the second.
    x = 0;
    y = 500;
    EXPECT_EQ(moveFrom(A, kKeyRight, x, y), D) << "while a command runs it is reached";
}

// The starting cell A is not reported, because the walk steps before it reports. With C protected,
// the first pass goes from B straight to D.
TEST_F(TableNavTest, GotoNextCellWalksLiveCellsInOrder) {
    BoxObj* box = makeCells(kSpanningTable);
    box->cells[C].isProtected = 1;
    g_docWindows.editCtx = kEditTable;
    struct Case {
        bool includeProtected;
        std::vector<int> visited;
    };
    for (const Case& c : {Case{false, {B, D, E, F, G}}, Case{true, {B, C, D, E, F, G}}}) {
        // The previous pass ended on G, so each pass has to be put back on A.
        g_tableCtx.curCell = A;
        std::vector<int> visited;
        while (gotoNextCell(c.includeProtected))
            visited.push_back(g_tableCtx.curCell);
        EXPECT_EQ(visited, c.visited) << "protected included: " << c.includeProtected;
        // The call that returns false must leave the walk on the last cell, G, and not undo the
        // last step.
        EXPECT_EQ(g_editState.curText, box->cells[G].text) << "the last cell's text is the edited text";
    }
}

// Unlike the walk above, this one reports the cell it starts on, and at its end it makes that cell
// current again.
TEST_F(TableNavTest, SelectNextCellWalksTheMarkedCellsAndReturnsHome) {
    BoxObj* box = makeCells(kSpanningTable);
    g_docWindows.editCtx = kEditTable;
    g_tableCtx.curCell = D;
    g_tableCtx.blockActive = true;
    // D begins at 1000, 400 and G ends at 3000, 1200. E lies inside that rectangle and F overlaps
    // it from x 1000 to 1500, while A, B and C only touch its edges and stay unmarked.
    setBlockRect(G); // D to G: the block's rectangle reaches F and G
    markBlockCells();
    std::vector<int> visited;
    // The same object must be passed to every call of one walk, as it carries the state between
    // the calls.
    CellWalk walk;
    while (selectNextCell(walk)) {
        visited.push_back(g_tableCtx.curCell);
        EXPECT_EQ(g_editState.blockStartPara, box->cells[g_tableCtx.curCell].text);
        // A paragraph's length counts its end code, so length - 1 is the index of that code and
        // the block covers the whole paragraph.
        EXPECT_EQ(g_editState.blockEndIndex, g_editState.blockEndPara->length - 1);
    }
    EXPECT_EQ(visited, (std::vector<int>{D, E, F, G}));
    EXPECT_EQ(g_tableCtx.curCell, D) << "the walk ends at the cell it began with";
    EXPECT_EQ(g_editState.curText, box->cells[D].text);
}

class CharAtXTest : public LayoutTest {
protected:
    // "ab cd": a, b and the blank 125 wide, the paragraph end after d.
    ParaNode* makeLine(int leftStart, int leftLimit, int rightLimit, int justifyExtra) {
        // The paragraph is recorded at once, so TearDown frees it even when an assertion ends the
        // test early.
        ParaNode* para = makeTextPara("ab cd");
        m_paras.push_back(para);
        LineRec* line = getLineRec(para, 0);
        *line = LineRec{};
        line->leftStart = static_cast<int16_t>(leftStart);
        line->leftLimit = static_cast<int16_t>(leftLimit);
        line->rightLimit = static_cast<int16_t>(rightLimit);
        line->justifyExtra = static_cast<int16_t>(justifyExtra);
        para->lineCount = 1;
        return para;
    }
    void TearDown() override {
        for (ParaNode* para : m_paras)
            freeParaNode(para, kOwnerNone);
        LayoutTest::TearDown();
    }
    std::vector<ParaNode*> m_paras;
};

// Without kPickHolding a point past a character's middle gives the next index; with it, the
// character that contains the point is given.
TEST_F(CharAtXTest, PointsFindTheirCharacter) {
    struct Case {
        const char* what;
        int flags, x, leftStart, leftLimit, rightLimit, extra;
        int expected;
    };
    // The letter a covers 0 to 124, so its middle is at 62. With 50 extra the blank runs from 250
    // to 425 and its middle is near 337, which parts 330 from 340. With a right limit of 200 the
    // blank starts past the limit and stays 125 wide, so 420 falls in c at index 3.
    const std::vector<Case> cases = {
        {"left of the line: the first", 0, -5, 0, 0, 2000, 0, 0},
        {"before the middle of a", 0, 61, 0, 0, 2000, 0, 0},
        {"at the middle of a snaps after it", 0, 62, 0, 0, 2000, 0, 1},
        {"early in b", 0, 130, 0, 0, 2000, 0, 1},
        {"late in b snaps to the blank", 0, 190, 0, 0, 2000, 0, 2},
        {"right of the end: the last code", 0, 10000, 0, 0, 2000, 0, 5},
        {"holding: the end of a", kPickHolding, 124, 0, 0, 2000, 0, 0},
        {"holding: the start of b", kPickHolding, 125, 0, 0, 2000, 0, 1},
        {"justified blank, before its middle", 0, 330, 0, 0, 2000, 50, 2},
        {"justified blank, after its middle", 0, 340, 0, 0, 2000, 50, 3},
        {"holding inside the widened blank", kPickHolding, 420, 0, 0, 2000, 50, 2},
        {"no extra at or past the right limit", kPickHolding, 420, 0, 0, 200, 50, 3},
        {"measuring starts after an indent", kPickHolding, 110, 100, 0, 2000, 0, 0},
        {"and after floating frames when they reach further", kPickHolding, 310, 100, 300, 2000, 0, 0},
        {"left of the floating frames' limit", 0, 200, 100, 300, 2000, 0, 0},
    };
    for (const Case& c : cases) {
        ParaNode* para = makeLine(c.leftStart, c.leftLimit, c.rightLimit, c.extra);
        // The start value -1 is not a valid index, so a call that fails to set the result shows
        // up.
        int index = -1;
        findCharAtX(c.flags, c.x, para, 0, index);
        EXPECT_EQ(index, c.expected) << c.what;
    }
}

TEST_F(CharAtXTest, MeasuringUpToAnIndex) {
    struct Case {
        int flags, index, leftStart, extra, expected;
    };
    // Three characters of 125 after an indent of 100 end at 475, and the blank among them adds the
    // extra 40 to make 515. kAdvancesOnly leaves out the indent but keeps the extra, which gives
    // 415.
    const std::vector<Case> cases = {
        {kMeasureToIndex, 0, 100, 0, 100},
        {kMeasureToIndex, 3, 100, 0, 475},
        {kMeasureToIndex, 3, 100, 40, 515},
        {kMeasureToIndex | kAdvancesOnly, 3, 100, 40, 415},
    };
    for (const Case& c : cases) {
        ParaNode* para = makeLine(c.leftStart, 0, 2000, c.extra);
        int index = c.index;
        EXPECT_EQ(findCharAtX(c.flags, 0, para, 0, index), c.expected) << c.index << " " << c.flags;
    }
}

TEST_F(CharAtXTest, CodesCountByTheirNameWhenShown) {
    ParaNode* para = makeTextPara("<f>ab");
    m_paras.push_back(para);
    *getLineRec(para, 0) = LineRec{};
    getLineRec(para, 0)->rightLimit = 2000;
    const CharShape& shape = getCharShape(getCharShapeAt(para, 0));
    const int nameWidth = getCodeNameWidth(paraText(para), shape);
    const int blankWidth = getCharWidth(paraText(para), shape);
    // The code takes up several units of the text, so a stands at the index equal to the code's
    // length and b one after it.
    const int firstLetter = CtrlCodeLengths[kCodeFixedBlank];
    // A point inside b while the code takes its own width, still inside the code's name when shown.
    const int x = blankWidth + 125 + 10;
    // The shown case holds only if the name reaches past x; with a shorter name the point would
    // fall on a letter.
    ASSERT_GT(nameWidth, x);
    for (auto [marks, expected] : std::vector<std::pair<int, int>>{{0, firstLetter + 1}, {2, 0}}) {
        g_config.set(cfg::kMarksShown, static_cast<uint8_t>(marks));
        int index = -1;
        findCharAtX(kPickHolding, x, para, 0, index);
        EXPECT_EQ(index, expected) << "marks " << marks;
    }
}

TEST_F(LayoutTest, FindLineAtYPicksTheLineHoldingY) {
    // Lines 250 high with a 150 gap (400 apart); two paragraphs, the first wrapping into two lines.
    ParaNode* head = setDocParas({"aaaaaaaaaaaaaaaa bbbb", "cc"});
    ASSERT_EQ(head->lineCount, 2);
    ParaNode* second = head->next;
    // Lines repeat at this distance, so pitch + 10 lies 10 below the top of the second line and 2
    // * pitch + 10 the same in the second paragraph.
    const int pitch = getLineHeight(head, 0) + getLineGap(head, 0);
    const int wrapEnd = getLineRec(head, 1)->start;
    struct Case {
        const char* what;
        int flags, x, y;
        ParaNode* para;
        int line, index;
    };
    // On the second line x 130 is just past the first b, which is 125 wide, so the index is
    // wrapEnd + 1. Past the end of the first line the index is already that of the next line's
    // start while the line number stays 0, so the two results must be read together.
    const std::vector<Case> cases = {
        {"the first line", 0, 0, 10, head, 0, 0},
        {"the second line", 0, 130, pitch + 10, head, 1, wrapEnd + 1},
        {"the next paragraph", 0, 0, 2 * pitch + 10, second, 0, 0},
        {"below everything: the starting line", 0, 0, 10 * pitch, head, 0, 0},
        {"past a wrapped line's end: the next line's start", 0, 3000, 10, head, 0, wrapEnd},
        {"with flag 1 the line's last code", kMeasureToIndex, 3000, 10, head, 0, wrapEnd - 1},
    };
    for (const Case& c : cases) {
        CodePos pos;
        int line = -1;
        findLineAtY(c.flags, head, 0, second, 0, c.x, c.y, pos, line);
        EXPECT_EQ(pos.para, c.para) << c.what;
        EXPECT_EQ(line, c.line) << c.what;
        EXPECT_EQ(pos.index, c.index) << c.what;
    }
}

} // namespace
} // namespace qel::test
