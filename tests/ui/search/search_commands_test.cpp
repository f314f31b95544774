// The find and replace commands as a user drives them: the edit menu's hot keys through the
// dispatcher, the form, the code list and the prompts filled by the scripted keyboard, the replace
// question answered with N and A, a replace inside a block that inserts and removes 으, find again
// both ways, quick find on a match, a find through a footnote's text, going to a line and to a page
// number no page has, and golden pictures of the find and replace forms.
#include "tests/support/golden_image.h"
#include "tests/support/toolkit_fixture.h"
#include "tests/support/window_fixture.h"

#include "app/start_services.h"
#include "base/johab_literal.h"
#include "core/cursor.h"
#include "core/cursor_moves.h"
#include "core/pagination.h"
#include "core/para_edit.h"
#include "core/search.h"
#include "edit/command_dispatch.h"
#include "edit/edit_ctx.h"
#include "edit/sub_text.h"
#include "ui/input/input_method.h"
#include "ui/menus/menu_bar.h"
#include "ui/search/search_commands.h"
#include "ui/toolkit/message_box.h"

#include <optional>
#include <string>
#include <vector>

namespace qel::test {
namespace {

using namespace qel::literals;

constexpr KeyCode kCtrlL = 12;   // find again
constexpr KeyCode kCtrlQ = 17;   // the first key of ^QF, ^QA, ^QL, ^QG, ^QS
constexpr KeyCode kF2 = 316;     // quick find
constexpr KeyCode kCtrlF2 = 351; // quick replace
constexpr KeyCode kAltG = 290;   // go to page
const char* const kGoldenFolder = "tests/ui/search/golden";

std::vector<std::string> g_notices;

class SearchCommandsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        setUpTestFont();
        initMenus();
        installQuestionTables();
        installEditorHooks();
        setCurrentKeyboard(kKbdEnglish);
        g_notices.clear();
        g_messageBox.hooks.echoMessage = [](const char* text) { g_notices.push_back(text); };
    }

    ScriptedKeyboard& keys() { return m_ui->keys; }
    void type(const char* text) { keys().text(text); }
    void press(uint32_t keysym, int times = 1) {
        for (int i = 0; i < times; ++i)
            keys().key(keysym);
    }
    // Keys after this reach only a box that opens later (message boxes drop earlier keys).
    void pause() { keys().pause(10); }

    // A command key through the dispatcher, as the editing loop hands it on; the script is used up.
    void runKey(KeyCode key) {
        const int overruns = keys().overruns();
        EXPECT_TRUE(runCmdKey(key));
        EXPECT_TRUE(keys().empty()) << keys().pending() << " keys left";
        EXPECT_EQ(keys().overruns(), overruns) << "the command read past the script";
        EXPECT_EQ(openPopupCount(), 0);
    }
    std::string paraTextAt(int n) { return textOf(paraText(paraAt(n)), paraAt(n)->length); }
    void expectCursor(int para, int index) {
        EXPECT_EQ(g_editState.cursorPara, paraAt(para));
        EXPECT_EQ(g_editState.cursorIndex, index);
    }
};

TEST_F(SearchCommandsTest, FindWithACountStopsOnThatMatch) {
    setDocParas({"ab x ab", "ab ab"});
    // ^QF, the find string, the options.
    type("fab\n3\n");
    ASSERT_TRUE(runCmdKey(kCtrlQ));
    EXPECT_TRUE(keys().empty());
    expectCursor(1, 0);
    EXPECT_EQ(g_errorState.code, kErrNone);

    // A count past the last match leaves the cursor on the last one and reports "not found".
    setCursor(paraAt(0), 0);
    type("f\n9\n");
    runKey(kCtrlQ);
    expectCursor(1, 3);
    EXPECT_EQ(g_errorState.code, kErrNotFound);
}

TEST_F(SearchCommandsTest, FindAgainGoesOnAndTheReverseTurnsRound) {
    setDocParas({"ab ab ab"});
    type("fab\n\n");
    runKey(kCtrlQ);
    expectCursor(0, 0);
    runKey(kCtrlL);
    expectCursor(0, 3);
    runKey(kCtrlL);
    expectCursor(0, 6);
    type("l");
    runKey(kCtrlQ);
    expectCursor(0, 3);
    runKey(kCtrlL);
    expectCursor(0, 0);
    EXPECT_EQ(g_searchState.direction, -1);
}

TEST_F(SearchCommandsTest, QuickFindOnAMatchFindsTheNextAndIgnoresCase) {
    setDocParas({"ab AB ab"});
    type("ab\n");
    runKey(kF2);
    expectCursor(0, 3);
    EXPECT_STREQ(g_searchState.options.data(), "SU");
}

TEST_F(SearchCommandsTest, EscInTheFormLeavesTheSearchAsItWas) {
    setDocParas({"ab ab"});
    type("fab\n\n");
    runKey(kCtrlQ);
    type("fzz");
    press(XK_Escape);
    runKey(kCtrlQ);
    EXPECT_EQ(g_searchState.findLength, 2);
    expectCursor(0, 0);
}

