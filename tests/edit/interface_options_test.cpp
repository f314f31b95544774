// The screen follows what the user does and the options take effect at once, with the installed
// settings and through the editing loop: the status line's position field follows the cursor and is
// drawn whole after block marking and dialogs, the ruler follows a zoom, the clock shows and ticks
// on the test clock and stops when switched off, and new auto-save times save at the new interval.
#include "render/paper_sizes.h"
#include "storage/doc_writer.h"
#include "storage/typed_file.h"
#include "tests/support/golden_image.h"
#include "tests/support/main_loop_fixture.h"
#include "tests/support/menu_keys.h"
#include "ui/help/help_viewer.h"
#include "ui/input/input_method.h"
#include "ui/toolkit/win_frame.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <filesystem>
#include <string>

namespace qel::test {
namespace {

namespace fs = std::filesystem;

class InterfaceOptionsTest : public MainLoopTest {
protected:
    static constexpr int kOptionsMenuDigit = XK_0;
    // The right end of the status line holds the style's name and the clock.
    static constexpr int kStatusRightPart = 120;

    void SetUp() override {
        MainLoopTest::SetUp();
        useInstalledSettings();
        setCurrentKeyboard(kKbdEnglish);
        installDoc({"first line of the text", "second line", "third line with more words"});
        redrawScreen();
        // The quit command's save question is answered "no" without a box.
        g_fileUiHooks.askYesNo = [](const std::string&, int) { return 1; };
    }

    // Runs the script through the loop and a last pause; the screen at that pause comes back.
    PixelImage shotAtPause() {
        LoopShot::arm(ui->screen, keys(), LoopShot::kLast);
        keys().pause(kSettleMs);
        runThenQuit();
        EXPECT_TRUE(LoopShot::image.has_value());
        return LoopShot::image.value_or(PixelImage{});
    }

    // The screen as a fresh drawing of everything shows the current state.
    PixelImage freshScreen() {
        redrawScreen();
        return ui->screen.image();
    }

    PixelImage statusLeft(const PixelImage& image) const {
        const int top = g_graphics.statusLineTop;
        return image.crop(0, top, kScreenWidth - kStatusRightPart, kScreenHeight - top);
    }
    PixelImage clockArea(const PixelImage& image) const {
        const int top = g_graphics.statusLineTop;
        return image.crop(kScreenWidth - 72, top, 64, kScreenHeight - top);
    }
    // The ruler's rows below the line it shares with the menu bar.
    PixelImage rulerBand(const PixelImage& image) const {
        return image.crop(0, g_docView.y - kRulerSize + 1, kScreenWidth, kRulerSize - 1);
    }

