// The Hanja candidate list "한자 사전" for the Hangul word that ends at a position, in the document
// and in the line editor, and the command that adds a word of the user's own (Alt+F9).
#pragma once

#include "base/text_code.h"

#include <vector>

namespace qel {

// The candidates of the Hangul word (at most 12 syllables) that ends at text[end]: the words of the
// word dictionary, else those of its last syllable, else all Hanja of that syllable's reading. In
// document mode the chosen form goes to the start of text, 0-terminated, and the word's length is
// returned; otherwise the chosen Hanja overwrite the word in place and its start index is returned.
// -1 when there is no Hangul at end or nothing was chosen.
int pickHanjaForWord(TextCode* text, int end, bool inDocument);

// The candidates F9 lists for the Hangul word that ends at text[end] (text 0-terminated), in the
// list's order, `n` codes each (n is set); empty when F9 has none.
std::vector<TextCode> hanjaCandidatesAt(const TextCode* text, int end, int& n);

// The line editor's F9: the word that ends under the cursor, or just before it; the new end or -1.
int pickHanjaInLine(TextCode* text, int position);

// Fills the Hanja hooks of the line editor (F9, Ctrl+F9) and the input method (meanings).
void installHanjaHooks();

// Alt+F9: asks for a Hangul word and its Hanja and stores them in the word dictionary.
void registerHanjaWord(TextCode* word, int length);

} // namespace qel
