// The Hanja conversions as edits of the document at the cursor: writing a chosen form over the
// Hangul word that ends at the cursor, and turning runs of Hanja back into their Hangul readings.
#pragma once

#include "base/text_code.h"

namespace qel {

inline constexpr int kHanjaRunMax = 12;

// Up to `capacity` - 1 codes of the cursor's paragraph that end with the cursor's code, 0-terminated;
// the count copied.
int copyCodesBeforeCursor(TextCode* out, int capacity);
// Writes m codes of `form` over the n codes of the word that ends at the cursor, opening m - n blanks
// first when the form is longer; the cursor goes after the form. False (nothing changed) when there
// is no room.
bool writeFormOverWord(const TextCode* form, int m, int n);

// The run of Hanja ending at the cursor, or the block, back to Hangul readings with the initial-sound
// rule. Returns -1 when a run of more than 12 Hanja without a block was refused, else the number of
// Hanja converted.
int convHanjaToHangul();

} // namespace qel
