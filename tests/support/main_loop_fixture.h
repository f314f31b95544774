// The editing loop end to end, headless: the installed fonts and settings, the memory video driver
// and the scripted keyboard, the toolkit's and the editor's hooks installed as start-up installs
// them, and a private user directory. The menu bar and status line start hidden; a test shows
// what it looks at. Scripts end with the quit command and its answers.
#pragma once

#include "app/start_services.h"
#include "base/error_state.h"
#include "base/file_ui_hooks.h"
#include "base/install_dirs.h"
#include "base/unicode_map.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/para_list.h"
#include "edit/doc_windows.h"
#include "edit/edit_ctx.h"
#include "edit/main_loop.h"
#include "gfx/popup_stack.h"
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
#include "tests/support/layout_test_support.h"
#include "tests/support/private_dir.h"
#include "tests/support/storage_test_support.h"
#include "ui/files/autosave_recovery.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/menu_choice.h"
#include "ui/options/screen_options.h"
#include "ui/toolkit/message_box.h"
#include "ui/toolkit/popup_box.h"
#include "ui/toolkit/screen_colours.h"
#include "ui/toolkit/win_frame.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel::test {

// The screen and the open pop-up boxes when the loop waits idle after arming: the first time, the
// last time (a script's last pause, when the quit asks nothing on the screen), or the last time a
// box was open; or, instead, the box on top at every wait, kept by the number of script entries
// left then.
struct LoopShot {
    // kDeepest: the last wait with the most boxes open (a list opened over a dialog).
    // kBoxesByKeysLeft: boxesByKeysLeft only. A box the script answers after a pause is found by
    // the entries from that pause to the script's end: note keys().pending() before adding the
    // pause, and take that from the script's full length.
    enum When { kFirst, kLast, kLastWithBox, kDeepest, kBoxesByKeysLeft };
    static inline std::optional<PixelImage> image;
    static inline std::vector<PopupEntry> popups;
    static inline MemoryVideo* screen = nullptr;
    static inline ScriptedKeyboard* keys = nullptr;
    static inline When when = kFirst;
    static inline int deepest = -1;
    static inline std::map<std::size_t, PixelImage> boxesByKeysLeft;

    static void arm(MemoryVideo& video, ScriptedKeyboard& keyboard, When at = kFirst) {
        image.reset();
        popups.clear();
        boxesByKeysLeft.clear();
        screen = &video;
        keys = &keyboard;
        when = at;
        deepest = -1;
        g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
            if (when == kBoxesByKeysLeft) {
                if (g_popups.depth >= 0) {
                    const PopupEntry& box = g_popups.entries[static_cast<std::size_t>(g_popups.depth)];
                    boxesByKeysLeft[keys->pending()] = screen->image().crop(box.x, box.y, box.width, box.height);
                }
                return keys->wait(timeoutMs);
            }
            const bool take = when == kFirst     ? !image
                              : when == kDeepest ? g_popups.depth >= 0 && g_popups.depth >= deepest
                                                 : when == kLast || g_popups.depth >= 0;
            deepest = std::max(deepest, g_popups.depth);
            if (take) {
                popups.clear();
                image = screen->image();
                for (int i = 0; i <= g_popups.depth; ++i)
                    popups.push_back(g_popups.entries[static_cast<std::size_t>(i)]);
            }
            return keys->wait(timeoutMs);
        };
    }
};

// Pixels of the area that differ from its most frequent colour: the ink of whatever is drawn on
// one background (a highlight bar swaps both, and the ink still differs from it).
inline int inkIn(const PixelImage& image, int x, int y, int w, int h) {
    std::map<uint32_t, int> counts;
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column)
            if (image.contains(column, row))
                ++counts[image.at(column, row)];
    int total = 0, most = 0;
    for (const auto& [colour, count] : counts) {
        total += count;
        most = std::max(most, count);
    }
    return total - most;
}

class MainLoopTest : public test::DocModelTest {
protected:
    static constexpr int kScreenWidth = 640;
    static constexpr int kScreenHeight = 480;
    static constexpr int kUnitsPerPixel = 15;
    // Long enough for the idle loop to finish the repaint before the next key arrives.
    static constexpr int kSettleMs = 50;
    static constexpr uint16_t kAltXWord = 0x2D00;

    void SetUp() override {
        test::DocModelTest::SetUp();
        ui = std::make_unique<HeadlessUi>(kScreenWidth, kScreenHeight);
        m_user = qel::test::makePrivateDir("mainloop");
        ASSERT_FALSE(m_user.empty());
        g_dirTable.dirs[kDirUser] = m_user.string() + "/";
        useInstalledFonts();
        g_config.set(cfg::kTextColour, 0);
        g_config.set(cfg::kBackgroundColour, 15);
        g_config.set(cfg::kPageOutline, 1);
        g_keyInput.options.menuBarShown = false;
        g_graphics.statusLineShown = false;
        ASSERT_TRUE(startHeadlessEditor(kUnitsPerPixel));
        // A script that leaves the loop running ends it with Alt+X instead of Esc for ever.
        keys().setExhaustedWord(kAltXWord);
    }

