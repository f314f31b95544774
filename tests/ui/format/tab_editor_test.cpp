// The tab-stop editor as the user runs it: the Format menu's hot key through the command
// dispatcher, the keys from the scripted keyboard, the ruler and the key-help line on the memory
// screen. The edge cases of the editor's keys, the tab set given to the paragraph or the block on
// Enter and laid out by the line breaker, Esc leaving everything as it was (a hidden ruler hidden
// again), the caret on the ruler at the zoom, a golden image of the ruler and the key help's arrows.
#include "app/start_services.h"
#include "core/bridge/editor_modes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/para_node.h"
#include "core/tab_stop_edit.h"
#include "edit/command_dispatch.h"
#include "edit/doc_windows.h"
#include "render/page_setup.h"
#include "tests/support/golden_image.h"
#include "tests/support/tab_stop_text.h"
#include "tests/support/toolkit_fixture.h"
#include "tests/support/window_fixture.h"
#include "ui/menus/menu_bar.h"

#include <X11/keysym.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace qel::test {
namespace {

constexpr KeyCode kTabSettingKey = 346; // Shift+F7, the hot key of the Format menu's "탭설정"
constexpr int kPauseMs = 50;

// Keys as words: key names ("Right", "CtrlLeft", "AltRight", "ShiftLeft", "PgUp", "PgDn", "Home",
// "End", "Ins", "Del", "Enter", "Esc", "SP" for the space bar), a name with "*n" pressed n times,
// "Pause" for a moment without keys; any other word is typed as text.
void scriptKeys(ScriptedKeyboard& keys, const std::string& script) {
    struct Key {
        uint32_t keysym;
        unsigned modifiers;
    };
    static const std::map<std::string, Key> named = {
        {"Right", {XK_Right, 0}},
        {"Left", {XK_Left, 0}},
        {"CtrlRight", {XK_Right, kModCtrl}},
        {"CtrlLeft", {XK_Left, kModCtrl}},
        {"AltRight", {XK_Right, kModAlt}},
        {"AltLeft", {XK_Left, kModAlt}},
        {"ShiftRight", {XK_Right, kModShift}},
        {"ShiftLeft", {XK_Left, kModShift}},
        {"PgUp", {XK_Prior, 0}},
        {"PgDn", {XK_Next, 0}},
        {"Home", {XK_Home, 0}},
        {"End", {XK_End, 0}},
        {"Ins", {XK_Insert, 0}},
        {"Del", {XK_Delete, 0}},
        {"Enter", {XK_Return, 0}},
        {"Esc", {XK_Escape, 0}},
        {"SP", {XK_space, 0}},
    };
    std::istringstream in(script);
    std::string word;
    while (in >> word) {
        int times = 1;
        if (const std::size_t star = word.find('*'); star != std::string::npos && star > 0) {
            times = std::stoi(word.substr(star + 1));
            word.resize(star);
        }
        for (int i = 0; i < times; ++i) {
            if (word == "Pause")
                keys.pause(kPauseMs);
            else if (auto it = named.find(word); it != named.end())
                keys.key(it->second.keysym, it->second.modifiers);
            else
                keys.text(word);
        }
    }
}

class TabEditorTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        setUpTestFont();
        initMenus();
        installQuestionTables();
        installEditorHooks();
        g_config.set(cfg::kPageOutline, 1);
        curDocSlot().pageSetup.paperKind = 0; // the test's own paper size
        ASSERT_TRUE(loadPageSetup());
        g_graphics.statusLineShown = true;
        g_graphics.unitsPerPixel = kDefaultUnitsPerPixel;
        // White on blue for the interface, black on white for the document.
        g_graphics.defaultState.fg = 15;
        g_graphics.defaultState.bg = kDesktopColour;
        resetScreen(true);
        g_config.set(cfg::kTextColour, 0);
        g_config.set(cfg::kBackgroundColour, 15);
    }

    // The document of these paragraphs, each with the tab set, drawn with the cursor at the first
    // paragraph's start.
    ParaNode* showDoc(const std::vector<std::string>& texts, const std::string& tabs) {
        ParaNode* head = setDocParas(texts);
        ParaNode* para = head;
        do {
            setParaTabs(para, tabs);
            para = para->next;
        } while (para != head);
        calcTextWin();
        setCursor(head, 0);
        g_editState.scrollReq = kScrollCursorSet;
        scrollToCursor();
        redrawScreen();
        return head;
    }

    void setParaTabs(ParaNode* para, const std::string& tabs) {
        ParaShape shape = getParaShapeOf(para);
        shape.tabSet = static_cast<int16_t>(internShape(parseTabStops(tabs)));
        ASSERT_TRUE(replaceParaShape(para->paraShape, shape));
        relayoutPara(para, 0);
    }

    // The tab setting command by its hot key, over the script, which it must use up.
    void runTabSetting(const std::string& script) {
        scriptKeys(m_ui->keys, script);
        EXPECT_TRUE(runCmdKey(kTabSettingKey));
        EXPECT_TRUE(m_ui->keys.empty()) << m_ui->keys.pending() << " keys left";
        EXPECT_EQ(m_ui->keys.overruns(), 0) << "the editor read past the script";
        EXPECT_EQ(g_editorModes.heldKeyHelp, kKeyHelpNone) << "the status row is the status line's again";
    }

    static std::string tabsOf(const ParaNode* para) { return describeTabStops(getTabSet(getParaShapeOf(para).tabSet)); }

    // The x where the cursor code pass puts the unit's left edge, from the column's left edge.
    static int laidOutX(ParaNode* para, int index) {
        setCursor(para, index);
        calcCursorX();
        return g_editState.cursorX;
    }

    PixelImage screen() const { return m_ui->screen.image(); }
};

