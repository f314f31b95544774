// The options menu as the user works it: every sub-item chosen through F10 and the menu keys flips
// its setting, shows it as its check mark and refreshes the view or not; the paragraph-mark and
// code items together; edit-screen-only mode; the zoom choices and the zoom keys of the editing
// loop; the colour dialog, the auto-save form, the ruler unit and the program information box
// driven by scripted keys, the boxes compared with golden images.
#include "app/start_services.h"
#include "base/current_dir.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/para_list.h"
#include "core/typing_state.h"
#include "edit/command_dispatch.h"
#include "edit/doc_windows.h"
#include "edit/edit_ctx.h"
#include "edit/main_loop.h"
#include "edit/options_commands.h"
#include "gfx/graphics.h"
#include "render/dev_scale.h"
#include "render/fonts/font_config.h"
#include "render/page_setup.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "storage/config.h"
#include "storage/settings_files.h"
#include "tests/support/doc_test_support.h"
#include "tests/support/golden_image.h"
#include "tests/support/headless_editor.h"
#include "tests/support/headless_ui.h"
#include "tests/support/private_dir.h"
#include "tests/support/toolkit_fixture.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_bar.h"
#include "ui/options/option_dialogs.h"
#include "ui/options/screen_options.h"
#include "ui/screen/mode_answers.h"
#include "ui/toolkit/popup_box.h"
#include "ui/toolkit/screen_colours.h"
#include "ui/toolkit/win_frame.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qel::test {
namespace {

using namespace literals;

constexpr int kOptionsMenu = 9;
constexpr uint16_t kAltXWord = 0x2D00;
constexpr const char* kGoldenFolder = "tests/edit/golden";

// Every repaint request of the whole view since the last clear.
int g_viewRepaints = 0;

class OptionsTest : public DocModelTest {
protected:
    void SetUp() override { start(640, 480, 4); }

    void start(int width, int height, int planes) {
        DocModelTest::SetUp();
        ui = std::make_unique<HeadlessUi>(width, height, planes);
        m_user = makePrivateDir("options");
        ASSERT_FALSE(m_user.empty());
        g_dirTable.dirs[kDirUser] = m_user.string() + "/";
        useInstalledFonts();
        g_config.set(cfg::kTextColour, 0);
        g_config.set(cfg::kBackgroundColour, 15);
        g_config.set(cfg::kPageOutline, 1);
        g_config.set(cfg::kScreenElements, kCfgMenuBar | kCfgStatusLine);
        g_config.set(cfg::kRulers, kCfgHorizontalRuler);
        applyScreenOptions();
        settleScreenColours();
        ASSERT_TRUE(startHeadlessEditor(15));
        installAndLayoutDoc(makeRing({"first paragraph", "second paragraph"}));
        setCursor(curDocSlot().paraList, 0);
        curDocSlot().modified = kDocSaved;
        redrawScreen();
        keys().setExhaustedWord(kAltXWord);
        setViewInvalidateObserver([](int kind, ParaNode*, int) {
            if (kind >= kRepaintView)
                ++g_viewRepaints;
        });
    }

    void TearDown() override {
        setViewInvalidateObserver(nullptr);
        ui.reset();
        removePrivateDir(m_user.string());
        DocModelTest::TearDown();
    }

    ScriptedKeyboard& keys() { return ui->keys; }

    // F10, the options menu by its digit, the item and sub-item by Down from the top, Enter.
    // dialogKeys queues what is typed into the item's dialog.
    void chooseOption(int item, int sub, const std::function<void(ScriptedKeyboard&)>& dialogKeys = nullptr) {
        g_menuBar.menus[kOptionsMenu].current = 0;
        const int subMenu = findSubMenu(kOptionsMenu, item);
        if (subMenu >= 0)
            g_menuBar.subMenus[static_cast<std::size_t>(subMenu)].current = 0;
        keys().key(XK_0);
        for (int i = 0; i < item; ++i)
            keys().key(XK_Down);
        keys().key(XK_Return);
        if (subMenu >= 0) {
            for (int i = 0; i < sub; ++i)
                keys().key(XK_Down);
            keys().key(XK_Return);
        }
        if (dialogKeys)
            dialogKeys(keys());
        g_viewRepaints = 0;
        ASSERT_TRUE(runCmdKey(kKeyF10));
        ASSERT_EQ(g_menuChoice.menu, kOptionsMenu);
        ASSERT_EQ(g_menuChoice.item, item);
        if (subMenu >= 0) {
            ASSERT_EQ(g_menuChoice.sub, sub);
        }
    }

