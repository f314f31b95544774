// The Hanja candidate list "한자 사전" for the Hangul word that ends at a position, in the document
// and in the line editor, and the command that adds a word of the user's own (Alt+F9).
#pragma once

#include "base/text_code.h"

namespace qel {

// The candidates of the Hangul word (at most 12 syllables) that ends at text[end]: the words of the
// word dictionary, else those of its last syllable, else all Hanja of that syllable's reading. In
// document mode the chosen form goes to the start of text, 0-terminated, and the word's length is
// returned; otherwise the chosen Hanja overwrite the word in place and its start index is returned.
// -1 when there is no Hangul at end or nothing was chosen.
int pickHanjaForWord(TextCode* text, int end, bool inDocument);

// The line editor's F9: the word that ends under the cursor, or just before it; the new end or -1.
int pickHanjaInLine(TextCode* text, int position);

// Fills the Hanja hooks of the line editor (F9, Ctrl+F9) and the input method (meanings).
void installHanjaHooks();

// Alt+F9: asks for a Hangul word and its Hanja and stores them in the word dictionary.
void registerHanjaWord(TextCode* word, int length);

} // namespace qel
