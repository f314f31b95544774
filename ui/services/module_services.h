// The operations modules call through the service table that work on the program's own state:
// the Hangul code conversion between the two code sets, the scrap as 16-bit text, and the drawing
// colours a module sets and restores.
#pragma once

#include "base/text_code.h"

#include <cstdint>

namespace qel {

enum HangulConvDirection : int { kKsToJohab = 0, kJohabToKs = 1 };

// Direction 0: a syllable's code of KS C 5601 or of its extended code to Johab (0x2020 for any
// other code); 1: a syllable's Johab code to KS C 5601, where a syllable outside the 2350 gives its
// extended code and any other code 32 (0xD3C5, the archaic syllable, has a KS place of its own).
// Other directions give the code back unchanged.
uint16_t svcConvHangulCode(uint16_t code, int direction);

// Replaces the scrap by the paragraphs of n 16-bit units: 13 ends a paragraph, other codes below
// 32 are dropped, a text not ending in 13 gets one. Returns n, or -1 when memory ran out (the
// paragraphs built so far stay).
int svcPutScrapText(const TextCode* text, int n);
// Copies the scrap into buffer as at most n units: characters as they are, each paragraph end as
// 13, every other control code as one blank. Returns the units written.
int svcGetScrapText(TextCode* buffer, int n);

// The current and default drawing colours and the colour-map entries 0 (foreground), 7 and 15
// (background); while a module runs the colours in effect are saved first.
void setDrawColors(int foreground, int background);
// Puts back what setDrawColors saved.
void svcRestoreColors();
// Forgets the saved colours.
void resetModuleServices();

// The Hanja candidate list for the Hangul word ending at text[end]; inDocument 0 overwrites the
// word in place (the result is its start), otherwise the chosen form goes to the start of text
// (the result is the word's length). -1 when nothing was converted.
int svcPickHanjaForWord(TextCode* text, int end, int inDocument);

} // namespace qel