    // F10, the options menu, Down to the item and sub-item from the top, Enter.
    void chooseOption(int item, int sub) {
        g_menuBar.menus[9].current = 0;
        g_menuBar.subMenus[static_cast<std::size_t>(findSubMenu(9, item))].current = 0;
        keys().key(XK_F10).key(kOptionsMenuDigit).key(XK_Home);
        for (int i = 0; i < item; ++i)
            keys().key(XK_Down);
        keys().key(XK_Return);
        for (int i = 0; i < sub; ++i)
            keys().key(XK_Down);
        keys().key(XK_Return);
    }
};

// Typing and moving change the line and column the status line shows; what it shows is what a
// fresh drawing of the line shows, also after a block was marked and after a dialog was closed.
TEST_F(InterfaceOptionsTest, StatusLineFollowsTheCursorAndIsDrawnWhole) {
    const PixelImage atStart = statusLeft(ui->screen.image());
    struct Case {
        const char* what;
        void (*script)(ScriptedKeyboard&);
    };
    const Case cases[] = {
        {"typing", [](ScriptedKeyboard& k) { k.text("abc"); }},
        {"moving down and to the line's end", [](ScriptedKeyboard& k) { k.key(XK_Down).key(XK_Down).key(XK_End); }},
        {"moving back to the start", [](ScriptedKeyboard& k) { k.key(XK_Prior, kModCtrl); }},
        {"after marking a block",
         [](ScriptedKeyboard& k) { k.key(XK_F3).key(XK_Down).key(XK_Right).key(XK_Right).key(XK_Escape); }},
        {"after the character shape dialog",
         [](ScriptedKeyboard& k) { k.key(XK_l, kModAlt).pause(50).key(XK_Escape); }},
        {"after the go-to-line prompt",
         [](ScriptedKeyboard& k) { k.key(XK_q, kModCtrl).key(XK_g).pause(50).text("3\r"); }},
    };
    PixelImage previous = atStart;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.script(keys());
        const PixelImage shown = statusLeft(shotAtPause());
        EXPECT_EQ(describeDifference(statusLeft(freshScreen()), shown), "");
        previous = shown;
    }
    // The cursor ended on the third line's start: the field says so and no longer "1줄 1칸".
    EXPECT_EQ(g_editState.cursorPara, g_editState.curText->next->next);
    EXPECT_NE(describeDifference(atStart, previous), "");
}

// A zoom chosen in the options menu draws the ruler to the new scale.
TEST_F(InterfaceOptionsTest, TheRulerFollowsTheZoom) {
    const PixelImage at100 = rulerBand(shotAtPause());
    chooseOption(6, 3); // 150 %
    const PixelImage at150 = rulerBand(shotAtPause());
    EXPECT_EQ(g_graphics.unitsPerPixel, 10);
    EXPECT_EQ(describeDifference(rulerBand(freshScreen()), at150), "");
    EXPECT_NE(describeDifference(at100, at150), "");
}

// The clock of the installed settings is drawn and moves on with the clock; switched off in the
// options menu it goes from the line, leaving its cells to the style field.
TEST_F(InterfaceOptionsTest, TheClockShowsTicksAndStops) {
    ASSERT_EQ(g_config.get(cfg::kClock), 1);
    const PixelImage first = clockArea(shotAtPause());
    EXPECT_GT(inkIn(first, 0, 0, first.width, first.height), 20) << "no clock drawn";
    keys().pause(1000);
    const PixelImage second = clockArea(shotAtPause());
    EXPECT_NE(describeDifference(first, second), "") << "the clock stands still";

    chooseOption(2, 5);
    keys().pause(1000);
    const PixelImage off = clockArea(shotAtPause());
    EXPECT_EQ(g_config.get(cfg::kClock), 0);
    // The style field's end stands in the clock's cells then, as a full repaint draws it.
    EXPECT_EQ(describeDifference(clockArea(freshScreen()), off), "") << "the clock is still drawn";
}

// The auto-saves of the idle loop, and whether the ".asv" copy stood on the disk right after each.
struct AutoSaves {
    static inline void (*save)() = nullptr;
    static inline fs::path copy;
    static inline int count = 0;
    static inline bool copyWritten = false;