TEST_F(SearchCommandsTest, NThenAReportsTheReplacementsMade) {
    setDocParas({"ab ab ab ab"});
    // ^QA, find, replace, options; then N for the first match, A for the rest; the notice.
    type("aab\nxyz\nG\nna");
    pause();
    press(XK_Escape);
    runKey(kCtrlQ);
    EXPECT_EQ(paraTextAt(0), "ab xyz xyz xyz");
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0], "바꾸기를 3번 했습니다."_jh);
    EXPECT_EQ(g_errorState.code, kErrNone) << "with G a replace that found anything is no failure";
}

TEST_F(SearchCommandsTest, YesAndEscAskEachTimeAndReportNothing) {
    setDocParas({"ab ab ab"});
    type("aab\nc\n\ny");
    press(XK_Escape);
    runKey(kCtrlQ);
    EXPECT_EQ(paraTextAt(0), "c ab ab");
    EXPECT_TRUE(g_notices.empty());
    EXPECT_EQ(g_errorState.code, kErrNone);
}

TEST_F(SearchCommandsTest, AReplacesOnlyTextOfTheFoundShapeAndGivesItTheNewShape) {
    setDocParas({"ab ab ab"});
    CharShape bold = makeDefaultCharShape();
    bold.attributes = kAttrBold;
    const int boldShape = internShape(bold);
    ASSERT_TRUE(setCharShapeAt(paraAt(0), 3, boldShape));
    ASSERT_TRUE(setCharShapeAt(paraAt(0), 4, boldShape));
    // ^QA with A: the shape to find (bold on), the new shape asks to see the condition again (F),
    // which stays, then the new shape (italic on).
    type("aab\nxy\nAGN\n");
    type("bd");
    type("f");
    type("d");
    type("id");
    pause();
    press(XK_Escape);
    runKey(kCtrlQ);
    EXPECT_EQ(paraTextAt(0), "ab xy ab");
    EXPECT_EQ(getCharShape(getCharShapeAt(paraAt(0), 3)).attributes, kAttrBold | kAttrItalic);
    EXPECT_EQ(getCharShape(getCharShapeAt(paraAt(0), 6)).attributes, 0);
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0], "바꾸기를 1번 했습니다."_jh);

    // Setting up the next search without A forgets both shapes.
    type("f\nG\n");
    runKey(kCtrlQ);
    EXPECT_EQ(g_searchState.findShape.onBits, 0);
    EXPECT_EQ(g_searchState.newShape.onBits, 0);
}

TEST_F(SearchCommandsTest, QuickReplaceTypedInHangulFitsTheParticleFromTheCursorOn) {
    setDocParas({"사과를 먹고 사과로 가고 사과를 본다"});
    setCursor(paraAt(0), 4);
    // ^F2 on the two-set Hangul keyboard: 사과, then 사람; A for every match from the cursor on.
    setCurrentKeyboard(kKbdHangul2);
    type("tkrhk\ntkfka\n");
    type("a");
    pause();
    press(XK_Escape);
    runKey(kCtrlF2);
    EXPECT_EQ(paraTextAt(0), "사과를 먹고 사람으로 가고 사람을 본다");
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0], "바꾸기를 2번 했습니다."_jh);
    EXPECT_EQ(g_errorState.code, kErrNone);
}

struct BlockReplaceCase {
    const char* what;
    const char* text;
    int blockEnd;
    const char* find;
    const char* replacement;
    const char* expected;
    int newBlockEnd;
};

TEST_F(SearchCommandsTest, AReplaceInABlockThatAddsOrRemovesEuKeepsTheBlockEndExact) {
    const BlockReplaceCase cases[] = {
        {"으 inserted", "x로 x로 x로 x로", 8, "x", "3", "3으로 3으로 3으로 x로", 11},
        {"으 removed", "3으로 3으로 3으로 3으로", 11, "3", "2", "2로 2로 2로 3으로", 8},
    };
    for (const BlockReplaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        setDocParas({c.text});
        markOrdinaryBlock(paraAt(0), 0, paraAt(0), c.blockEnd);
        g_notices.clear();
        type("a");
        type(c.find);
        type("\n");
        type(c.replacement);
        type("\nNS\n");
        pause();
        press(XK_Escape);
        runKey(kCtrlQ);
        EXPECT_EQ(paraTextAt(0), c.expected);
        EXPECT_EQ(g_editState.blockEndIndex, c.newBlockEnd);
        expectCursor(0, c.newBlockEnd);
        ASSERT_EQ(g_notices.size(), 1u);
        EXPECT_EQ(g_notices[0], "바꾸기를 3번 했습니다."_jh);
        g_editState.blockMode = kBlockNone;
    }
}

