// The picture of the current keyboard: a key cap per key of the four character rows with what the
// key gives unshifted and shifted, in a box with a line in which the keyboard can be tried.
#pragma once

#include "base/text_code.h"

#include <vector>

namespace qel {

// What one press of the key ('!'..'~', letters in either case) gives on the keyboard, as the
// picture shows it: Hangul keys their lone jamo, kana keys their kana, symbol pages their
// characters; a key without a result of its own stands for itself.
TextCode keyCapCode(int keyboard, int key);

struct KeyboardMapState {
    bool shown = false; // the box is open
    int keyboard = -1;  // the keyboard drawn
};
// One per program: the screen shows at most one keyboard map box.
extern KeyboardMapState g_keyboardMap;
void resetKeyboardMap();

// The box with the picture and the trial line; true with the line's text in typed when it ended
// with Enter, false for Esc.
bool keyboardMapDlg(std::vector<TextCode>& typed);
// Whether the box is open.
bool keyboardMapShown();
// Draws the picture again when the box is open and the keyboard changed; opens the box (as a
// trial only) when it is not open.
void showKeyboardMap();
// Installs the input method's hooks for the picture.
void installKeyboardMapHooks();

} // namespace qel
