// Typing: a character from the input method put into the text at the cursor (inserted, written
// over, or replacing the syllable being composed), the word-end processing, the one-glyph fast
// path, the Tab and Enter keys, and the insert/overwrite mode with ruled-line protection.
#pragma once

#include "base/text_code.h"

#include <cstdint>

namespace qel {

enum TypingModeBit : uint8_t {
    kTypingInsert = 0x01,    // clear: overwrite
    kTypingProtected = 0x02, // ruled lines drawn with line pieces are protected
};

// What the last ruled-line protection test found on the cursor line.
enum RuledBoxState : uint8_t {
    kRuledBoxNone = 0,
    kRuledBoxAbove = 1, // the line is a box's top border and the cursor stands before the box
    kRuledBoxBelow = 2, // the line is a bottom border and the cursor stands after it
};

struct TypingState {
    uint8_t mode = kTypingInsert;
    uint8_t ruledBoxState = kRuledBoxNone;
};

extern TypingState g_typing;
void resetTyping();

// Puts one character of the input method into the text; `compState` is the composition state it
// came with. 1 when the character went into the text, 0 when it was refused.
int insCharAtCursor(TextCode ch, int compState);
// Whether a typed character ends a word (a word-end processing point).
bool endsWord(TextCode ch);
// The word-end processing: automatic Hangul/English switching, then quick correction when it
// switched or when asked for (a blank).
void runWordEnd(TextCode ch, bool correctAnyway);

void tabKey();
void enterKey();
// The cursor to the next tab stop (direction 1) or back to the previous one (-1).
void tabMove(int direction);

// Whether an opening quote stands unmatched before the cursor in its paragraph; the input method
// chooses the typographic quote by it.
bool openQuoteBeforeCursor(TextCode opening, TextCode closing);

} // namespace qel
