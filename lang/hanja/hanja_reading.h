// The Hangul readings of the Hanja codes: the reading of a code, all codes of a reading, the
// initial-sound rule that changes a reading by its place in a word, and the run of a word before a
// position that the conversions and the spelling checker work on.
#pragma once

#include "base/text_code.h"

#include <memory>

namespace qel {

// The reading (a Johab syllable) of a Hanja code of either level; 0 for any other code.
TextCode getHanjaReading(TextCode code);

// All Hanja codes of a reading, level 1 first, each level in code order, 0-terminated; null when the
// reading has no Hanja.
std::unique_ptr<TextCode[]> getHanjaReadingSet(TextCode reading);
// How many of a reading's codes are level-1 ones.
int countLevel1OfReading(TextCode reading);

// The initial-sound rule: the reading of the Hanja at `position` in a run (0 for the run's first),
// after a Hanja read `previous`; `next` is the code that follows the Hanja in the text. Inside a word
// 렬/률 become 열/율 after a reading without a final consonant or with ㄴ; at a word's start ㄴ before
// ㅕㅛㅠㅣ becomes ㅇ and ㄹ becomes ㄴ or ㅇ, except that 理, 里 and 年 change only when a word character
// follows. Only the initial changes.
TextCode applyInitSoundRule(TextCode reading, int position, TextCode previous, TextCode hanja, TextCode next);

inline constexpr int kHangulWordMax = 12;
inline constexpr int kAnyWordMax = 40;
// With `hangulOnly`: the run of Hangul syllables that ends at pos (inclusive), at most 12, copied to
// out (0-terminated); -1 when text[pos] is not a Hangul syllable. Otherwise the run of codes above 32
// that ends just before pos, at most 40 (the word that holds the cursor). The start index of the run.
int findHanjaWordStart(const TextCode* text, TextCode* out, int pos, bool hangulOnly);

} // namespace qel
