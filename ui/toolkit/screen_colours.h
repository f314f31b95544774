// The screen colours the program runs with: the colour settings settled for the screen at hand
// (a two-colour screen takes black on white), the colour map of the 16 logical colours, and the
// full-screen drawing context's default foreground and background that follow from them.
#pragma once

#include <array>
#include <cstdint>

namespace qel {

struct ScreenColours {
    int text = 0;
    int background = 15;
    int pale = 0; // in use: the configured pale colour unless it would vanish into the background
    std::array<int, 2> emphasis = {0, 0};
    std::array<uint8_t, 16> map{}; // screen colour of each logical colour
};

// One per program: the screen is one display, and every dialog draws in its colours.
extern ScreenColours g_screenColours;
void resetScreenColours();

// Fills the colour map for the screen's planes and makes `text` and `background` the default
// foreground and background of the full-screen drawing context.
void initColorMap(int text, int background);

// Takes the colour settings, settles them for the screen's planes (see g_graphics.screen) and
// sets the colour map from them. The settings themselves are left as they are.
void settleScreenColours();

} // namespace qel
