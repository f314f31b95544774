// The mouse through the editing loop, headless: pasted selections, clicks in the text, the
// toolbox's buttons and list, the status line's buttons, the pointer picks, the add-on strip, the
// help corner and a click into the other window of a split screen. What the screen shows
// afterwards is what the renderer drew.
#include "app/start_services.h"
#include "base/file_ui_hooks.h"
#include "base/install_dirs.h"
#include "base/unicode_map.h"
#include "core/bridge/status_line_hooks.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_chars.h"
#include "core/para_edit.h"
#include "core/para_list.h"
#include "core/payloads.h"
#include "core/scrap.h"
#include "core/typing_state.h"
#include "core/undelete.h"
#include "edit/block_select.h"
#include "edit/command_dispatch.h"
#include "edit/doc_windows.h"
#include "edit/edit_ctx.h"
#include "edit/main_loop.h"
#include "edit/pointer_pick.h"
#include "edit/sub_text.h"
#include "edit/typing.h"
#include "gfx/rect.h"
#include "render/dev_scale.h"
#include "render/fonts/font_config.h"
#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_cache.h"
#include "render/page_setup.h"
#include "render/print/print_ui_hooks.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "storage/config.h"
#include "storage/doc_password.h"
#include "storage/doc_writer.h"
#include "storage/typed_file.h"
#include "tests/support/golden_image.h"
#include "tests/support/headless_ui.h"
#include "tests/support/layout_test_support.h"
#include "tests/support/main_loop_fixture.h"
#include "tests/support/private_dir.h"
#include "tests/support/repaint_check.h"
#include "tools/addons.h"
#include "ui/help/help_viewer.h"
#include "ui/help/manual.h"
#include "ui/input/auto_switch.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_bar.h"
#include "ui/print/print_preview.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/toolbox.h"
#include "ui/toolkit/message_box.h"
#include "ui/toolkit/popup_box.h"
#include "ui/toolkit/win_frame.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace qel::test {
namespace {

// What reaches the loop from the mouse and from other programs: pasted selections, clicks in the
// text, the toolbox's buttons and list, and the right button on the toolbox.
class MainLoopPointerTest : public MainLoopTest {
protected:
    static constexpr int kPreviewCmd = 4; // the toolbox's screen-print command

    void SetUp() override {
        MainLoopTest::SetUp();
        setCurrentKeyboard(kKbdEnglish);
    }

    // The toolbox with its default buttons, shown above the text.
    void showToolbox() {
        g_config.set(cfg::kToolbox, 1);
        setToolboxDefaults(kToolboxDefaultCount);
        calcTextWin();
        redrawScreen();
    }

    // The screen pixel at which the caret stands for a text position.
    static std::pair<int, int> caretPixel(ParaNode* para, int index) {
        setCursor(para, index);
        scrollToCursor();
        const DocView& view = g_docView;
        return {view.x + g_editState.caretScreenX / kUnitsPerPixel, view.y + g_editState.caretScreenY / kUnitsPerPixel};
    }

    // Runs the script, which ends with the quit, with the screen compared with a full repaint at
    // every wait; each comparison must agree.
    void runRepaintChecked(RepaintCheck& check, const std::string& name) {
        check.arm(ui->screen, keys(), name);
        g_mainLoop.quit = false;
        mainLoop();
        check.disarm();
        EXPECT_TRUE(keys().empty()) << keys().pending() << " keys left";
        EXPECT_GT(check.comparisons(), 0);
        for (const std::string& failure : check.failures())
            ADD_FAILURE() << failure;
    }

    static ParaNode* paraAt(int n) {
        ParaNode* para = g_editState.curText;
        for (int i = 0; i < n; ++i)
            para = para->next;
        return para;
    }
};

// The received text is pasted once: a later notice without text of its own adds nothing.
TEST_F(MainLoopPointerTest, SelectionTextArrivingIsPastedAtTheCursor) {
    keys().text("ab").key(XK_Left).selectionReady(utf8ToText("한글 text")).selectionReady();
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docText(0), "a한글 textb");
    EXPECT_NE(g_errorState.code, kErrCustom) << "the paste was refused";
}

