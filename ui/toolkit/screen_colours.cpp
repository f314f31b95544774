/*
 * Corrects the configured colours to what the screen can show, then derives from them the 16-entry
 * map and the default drawing colours. settleScreenColours hands its text and background to
 * initColorMap; both write to g_screenColours.
 */
#include "ui/toolkit/screen_colours.h"

#include "gfx/graphics.h"
#include "storage/config.h"

namespace qel {

ScreenColours g_screenColours;

void resetScreenColours() {
    g_screenColours = ScreenColours{};
}

void initColorMap(int text, int background) {
    ScreenColours& c = g_screenColours;
    const bool twoColour = g_graphics.screen.planes <= 1;
    for (int i = 0; i < 16; ++i)
        c.map[static_cast<std::size_t>(i)] = static_cast<uint8_t>(twoColour ? text : i);
    if (!twoColour) {
        // The dark blue, red, magenta and brown of the logical colours show as their bright forms.
        for (const int dark : {1, 4, 5, 6})
            c.map[static_cast<std::size_t>(dark)] = static_cast<uint8_t>(dark + 8);
    }
    // Written last so that logical 0, 7 and 15 follow the settings on both kinds of screen.
    c.map[0] = static_cast<uint8_t>(text);
    c.map[7] = c.map[15] = static_cast<uint8_t>(background);
    g_graphics.defaultState.fg = text;
    g_graphics.defaultState.bg = background;
}

void settleScreenColours() {
    ScreenColours& c = g_screenColours;
    const auto colour = [](int value) { return value & 15; };
    c.text = colour(g_config.get(cfg::kTextColour));
    c.background = colour(g_config.get(cfg::kBackgroundColour));
    int pale = colour(g_config.get(cfg::kLightColour));
    c.emphasis = {colour(g_config.get(cfg::kHighlightColours, 0)), colour(g_config.get(cfg::kHighlightColours, 1))};
    if (g_graphics.screen.planes <= 1) {
        // One value above 1 drops the whole choice: text 7 on background 1 becomes 0 on 1, with
        // emphasis and pale 0 as well.
        if (c.text > 1 || c.background > 1) {
            c.text = 0;
            c.background = 1;
            pale = 0;
            c.emphasis = {0, 0};
        }
        if (c.emphasis[0] > 1 || c.emphasis[1] > 1)
            c.emphasis = {c.text, c.text};
        c.pale = c.text;
    } else {
        // With background 15, a pale setting of 15 would be invisible, so the text colour stands
        // in.
        c.pale = pale == c.background ? c.text : pale;
    }
    initColorMap(c.text, c.background);
}

} // namespace qel
