// The tips window "한걸음씩": one tip at a time from one of three tip sets, opened at start-up as
// the user's setting says and always from the menu, with its three settings in the front end's
// settings file, reached through hooks that app/ fills.
#pragma once

#include "lang/tips_file.h"
#include "render/fonts/glyph_types.h"

#include <string>
#include <string_view>

namespace qel {

// The settings file's keys; without a hook nothing is read (defaults) or kept.
struct TipsSettingsHooks {
    bool (*get)(std::string_view key, std::string& value) = nullptr;
    bool (*set)(std::string_view key, std::string_view value) = nullptr;
};

enum TipsWhen : int { kTipsEveryStart = 0, kTipsOften = 1, kTipsSometimes = 2, kTipsMenuOnly = 3 };

struct TipsState {
    TipsSettingsHooks hooks;
    bool loaded = false; // the set below is loaded; prepareTips then returns at once
    TipsFile file;
    int current = 0;
    int set = 0;
    int when = kTipsEveryStart;
    int counter = 1;
    int windowX = 0; // 0, 0 until the window was first opened: centred
    int windowY = 0;
    GlyphShape shape;
    bool fromMenu = false;
};

// One per program: the tips are shown from one file, counted from one start to the next.
extern TipsState g_tips;

void resetTipsState();
void setTipsSettingsHooks(const TipsSettingsHooks& hooks);

// Reads the settings and, at start-up, decides whether the window shows; loads the set. False
// (and error 199 reported when the set cannot be loaded) when the window does not open.
bool prepareTips(bool fromMenu);
// Runs the window; 0 when it did not open. Nothing happens without a window.
int showTips(bool fromMenu);
// Draws tip `index` (0 beyond the count) from (x, y), wrapped at right; the viewport is the area.
void drawTip(int x, int y, int right, int index);
// The key help of the window; a key closes it.
void showTipsHelp();

} // namespace qel