// A press on the text where the caret of a position is drawn puts the cursor there: the pick is
// the inverse of the caret's placement, on the first page and on one scrolled into view.
TEST_F(MainLoopPointerTest, ClickInTheTextPlacesTheCursorWhereItsCaretIsDrawn) {
    makeLongDoc(120);
    struct Case {
        int para;
        int index;
    };
    for (const Case c : {Case{0, 0}, Case{0, 5}, Case{1, 12}, Case{3, 30}, Case{100, 9}, Case{101, 0}}) {
        SCOPED_TRACE(::testing::Message() << "paragraph " << c.para << " index " << c.index);
        ParaNode* para = paraAt(c.para);
        // The view shows the target's page; the cursor starts elsewhere on it.
        const auto [x, y] = caretPixel(para, c.index);
        setCursor(c.para > 50 ? paraAt(c.para - 1) : paraAt(c.para + 2), 1);
        scrollToCursor();
        redrawCurWin();
        keys().click(x + 1, y + 2);
        runThenQuit();
        EXPECT_EQ(g_editState.cursorPara, para);
        EXPECT_EQ(g_editState.cursorIndex, c.index);
    }
}

TEST_F(MainLoopPointerTest, ClickPastALineEndPutsTheCursorAtItsEndAndTypingGoesThere) {
    installDoc({"first", "second", "third"});
    const int y = caretPixel(paraAt(1), 3).second;
    setCursor(paraAt(0), 0);
    scrollToCursor();
    redrawCurWin();
    keys().click(g_docView.x + g_docView.width - 4, y + 2).text("!");
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docText(0), "first\nsecond!\nthird");
}

TEST_F(MainLoopPointerTest, ClickBelowTheTextPutsTheCursorOnTheLastLine) {
    installDoc({"one", "two"});
    redrawCurWin();
    keys()
        .click(g_docView.x + 2 + (g_pageGeom.viewLeft - g_docView.scrollX) / kUnitsPerPixel,
               g_docView.y + g_docView.height - 3)
        .text("<");
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docText(0), "one\n<two");
}

TEST_F(MainLoopPointerTest, AltEscListsTheToolboxAndRunsTheChosenButton) {
    showToolbox();
    ASSERT_TRUE(setScrapText(test::unitsOf("xyz").data(), 3));
    // Down seven times: the eighth default button, paste.
    keys().key(XK_Escape, kModAlt);
    for (int i = 0; i < 7; ++i)
        keys().key(XK_Down);
    keys().key(XK_Return);
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docText(0), "xyz");
}

// Every default button, pressed with the mouse through the loop, reaches the handler of its menu
// command.
TEST_F(MainLoopPointerTest, EachToolboxButtonRunsItsMenuCommand) {
    showToolbox();
    static std::vector<std::array<int, 3>> reached;
    reached.clear();
    for (auto& handler : g_menuHandlers)
        handler = [] { reached.push_back({g_menuChoice.menu, g_menuChoice.item, g_menuChoice.sub}); };
    const ToolboxState& t = g_toolbox;
    ASSERT_EQ(t.count, kToolboxDefaultCount);
    for (int j = 0; j < t.count; ++j) {
        const ToolboxEntry& e = t.entries[static_cast<std::size_t>(j)];
        if (e.cmd != kPreviewCmd)
            keys().click(e.x + 10, e.y + 10);
    }
    quitAnswering(0);
    g_menuHandlers[1] = [] {
        reached.push_back({g_menuChoice.menu, g_menuChoice.item, g_menuChoice.sub});
        if (g_menuChoice.item == 15)
            g_mainLoop.quit = true;
    };
    mainLoop();
    EXPECT_TRUE(keys().empty());

    // Without a marked block copy and cut are greyed out in the menus, and without dictionaries
    // the language tools: their buttons do nothing either.
    const std::vector<std::array<int, 2>> greyed = {{2, 1}, {2, 2}, {8, 0}, {8, 2}, {8, 3}};
    std::vector<std::array<int, 3>> expected;
    for (int j = 0; j < t.count; ++j) {
        const ToolboxCmd& cmd = toolboxCmdTable()[static_cast<std::size_t>(t.entries[static_cast<std::size_t>(j)].cmd)];
        if (t.entries[static_cast<std::size_t>(j)].cmd == kPreviewCmd)
            continue;
        if (std::find(greyed.begin(), greyed.end(), std::array<int, 2>{cmd.menu, cmd.item}) != greyed.end()) {
            EXPECT_FALSE(isMenuItemEnabled(cmd.menu, cmd.item)) << cmd.menu << "," << cmd.item;
            continue;
        }
        expected.push_back({cmd.menu, cmd.item, cmd.sub});
    }
    expected.push_back({1, 15, 0}); // Alt+X
    ASSERT_EQ(reached.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(reached[i][0], expected[i][0]) << "button " << i;
        EXPECT_EQ(reached[i][1], expected[i][1]) << "button " << i;
        if (expected[i][2] >= 0) {
            EXPECT_EQ(reached[i][2], expected[i][2]) << "button " << i;
        }
    }
}

