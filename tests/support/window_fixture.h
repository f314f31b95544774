// Layout test documents in front of a headless screen: the document windows, the sub-texts and
// the window frame draw and measure through the memory video driver. The screen settings (menu
// bar, status line, rulers, toolbox) start off, so each test switches on what it looks at.
#pragma once

#include "base/file_ui_hooks.h"
#include "core/doc_slot.h"
#include "edit/command_dispatch.h"
#include "render/view_state.h"
#include "storage/config.h"
#include "tests/support/golden_image.h"
#include "tests/support/headless_ui.h"
#include "tests/support/layout_test_support.h"
#include "tests/support/toolkit_fixture.h"
#include "ui/help/help_topics.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/menu_choice.h"
#include "ui/toolkit/win_frame.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel::test {

inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 600;

// Records the file layer's save questions and answers them.
struct SaveQuestions {
    std::vector<std::string> asked;
    int answer = -1; // Esc
};
inline SaveQuestions g_saveQuestions;

inline int answerSaveQuestion(const std::string& question, int) {
    g_saveQuestions.asked.push_back(question);
    return g_saveQuestions.answer;
}

class WindowTest : public LayoutTest {
protected:
    void SetUp() override {
        m_ui = std::make_unique<test::HeadlessUi>(kScreenWidth, kScreenHeight, 4);
        g_saveQuestions = SaveQuestions{};
        g_fileUiHooks.askYesNo = answerSaveQuestion;
        g_keyInput.options.menuBarShown = false;
        g_graphics.statusLineShown = false;
        LayoutTest::SetUp();
        initDocWins(true);
    }

    void TearDown() override {
        LayoutTest::TearDown();
        m_ui.reset();
    }

    std::unique_ptr<test::HeadlessUi> m_ui;
};

// A window test a user drives through the keys and menus: the interface's colours, the test font,
// the English keyboard and the menus, and scripted keys.
class MenuWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        g_graphics.defaultState.fg = 15;
        g_graphics.defaultState.bg = kDesktopColour;
        resetScreen(true);
        setUpTestFont();
        setCurrentKeyboard(kKbdEnglish);
        initMenus();
    }

    ScriptedKeyboard& keys() { return m_ui->keys; }
    void type(const char* text) { keys().text(text); }
    void press(uint32_t keysym, unsigned modifiers = 0) { keys().key(keysym, modifiers); }
    // A key read after the drawing of a dialog or prompt that opened on the keys before it.
    void afterPause(uint32_t keysym) {
        keys().pause(10);
        press(keysym);
    }
    void down(int times) {
        for (int i = 0; i < times; ++i)
            press(XK_Down);
    }

    void expectScriptUsed() {
        EXPECT_TRUE(keys().empty()) << keys().pending() << " keys left over";
        EXPECT_EQ(keys().overruns(), 0) << "read past the script";
        EXPECT_EQ(openPopupCount(), 0);
    }

    // A command's keys are scripted first, the answers to its prompts after them, and run()
    // carries it out. A two-key hot key: Ctrl+K or Ctrl+N, then the letter.
    void command(KeyCode first, uint32_t second) {
        m_first = first;
        press(second);
    }

    // A command chosen the way a user without hot keys does: F10, Right to the menu, Down past the
    // items before it that can be chosen now (separators and greyed items are passed over), Enter,
    // and in a sub-menu Down and Enter again.
    void menuCommand(int menu, int item, int sub) {
        m_first = kKeyF10;
        m_menuBar = true;
        updateMenuStates(false);
        g_menuBar.current = 0;
        for (MenuBarMenu& m : g_menuBar.menus)
            m.current = 0;
        for (SubMenu& s : g_menuBar.subMenus)
            s.current = 0;
        auto choosable = [](int m, int i) {
            const std::string text = g_menuBar.itemTexts[static_cast<std::size_t>(globalItemNumber(m, i))].data();
            return isMenuItemEnabled(m, i) && isMenuItemVisible(m, i) && text != "-";
        };
        ASSERT_TRUE(choosable(menu, item)) << menu << "," << item;
        for (int m = 1; m <= menu; ++m)
            if (g_menuBar.menus[static_cast<std::size_t>(m)].enabled && isMenuShown(m))
                press(XK_Right);
        for (int i = 0; i < item; ++i)
            if (choosable(menu, i))
                press(XK_Down);
        press(XK_Return);
        for (int s = 0; s < sub; ++s)
            press(XK_Down);
        if (sub >= 0)
            press(XK_Return);
    }

    // Golden images of dialogs: the screen at the first idle wait after arming, cut to what changed
    // since then, compared with the named image in `folder` (relative to the source tree).
    void armSnapshot() {
        m_beforeSnapshot = m_ui->screen.image();
        IdleSnapshot::arm(m_ui->screen, m_ui->keys, m_snapshot);
    }
    void expectGolden(const char* name, const char* folder) {
        ASSERT_TRUE(m_snapshot.has_value());
        const Rect area = changedArea(m_beforeSnapshot, *m_snapshot);
        EXPECT_TRUE(matchesGolden(m_snapshot->crop(area.x, area.y, area.w, area.h), name, folder));
        expectScriptUsed();
    }

    void run() {
        g_keyInput.options.menuBarShown = m_menuBar;
        EXPECT_TRUE(runCmdKey(m_first));
        g_keyInput.options.menuBarShown = false;
        m_menuBar = false;
    }

    KeyCode m_first = 0;
    bool m_menuBar = false;
    std::optional<PixelImage> m_snapshot;
    PixelImage m_beforeSnapshot;
};

} // namespace qel::test
