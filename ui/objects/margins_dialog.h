// The dialog of four distances (left, right, top, bottom) that frames and the page border share.
#pragma once

#include <cstdint>

namespace qel {

inline constexpr int kMaxMarginDistance = 18000;

// Edits four distances in the order left, right, top, bottom as lengths with units; the menu
// stands at 8-pixel column x and pixel row y, the prompt `label` (null: "여백은") beside it. When
// `limited`, left and right may not pass `width` together, nor top and bottom `height`; otherwise
// each goes up to 18000. Esc in a prompt returns to the menu, Esc in the menu ends. Returns whether
// any value changed.
bool editMarginsDlg(int16_t values[4], int x, int y, const char* label, int width, int height, bool limited);

} // namespace qel
