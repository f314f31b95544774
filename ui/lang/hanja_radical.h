// Hanja input by radical and stroke count (Ctrl+F9 in the document and the line editor) and the
// look-up of a meaning word and reading for the Hanja keyboards.
#pragma once

#include "base/text_code.h"

namespace qel {

// The lists "부수", "획수" and "한자" over the radical file; Esc steps back one list and leaves from the
// radical list. The chosen Hanja, or 0 (file missing: error 65 is set; a damaged file ends the search).
TextCode pickHanjaByRadical();

// The Hanja of a meaning word and reading of at most 5 codes: 0 with the code in out, else the
// meaning file's answer (-1 too long, -2 not found, -3 missing, -4 damaged).
int findHanjaByMeaning(const TextCode* text, int count, TextCode& out);

// Fills the line editor's and the input method's hooks for the two.
void installHanjaRadicalHooks();

} // namespace qel
