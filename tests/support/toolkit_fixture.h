// A headless screen for tests of the interface toolkit: the memory video driver and the scripted
// keyboard, a test font in which ASCII is half-width and everything else full-width (so text
// lies in the toolkit's 8- and 16-pixel cells), and a snapshot of the screen taken the first time
// the program waits idle for a key. Golden images of boxes, menus, lists and views switch to the
// installed fonts with useInstalledFonts() (tests/support/headless_editor.h), so that a clipped,
// cut or overprinted text shows as the user would see it; the test font stays where a test is
// about geometry alone.
#pragma once

#include "base/file_system.h"
#include "base/file_ui_hooks.h"
#include "core/bridge/doc_ui_hooks.h"
#include "core/bridge/editor_services.h"
#include "core/bridge/error_report.h"
#include "core/bridge/status_line_hooks.h"
#include "gfx/popup_stack.h"
#include "render/dev_scale.h"
#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_cache.h"
#include "storage/doc_password.h"
#include "tests/support/golden_image.h"
#include "tests/support/headless_editor.h"
#include "tests/support/headless_ui.h"
#include "tests/support/procedural_font.h"
#include "ui/help/help_topics.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"
#include "ui/toolkit/popup_box.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace qel::test {

inline constexpr int kTestScreenWidth = 640;
inline constexpr int kTestScreenHeight = 400;
inline constexpr int kDesktopColour = 1; // what lies under the boxes

// Registers the test font: one family per language, ASCII 600/1200 of an em, the rest a full em.
inline void setUpTestFont() {
    registerProceduralDriver();
    initFontMgr(false);
    addFontDriver("proc", kProceduralDriverFile, "/fonts");
    ProceduralFontFile file;
    file.em = 1200;
    file.widths = {singleWidthRange(0x21, 0x7E, 600)};
    file.outlineSizes = {8, 24, 64};
    proceduralFont().files["ui.fnt"] = file;
    for (int language = 0; language < kLanguageCount; ++language) {
        addFontFamily(language, "ui", {"ui.fnt", "", "", ""}, "", "proc");
        int font = registerMenuFont(language, "ui", 0);
        OpenFont0(font, language);
    }
}

// The screen cut to the union of the boxes open now.
inline PixelImage openBoxesImage(const MemoryVideo& screen) {
    int left = g_graphics.screen.width, top = g_graphics.screen.height, right = 0, bottom = 0;
    for (int i = 0; i <= g_popups.depth; ++i) {
        const PopupEntry& e = g_popups.entries[static_cast<std::size_t>(i)];
        left = std::min(left, e.x);
        top = std::min(top, e.y);
        right = std::max(right, e.x + e.width);
        bottom = std::max(bottom, e.y + e.height);
    }
    return screen.image().crop(left, top, right - left, bottom - top);
}

// The screen the first time the program waits idle for a key (a pause in the key script gives
// such a moment); the scripted keyboard's wait is wrapped for it.
struct IdleSnapshot {
    static inline std::optional<PixelImage>* target = nullptr;
    static inline MemoryVideo* screen = nullptr;
    static inline ScriptedKeyboard* keys = nullptr;

    static void arm(MemoryVideo& video, ScriptedKeyboard& keyboard, std::optional<PixelImage>& out) {
        out.reset();
        target = &out;
        screen = &video;
        keys = &keyboard;
        g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
            if (target && !target->has_value())
                *target = screen->image();
            return keys->wait(timeoutMs);
        };
    }
};

// A box as the user sees it while it waits for a key: the screen at the first idle wait after
// arm(), cut to what changed since arm(), compared with a golden image.
class IdleBoxShot {
public:
    void arm(MemoryVideo& screen, ScriptedKeyboard& keys) {
        m_desktop = screen.image();
        IdleSnapshot::arm(screen, keys, m_snapshot);
    }
    ::testing::AssertionResult matches(const std::string& name, const std::string& folder) const {
        if (!m_snapshot)
            return ::testing::AssertionFailure() << "no idle moment";
        const Rect area = changedArea(m_desktop, *m_snapshot);
        return matchesGolden(m_snapshot->crop(area.x, area.y, area.w, area.h), name, folder);
    }

private:
    PixelImage m_desktop;
    std::optional<PixelImage> m_snapshot;
};

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        start(kTestScreenWidth, kTestScreenHeight, 4);
        setUpTestFont();
    }
    void TearDown() override { ui.reset(); }

    // A fresh screen, of another size or plane count when a test asks for one.
    void start(int width, int height, int planes) {
        ui.reset();
        ui = std::make_unique<HeadlessUi>(width, height, planes);
        g_graphics.defaultState.fg = 15;
        g_graphics.defaultState.bg = kDesktopColour;
        resetScreen(true);
    }

    MemoryVideo& screen() { return ui->screen; }
    ScriptedKeyboard& keys() { return ui->keys; }
    PixelImage image() const { return ui->screen.image(); }

    // Takes the snapshot at the first idle wait: a script with a pause before its last key shows
    // what the user sees at that pause.
    void armSnapshot() { IdleSnapshot::arm(ui->screen, ui->keys, m_snapshot); }
    const std::optional<PixelImage>& snapshot() const { return m_snapshot; }

    // Keys of the X front end.
    void press(uint32_t keysym, unsigned modifiers = 0) { ui->keys.key(keysym, modifiers); }
    void type(const char* text) { ui->keys.text(text); }

    std::unique_ptr<HeadlessUi> ui;

private:
    std::optional<PixelImage> m_snapshot;
};

} // namespace qel::test