    static void watch(const fs::path& asv) {
        copy = asv;
        count = 0;
        copyWritten = false;
        save = g_keyInput.hooks.autoSaveDoc;
        g_keyInput.hooks.autoSaveDoc = [] {
            save();
            ++count;
            copyWritten = fs::exists(copy);
        };
    }
};

// A document with changes is saved as its ".asv" copy after the minutes the auto-save form sets:
// not within a minute with the installed ten, within a minute once the form says one.
TEST_F(InterfaceOptionsTest, NewAutoSaveTimesSaveAtTheNewInterval) {
    const fs::path doc = m_user / "letter.qel";
    ASSERT_EQ(saveDocFile(doc.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
    curDocSlot().fileName = doc.string();
    ASSERT_EQ(g_config.get(cfg::kAutoSaveMinutes), 10);
    AutoSaves::watch(m_user / "letter.asv");

    keys().text("x").pause(61'000);
    shotAtPause();
    EXPECT_EQ(AutoSaves::count, 0) << "saved before its ten minutes";

    chooseOption(3, 0);
    keys().pause(kSettleMs).text("0\r1\r").text("y").pause(61'000);
    shotAtPause();
    EXPECT_EQ(g_config.get(cfg::kAutoSaveMinutes), 1);
    EXPECT_EQ(AutoSaves::count, 1) << "not saved within the one minute set";
    EXPECT_TRUE(AutoSaves::copyWritten);
}

// Typed quotes on the Hangul keyboard through the editing loop: without automatic quotes opening and
// closing alternate whatever the text says (the quote after a new paragraph closes the one before
// it); with them the text before the cursor in its paragraph decides; the double corner brackets
// take the double quote's place, only together with automatic quotes.
TEST_F(InterfaceOptionsTest, AutomaticQuotesFollowTheTextBeforeTheCursor) {
    const TextCode open = 129, close = 130;
    const TextCode cornerOpen = unicodeToTextCode(U'『'), cornerClose = unicodeToTextCode(U'』');
    struct Case {
        bool autoQuotes, corner;
        TextCode first, second, third; // "1 <Enter> "2"
    };
    const Case cases[] = {
        {false, false, open, close, open},
        {false, true, open, close, open},
        {true, false, open, open, close},
        {true, true, cornerOpen, cornerOpen, cornerClose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "automatic quotes " << c.autoQuotes << ", corner brackets " << c.corner);
        g_config.set(cfg::kAutoQuotes, 0);
        g_config.set(cfg::kDoubleCornerBrackets, 0);
        syncQuoteOptions();
        g_inputMethod.quoteOpened = {};
        installDoc({"end"});
        setCurrentKeyboard(kKbdHangul2);
        // Each option in a run of its own: the menu remembers the sub-item chosen last.
        if (c.autoQuotes) {
            chooseOption(1, 3);
            runThenQuit();
        }
        if (c.corner) {
            chooseOption(1, 4);
            runThenQuit();
        }
        keys().text("\"1\r\"2\"");
        runThenQuit();
        EXPECT_EQ(g_config.get(cfg::kAutoQuotes) != 0, c.autoQuotes);
        EXPECT_EQ(g_config.get(cfg::kDoubleCornerBrackets) != 0, c.corner);
        const ParaNode* first = g_editState.curText;
        EXPECT_EQ(paraUnits(first), (Units{c.first, '1'}));
        EXPECT_EQ(paraUnits(first->next), (Units{c.second, '2', c.third, 'e', 'n', 'd'}));
    }
}

// With automatic help a notice that has a help topic sits higher and its help page opens below it;
// the key that closes the page closes the notice. Without the option the notice waits by itself.
TEST_F(InterfaceOptionsTest, AutomaticHelpOpensTheNoticesPage) {
    for (const bool autoHelp : {false, true}) {
        SCOPED_TRACE(autoHelp ? "automatic help" : "no automatic help");
        g_config.set(cfg::kAutoHelp, 0);
        g_helpViewer.lastTopic = -1;
        setCursor(g_editState.curText, 0);
        if (autoHelp)
            chooseOption(2, 7);
        // ^QF for a word the text does not hold: "not found" is reported after the search.
        keys().key(XK_q, kModCtrl).text("f").pause(kSettleMs).text("zzz\r\r");
        shotOfOpenBox();
        ASSERT_TRUE(LoopShot::image.has_value());
        EXPECT_EQ(g_config.get(cfg::kAutoHelp) != 0, autoHelp);
        EXPECT_EQ(g_helpViewer.lastTopic > 0, autoHelp);
        EXPECT_TRUE(
            matchesGolden(*LoopShot::image, autoHelp ? "notice_with_help" : "notice_alone", "tests/edit/golden"));
        EXPECT_EQ(openPopupCount(), 0);
    }
}

// The paper and margin defaults of "환경설정" check the margins against the paper together: a
// margin or a paper that would leave the text less than an inch across or down is refused with a
// message, and the setting stays; one that leaves an inch is taken. A4 is 210 mm wide, the
// installation's side margins 20 mm; each margin alone may be up to a third of the paper's length.
TEST_F(InterfaceOptionsTest, PaperDefaultsKeepTheTextAnInchEachWay) {
    const std::vector<std::string>& notices = watchNotices();
    const int16_t right = g_config.get(cfg::kDefaultMargins, kMarginRight);
    // F10, the first menu's "환경설정", its "용지/여백 설정", and the row of the list.
    const auto openDefaultsAt = [this](int row) {
        pressMenuChoice(keys(), 0, 11);
        keys().pause(kSettleMs).key(XK_Home);
        for (int i = 0; i < 4; ++i)
            keys().key(XK_Down);
        keys().key(XK_Return).pause(kSettleMs).key(XK_Home);
        for (int i = 0; i < row; ++i)
            keys().key(XK_Down);
        keys().key(XK_Return).pause(kSettleMs);
    };
    const auto closeDefaults = [this] { keys().pause(kSettleMs).key(XK_Escape).pause(kSettleMs).key(XK_Escape); };
    showMenuBar();
    // A left margin of 98 mm leaves 92 mm: taken. A right one of 98 mm beside it would leave 14 mm:
    // refused, with the message on the screen.
    openDefaultsAt(1 + kMarginLeft);
    keys().text("98\r").pause(kSettleMs).key(XK_Down).key(XK_Return).pause(kSettleMs).text("98\r");
    LoopShot::arm(ui->screen, keys(), LoopShot::kDeepest);
    keys().pause(kSettleMs).key(XK_Escape); // the message
    closeDefaults();
    runThenQuit();
    ASSERT_TRUE(LoopShot::image.has_value());
    ASSERT_FALSE(LoopShot::popups.empty());
    const PopupEntry& box = LoopShot::popups.back();
    EXPECT_TRUE(matchesGolden(LoopShot::image->crop(box.x, box.y, box.width, box.height), "margins_off_paper",
                              "tests/edit/golden"));
    EXPECT_EQ(notices,
              std::vector<std::string>{"여백이 너무 넓습니다. 본문에 가로 세로 1인치(25.4 mm)는 남아야 합니다."});
    EXPECT_NEAR(g_config.get(cfg::kDefaultMargins, kMarginLeft), 98 * 1800 / 25.4, 1);
    EXPECT_EQ(g_config.get(cfg::kDefaultMargins, kMarginRight), right);
    EXPECT_EQ(openPopupCount(), 0);

    // 80 mm beside it leaves 32 mm: taken, without a word, and new documents take it.
    openDefaultsAt(1 + kMarginRight);
    keys().text("80\r");
    closeDefaults();
    runThenQuit();
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_NEAR(g_config.get(cfg::kDefaultMargins, kMarginRight), 80 * 1800 / 25.4, 1);
    EXPECT_EQ(makeDefaultPageSetup().margins[kMarginRight], g_config.get(cfg::kDefaultMargins, kMarginRight));

    // B5 (182 mm) under those margins would leave 4 mm: refused, A4 stays.
    openDefaultsAt(0);
    keys().key(XK_Home);
    for (int i = 0; i < 4; ++i)
        keys().key(XK_Down);                               // " B5"
    keys().key(XK_Return).pause(kSettleMs).key(XK_Escape); // the message
    closeDefaults();
    runThenQuit();
    EXPECT_EQ(notices.size(), 2u);
    EXPECT_EQ(g_config.get(cfg::kDefaultPaperKind), kPaperKindA4);
    EXPECT_EQ(makeDefaultPageSetup().paperKind, kPaperKindA4);
}

} // namespace
} // namespace qel::test