    // The first byte of the item's text after the menu bar computed its marks: '@' on, '$' off.
    static char markOf(int item, int sub) {
        updateMenuStates(false);
        const int subMenu = findSubMenu(kOptionsMenu, item);
        if (subMenu < 0)
            return g_menuBar.itemTexts[static_cast<std::size_t>(globalItemNumber(kOptionsMenu, item))][0];
        const SubMenu& sm = g_menuBar.subMenus[static_cast<std::size_t>(subMenu)];
        return g_menuBar.subTexts[static_cast<std::size_t>(sm.firstText + sub)][0];
    }

    std::unique_ptr<HeadlessUi> ui;
    std::filesystem::path m_user;
};

// Each item flips one setting: choosing it twice brings the setting back; its check mark follows
// the setting, and only the items that change what the view shows repaint it.
TEST_F(OptionsTest, EveryFlipItemChangesItsSettingItsMarkAndTheView) {
    struct Case {
        int item, sub;
        int (*value)();
        bool markWhenZero; // the mark shows the setting off
        bool refresh;
    };
#define CFG(name) [] { return int{g_config.get(cfg::name)}; }
    const Case cases[] = {
        {0, 2, CFG(kShowPictures), false, true},
        {0, 3, CFG(kGuideLines), false, true},
        {1, 0, CFG(kEnterTables), true, false},
        {1, 1, [] { return int{curDocSlot().pageSetup.moveFrames}; }, false, true},
        {1, 2, [] { return int{curDocSlot().pageSetup.hideBlankLines}; }, false, true},
        {1, 3, CFG(kAutoQuotes), false, false},
        {1, 4, CFG(kDoubleCornerBrackets), false, false},
        {1, 5, CFG(kInsertLock), false, false},
        {1, 6, CFG(kPageMove), false, false},
        {1, 7, CFG(kEnlargedHanja), false, false},
        {1, 8, CFG(kCentreTables), false, false},
        {1, 9, CFG(kBorderProtection), false, false},
        {2, 1, [] { return g_config.get(cfg::kScreenElements) & kCfgMenuBar; }, false, true},
        {2, 2, CFG(kAddonBar), false, true},
        {2, 3, [] { return g_config.get(cfg::kScreenElements) & kCfgStatusLine; }, false, true},
        {2, 4, CFG(kShortcutMenu), false, true},
        {2, 5, CFG(kClock), false, false},
        {2, 6, CFG(kLineColumnDisplay), false, true},
        {2, 7, CFG(kAutoHelp), false, true},
        {3, 2, CFG(kBackup), false, false},
        {3, 3, CFG(kCompress), false, true},
        {4, 0, [] { return g_config.get(cfg::kRulers) & kCfgHorizontalRuler; }, false, true},
        {4, 1, [] { return g_config.get(cfg::kRulers) & kCfgVerticalRuler; }, false, true},
        {5, 0, CFG(kToolbox), false, true},
        {7, -1, CFG(kPageOutline), false, true},
    };
#undef CFG
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "item " << c.item << "," << c.sub);
        const int before = c.value();
        for (int round = 0; round < 2; ++round) {
            // The menu bar may have been switched off by the round before: F10 still works.
            chooseOption(c.item, c.sub);
            const int now = c.value();
            EXPECT_EQ(now != 0, round == 0 ? before == 0 : before != 0);
            EXPECT_EQ(markOf(c.item, c.sub), (now == 0) == c.markWhenZero ? '@' : '$');
            EXPECT_EQ(g_viewRepaints > 0, c.refresh);
            EXPECT_EQ(openPopupCount(), 0);
        }
        EXPECT_EQ(c.value(), before);
    }
    EXPECT_TRUE(keys().empty());
}

