// The Hanja keys of the editor: F9 (convert at the cursor) and Alt+F9 (add a word of one's own).
#pragma once

namespace qel {

// F9: the Hanja candidates of the Hangul word ending at the cursor, a Hanja run back to Hangul,
// kana back to Hangul, otherwise a move right; with a block the menu of conversions back to Hangul.
void convCharAtCursor();
// Alt+F9.
void registerHanjaWordCmd();
// Ctrl+F9: the Hanja picked by radical and stroke count, typed at the cursor.
void insHanjaByRadical();

} // namespace qel
