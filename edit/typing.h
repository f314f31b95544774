// Typing: a character from the input method put into the text at the cursor (inserted, written
// over, or replacing the syllable being composed), the word-end processing, the one-glyph fast
// path and the Tab and Enter keys, in the insert/overwrite mode of core/typing_state.h.
#pragma once

#include "base/text_code.h"
#include "core/typing_state.h"

namespace qel {

// Puts one character of the input method into the text; `compState` is the composition state it
// came with. 1 when the character went into the text, 0 when it was refused.
int insCharAtCursor(TextCode ch, int compState);
// Whether a typed character ends a word (a word-end processing point).
bool endsWord(TextCode ch);
// The word-end processing: automatic Hangul/English switching, then quick correction when it
// switched or when asked for (a blank).
void runWordEnd(TextCode ch, bool correctAnyway);
// Quick correction of the word (or two) before the cursor after a typed word ended.
void quickCorrAtCursor();

// The code table and the code prompt: the chosen code goes into the text as a finished typed
// character; nothing happens for Esc or a code that is not printable, nor in a read-only window.
void codeTableInsertCmd();
void codeInputInsertCmd();
// Types today's date at the cursor as plain text, in the format of the date-format code before the
// cursor (the default format without one).
void insDateText();
// The keyboard picture; the text tried in its line is typed at the cursor when it ends with Enter.
void keyboardMapCmd();

void tabKey();
void enterKey();
// The cursor to the next tab stop (direction 1) or back to the previous one (-1).
void tabMove(int direction);

// Whether an opening quote stands unmatched before the cursor in its paragraph; the input method
// chooses the typographic quote by it.
bool openQuoteBeforeCursor(TextCode opening, TextCode closing);

} // namespace qel
