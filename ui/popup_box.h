// Pop-up boxes: every dialog, list and message draws in a box that saves the screen under it and
// puts it back when it closes. Boxes close in reverse order of opening, at most 7 are open; the
// depth tells other code whether a dialog is showing.
#pragma once

#include "gfx/driver_ops.h"

#include <array>
#include <cstdint>

namespace qel {

inline constexpr int kMaxPopups = 7;

struct PopupEntry {
    int32_t x = 0; // top-left pixel of the saved area
    int32_t y = 0;
    int32_t width = 0; // the box and one pixel of shadow to the right and below
    int32_t height = 0;
    ScreenSave save = 0; // 0 when nothing was saved
};

struct PopupState {
    std::array<PopupEntry, kMaxPopups> entries{};
    int depth = -1;            // index of the top entry; -1 when no box is open
    int refused = 0;           // boxes refused for want of room whose closePopup is still to come
    bool tooltipStyle = false; // the toolbox's button tips: a rounded label instead of a frame
};

extern PopupState g_popups;

void resetPopups();

// Opens a framed box from (x1, y1) to (x2, y2); x1 = y1 = 0 centres a box of width x2 and height
// y2. A box reaching past the screen is moved back onto it. Returns how many pixels the box was
// moved up. While a hit-test pass runs nothing happens and 0 is returned.
//
// An eighth box is refused: nothing is drawn or saved, 0 is returned, and the next closePopup
// only takes the refusal back, so the seven open boxes stay as they are.
int openPopup(int x1, int y1, int x2, int y2);
// A box for a rectangle: framed draws the frame and saves the screen; unframed boxes are
// centred vertically when they reach past the bottom. Returns the vertical shift.
int openPopupRect(int x1, int y1, int x2, int y2, bool framed);
// Closes the top box; returns value unchanged.
int closePopup(int value = 0);
// A box with an 18-pixel title bar (title may be null) and a bottom help line (may be null).
int openTitledPopup(int x1, int y1, int x2, int y2, const char* title, const char* help);

// How many boxes are open.
int openPopupCount();

} // namespace qel
