// The entries of the Hanja character dictionary "jajun.dic": the key of a Hanja code, the fields of
// its entry text, the pinyin with its tone digits turned into tone-marked vowels for insertion, and
// the explanation cut to the window's line.
#pragma once

#include "base/text_code.h"

#include <vector>

namespace qel {

inline constexpr const char* kJajunFile = "jajun.dic";
inline constexpr TextCode kFirstJajunCode = 0x4000;
inline constexpr TextCode kLastJajunCode = 0x7D97;
// The widest explanation line, in half-width columns.
inline constexpr int kJajunExplanationColumns = 65;

// The key of a Hanja code: its hexadecimal digits with 0-9 written as A-J and A-F as K-P.
std::vector<TextCode> jajunKey(TextCode code);

struct JajunEntry {
    TextCode radical = 0;          // the radical's Hanja code, 0 when the entry names none
    std::vector<TextCode> strokes; // the total stroke count, as digits
    std::vector<TextCode> pinyin;  // with tone digits
    std::vector<TextCode> reading; // the readings and meanings, before the first ":"
    std::vector<TextCode> explanation;
};

// The fields of an entry text up to the Latin end code; missing fields stay empty. The codes 12776
// and 12777 become "(" and ")", and a blank follows every "," or ":" that has none.
JajunEntry parseJajunEntry(const TextCode* text);

// The pinyin as inserted: "u6" becomes u with diaeresis, "e7" e with circumflex, and a tone digit 1
// to 5 right after a vowel becomes that vowel's tone-marked code; any other digit stays.
std::vector<TextCode> markPinyinTones(const std::vector<TextCode>& pinyin);

// Half-width columns of a text: Hangul and Hanja codes take two.
int textColumns(const std::vector<TextCode>& text);

// The explanation cut back at its commas until it fits the columns (at the columns themselves when
// no comma is left), without a comma at its end.
std::vector<TextCode> cutExplanation(std::vector<TextCode> text, int columns = kJajunExplanationColumns);

} // namespace qel