struct EdgeCase {
    const char* name;
    std::string stops;
    const char* script;
    std::string expected;
};

void PrintTo(const EdgeCase& c, std::ostream* out) {
    *out << c.name;
}

class TabEditorEdgeTest : public TabEditorTest, public ::testing::WithParamInterface<EdgeCase> {};

// The caret starts at the cursor, at the paragraph's start: 0. At 15 units a pixel a stop's
// 8-pixel cell is 120 units wide.
TEST_P(TabEditorEdgeTest, KeysGiveTheParagraphItsTabSet) {
    const EdgeCase& c = GetParam();
    ParaNode* head = showDoc({"one", "two"}, c.stops);
    runTabSetting(c.script);
    EXPECT_EQ(tabsOf(head), c.expected);
    EXPECT_EQ(tabsOf(head->next), describeTabStops(parseTabStops(c.stops)))
        << "without a block only the cursor's paragraph";
    EXPECT_EQ(g_editState.cursorPara, head);
    EXPECT_EQ(g_editState.cursorIndex, 0);
}

INSTANTIATE_TEST_SUITE_P(
    TabEditor, TabEditorEdgeTest,
    ::testing::Values(
        EdgeCase{"SpaceOnAStopDeletesIt", "L1000 R2000", "PgUp SP Enter", "R2000"},
        EdgeCase{"SpaceAtAnEmptyPlacePlacesALeftStop", "R2000", "AltRight Right SP Enter", "L1031 R2000"},
        EdgeCase{"LettersAreTakenInEitherCase", "", "AltRight r Right*8 c Right*8 N . Enter", "R1000 C1248 N.1496"},
        // 124 lies in the cell 120..239, where no stop is; 300 is a stop's own place.
        EdgeCase{"WithFortyStopsLAtAnEmptyPlaceDoesNothingButChangesAStop", tabStopRun('R', 300, 300, 40),
                 "Right*4 l PgUp l Enter", "L300 " + tabStopRun('R', 600, 300, 39)},
        EdgeCase{"CtrlArrowsKeepAStop150AfterItsNeighbourWhereItIs", "L1000 L1150",
                 "AltRight PgUp CtrlLeft PgDn CtrlRight Enter", "L1000 L1150"},
        EdgeCase{"CtrlLeftMovesWhileMoreThan125Stay", "L1000 L1160", "AltRight PgUp CtrlLeft CtrlLeft Enter",
                 "L1000 L1129"},
        EdgeCase{"InsPlacesASeriesUpTo32000", "", "Ins 8 Enter 8 Enter Enter", tabStopRun('L', 1000, 1000, 32)},
        EdgeCase{"InsFromZeroPlacesNoStopAtZero", "", "Ins 0 Enter 8 Enter Enter", tabStopRun('L', 1000, 1000, 32)},
        EdgeCase{"InsAnsweredOnceOnlyPlacesNothing", "L500", "Ins 8 Enter Esc Enter", "L500"},
        EdgeCase{"ShiftRightAtZeroMovesTheUsedStopsOnly", "L1000 R2000", "ShiftRight Enter", "L1031 R2031"},
        EdgeCase{"DelDeletesFromTheStopUnderTheCaret", "L1000 L2000 L3000", "PgUp PgUp Del Enter", "L1000"},
        EdgeCase{"EscKeepsTheSet", "L1000", "PgUp SP r Ins 8 Enter 8 Enter Esc", "L1000"}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST_F(TabEditorTest, EscLeavesTheDocumentAsItWasAndHidesTheRulerAgain) {
    ParaNode* head = showDoc({"a<t>b"}, "L1000");
    curDocSlot().modified = kDocSaved;
    redrawScreen();
    ASSERT_FALSE(g_config.get(cfg::kRulers) & kCfgHorizontalRuler);
    const PixelImage before = screen();
    const int shapeBefore = head->paraShape;
    const int textTop = g_docView.y;

    std::optional<PixelImage> during;
    IdleSnapshot::arm(m_ui->screen, m_ui->keys, during);
    runTabSetting("PgUp SP AltRight r Pause Esc");

    ASSERT_TRUE(during);
    EXPECT_EQ(head->paraShape, shapeBefore);
    EXPECT_EQ(tabsOf(head), "L1000");
    EXPECT_EQ(curDocSlot().modified, kDocSaved);
    EXPECT_FALSE(g_config.get(cfg::kRulers) & kCfgHorizontalRuler) << "switched off again";
    EXPECT_EQ(g_docView.y, textTop);
    // While the editor ran the ruler took the strip above the text; now the strip shows the text
    // window's top as before, and nothing of the editor is left that a redraw would not draw.
    const Rect strip{0, textTop, kScreenWidth, kRulerSize};
    EXPECT_GT(
        changedArea(before.crop(strip.x, strip.y, strip.w, strip.h), during->crop(strip.x, strip.y, strip.w, strip.h))
            .w,
        0);
    EXPECT_EQ(before.crop(strip.x, strip.y, strip.w, strip.h), screen().crop(strip.x, strip.y, strip.w, strip.h));
    const PixelImage after = screen();
    redrawScreen();
    EXPECT_EQ(changedArea(after, screen()).w, 0) << describeDifference(after, screen());
}

TEST_F(TabEditorTest, TheRulerShowsTheEditedSetAndTheKeyHelp) {
    useInstalledFonts();
    showDoc({"a<t>bc<t>12.5"}, "L1500");
    std::optional<PixelImage> during;
    IdleSnapshot::arm(m_ui->screen, m_ui->keys, during);
    runTabSetting("PgUp SP Home AltRight r Right*16 n . Right*8 c . Pause Esc");

    ASSERT_TRUE(during);
    const int rulerTop = g_docView.y; // the text window is back where the ruler was
    EXPECT_TRUE(matchesGolden(during->crop(0, rulerTop, kScreenWidth, kRulerSize), "tab_editor_ruler"));
    // The key-help line holds the status row with an arrow symbol, in the dialog colours, after
    // " @" and after " @   이동  ^~" (bytes 2 and 13 of the line at column 41).
    const PixelImage row = during->crop(0, g_graphics.statusLineTop, kScreenWidth, kStatusLineHeight);
    const uint32_t grey = 0xC0C0C0;
    int greyLeft = kScreenWidth, greyRight = -1;
    for (int y = 0; y < row.height; ++y) {
        for (int x = 0; x < row.width; ++x) {
            if (row.at(x, y) != grey)
                continue;
            const bool inArrow = (x >= 41 + 8 * 2 && x < 41 + 8 * 4) || (x >= 41 + 8 * 13 && x < 41 + 8 * 15);
            EXPECT_TRUE(inArrow) << "dialog colours at " << x << "," << y;
            greyLeft = std::min(greyLeft, x);
            greyRight = std::max(greyRight, x);
        }
    }
    EXPECT_LT(greyLeft, 41 + 8 * 4);
    EXPECT_GE(greyRight, 41 + 8 * 13);
}

// The caret is drawn where the ruler draws a stop at its position, at the zoom: at 5 units a
// pixel a stop placed at 1031 (Alt+Right, Right) is found again in its 8-pixel cell (40 units) by
// the caret 31 units to its left, and the caret there stands 1000 / 5 pixels right of the column's
// edge, across the ruler that the editor put at the screen's top.
TEST_F(TabEditorTest, CaretStandsOnTheRulerAtTheZoom) {
    g_config.set(cfg::kPageOutline, 0);
    ASSERT_TRUE(loadPageSetup());
    g_graphics.unitsPerPixel = 5;
    ParaNode* head = showDoc({"one"}, "");
    runTabSetting("AltRight Right l Left r Enter");
    EXPECT_EQ(tabsOf(head), "R1031");
    const Rect caret = g_keyInput.caret; // as the last key was read
    EXPECT_EQ(caret.x, g_docView.x + 1000 / 5);
    EXPECT_EQ(caret.w, 1);
    EXPECT_EQ(caret.h, kUiCellHeight);
    EXPECT_EQ(caret.y, 1);
}

TEST_F(TabEditorTest, EnterGivesEveryParagraphOfTheBlockTheSetAndKeepsTheirShapes) {
    ParaNode* head = showDoc({"zero", "one", "two", "three"}, "L1000");
    ParaShape wide = getParaShapeOf(head->next);
    wide.leftMargin = 500;
    ASSERT_TRUE(replaceParaShape(head->next->paraShape, wide));
    relayoutPara(head->next, 0);
    setCursor(head->next, 2);
    markOrdinaryBlock(head, 1, head->next->next, 1);
    curDocSlot().modified = kDocSaved;

    runTabSetting("Home AltRight r Enter");
    EXPECT_EQ(tabsOf(head), "R1000");
    EXPECT_EQ(tabsOf(head->next), "R1000");
    EXPECT_EQ(tabsOf(head->next->next), "R1000");
    EXPECT_EQ(tabsOf(head->next->next->next), "L1000") << "after the block";
    EXPECT_EQ(getParaShapeOf(head->next).leftMargin, 500);
    EXPECT_EQ(getParaShapeOf(head).leftMargin, 0);
    EXPECT_EQ(g_editState.cursorPara, head->next);
    EXPECT_EQ(g_editState.cursorIndex, 2);
    EXPECT_EQ(curDocSlot().modified, kDocModified);
}

TEST_F(TabEditorTest, EnterWithoutAChangeLeavesTheDocumentUnmodified) {
    ParaNode* head = showDoc({"one"}, "L1000");
    const int shapeBefore = head->paraShape;
    curDocSlot().modified = kDocSaved;
    runTabSetting("Right*3 Enter");
    EXPECT_EQ(head->paraShape, shapeBefore);
    EXPECT_EQ(curDocSlot().modified, kDocSaved);
}

// After Enter the line breaker lays the text out on the new stops: the text after a right stop
// ends at it, a decimal stop takes the decimal point, and the dot leader is stored in the tab.
// Latin letters are 125 units wide here.
TEST_F(TabEditorTest, TheLineBreakerPlacesTheRightAndTheDottedDecimalStop) {
    ParaNode* head = showDoc({"a<t>bc<t>12.5"}, "");
    runTabSetting("AltRight r Right*16 n . Enter");
    ASSERT_EQ(tabsOf(head), "R1000 N.1496");

    const int firstTab = 1;
    const int secondTab = firstTab + CtrlCodeLengths[kCodeTab] + 2;
    const TextCode* text = paraText(head);
    ASSERT_EQ(text[firstTab], kCodeTab);
    ASSERT_EQ(text[secondTab], kCodeTab);
    const int b = firstTab + CtrlCodeLengths[kCodeTab];
    const int one = secondTab + CtrlCodeLengths[kCodeTab];
    EXPECT_EQ(laidOutX(head, b), 1000 - 2 * 125) << "\"bc\" ends at the right stop";
    EXPECT_EQ(laidOutX(head, b + 2), 1000) << "the second tab starts at the right stop";
    EXPECT_EQ(laidOutX(head, one), 1496 - 2 * 125) << "\"12\" ends at the decimal stop";
    EXPECT_EQ(laidOutX(head, one + 2), 1496) << "the point stands at the decimal stop";
    EXPECT_EQ(paraText(head)[firstTab + 2], 0) << "no leader";
    EXPECT_EQ(paraText(head)[secondTab + 2], 1) << "the dot leader";
}

// A view zoomed in so far that the column's end lies beyond it: End scrolls the view to the
// caret, and the view's scroll and the cursor's place come back at the end.
TEST_F(TabEditorTest, TheViewFollowsTheCaretAndComesBack) {
    g_graphics.unitsPerPixel = 1;
    showDoc({"one"}, "");
    const int viewLeft = g_editState.viewLeft;
    const int caretX = g_editState.caretX;
    runTabSetting("End Esc");
    const int scrolledTo = g_keyInput.caret.x; // as Esc was read
    EXPECT_GE(scrolledTo, g_docView.x);
    EXPECT_LT(scrolledTo, g_docView.x + g_docView.width) << "the caret at the column's end is in view";
    EXPECT_EQ(g_editState.viewLeft, viewLeft);
    EXPECT_EQ(g_editState.caretX, caretX);
}

} // namespace
} // namespace qel::test
