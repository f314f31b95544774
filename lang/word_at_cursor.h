// The word at the cursor as the language tools and the index marks take it: from the word's start
// up to the next blank or control code.
#pragma once

#include "base/text_code.h"

namespace qel {

inline constexpr int kCursorWordChars = 39;

// Copies the word at the cursor of the current text into out (room for kCursorWordChars + 1
// units), 0-terminated; returns its length (0 on a blank, a code or without a cursor).
int copyWordAtCursor(TextCode* out);

} // namespace qel