// The screen-print button opens the print preview: its Ctrl+P key reaches the preview's printer
// set-up, and Esc comes back to the text.
TEST_F(MainLoopPointerTest, PreviewButtonOpensThePrintPreview) {
    installDoc({"a page to preview"});
    showToolbox();
    static int printerSetups = 0;
    printerSetups = 0;
    setPreviewHooks(PreviewHooks{nullptr, [] { ++printerSetups; }});
    const ToolboxState& t = g_toolbox;
    const auto* button = std::find_if(t.entries.begin(), t.entries.begin() + t.count,
                                      [](const ToolboxEntry& e) { return e.cmd == kPreviewCmd; });
    ASSERT_NE(button, t.entries.begin() + t.count);
    keys().click(button->x + 10, button->y + 10);
    keys().pause(kSettleMs).key(XK_p, kModCtrl).key(XK_Escape).text("x");
    quitAnswering(1);
    runLoop();
    setPreviewHooks(PreviewHooks{});
    EXPECT_EQ(printerSetups, 1);
    EXPECT_EQ(docText(0), "xa page to preview");
}

TEST_F(MainLoopPointerTest, RightButtonOnTheToolboxOpensItsEditor) {
    showToolbox();
    const ToolboxEntry first = g_toolbox.entries[0];
    // In the editor: Del drops the first entry, Enter leaves and the question keeps the change.
    keys().mouse(kEvButton3Press, first.x + 5, first.y + 5);
    keys().pause(kSettleMs).key(XK_Delete).key(XK_Return).pause(kSettleMs).key(XK_Return);
    runThenQuit();
    EXPECT_EQ(g_toolbox.count, kToolboxDefaultCount - 1);
    EXPECT_NE(g_toolbox.entries[0].cmd, first.cmd);
}

TEST_F(MainLoopPointerTest, RightButtonOnTheTextIsEscAndOpensNothing) {
    showToolbox();
    keys().text("ab");
    keys().mouse(kEvButton3Press, g_docView.x + 20, g_docView.y + 40);
    keys().text("c");
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docText(0), "abc");
    EXPECT_EQ(g_toolbox.count, kToolboxDefaultCount);
}

// How many times the loop came to wait for input with a pop-up box open after waiting with none:
// the dialogs and questions that came up.
struct PopupWatch {
    static inline int opened = 0;
    static inline bool open = false;
    static inline int (*wait)(void*, int) = nullptr;
    static void arm() {
        opened = 0;
        open = false;
        wait = g_graphics.frontEnd.waitForInput;
        g_graphics.frontEnd.waitForInput = [](void* ctx, int timeoutMs) {
            const bool nowOpen = openPopupCount() > 0;
            opened += nowOpen && !open ? 1 : 0;
            open = nowOpen;
            return wait(ctx, timeoutMs);
        };
    }
};