// The window-manager item shows the front end's setting; a front end without one shows it on.
TEST_F(OptionsTest, WindowManagerMarkFollowsTheFrontEnd) {
    EXPECT_EQ(markOf(2, 8), '@');
    g_graphics.frontEnd.windowManagerCompatible = [](void*) { return 0; };
    EXPECT_EQ(markOf(2, 8), '$');
    g_graphics.frontEnd.windowManagerCompatible = [](void*) { return 1; };
    EXPECT_EQ(markOf(2, 8), '@');
}

// What the switches of the status line and menu bar move at once: the text window and with it the
// caret's row, and where the status line is drawn.
TEST_F(OptionsTest, ScreenElementsMoveTheTextWindowAtOnce) {
    const int viewTop = g_docView.y;
    Rect caretBefore{};
    ASSERT_TRUE(getTextCaretRect('Q', caretBefore));
    chooseOption(2, 1); // the menu bar off
    EXPECT_FALSE(g_keyInput.options.menuBarShown);
    EXPECT_EQ(g_docView.y, viewTop - kMenuBarRows + 1);
    Rect caret{};
    ASSERT_TRUE(getTextCaretRect('Q', caret));
    EXPECT_EQ(caret.y, caretBefore.y - (viewTop - g_docView.y)) << "the caret moved up with the text";

    chooseOption(2, 3); // the status line off
    EXPECT_FALSE(g_graphics.statusLineShown);
    EXPECT_EQ(g_graphics.statusLineTop, 481);
    chooseOption(2, 3);
    EXPECT_EQ(g_graphics.statusLineTop, 465);
}

// "문단부호" and "조판부호" share one byte: marks shown is any bit, codes shown bit 0x02.
TEST_F(OptionsTest, ParagraphMarksAndCodesTogether) {
    struct Case {
        uint8_t before;
        int sub;
        uint8_t after;
    };
    const Case cases[] = {
        {0x00, 0, 0x02},                  // codes on shows marks too
        {0x01, 0, 0x03},                  // codes on while marks are shown keeps the marks
        {0x03, 0, 0x01}, {0x03, 1, 0x00}, // marks off hides the codes as well
        {0x02, 1, 0x00}, {0x00, 1, 0x01},
    };
    for (const Case& c : cases) {
        g_config.set(cfg::kMarksShown, c.before);
        chooseOption(0, c.sub);
        EXPECT_EQ(g_config.get(cfg::kMarksShown), c.after) << int{c.before} << " sub " << c.sub;
        EXPECT_EQ(markOf(0, 0), c.after & 0x02 ? '@' : '$');
        EXPECT_EQ(markOf(0, 1), c.after ? '@' : '$');
    }
}

// ^GZ hides everything but the text and brings it back; a menu bar switched on in between ends
// the mode, so the next ^GZ enters it again.
TEST_F(OptionsTest, EditScreenOnlyAndTheMenuBar) {
    g_config.set(cfg::kToolbox, 1);
    g_config.set(cfg::kRulers, kCfgHorizontalRuler | kCfgVerticalRuler);
    const auto ctrlGZ = [&] {
        keys().key(XK_z);
        ASSERT_TRUE(runCmdKey(7));
        ASSERT_EQ(g_menuChoice.menu, 10);
        ASSERT_EQ(g_menuChoice.item, 10);
    };
    ctrlGZ();
    EXPECT_EQ(g_config.get(cfg::kScreenElements), kCfgElementsHidden);
    EXPECT_EQ(g_config.get(cfg::kRulers), 0);
    EXPECT_EQ(g_config.get(cfg::kToolbox), 0);
    EXPECT_TRUE(g_editorModes.settings.editScreenOnly);
    EXPECT_FALSE(g_keyInput.options.menuBarShown);
    EXPECT_EQ(g_docView.y, 0);

    ctrlGZ();
    EXPECT_EQ(g_config.get(cfg::kScreenElements), kCfgMenuBar | kCfgStatusLine);
    EXPECT_EQ(g_config.get(cfg::kRulers), kCfgHorizontalRuler | kCfgVerticalRuler);
    EXPECT_EQ(g_config.get(cfg::kToolbox), 1);

    ctrlGZ();
    chooseOption(2, 1); // the menu bar on again
    EXPECT_EQ(g_config.get(cfg::kScreenElements), kCfgMenuBar);
    ctrlGZ();
    EXPECT_EQ(g_config.get(cfg::kScreenElements), kCfgElementsHidden) << "entered again, not restored";
    EXPECT_EQ(g_settings.keptElements, kCfgMenuBar);

    // Outside the main text the screen stays as it is.
    ctrlGZ();
    const uint8_t elements = g_config.get(cfg::kScreenElements);
    g_docWindows.editCtx = kEditSubText;
    setEditScreenOnly(true);
    runOptionsItem(2, 1);
    runOptionsItem(2, 3);
    g_docWindows.editCtx = kEditMainText;
    EXPECT_EQ(g_config.get(cfg::kScreenElements), elements);
}

