// Layout test documents in front of a headless screen: the document windows, the sub-texts and
// the window frame draw and measure through the memory video driver. The screen settings (menu
// bar, status line, rulers, toolbox) start off, so each test switches on what it looks at.
#pragma once

#include "base/file_ui_hooks.h"
#include "core/doc_slot.h"
#include "render/view_state.h"
#include "storage/config.h"
#include "tests/support/headless_ui.h"
#include "tests/support/layout_test_support.h"
#include "tests/support/toolkit_fixture.h"
#include "ui/help_topics.h"
#include "ui/input_method.h"
#include "ui/key_input.h"
#include "ui/menu_bar.h"
#include "ui/win_frame.h"

#include <memory>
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
        initDocWins();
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
};

} // namespace qel::test