// The buttons of the status line by table: each acts when the press is released on it, through
// the editing loop; a press released elsewhere does nothing.
TEST_F(MainLoopTest, StatusLineButtonsActWhenReleasedOnThem) {
    g_graphics.statusLineShown = true;
    calcTextWin();
    installLines({"a line of text"});
    redrawCurWin();
    const int y = g_graphics.statusLineTop + 5;
    struct Case {
        const char* what;
        int x;
        int releaseX;
        bool modified;
        bool dialog;
        bool flipsLineCol;
        bool flipsInsert;
    } cases[] = {
        {"keyboard assignment", 60, 60, false, true, false, false},
        {"go to page", 160, 160, false, true, false, false},
        {"go to line", 220, 220, false, true, false, false},
        {"line and column display", 270, 270, false, false, true, false},
        {"insert and overwrite", 335, 335, false, false, false, true},
        {"save a modified document", 380, 380, true, true, false, false},
        {"save with nothing to save", 380, 380, false, false, false, false},
        {"style", kScreenWidth - 60, kScreenWidth - 60, false, true, false, false},
        {"released off the button", 270, 200, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setDocModified(c.modified ? kDocModified : kDocSaved);
        const int lineCol = g_config.get(cfg::kLineColumnDisplay);
        const int typing = g_typing.mode & kTypingInsert;
        keys().mouse(kEvButton1Press, c.x, y).mouse(kEvButton1Release, c.releaseX, y);
        if (c.dialog)
            keys().pause(kSettleMs).key(XK_Escape);
        quitAnswering(c.modified ? 1 : 0);
        PopupWatch::arm();
        g_mainLoop.quit = false;
        runLoop();
        g_graphics.frontEnd.waitForInput = PopupWatch::wait;
        // The save question of the quit is one more.
        EXPECT_EQ(PopupWatch::opened, (c.dialog ? 1 : 0) + (c.modified ? 1 : 0));
        EXPECT_EQ(g_config.get(cfg::kLineColumnDisplay) != lineCol, c.flipsLineCol);
        EXPECT_EQ((g_typing.mode & kTypingInsert) != typing, c.flipsInsert);
    }
}

// The sideways scroll arrows of the status line: a click steps once, a press held on the arrow
// steps again every 200 ms of the clock, and Ctrl with the press goes to the line's end at once.
TEST_F(MainLoopTest, StatusLineArrowsRepeatWhileHeld) {
    g_graphics.statusLineShown = true;
    calcTextWin();
    installLines({"a line of text long enough to be scrolled sideways a few steps and then some"});
    redrawCurWin();
    const int y = g_graphics.statusLineTop + 5;
    auto scrollAfter = [&](int heldMs) {
        g_editState.viewLeft = 0;
        setCursor(g_editState.cursorPara, 0);
        keys().mouse(kEvButton1Press, 20, y);
        if (heldMs > 0)
            keys().pause(heldMs);
        keys().mouse(kEvButton1Release, 20, y);
        runThenQuit();
        return g_editState.viewLeft;
    };
    const int one = scrollAfter(0);
    ASSERT_GT(one, 0);
    EXPECT_EQ(scrollAfter(450), 3 * one);
    EXPECT_EQ(scrollAfter(650), 4 * one);
}

// Where the layout puts the caret before each code of a paragraph's first line, in view pixels,
// and the line's top.
struct LineCarets {
    std::vector<int> x;
    int y = 0;
};
LineCarets caretsOf(ParaNode* para) {
    LineCarets carets;
    for (int i = 0; i < para->length; ++i) {
        setCursor(para, i);
        scrollToCursor();
        carets.x.push_back(docToDevX(g_editState.caretScreenX));
        carets.y = docToDevY(g_editState.caretScreenY);
    }
    return carets;
}

// A press in the text: the silent repaint finds the code under the pointer and the cursor goes
// before it; right of the text the cursor goes to the line's last code.
TEST_F(MainLoopTest, PickAtPointerPutsTheCursorWhereTheLayoutSays) {
    installLines({"first line of the text", "second line"});
    redrawCurWin();
    ParaNode* second = g_editState.curText->next;
    const LineCarets carets = caretsOf(second);
    const int last = second->length - 1;
    for (int k : {0, 1, 4, 7, last - 1}) {
        SCOPED_TRACE(k);
        setCursor(g_editState.curText, 0);
        g_keyInput.shiftByte = kMouseShiftByte;
        g_keyInput.mouseX =
            g_docView.x + (carets.x[static_cast<std::size_t>(k)] + carets.x[static_cast<std::size_t>(k) + 1]) / 2;
        g_keyInput.mouseY = g_docView.y + carets.y + 2;
        const PixelImage before = ui->screen.image();
        pickAtPointer(false);
        EXPECT_TRUE(ui->screen.image() == before) << "the pick drew on the screen";
        EXPECT_EQ(g_editState.cursorPara, second);
        EXPECT_EQ(g_editState.cursorIndex, k);
    }
    setCursor(g_editState.curText, 0);
    g_keyInput.mouseX = g_docView.x + carets.x.back() + 40;
    pickAtPointer(false);
    EXPECT_EQ(g_editState.cursorPara, second);
    EXPECT_EQ(g_editState.cursorIndex, last);
}

// The keyboard pointer (Alt+keypad centre) starts at the cursor, moves 8 pixels an arrow and
// picks with Enter; Esc leaves the cursor where it was.
TEST_F(MainLoopTest, KeyboardPointerPicksWithEnter) {
    installLines({"first line of the text", "second line"});
    redrawCurWin();
    ParaNode* first = g_editState.curText;
    const LineCarets carets = caretsOf(first);
    setCursor(first, 0);
    scrollToCursor();
    // The code whose span holds the pointer after three steps right.
    const int target = carets.x[0] + 3 * kPointerStep;
    int expected = 0;
    while (expected + 1 < static_cast<int>(carets.x.size()) &&
           carets.x[static_cast<std::size_t>(expected) + 1] <= target)
        ++expected;
    ASSERT_GT(expected, 0);
    ungetKey(584);
    keys().key(XK_Right).key(XK_Right).key(XK_Left).key(XK_Right).key(XK_Right).key(XK_Return);
    runThenQuit();
    EXPECT_EQ(g_editState.cursorPara, first);
    EXPECT_EQ(g_editState.cursorIndex, expected);

    setCursor(first, 2);
    ungetKey(584);
    keys().key(XK_Right).key(XK_Right).key(XK_Escape);
    runThenQuit();
    EXPECT_EQ(g_editState.cursorIndex, 2);
}

// The box the loop showed last while a box was open, cut from its screen.
PixelImage lastBoxShown() {
    EXPECT_TRUE(LoopShot::image.has_value());
    EXPECT_FALSE(LoopShot::popups.empty());
    if (!LoopShot::image || LoopShot::popups.empty())
        return {};
    const PopupEntry& box = LoopShot::popups.back();
    return LoopShot::image->crop(box.x, box.y, box.width, box.height);
}

// The right button on the add-on strip at the screen's right edge opens the add-on list while the
// strip is shown and an add-on is configured; anywhere else, or without either, it is Esc.
TEST_F(MainLoopPointerTest, RightButtonOnTheAddonStripOpensTheAddonList) {
    struct Case {
        const char* what;
        bool strip;
        bool configured;
        int x;
        bool opens;
    } cases[] = {
        {"on the strip", true, true, kScreenWidth - 20, true},
        {"left of the strip", true, true, kScreenWidth - 40, false},
        {"the strip not shown", false, true, kScreenWidth - 20, false},
        {"no add-on configured", true, false, kScreenWidth - 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_config.set(cfg::kAddonBar, c.strip ? 1 : 0);
        addonList(kAddonPrograms).clear();
        if (c.configured)
            addonList(kAddonPrograms).push_back(AddonRec{"viewer", "/bin/true", "", ' ', "", 0, {}});
        LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
        keys().mouse(kEvButton3Press, c.x, 200);
        if (c.opens)
            keys().pause(kSettleMs).key(XK_Escape);
        runThenQuit();
        EXPECT_EQ(LoopShot::image.has_value(), c.opens);
        if (c.opens) {
            EXPECT_EQ(LoopShot::popups.size(), 1u);
            EXPECT_TRUE(matchesGolden(lastBoxShown(), "addon_list", "tests/edit/golden"));
        }
    }
    resetAddons();
}

// A click on the help corner at the right end of the menu bar gives F1: the help viewer opens on
// its contents page, not a menu of the bar.
TEST_F(MainLoopPointerTest, ClickOnTheHelpCornerOpensHelp) {
    installHelpViewer();
    g_dirTable.dirs[kDirDict] = std::string(QEL_INSTALL_DIR) + "/lib/";
    showMenuBar();
    LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
    keys().click(kScreenWidth - 40, 8);
    keys().pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    ASSERT_EQ(LoopShot::popups.size(), 1u);
    EXPECT_GE(LoopShot::popups[0].width, kHelpBoxWidth);
    EXPECT_GE(LoopShot::popups[0].height, kHelpBoxHeight);
    EXPECT_TRUE(matchesGolden(lastBoxShown(), "help_corner", "tests/edit/golden"));
    EXPECT_EQ(openPopupCount(), 0);
}

// With the screen split, a click in the text of the window that is not current makes that window
// current with the cursor where the click was: typing goes there, the caret stands in it, and the
// screen after every step is what a full repaint draws.
TEST_F(MainLoopPointerTest, ClickInTheOtherWindowMakesItCurrent) {
    g_graphics.statusLineShown = true;
    calcTextWin();
    installLines({"upper window"});
    ASSERT_TRUE(splitWindow(kSplitTop));
    installLines({"lower window text"});
    redrawScreen();
    const auto [x, y] = caretPixel(g_editState.curText, 6);
    switchWindowRedraw();
    ASSERT_EQ(g_docWindows.curWin, 0);
    ASSERT_LT(g_docView.y + g_docView.height, y) << "the click lies below the upper window";

    keys().click(x + 1, y + 2).pause(kSettleMs).text("X").pause(kSettleMs);
    quitAnswering(1);
    RepaintCheck check;
    runRepaintChecked(check, "split_click");
    EXPECT_EQ(g_docWindows.curWin, 1);
    EXPECT_EQ(docText(1), "lower Xwindow text");
    EXPECT_EQ(docText(0), "upper window");
    EXPECT_GT(check.lastCaret().y, g_docWindows.splitY) << "the caret stands in the lower window";
}

// The first and last screen row of each text line drawn in the rows [top, bottom) of the columns
// [left, right): the runs of rows that hold any pixel other than the background.
std::vector<std::pair<int, int>> inkRowRuns(const PixelImage& image, int left, int right, int top, int bottom,
                                            uint32_t background) {
    std::vector<std::pair<int, int>> runs;
    for (int y = top; y < bottom; ++y) {
        bool ink = false;
        for (int x = left; x < right && !ink; ++x)
            ink = image.at(x, y) != background;
        if (!ink)
            continue;
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.push_back({y, y});
    }
    return runs;
}

// A long letter split after Ctrl+PgDn leaves the upper window's caret below what that window shows.
// A click on one of the rows the upper window shows puts the caret on that row: the window keeps
// what it showed, the caret stands on the clicked row, the typed Z is drawn there, and the screen
// after each step is what a full repaint draws.
TEST_F(MainLoopPointerTest, ClickInTheOtherWindowLandsOnTheClickedRow) {
    g_graphics.statusLineShown = true;
    g_config.set(cfg::kPageOutline, 0);
    ASSERT_TRUE(loadPageSetup());
    calcTextWin();
    makeLongDoc(60);
    redrawScreen();
    // Ctrl+PgDn, Ctrl+W H.
    keys().key(XK_Next, kModCtrl).pause(kSettleMs).key(XK_w, kModCtrl).key(XK_h).pause(kSettleMs);
    runThenQuit();
    ASSERT_EQ(g_docWindows.winCount, 2);
    ASSERT_EQ(g_docWindows.curWin, 1);
    const int splitY = g_docWindows.splitY;
    ASSERT_GT(g_docView.y, splitY) << "the new window lies below";
    const PixelImage before = ui->screen.image();
    const uint32_t paper = before.at(g_docView.x + 2, splitY - 2);
    // The upper window's view starts as far below the screen's top as the lower one below the bar.
    const int upperViewTop = g_docView.y - splitY - kSplitBarSize;
    // Where its lines start: the first column with ink.
    int textLeft = -1;
    for (int x = 0; x < before.width && textLeft < 0; ++x)
        for (int y = upperViewTop; y < splitY - 2 && textLeft < 0; ++y)
            if (before.at(x, y) != paper)
                textLeft = x;
    ASSERT_GE(textLeft, 0) << "the upper window shows nothing";
    // Its text rows: a row in its middle is clicked.
    const std::vector<std::pair<int, int>> rows =
        inkRowRuns(before, textLeft, before.width, upperViewTop, splitY - 2, paper);
    ASSERT_GE(rows.size(), 6u) << "the upper window shows its lines";
    const auto [rowTop, rowBottom] = rows[rows.size() / 2];
    const int clickY = (rowTop + rowBottom) / 2;

    // A click in the lower window, then one on the row.
    keys().click(g_docView.x + 40, g_docView.y + 10).pause(kSettleMs);
    keys().click(textLeft + 1, clickY).pause(kSettleMs).text("Z").pause(kSettleMs);
    quitAnswering(1);
    RepaintCheck check;
    runRepaintChecked(check, "split_click_row");
    ASSERT_EQ(g_docWindows.curWin, 0);
    const std::string text = docText(0);
    const std::size_t z = text.find('Z');
    ASSERT_NE(z, std::string::npos);
    EXPECT_EQ(text.rfind('\n', z) + 1, z) << "Z stands at the start of a line: " << text.substr(text.rfind('\n', z));
    const Rect& caret = check.lastCaret();
    EXPECT_LE(caret.y, clickY) << "the caret stands on the clicked row";
    EXPECT_GT(caret.y + caret.h, clickY) << "the caret stands on the clicked row";
    // The upper window shows what it showed: only the clicked row took the Z.
    const PixelImage& after = check.lastIncremental();
    EXPECT_EQ(inkRowRuns(after, textLeft, after.width, upperViewTop, splitY - 2, paper), rows)
        << "the upper window scrolled";
}

} // namespace
} // namespace qel::test
