// The one mapping between TextCode and Unicode: Hangul by its fields, the KS X 1001 rows (Hanja,
// symbols, kana) by the tables the build generates, ASCII and Latin letters by value, Greek in the
// other-foreign area at 0x0500 + (character - 0x0370), and the system's own symbol codes (the symbol
// page and the equation symbols at 0x2000-0x2FFF) by our tables. Fonts, X selections, tools and tests convert through
// it.
#pragma once

#include "base/text_code.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// The character a code shows; U+FFFD for control codes (below 32) and codes that stand for no
// character we can name. Hangul codes give a precomposed syllable, or a compatibility jamo when exactly
// one field is not fill; other field combinations (and the archaic syllable) give U+FFFD.
char32_t textCodeToUnicode(TextCode code);

// The code of a character; 0 when it has none, never a code of another character. Some characters are
// shown by several codes (a KS symbol, a Latin letter by value, a piece of the system's own symbol page,
// a jamo as Hangul code and as KS symbol); the way back then picks, in this order: the Hangul code,
// the KS X 1001 code, the Latin letter by value, the special symbol, the system's symbol page, the
// equation symbols. No character gives a Greek code of the other-foreign area, except the Greek and
// Coptic letters whose value is the code of a tone-marked vowel. The combining marks
// U+0300-U+035F are the accent codes 1184-1279 (not the codes of their value); the tone-marked vowels of pinyin (codes
// 741 and 999-1011) are found from their characters only where no by-value letter is that character.
TextCode unicodeToTextCode(char32_t ch);

// Appends the UTF-8 form of a character.
void appendUtf8(std::string& out, char32_t ch);
// Decodes the UTF-8 sequence at text[i] and advances i past it. A malformed sequence (bad lead byte,
// missing continuation, overlong form, surrogate, beyond U+10FFFF) gives 0 and advances by one byte.
char32_t decodeUtf8(std::string_view text, std::size_t& i);

// UTF-8 of `count` codes, U+FFFD for every code without a character. A Hangul code that no single
// character shows (an old syllable, an archaic letter) becomes its conjoining jamo (U+1100-11FF),
// with the fillers U+115F and U+1160 for a missing initial or vowel. Control codes are not skipped:
// callers that hold document text take them out first. A tone-marked vowel whose character a
// by-value letter also shows, or that no single character shows, is written as its vowel and
// combining mark.
std::string textToUtf8(const TextCode* text, std::size_t count);
// Codes of a UTF-8 text. Characters without a code (control characters among them) are dropped, and
// malformed bytes are skipped one at a time. A syllable of conjoining jamo becomes its code, or the
// codes of its letters one by one when there is no code for the whole. A vowel and the combining
// mark of a tone-marked vowel become that vowel's code.
std::vector<TextCode> utf8ToText(std::string_view utf8);
// UTF-8 of an interface byte string: ASCII bytes as they are, two-byte Johab characters through
// their TextCode, U+FFFD for a lead byte without its second byte.
std::string johabToUtf8(std::string_view bytes);

} // namespace qel
