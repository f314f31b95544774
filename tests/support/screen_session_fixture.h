// Editing sessions as a user sees them: the table loop fixture's keys and menus on a screen with
// the menu bar and the status line, the document and the interface drawn with the installed fonts
// of the build, glyphs measured by the font manager, on A4 paper at the default zoom.
#pragma once

#include "base/install_dirs.h"
#include "core/char_metrics.h"
#include "edit/doc_windows.h"
#include "render/fonts/font_config.h"
#include "render/page_setup.h"
#include "tests/support/headless_editor.h"
#include "tests/support/private_dir.h"
#include "tests/support/repaint_check.h"
#include "tests/support/table_loop_fixture.h"
#include "ui/options/screen_options.h"

#include <string>

namespace qel::test {

class ScreenSessionTest : public TableLoopTest {
protected:
    void SetUp() override {
        TableLoopTest::SetUp();
        m_user = makePrivateDir("session");
        ASSERT_FALSE(m_user.empty());
        g_dirTable.dirs[kDirUser] = m_user + "/";
        useInstalledFonts();
        setGlyphWidthFunction(nullptr);
        g_config.set(cfg::kTextColour, 0);
        g_config.set(cfg::kBackgroundColour, 15);
        g_config.set(cfg::kPageOutline, 1);
        PageSetup setup = makeDefaultPageSetup();
        curDocSlot().pageSetup = setup;
        ASSERT_TRUE(loadPageSetup());
        g_config.set(cfg::kScreenElements, kCfgMenuBar | kCfgStatusLine);
        applyScreenOptions();
    }

    void TearDown() override {
        m_check.disarm();
        removePrivateDir(m_user);
        TableLoopTest::TearDown();
    }

    // The document becomes these paragraphs, laid out, the cursor at the start of the one given,
    // and the screen drawn as the editor shows it.
    void startDoc(const std::vector<std::string>& texts, int cursorPara = 0) {
        setDocParas(texts);
        setCursor(paraAt(cursorPara), 0);
        calcTextWin();
        redrawScreen();
    }

    // Every key from here on is followed by a pause, so that the editor draws and waits before the
    // next one and the check compares the screen at each key.
    void key(uint32_t keysym, unsigned modifiers = 0) {
        press(keysym, modifiers);
        keys().pause(m_pauseMs);
    }
    void text(const std::string& ascii) {
        for (char c : ascii) {
            type(std::string(1, c).c_str());
            keys().pause(m_pauseMs);
        }
    }
    // Keys from here on wait this long (on the program's clock) before the next one: longer than a
    // second lets the idle loop's once-a-second work (the equation pane) happen in between.
    void pauseAfterKeys(int ms) { m_pauseMs = ms; }

    // Runs the scripted session with the check armed; every comparison must agree.
    void runChecked(const std::string& name) {
        m_check.arm(m_ui->screen, keys(), name);
        runLoop();
        m_check.disarm();
        EXPECT_GT(m_check.comparisons(), 0) << "nothing was compared";
        for (const std::string& failure : m_check.failures())
            ADD_FAILURE() << failure;
    }

    RepaintCheck m_check;
    std::string m_user;
    int m_pauseMs = 10;
};

} // namespace qel::test
