// Pop-up boxes: every dialog, list and message draws in a box that saves the screen under it and
// puts it back when it closes. Boxes close in reverse order of opening, at most 7 are open
// (gfx/popup_stack.h keeps them).
#pragma once

#include "gfx/popup_stack.h"

namespace qel {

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

} // namespace qel
