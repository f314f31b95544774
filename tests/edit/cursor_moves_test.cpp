/*
 * Drives cursor movement, scrolling and deletion through the editor's key table and checks where
 * the cursor, the view and the text end up. A key test lays out a small document, places the
 * cursor with placeAt and sends the key with pressKey; the outcome is read from the global
 * g_editState. Positions are indexes into a paragraph's codes, and a control code spans several of
 * them when its length says so. Expected distances rest on the test layout: a Latin character is
 * 125 units wide, a line is 250 high with 150 below it. The paged tests use 25 one-line
 * paragraphs, so a paragraph number doubles as a line number.
 */
#include "render/page_setup.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "tests/support/editing_test_support.h"

namespace qel::test {
namespace {

constexpr KeyCode kShiftHome = 515;
constexpr KeyCode kShiftEnd = 523;
constexpr KeyCode kShiftPgUp = 517;
constexpr KeyCode kShiftPgDn = 525;
constexpr KeyCode kShiftIns = 526;
constexpr KeyCode kCtrlPgUp = 549;
constexpr KeyCode kCtrlPgDn = 557;
constexpr KeyCode kCtrlLeft = 551;
constexpr KeyCode kCtrlRight = 553;
constexpr KeyCode kCtrlCentre = 552;
constexpr KeyCode kCtrlHome = 547;
constexpr KeyCode kCtrlEnd = 555;
constexpr KeyCode kAltY = 277;

class CursorMoveTest : public EditingTest {
protected:
    // Fails when the key table does not handle the key. The assertion leaves only this helper, so
    // the calling test goes on to its own checks. Scrolling follows here because the view tests
    // read caretScreenY right after a key.
    void pressKey(KeyCode key) {
        ASSERT_TRUE(runKeyTable(key)) << key;
        scrollToCursor();
    }
};

// How far the index moves over one tab code; the x behind the tab in the table below stands at 7 +
// kTab.
const int kTab = CtrlCodeLengths[kCodeTab];

struct MoveCase {
    int para, index;
    KeyCode key;
    int toPara, toIndex;
    const char* what;
};

TEST_F(CursorMoveTest, EachMovementKeyLandsOnItsTarget) {
    setDocParas({"aaaa bbbb cccc dddd eeee", "한글 word<t>x", "end"});
    // The cases count on this wrap: the first line holds the codes 0 to 14 and the second starts
    // at 15. That is why End on the first line gives 14, since 15 already belongs to the next
    // line, and why Down from index 2 gives 15 + 2 = 17.
    ASSERT_EQ(lineTexts(paraAt(0)), (std::vector<std::string>{"aaaa bbbb cccc ", "dddd eeee"}));
    const int x = 7 + kTab; // the x after the tab code
    const MoveCase cases[] = {
        {0, 17, kKeyHome, 0, 15, "line start"},
        {0, 2, kKeyEnd, 0, 14, "the last code of a line that goes on"},
        {0, 17, kKeyEnd, 0, 24, "the paragraph end on its last line"},
        {0, 20, kShiftHome, 0, 0, "paragraph start"},
        {0, 3, kShiftEnd, 0, 24, "paragraph end"},
        {0, 0, kKeyLeft, 0, 0, "nothing before the text start"},
        {1, 0, kKeyLeft, 0, 24, "to the end of the previous paragraph"},
        {0, 24, kKeyRight, 1, 0, "to the start of the next paragraph"},
        {2, 3, kKeyRight, 2, 3, "nothing after the text end"},
        {1, 7, kKeyRight, 1, x, "over a whole control code"},
        {1, x, kKeyLeft, 1, 7, "back over a whole control code"},
        {2, 1, kCtrlPgUp, 0, 0, "text start"},
        {0, 3, kCtrlPgDn, 2, 3, "text end"},
        {1, 0, kCtrlLeft, 0, 20, "the last word of the previous paragraph"},
        {1, 3, kCtrlLeft, 1, 0, "over the blank and a Hangul word"},
        {1, x, kCtrlLeft, 1, 3, "over a control code and a Latin word"},
        {0, 0, kCtrlLeft, 0, 0, "nothing before the text start"},
        {1, 0, kCtrlRight, 1, 3, "over a Hangul word and its blank"},
        {1, 3, kCtrlRight, 1, x, "over a Latin word and a control code"},
        {1, x, kCtrlRight, 2, 0, "over the paragraph end into the next paragraph"},
        {2, 1, kCtrlRight, 2, 3, "to the text end"},
        {1, 4, kCtrlCentre, 1, 7, "to the end of the word"},
        {1, 0, kCtrlCentre, 1, 2, "to the end of a Hangul word"},
        {0, 2, kKeyDown, 0, 17, "down at the goal x"},
        {0, 17, kKeyUp, 0, 2, "up at the goal x"},
        {0, 1, kKeyUp, 0, 1, "nothing above the first line"},
        {2, 1, kKeyDown, 2, 1, "nothing below the last line"},
    };
    for (const MoveCase& c : cases) {
        // Each case starts from a fresh placement, so a wrong landing does not carry over into the
        // next case.
        placeAt(paraAt(c.para), c.index);
        pressKey(c.key);
        EXPECT_EQ(g_editState.cursorPara, paraAt(c.toPara)) << c.what;
        EXPECT_EQ(g_editState.cursorIndex, c.toIndex) << c.what;
    }
}

TEST_F(CursorMoveTest, VerticalMovesKeepTheGoalX) {
    setDocParas({"abcdefghijkl", "ab", "mnopqrstuvwx"});
    // Index 10 puts the goal at 10 x 125 = 1250 units. The two-letter paragraph can only offer its
    // end, index 2, but the goal stays, so the next Down reaches index 10 again.
    placeAt(paraAt(0), 10);
    pressKey(kKeyDown);
    EXPECT_EQ(g_editState.cursorPara, paraAt(1));
    EXPECT_EQ(g_editState.cursorIndex, 2);
    pressKey(kKeyDown);
    EXPECT_EQ(g_editState.cursorPara, paraAt(2));
    EXPECT_EQ(g_editState.cursorIndex, 10);
    pressKey(kKeyUp);
    pressKey(kKeyUp);
    EXPECT_EQ(g_editState.cursorPara, paraAt(0));
    EXPECT_EQ(g_editState.cursorIndex, 10);
    // A horizontal move sets a new goal.
    pressKey(kKeyLeft);
    // The goal is now that of index 9. The first Down is again cut to the end of the short
    // paragraph, the second shows the new goal.
    pressKey(kKeyDown);
    pressKey(kKeyDown);
    EXPECT_EQ(g_editState.cursorIndex, 9);
}

class PageMoveTest : public CursorMoveTest {
protected:
    void SetUp() override {
        CursorMoveTest::SetUp();
        std::vector<std::string> texts;
        for (int i = 0; i < 25; ++i)
            texts.push_back("p" + std::to_string(i));
        // Pages hold the paragraphs 0 to 9, 10 to 19 and 20 to 24; the page moves below are worked
        // out from these bounds.
        setDocParas(texts);
        paginateUpTo(-1, false);
        // Ten lines of 250 + 150 to a 4000-unit page.
        ASSERT_EQ(getPageTable()[1].columns[0].firstPara, paraAt(10));
    }
};

// The setting swaps the two key pairs: with 0 the shifted keys go by page and the plain ones by
// screen, with 1 the other way round. A page move lands on the first line of the neighbouring
// page, 3 to 10 or 13 to 0, and leaves the cursor alone when there is no such page, as from 23
// down or from 2 up.
TEST_F(PageMoveTest, PageKeysMoveByScreenOrByPageAsTheSettingSays) {
    struct Case {
        int setting;
        KeyCode key;
        int from, to;
    };
    // The view is 2000 units high: a screen move goes 1749 units, the first line that far is
    // five lines (2000 units) away. Upwards from the third line of page 1 the paper between the
    // pages counts: the last line of page 0 is already 3600 units away.
    const Case cases[] = {
        {0, kShiftPgDn, 3, 10}, {0, kKeyPgDn, 3, 8},   {0, kShiftPgUp, 13, 0},  {0, kKeyPgUp, 13, 9},
        {1, kKeyPgDn, 3, 10},   {1, kShiftPgDn, 3, 8}, {0, kShiftPgDn, 23, 23}, {0, kShiftPgUp, 2, 2},
    };
    for (const Case& c : cases) {
        g_config.set(cfg::kPageMove, static_cast<uint8_t>(c.setting));
        placeAt(paraAt(c.from), 1);
        pressKey(c.key);
        EXPECT_EQ(g_editState.cursorPara->number, c.to) << c.setting << " " << c.key << " from " << c.from;
    }
}

TEST_F(PageMoveTest, ViewTopAndBottomFollowTheCaret) {
    placeAt(paraAt(0), 0);
    // The view shows the first page from the paper's top: the first line stands below the top
    // margin and the header space.
    ASSERT_EQ(g_editState.caretScreenY, 1000);
    // The move goes to the first line at least 749 units down: one line is 400 and falls short,
    // two are 800.
    pressKey(kCtrlEnd);
    // Down by 2000 - 1000 - 251 units: two lines.
    EXPECT_EQ(g_editState.cursorPara->number, 2);
    placeAt(paraAt(4), 0);
    // The first line at least caretScreenY units up.
    int lines = (g_editState.caretScreenY + 399) / 400;
    // With no line above the caret in the view, Ctrl+Home would have nowhere to go and the check
    // below would prove nothing.
    ASSERT_GT(lines, 0);
    pressKey(kCtrlHome);
    EXPECT_EQ(g_editState.cursorPara->number, std::max(4 - lines, 0));
}

TEST_F(PageMoveTest, ScrollingByLessThanAViewMovesTheRows) {
    placeAt(paraAt(0), 0);
    std::vector<int> kinds;
    // The observer lambda captures nothing, so it reaches the local vector through a static
    // pointer.
    static std::vector<int>* s_kinds;
    s_kinds = &kinds;
    // Installed after the first placement and removed after the second, so that only the repaint
    // of the scroll is recorded and no call comes once the vector is gone.
    setViewInvalidateObserver([](int kind, ParaNode*, int) { s_kinds->push_back(kind); });
    placeAt(paraAt(6), 0);
    setViewInvalidateObserver(nullptr);
    // 6 x 400 = 2400 reaches below the 2000-unit view: the rows move up, no full repaint.
    EXPECT_EQ(kinds, std::vector<int>{kRepaintStripBottom});
    // The whole caret line of 250 units must be inside the view, and below 1000, so the view has
    // moved only part of the way and not put the line at its top.
    EXPECT_LT(g_editState.caretScreenY + 250, g_editState.viewHeight);
    EXPECT_GT(g_editState.caretScreenY, 1000);
}

TEST_F(CursorMoveTest, HorizontalScrollKeepsTheCaretInside) {
    setDocParas({"abcdefghijklmnop"});
    g_editState.viewWidth = 1000;
    // The page view shows the left margin before the text: view x values start at the paper's edge.
    const int margin = g_pageGeom.viewLeft;
    // With a margin of 0 the checks below could not tell a scroll counted from the paper's edge
    // from one counted from the text.
    ASSERT_GT(margin, 0);
    placeAt(paraAt(0), 12); // x 1500
    // Past the right edge: a quarter view (250) or the character (125) inside, the smaller.
    EXPECT_EQ(g_editState.viewLeft, margin + 1500 - 1000 + 125);
    EXPECT_EQ(g_editState.caretScreenX, 1000 - 125);
    EXPECT_EQ(g_docView.scrollX, g_editState.viewLeft) << "the drawn view scrolls with the cursor";
    // The view now starts 625 units into the text, so x 250 lies outside it. On this side the
    // caret comes to stand 50 units inside the edge, not 125 as on the right.
    placeAt(paraAt(0), 2); // x 250, left of the view
    EXPECT_EQ(g_editState.viewLeft, margin + 200);
    EXPECT_EQ(g_editState.caretScreenX, 50);
}

TEST_F(CursorMoveTest, SetCursorClampsTheIndex) {
    setDocParas({"abc"});
    // The highest valid index is the length of the text, 3, the place behind the last letter.
    setCursor(docHead(), 99);
    EXPECT_EQ(g_editState.cursorIndex, 3);
    setCursor(docHead(), -5);
    EXPECT_EQ(g_editState.cursorIndex, 0);
}

// Sixty lines would make 24000 units. Fifty make exactly 20000, which is not yet past the limit,
// so the 51st is still added and the result is 20400. With false the result is the width of one
// character, not a sum over the paragraphs.
TEST_F(CursorMoveTest, RingHeightStopsPastTheLimit) {
    std::vector<std::string> texts(60, "x");
    setDocParas(texts);
    // 250 + 150 a line: the sum passes 20000 at the 51st line.
    EXPECT_EQ(measureParaRing(docHead(), true), 51 * 400);
    EXPECT_EQ(measureParaRing(docHead(), false), 125);
}

struct DeleteCase {
    std::vector<std::string> text;
    int para, index;
    KeyCode key;
    std::vector<std::string> expected;
    // Only the index is checked after a deletion; the paragraph shows through the expected texts.
    int toIndex;
    const char* what;
};

// Alt+Y at index 5 removes the codes 5 to 14, up to the start of the next line; on a last line it
// stops at the paragraph end and leaves the following paragraph separate. Ctrl+Y removes the whole
// line wherever the cursor is in it, and on a paragraph's last line takes the paragraph end too.
TEST_F(CursorMoveTest, DeletionKeys) {
    const DeleteCase cases[] = {
        {{"abc", "def"}, 0, 1, kKeyDel, {"ac", "def"}, 1, "Del deletes at the cursor"},
        {{"abc", "def"}, 0, 3, kKeyDel, {"abcdef"}, 3, "Del at the end joins the next paragraph"},
        {{"abc"}, 0, 3, kKeyDel, {"abc"}, 3, "nothing after the last paragraph"},
        {{"abc", "def"}, 1, 0, kKeyBackspace, {"abcdef"}, 3, "Backspace at a start joins"},
        {{"abc"}, 0, 0, kKeyBackspace, {"abc"}, 0, "nothing before the text start"},
        {{"word   next"}, 0, 0, kCtrlT, {"next"}, 0, "a word and its blanks"},
        {{"ab<t>   cd"}, 0, 2, kCtrlT, {"abcd"}, 2, "a control code and its blanks"},
        {{"a   b"}, 0, 1, kCtrlT, {"ab"}, 1, "a run of blanks"},
        {{"ab", "cd"}, 0, 2, kCtrlT, {"abcd"}, 2, "at the end: joins"},
        // The run goes backwards: the word, then the blanks before it.
        {{"one two"}, 0, 7, kKeyCtrlBackspace, {"one"}, 3, "back over a word and its blank"},
        {{"one two  "}, 0, 9, kKeyCtrlBackspace, {"one two"}, 7, "back over blanks only"},
        {{"ab", "cd"}, 1, 0, kKeyCtrlBackspace, {"abcd"}, 2, "at a start: Backspace"},
        {{"aaaa bbbb cccc dddd eeee"}, 0, 5, kAltY, {"aaaa dddd eeee"}, 5, "to the next line's start"},
        {{"aaaa bbbb cccc dddd eeee", "x"}, 0, 17, kAltY, {"aaaa bbbb cccc dd", "x"}, 17, "last line"},
        {{"aaaa bbbb cccc dddd eeee"}, 0, 3, kCtrlY, {"dddd eeee"}, 0, "a line"},
        {{"ab", "cd"}, 0, 1, kCtrlY, {"cd"}, 0, "the last line joins the next"},
        {{"", "cd"}, 0, 0, kCtrlY, {"cd"}, 0, "an empty paragraph only joins"},
    };
    for (const DeleteCase& c : cases) {
        // The document is built anew for each case because the one before has changed it.
        setDocParas(c.text);
        placeAt(paraAt(c.para), c.index);
        pressKey(c.key);
        EXPECT_EQ(docTexts(), c.expected) << c.what;
        EXPECT_EQ(g_editState.cursorIndex, c.toIndex) << c.what;
    }
}

TEST_F(CursorMoveTest, InsertKeysToggleUnlessLocked) {
    setDocParas({"abc"});
    // Both keys work the same toggle: the plain one switches inserting off, the shifted one
    // switches it on again.
    pressKey(kKeyIns);
    EXPECT_EQ(g_typing.mode, 0);
    pressKey(kShiftIns);
    EXPECT_EQ(g_typing.mode, kTypingInsert);
    // A locked key must still count as handled, since pressKey asserts that the key table took it.
    g_config.set(cfg::kInsertLock, 1);
    pressKey(kKeyIns);
    pressKey(kShiftIns);
    EXPECT_EQ(g_typing.mode, kTypingInsert);
}

} // namespace
} // namespace qel::test
