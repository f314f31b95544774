// The KS X 1001 tables that the build generates from a codec (devtools/gen_ks_tables.py): the Johab
// codes of the 2350 precomposed syllables in KS order, the Unicode characters of the symbol and kana
// rows at their internal codes, and those and the Hanja sorted by Unicode for the way back (the Hanja's
// own table, with their readings, is base/hanja_table.h).
#pragma once

#include "base/text_code.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qel::ks_tables {

inline constexpr std::size_t kSyllableCount = 2350;
inline constexpr std::size_t kHanjaCount = 4888;
// Internal symbol codes 0x3400-0x37BF and kana codes 0x1F00-0x1FBF; 0 where the row has no character.
inline constexpr TextCode kFirstSymbol = 0x3400;
inline constexpr std::size_t kSymbolCount = 960;
inline constexpr TextCode kFirstKana = 0x1F00;
inline constexpr std::size_t kKanaCount = 192;

// Ascending, which the binary search of the syllable numbering relies on.
extern const std::array<uint16_t, kSyllableCount> kSyllableJohab;
extern const std::array<uint16_t, kSymbolCount> kSymbolUnicode;
extern const std::array<uint16_t, kKanaCount> kKanaUnicode;

struct UnicodeCode {
    uint16_t unicode;
    TextCode code;
};
// Every Hanja, symbol and kana character once, ascending by Unicode value.
std::span<const UnicodeCode> charsByUnicode();

} // namespace qel::ks_tables