TEST_F(SearchCommandsTest, HFindsTextInAFootnoteAndEntersIt) {
    setDocParas({"one two", "three"});
    setCursor(paraAt(0), 3);
    ASSERT_TRUE(editFootnote(kFootnote, true));
    const Units note = unitsOf("zz");
    ASSERT_TRUE(insTextRunAtCursor(note.data(), static_cast<int>(note.size())));
    ParaNode* noteText = g_editState.curText;
    const int at = g_editState.cursorIndex - 2;
    leaveSubText(false);
    setCursor(paraAt(0), 0);

    type("fzz\n\n");
    runKey(kCtrlQ);
    EXPECT_EQ(g_errorState.code, kErrNotFound) << "without H the note is not searched";
    EXPECT_EQ(g_docWindows.editCtx, kEditMainText);

    setError(kErrNone);
    type("f\nH\n");
    runKey(kCtrlQ);
    EXPECT_EQ(g_errorState.code, kErrNone);
    EXPECT_EQ(g_docWindows.editCtx, kEditSubText);
    EXPECT_EQ(g_editState.curText, noteText);
    EXPECT_EQ(g_editState.cursorIndex, at);
}

TEST_F(SearchCommandsTest, TheCodeListFindsAnyCodeButTabsAndParagraphEnds) {
    setDocParas({"a<t>b<f>c"});
    // ^QS, End twice for the last item ("조판부호들"), no options.
    type("s");
    press(XK_End);
    press(XK_End);
    type("\n\n");
    runKey(kCtrlQ);
    expectCursor(0, 6);
    EXPECT_EQ(g_searchState.mode, kCodeFindMode);
    EXPECT_EQ(g_searchState.codeKey, kAnyCodeKey);

    // The find form after a code search starts empty.
    type("f");
    press(XK_Escape);
    runKey(kCtrlQ);
    EXPECT_EQ(g_searchState.findLength, 0);
}

TEST_F(SearchCommandsTest, AStyleParagraphEndAsksTheStyleAndATabIsFoundByItsName) {
    setDocParas({"one", "two<t>", "three"});
    ASSERT_EQ(addNamedStyle("quote", 600, 1000), 1);
    paraAt(1)->style = 1;
    // ^QS, "스타일" (row 14 of the list), the second style, no options.
    type("s");
    press(XK_Down, 14);
    press(XK_Return);
    press(XK_Down);
    type("\n\n");
    runKey(kCtrlQ);
    EXPECT_EQ(g_searchState.codeKey, kStyleParaEndKey);
    EXPECT_EQ(g_searchState.codeStyle, 1);
    expectCursor(1, paraAt(1)->length - 1);

    // "탭" (row 2), from the top with G.
    type("s");
    press(XK_Home);
    press(XK_Down, 2);
    type("\nG\n");
    runKey(kCtrlQ);
    expectCursor(1, 3);
}

TEST_F(SearchCommandsTest, GoToLineTakesTheLineOverAllParagraphs) {
    setDocParas({"one", "two", "three"});
    type("g3\n");
    runKey(kCtrlQ);
    expectCursor(2, 0);
}

TEST_F(SearchCommandsTest, GoToAPageNumberNoPageHasLeavesTheCursor) {
    setDocParas(std::vector<std::string>(120, "a line of text"));
    paginateUpTo(-1, false);
    ASSERT_GE(g_editState.pagination.pagesDone, 2);
    // Pages numbered 1, 2, 5, ... as a new page number would leave them.
    PageRec* pages = getPageTable();
    for (int i = 2; i <= g_editState.pagination.pagesDone; ++i)
        pages[i].pageNumber = static_cast<int16_t>(i + 3);
    setCursor(paraAt(1), 2);

    type("4\n");
    runKey(kAltG);
    expectCursor(1, 2);

    type("5\n");
    runKey(kAltG);
    EXPECT_EQ(cursorPageIdx(), 2);
    EXPECT_EQ(g_editState.cursorIndex, 0);
}

// The forms as the user sees them while they wait for a key.
class SearchFormGoldenTest : public SearchCommandsTest {
protected:
    void SetUp() override {
        SearchCommandsTest::SetUp();
        useInstalledFonts();
    }
};

TEST_F(SearchFormGoldenTest, FindAndReplaceForms) {
    struct Form {
        int mode;
        const char* name;
        int fields;
    };
    const Form forms[] = {{kFindMode, "find_form", 2}, {kReplaceMode, "replace_form", 3}};
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        std::optional<PixelImage> snapshot;
        IdleSnapshot::arm(m_ui->screen, m_ui->keys, snapshot);
        type("apple");
        pause();
        press(XK_Escape);
        EXPECT_FALSE(findReplaceDlg(form.mode));
        ASSERT_TRUE(snapshot.has_value());
        const int height = 28 * (form.fields + 1);
        const PixelImage box =
            snapshot->crop((kScreenWidth - 520) / 2 - 4, (kScreenHeight - height) / 2 - 4, 528, height + 8);
        EXPECT_TRUE(matchesGolden(box, form.name, kGoldenFolder));
    }
}

} // namespace
} // namespace qel::test
