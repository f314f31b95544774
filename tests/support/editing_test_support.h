// Editing tests: the layout test document (fixed glyph widths, 2000-unit columns, 400-unit line
// pitch) with a headless screen and scripted keyboard, and a small key loop that hands each result
// of the input method to typing or to the key handlers, as the editing loop will.
#pragma once

#include "core/bridge/status_line_hooks.h"
#include "core/cursor.h"
#include "core/cursor_moves.h"
#include "core/undelete.h"
#include "edit/block_select.h"
#include "edit/main_loop.h"
#include "edit/typing.h"
#include "edit/undelete_cycle.h"
#include "gfx/key_code.h"
#include "lang/quick_correct.h"
#include "render/page_setup.h"
#include "render/view_state.h"
#include "storage/config.h"
#include "tests/support/headless_ui.h"
#include "tests/support/layout_test_support.h"
#include "ui/input/auto_switch.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"

#include <X11/keysym.h>

#include <string_view>

namespace qel::test {

inline constexpr KeyCode kCtrlT = 20;
inline constexpr KeyCode kCtrlY = 25;

class EditingTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        m_ui = std::make_unique<test::HeadlessUi>();
        // The cursor scrolls over the pages as the page view draws them.
        g_config.set(cfg::kPageOutline, 1);
        curDocSlot().pageSetup.paperKind = 0; // the test's own paper size
        ASSERT_TRUE(loadPageSetup());
        // The view starts at the first page's top under that geometry.
        g_editState.caretScreenY = 0;
        g_editState.cursorDocY = 0;
        g_editState.viewWidth = 3000;
        g_editState.viewHeight = 2000;
    }

    void TearDown() override {
        m_ui.reset();
        LayoutTest::TearDown();
    }

    // Reads and handles results until the script is used up and nothing is pending.
    void run() {
        while (!m_ui->keys.empty() || g_inputMethod.composer.hasPending())
            handleNext();
    }

    void handleNext() {
        int code = getInputKey(0, 0, kCaretNone);
        int state = g_keyInput.compState;
        if (state != kCompCommand && code >= kFirstCharCode)
            insCharAtCursor(static_cast<TextCode>(code), state);
        else if (code == kKeyCtrlZ)
            restoreDeleted();
        else
            runKeyTable(code);
        scrollToCursor();
    }

    void type(std::string_view keys) {
        m_ui->keys.text(keys);
        run();
    }

    // One key given by its X keysym and modifiers.
    void press(unsigned keysym, unsigned modifiers = 0) {
        m_ui->keys.key(keysym, modifiers);
        run();
    }

    void placeAt(ParaNode* para, int index) {
        setCursor(para, index);
        scrollToCursor();
    }

    std::vector<std::string> docTexts() { return curTextParaTexts(); }

    std::unique_ptr<test::HeadlessUi> m_ui;
};

} // namespace qel::test
