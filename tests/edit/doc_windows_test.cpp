// The two document windows: each keeps its own editing state across switches, closing leaves the
// other window full screen, the save question can keep a window, and the splitter moves within
// its limits by keys.
#include "base/johab_literal.h"
#include "core/cursor.h"
#include "edit/doc_windows.h"
#include "edit/edit_ctx.h"
#include "tests/support/window_fixture.h"

#include <X11/keysym.h>

namespace qel::test {
namespace {

using namespace literals;

// What a window's editing state must bring back: the cursor, the scroll and the pagination progress.
struct StateShot {
    // Paragraphs are held by address, so a shot equals another only if the window has its very own
    // nodes back, not a copy with the same text.
    const ParaNode* text;
    const ParaNode* cursorPara;
    int cursorIndex;
    int cursorLine;
    const ParaNode* topPara;
    int lastPage;
    int pagesDone;
    int lastPageCols;
    // True while part of the document is still to be paginated.
    bool pending;
    bool paused;
    const ParaNode* dirtyPara;
    int dirtyLine;
    int dirtyPage;

    bool operator==(const StateShot&) const = default;
};

StateShot takeStateShot() {
    const EditState& s = g_editState;
    const PaginationState& p = s.pagination;
    // Filled by position, so the order here must match the fields of StateShot. Several neighbours
    // are plain ints, and a swap of two would compile without complaint.
    return {s.curText,      s.cursorPara, s.cursorIndex, s.cursorLine,    s.topPara,       s.lastPage,     p.pagesDone,
            p.lastPageCols, p.pending,    p.paused,      p.dirtyPos.para, p.dirtyPos.line, p.dirtyPos.page};
}

// Each paragraph starts its syllables where the one before stopped: with length 30 and from 0 the
// starts are 0, 30, 60 and so on.
std::vector<std::string> manyParas(int count, int length, int from) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(syllables(length, from + i * length));
    return texts;
}

class DocWindowsTest : public WindowTest {
protected:
    // Window 0 holds a long document paginated part of the way, the cursor and the view inside it.
    void setUpFirstWindow() {
        // Pagination stops part of the way on purpose: a finished document could not show that the
        // progress survives a switch. The top paragraph is set last, three above the cursor, so
        // that scroll and cursor differ.
        setDocParas(manyParas(40, 30, 0));
        paginateUpTo(12, false);
        placeCursor(paraAt(9), 7);
        setCursor(paraAt(9), 7);
        g_editState.topPara = paraAt(6);
    }
};

TEST_F(DocWindowsTest, SwitchingBackAndForthKeepsEachWindowsCursorScrollAndPagination) {
    setUpFirstWindow();
    const StateShot first = takeStateShot();
    const PaginationShot firstPages = takePaginationShot();
    ASSERT_TRUE(first.pending) << "the first window is only partly paginated";

    // Splitting also makes the new window current, so from here g_editState describes window 1,
    // with a text of its own.
    ASSERT_TRUE(splitWindow(kSplitTop));
    EXPECT_EQ(g_docWindows.winCount, 2);
    EXPECT_EQ(g_docWindows.curWin, 1);
    EXPECT_EQ(g_docWindows.slots[0].splitKind, kSplitTop);
    EXPECT_EQ(g_docWindows.slots[1].splitKind, kSplitBottom);
    EXPECT_NE(g_editState.curText, first.text);
    EXPECT_EQ(g_editState.curText, curDocSlot().paraList);

    // The second window gets a document of its own, paginated to its end.
    setDocParas(manyParas(25, 40, 5000));
    paginateUpTo(-1, false);
    placeCursor(paraAt(20), 3);
    setCursor(paraAt(20), 3);
    g_editState.topPara = paraAt(18);
    const StateShot second = takeStateShot();
    const PaginationShot secondPages = takePaginationShot();

    switchWindow();
    EXPECT_EQ(g_docWindows.curWin, 0);
    // The second window's work in between, with another document, cursor and full pagination, must
    // not show in anything the shots hold.
    EXPECT_EQ(takeStateShot(), first);
    EXPECT_EQ(takePaginationShot(), firstPages) << describeDifference(takePaginationShot(), firstPages);

    // Going on paginating the first window leaves the second one's table alone.
    paginateUpTo(-1, false);
    // The earlier shot of the first window is out of date once its pagination has gone on, so the
    // last switch is compared with this one.
    const StateShot firstDone = takeStateShot();

    switchWindow();
    EXPECT_EQ(g_docWindows.curWin, 1);
    EXPECT_EQ(takeStateShot(), second);
    EXPECT_EQ(takePaginationShot(), secondPages) << describeDifference(takePaginationShot(), secondPages);

    switchWindow();
    EXPECT_EQ(takeStateShot(), firstDone);
}

TEST_F(DocWindowsTest, ClosingTheSecondOfTwoWindowsLeavesTheFirstFullScreen) {
    setUpFirstWindow();
    const StateShot first = takeStateShot();
    calcTextWin();
    const int fullHeight = g_docView.height;
    ASSERT_TRUE(splitWindow(kSplitTop));
    calcTextWin();
    // Unless the split really shrinks the view, getting the full height back below would mean
    // nothing.
    ASSERT_LT(g_docView.height, fullHeight);

    // There is no calcTextWin after this call: closeWindow itself has to give the remaining window
    // its full view.
    ASSERT_TRUE(closeWindow());
    EXPECT_TRUE(g_saveQuestions.asked.empty()) << "an unchanged document is closed without a question";
    EXPECT_EQ(g_docWindows.winCount, 1);
    EXPECT_EQ(g_docWindows.curWin, 0);
    EXPECT_EQ(g_docWindows.slots[0].splitKind, kSplitFull);
    EXPECT_EQ(takeStateShot(), first);
    EXPECT_EQ(g_docView.height, fullHeight);
    EXPECT_EQ(g_docView.y, 0);
}

TEST_F(DocWindowsTest, SaveQuestionDecidesWhetherTheSecondWindowCloses) {
    struct Case {
        const char* what;
        int answer;
        bool closed;
    };
    // The answers are -1 for Esc, 0 for yes and 1 for no. The first two leave both windows open,
    // so the next case reuses the split.
    const Case cases[] = {{"Esc keeps both windows", -1, false},
                          {"yes cannot save here, so the document stays", 0, false},
                          {"no closes without saving", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Split only when a single window is left; a case that kept both windows has already
        // provided the second one.
        if (g_docWindows.winCount == 1) {
            ASSERT_TRUE(splitWindow(kSplitLeft));
        }
        ParaNode* secondText = setDocParas({"changed text"});
        // Without this mark closeWindow would ask nothing, as for the unchanged document in the
        // test above.
        setDocModified(kDocModified);
        // Clears the questions of the case before, so that the count of one below belongs to this
        // case alone.
        g_saveQuestions = SaveQuestions{};
        g_saveQuestions.answer = c.answer;

        EXPECT_EQ(closeWindow(), c.closed);
        ASSERT_EQ(g_saveQuestions.asked.size(), 1u);
        // The literal is turned into Johab, the encoding of the recorded question, before the
        // search.
        EXPECT_NE(g_saveQuestions.asked[0].find("를 저장할까요?"_jh), std::string::npos);
        if (c.closed) {
            EXPECT_EQ(g_docWindows.winCount, 1);
            EXPECT_EQ(g_docWindows.curWin, 0);
        } else {
            EXPECT_EQ(g_docWindows.winCount, 2);
            EXPECT_EQ(g_docWindows.curWin, 1);
            // A refused close must leave the very same paragraph ring in place, text included, and
            // the window in its half.
            EXPECT_EQ(g_editState.curText, secondText);
            EXPECT_EQ(ringTexts(secondText), std::vector<std::string>{"changed text"});
            EXPECT_EQ(g_docWindows.slots[1].splitKind, kSplitRight);
        }
    }
}

TEST_F(DocWindowsTest, ClosingTheOnlyWindowClosesItsDocumentAndNeverShowsTheOtherSlot) {
    ParaNode* text = setDocParas({"kept"});
    setDocModified(kDocModified);
    g_saveQuestions.answer = -1;
    EXPECT_FALSE(closeWindow());
    EXPECT_EQ(curDocSlot().paraList, text);

    // Closing the last window keeps the count at 1: the slot gets a new document of one empty
    // paragraph in place of the old one.
    g_saveQuestions.answer = 1;
    EXPECT_TRUE(closeWindow());
    EXPECT_EQ(g_docWindows.curWin, 0);
    EXPECT_EQ(g_docWindows.winCount, 1);
    EXPECT_EQ(ringTexts(curDocSlot().paraList), std::vector<std::string>{""});
    // The editing state has to move to the new ring, as the old one belonged to the closed
    // document.
    EXPECT_EQ(g_editState.curText, curDocSlot().paraList);
}

// A flip turns a top and bottom split into left and right, and a second flip turns it back. Window
// 0 stays in the first half, top or left, throughout.
TEST_F(DocWindowsTest, FlipSwapsTheHalves) {
    ASSERT_TRUE(splitWindow(kSplitTop));
    flipSplit();
    EXPECT_EQ(g_docWindows.slots[0].splitKind, kSplitLeft);
    EXPECT_EQ(g_docWindows.slots[1].splitKind, kSplitRight);
    flipSplit();
    EXPECT_EQ(g_docWindows.slots[0].splitKind, kSplitTop);
    EXPECT_EQ(g_docWindows.slots[1].splitKind, kSplitBottom);
}

TEST_F(DocWindowsTest, ResizingATopBottomSplitStopsAt88PixelsAndEscPutsItBack) {
    ASSERT_TRUE(splitWindow(kSplitTop));
    const int start = g_docWindows.splitY;
    // The keys are queued first because resizeSplit reads them until Return or Esc. There are more
    // than the way to the limit needs; the surplus must not push the splitter past it.
    for (int i = 0; i < 100; ++i)
        m_ui->keys.key(XK_Up);
    m_ui->keys.key(XK_Return);
    resizeSplit();
    EXPECT_EQ(g_docWindows.splitY, 88);

    for (int i = 0; i < 200; ++i)
        m_ui->keys.key(XK_Down);
    m_ui->keys.key(XK_Return);
    resizeSplit();
    EXPECT_EQ(g_docWindows.splitY, kScreenHeight - 88);

    // Back to the starting place, so that Esc has a known position to restore after two steps up.
    setSplitPos(g_docWindows.splitX, start);
    m_ui->keys.key(XK_Up);
    m_ui->keys.key(XK_Up);
    m_ui->keys.key(XK_Escape);
    resizeSplit();
    EXPECT_EQ(g_docWindows.splitY, start);
}

TEST_F(DocWindowsTest, ZoomShowsTheCurrentWindowAloneAndKeepsTheCursor) {
    ASSERT_TRUE(splitWindow(kSplitLeft));
    ParaNode* head = setDocParas({"abc", "defgh"});
    setCursor(head->next, 3);
    // The view's width is brought up to date for the split before it is read as the half width.
    calcTextWin();
    const int halfWidth = g_docView.width;
    // Zooming changes only the view: the split stays, and zooming back must give the same half
    // width without another calcTextWin.
    zoomWindow(true);
    EXPECT_EQ(g_docView.width, kScreenWidth);
    EXPECT_GT(g_docView.width, halfWidth);
    EXPECT_EQ(g_editState.cursorPara, head->next);
    EXPECT_EQ(g_editState.cursorIndex, 3);
    zoomWindow(false);
    EXPECT_EQ(g_docView.width, halfWidth);
}

} // namespace
} // namespace qel::test