    void TearDown() override {
        ui.reset();
        qel::test::removePrivateDir(m_user.string());
        test::DocModelTest::TearDown();
    }

    ScriptedKeyboard& keys() { return ui->keys; }

    // Alt+X, and the answers to the save questions it asks, each after a pause so the question's
    // box is open when its answer arrives.
    void quitAnswering(int questions, uint32_t answer = XK_n) {
        keys().pause(kSettleMs).key(XK_x, kModAlt);
        for (int i = 0; i < questions; ++i)
            keys().pause(kSettleMs).key(answer);
    }

    // Runs the loop over the script; it must end by the quit command with the script used up.
    void runLoop() {
        mainLoop();
        EXPECT_TRUE(g_mainLoop.quit);
        EXPECT_TRUE(keys().empty()) << keys().pending() << " keys left";
        EXPECT_EQ(keys().overruns(), 0) << "the loop read past the script";
    }

    // Quits at the script's end (no save question) and runs the loop over the script.
    void runThenQuit() {
        quitAnswering(0);
        g_mainLoop.quit = false;
        runLoop();
    }

    // Runs the script and takes the screen at a pause after it, with the box the script opened
    // still open (LoopShot::image); Esc then closes the box and the loop quits.
    void shotOfOpenBox() {
        LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
        keys().pause(kSettleMs).key(XK_Escape);
        runThenQuit();
    }

    // The document of a window as text, paragraphs joined by '\n'.
    static std::string docText(int window) {
        const ParaNode* head = g_docWindows.slots[static_cast<std::size_t>(window)].paraList;
        if (window == g_docWindows.curWin)
            head = g_editState.curText;
        std::string text;
        const ParaNode* para = head;
        do {
            if (para != head)
                text += '\n';
            text += test::textOf(paraText(para), para->length - 1);
            para = para->next;
        } while (para != head);
        return text;
    }

    // A document of `count` numbered paragraphs, laid out and paginated, the cursor at its start.
    static void makeLongDoc(int count) {
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i)
            texts.push_back("paragraph " + std::to_string(i) + " of a long document");
        installDoc(texts);
    }

    // The installation's settings as a new user starts with them (menu bar, status line, clock,
    // short menus, auto-save every ten minutes), read the way start-up reads them, with the idle
    // loop's auto-save; the screen is laid out and drawn for them.
    void useInstalledSettings() {
        m_env.set("QELDIR", std::string(QEL_INSTALL_DIR));
        m_env.set("QELUSERDIR", m_user.string());
        ASSERT_TRUE(loadSettings());
        applyScreenOptions();
        installAutoSaveHooks();
        settleScreenColours();
        setDevScale();
        initMenus();
        ASSERT_TRUE(loadPageSetup());
        calcTextWin();
        redrawScreen();
    }

    // The current text's paragraphs as UTF-8 lines (line pieces and symbols through the one code
    // map), joined by '\n'.
    static std::string docUtf8() {
        std::string out;
        const ParaNode* head = g_editState.curText;
        const ParaNode* para = head;
        do {
            if (para != head)
                out += '\n';
            out += textToUtf8(paraText(para), static_cast<std::size_t>(para->length - 1));
            para = para->next;
        } while (para != head);
        return out;
    }

    // Runs a menu command's handler with Esc to hand for whatever it asks; true when it says that
    // it is not available yet. Boxes it left open and a sub-text it entered are closed.
    bool saysNotAvailable(const MenuHandlerTable& handlers, int menu, int item, int sub) {
        resetErrorState();
        keys().clear();
        g_menuChoice = MenuChoice{menu, item, sub};
        handlers[static_cast<std::size_t>(menu)]();
        const bool notAvailable =
            g_errorState.code == kErrCustom && std::string(g_errorState.customText.data()) == cmdNotAvailableText();
        while (openPopupCount() > 0)
            closePopup();
        if (g_docWindows.editCtx != kEditMainText)
            leaveSubText(false);
        g_mainLoop.quit = false;
        return notAvailable;
    }

    // The texts of the notices shown in message boxes, in UTF-8.
    std::vector<std::string>& watchNotices() {
        static std::vector<std::string> notices;
        notices.clear();
        g_messageBox.hooks.echoMessage = [](const char* text) { notices.push_back(johabToUtf8(text)); };
        return notices;
    }

    // F10 reaches the menus only while the bar is shown.
    static void showMenuBar() {
        g_keyInput.options.menuBarShown = true;
        calcTextWin();
        redrawScreen();
    }

    static void installLines(const std::vector<std::string>& texts) { installDoc(texts); }

    // A document of these paragraphs, laid out and paginated, the cursor at its start.
    static void installDoc(const std::vector<std::string>& texts) {
        ParaNode* head = test::makeRing(texts);
        installAndLayoutDoc(head);
        setCursor(head, 0);
        scrollToCursor();
        curDocSlot().modified = kDocSaved;
    }

    std::unique_ptr<HeadlessUi> ui;
    std::filesystem::path m_user;
    EnvOverride m_env;
};

} // namespace qel::test
