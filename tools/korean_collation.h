// The ordering of the block sort: Hangul codes (modern, old and lone letters) by the collation
// values of their letters, and lines by up to three keys, each text or a decimal number, ascending or
// descending, left to right or right to left, by code or by the dictionary method (letter case,
// Hanja read as Hangul and punctuation only break ties).
#pragma once

#include "base/text_code.h"

#include <array>
#include <cstdint>

namespace qel {

inline constexpr int kSortKeyCount = 3;
// Method bits.
inline constexpr uint8_t kSortDictionary = 1;
inline constexpr uint8_t kSortRightToLeft = 2;
// Key kinds.
inline constexpr uint8_t kSortKeyText = 0;
inline constexpr uint8_t kSortKeyNumber = 1;

struct SortOptions {
    int direction = 1; // +1 ascending, -1 descending
    uint8_t method = 0;
    std::array<uint8_t, kSortKeyCount> kinds{};
};

// A line: its text (ending with the paragraph end, 13) and the start index of each key, -1 unused.
struct SortItem {
    const TextCode* text = nullptr;
    std::array<int, kSortKeyCount> keyStart{0, -1, -1};
};

// Negative, 0 or positive: x against y by the collation values (initial, vowel, final) of their
// letters. Codes that stand for no letters compare as the all-fill syllable.
int compareHangul(TextCode x, TextCode y);
// The ordering of the block sort.
int compareSortItems(const SortItem& a, const SortItem& b, const SortOptions& options);

} // namespace qel