// The ruled-line protection switched off clears the protection the typing state holds.
TEST_F(OptionsTest, RuleGuardOffClearsTheTypingProtection) {
    g_config.set(cfg::kBorderProtection, 1);
    g_typing.mode |= kTypingProtected;
    g_typing.ruledBoxState = 1;
    chooseOption(1, 9);
    EXPECT_EQ(g_typing.mode & kTypingProtected, 0);
    EXPECT_EQ(g_typing.ruledBoxState, kRuledBoxNone);
}

// Fit page and fit width for three papers with the page outline on and off, against the
// percentages worked out by hand from the view's size and the page's.
TEST_F(OptionsTest, FitPageAndFitWidth) {
    struct Case {
        const char* what;
        int16_t width, length; // paper, document units (1800 an inch)
        bool landscape;
        bool outline;
    };
    const Case cases[] = {
        {"A4", 14882, 21047, false, true},       {"A4", 14882, 21047, false, false},
        {"Letter", 15300, 19800, false, true},   {"Letter", 15300, 19800, false, false},
        {"A4 across", 14882, 21047, true, true}, {"A4 across", 14882, 21047, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.what << (c.outline ? " outline" : " no outline"));
        PageSetup& setup = curDocSlot().pageSetup;
        setup = makeBuiltinPageSetup();
        setup.paperKind = 0;
        setup.paperWidth = c.width;
        setup.paperLength = c.length;
        setup.landscape = c.landscape;
        g_config.set(cfg::kPageOutline, c.outline);
        ASSERT_TRUE(loadPageSetup());
        for (int sub = 0; sub < 2; ++sub) {
            g_graphics.unitsPerPixel = 15;
            setDevScale();
            calcTextWin();
            const int viewPixelsW = g_editState.viewWidth / 15;
            const int viewPixelsH = g_editState.viewHeight / 15;
            const int pageW = c.landscape ? c.length : c.width;
            const int pageL = g_pageGeom.pageLength;
            const int fitW = 1500 * viewPixelsW / (pageW - setup.margins[kMarginBinding]);
            int percent = sub == 0 ? std::min(viewPixelsH * 1500 / pageL - 1, fitW) : fitW;
            const int textW = pageW - setup.margins[kMarginLeft] - setup.margins[kMarginRight];
            if (sub == 1 && !c.outline)
                percent = fitW * pageW / textW - 5;
            percent = std::clamp(percent, 640 * 3 / 64, 250);
            chooseOption(6, sub);
            EXPECT_EQ(g_graphics.unitsPerPixel, 1500 / percent) << (sub ? "fit width" : "fit page");
            EXPECT_EQ(markOf(6, sub), '@');
            EXPECT_EQ(markOf(6, 1 - sub), '$');
        }
    }
}

// The fixed steps, and a typed percentage: one below the smallest (640 x 3 / 64 = 30) is refused
// and asked again; Esc leaves the zoom as it was.
TEST_F(OptionsTest, FixedAndTypedZoom) {
    const struct { int sub, units; } steps[] = {{3, 10}, {4, 6}, {2, 15}};
    for (const auto& s : steps) {
        chooseOption(6, s.sub);
        EXPECT_EQ(g_graphics.unitsPerPixel, s.units);
    }
    // 29 % is below the smallest zoom of the screen: the refusal names the range and Esc closes it.
    chooseOption(6, 5, [](ScriptedKeyboard& k) { k.text("29\r").pause(10).key(XK_Escape).text("60\r"); });
    EXPECT_EQ(g_graphics.unitsPerPixel, 25);
    EXPECT_EQ(markOf(6, 5), '@');
    chooseOption(6, 5, [](ScriptedKeyboard& k) { k.text("75").key(XK_Escape); });
    EXPECT_EQ(g_graphics.unitsPerPixel, 25);
    EXPECT_TRUE(keys().empty());
}

