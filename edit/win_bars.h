// Presses outside the text: the rows above the view that the horizontal ruler takes, the scroll
// arrows and the buttons of the status line, and the scroll arrows under the vertical ruler.
#pragma once

namespace qel {

// Milliseconds between two steps of a held scroll arrow.
inline constexpr int kArrowRepeatMs = 200;

enum ArrowKind : int { kArrowUp = 0, kArrowDown = 1, kArrowLeft = 2, kArrowRight = 3 };

// A press at the pointer outside the text; true when it was taken here.
bool clickWinBars();
// Holds a scroll arrow: 0 when the pointer is not on it, else scrolls by kind (a page or the line
// end at once with Ctrl held, else a step now and one every kArrowRepeatMs while the pointer stays
// on it) until the button is released, and returns 1.
int trackRepeatArrow(int x, int y, int w, int h, int kind);

} // namespace qel