class ZoomKeysTest : public OptionsTest {
protected:
    void SetUp() override { start(800, 600, 4); }
};

// Shift with the keypad's minus and plus through the editing loop: on an 800-pixel screen the
// steps stop at 37 units per pixel (30000 / 800) and at 6.
TEST_F(ZoomKeysTest, ShiftPadMinusAndPlusStopAtTheirLimits) {
    for (int i = 0; i < 25; ++i)
        keys().key(XK_KP_Subtract, kModShift);
    keys().key(XK_x, kModAlt);
    mainLoop();
    EXPECT_EQ(g_graphics.unitsPerPixel, 37);
    EXPECT_EQ(markOf(6, 5), '@');

    g_mainLoop.quit = false;
    for (int i = 0; i < 35; ++i)
        keys().key(XK_KP_Add, kModShift);
    keys().key(XK_x, kModAlt);
    mainLoop();
    EXPECT_EQ(g_graphics.unitsPerPixel, 6);
    EXPECT_EQ(markOf(6, 4), '@') << "250 %";
    EXPECT_TRUE(keys().empty());
}

// The colour dialog: Enter on an item opens its swatches beside it, Right moves, Enter takes.
TEST_F(OptionsTest, ColourDialogPicksAndStores) {
    struct Case {
        const char* what;
        std::vector<uint32_t> keys; // after the colour menu opened
        int text, background, light;
    };
    const Case cases[] = {
        // 글자색: from black two to the right is green.
        {"text", {XK_Return, XK_Right, XK_Right, XK_Return, XK_Escape}, 2, 15, 3},
        // 바탕색 Home: black like the text, so nothing is applied.
        {"same", {XK_Down, XK_Return, XK_Home, XK_Return, XK_Escape}, 0, 15, 3},
        // 바탕색 End 15 -> Left 14, then 옅은색 onto 14 as well: the light colour becomes the text's.
        {"light",
         {XK_Down, XK_Return, XK_Left, XK_Return, XK_Down, XK_Return, XK_End, XK_Left, XK_Return, XK_Escape},
         0,
         14,
         0},
        // 옅은색 skips 7 both ways: from 6 Right is 8.
        {"skip 7",
         {XK_Down, XK_Down, XK_Return, XK_Home, XK_Right, XK_Right, XK_Right, XK_Right, XK_Right, XK_Right, XK_Right,
          XK_Return, XK_Escape},
         0,
         15,
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_config.set(cfg::kTextColour, 0);
        g_config.set(cfg::kBackgroundColour, 15);
        g_config.set(cfg::kLightColour, 3);
        settleScreenColours();
        chooseOption(2, 0, [&](ScriptedKeyboard& k) {
            for (uint32_t key : c.keys)
                k.key(key);
        });
        EXPECT_EQ(g_config.get(cfg::kTextColour), c.text);
        EXPECT_EQ(g_config.get(cfg::kBackgroundColour), c.background);
        EXPECT_EQ(g_config.get(cfg::kLightColour), c.light);
        EXPECT_EQ(g_screenColours.map[0], c.text);
        EXPECT_EQ(g_screenColours.map[15], c.background);
        EXPECT_EQ(g_graphics.defaultState.bg, c.background);
        EXPECT_TRUE(keys().empty());
        EXPECT_EQ(openPopupCount(), 0);
    }
}

// The colour dialog with the text colour's swatches open, as the user sees it.
TEST_F(OptionsTest, ColourDialogGolden) {
    IdleBoxShot shot;
    shot.arm(ui->screen, keys());
    chooseOption(2, 0,
                 [](ScriptedKeyboard& k) { k.key(XK_Return).key(XK_Right).pause(10).key(XK_Escape).key(XK_Escape); });
    EXPECT_TRUE(shot.matches("colour_dialog", kGoldenFolder));
}

class OnePlaneTest : public OptionsTest {
protected:
    void SetUp() override { start(640, 480, 1); }
};

// A one-plane screen has no colour dialog: the item swaps text and background.
TEST_F(OnePlaneTest, ColourItemSwapsTextAndBackground) {
    g_config.set(cfg::kTextColour, 0);
    g_config.set(cfg::kBackgroundColour, 1);
    settleScreenColours();
    chooseOption(2, 0);
    EXPECT_EQ(g_config.get(cfg::kTextColour), 1);
    EXPECT_EQ(g_config.get(cfg::kBackgroundColour), 0);
    EXPECT_EQ(g_config.get(cfg::kLightColour), 1);
    EXPECT_EQ(g_config.get(cfg::kHighlightColours, 0), 1);
    EXPECT_EQ(g_config.get(cfg::kHighlightColours, 1), 1);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(g_screenColours.map[static_cast<std::size_t>(i)], i == 7 || i == 15 ? 0 : 1) << i;
    EXPECT_EQ(openPopupCount(), 0);
}

// The auto-save form stores both counts on Enter only; its mark shows either count set.
TEST_F(OptionsTest, AutoSaveFormAndRulerUnit) {
    g_config.set(cfg::kAutoSaveIdleSeconds, 0);
    g_config.set(cfg::kAutoSaveMinutes, 0);
    chooseOption(3, 0, [](ScriptedKeyboard& k) { k.text("30\r5\r"); });
    EXPECT_EQ(g_config.get(cfg::kAutoSaveIdleSeconds), 30);
    EXPECT_EQ(g_config.get(cfg::kAutoSaveMinutes), 5);
    EXPECT_EQ(markOf(3, 0), '@');
    EXPECT_EQ(g_viewRepaints, 0);

    chooseOption(3, 0, [](ScriptedKeyboard& k) { k.text("9\r").key(XK_Escape); });
    EXPECT_EQ(g_config.get(cfg::kAutoSaveIdleSeconds), 30) << "Esc stores nothing";

    // 단위: the list preselects the stored unit; Down and Enter take inches; the item says so.
    g_config.set(cfg::kRulerUnit, 0);
    chooseOption(4, 2, [](ScriptedKeyboard& k) { k.key(XK_Down).key(XK_Return); });
    EXPECT_EQ(g_config.get(cfg::kRulerUnit), 1);
    EXPECT_EQ(g_editorModes.settings.rulerUnit, 1);
    updateMenuStates(false);
    const SubMenu& sm = g_menuBar.subMenus[static_cast<std::size_t>(findSubMenu(kOptionsMenu, 4))];
    EXPECT_EQ(std::string(g_menuBar.subTexts[static_cast<std::size_t>(sm.firstText + 2)].data()),
              std::string("단위 "_jh) + "인치 "_jh);
    chooseOption(4, 2, [](ScriptedKeyboard& k) { k.key(XK_Escape); });
    EXPECT_EQ(g_config.get(cfg::kRulerUnit), 1);
    EXPECT_TRUE(keys().empty());
}

// The program information lists the files and directories; a long path is shortened so the line
// fits; any key closes the box.
TEST_F(OptionsTest, ProgramInformation) {
    g_settings.path = "/home/user/a/rather/long/path/that/does/not/fit/into/the/line/qel.cfg";
    g_programFiles.fontConfig = "qelfont.ini";
    g_programFiles.styleFile = "qel.sty";
    g_dirTable.dirs[kDirSystem] = "/usr/share/qel/";
    g_dirTable.dirs[kDirUser] = "/home/user/.qel/";
    g_dirTable.dirs[kDirTemp] = "/home/user/.qel/tmp/";
    curDocSlot().fileName = "/home/user/letter.txt";
    // The box shows the working directory: the root, the same on every machine.
    std::string workDir;
    ASSERT_TRUE(getCurDir("", workDir));
    ASSERT_TRUE(setCurDir("", "/"));
    IdleBoxShot shot;
    shot.arm(ui->screen, keys());
    keys().pause(10).key(XK_space);
    g_menuChoice = MenuChoice{0, 3, 0};
    programMenuCmd();
    EXPECT_TRUE(shot.matches("program_info", kGoldenFolder));
    EXPECT_EQ(openPopupCount(), 0);
    EXPECT_TRUE(keys().empty());
    g_dirTable.dirs[kDirUser] = m_user.string() + "/";
    setCurDir("", workDir);
}

} // namespace
} // namespace qel::test
