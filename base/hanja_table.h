// The Hanja code table the build generates (devtools/gen_hanja_table.py): the character and the Hangul
// reading of every Hanja code 0x4000 + index, level 1 (the KS X 1001 Hanja in that standard's order) and
// level 2 (our own extension, ordered by reading), and the reading table that bounds each reading's codes.
#pragma once

#include "base/text_code.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qel::hanja_table {

inline constexpr std::size_t kLevel1Count = 4888;
inline constexpr std::size_t kLevel2Count = 10880;
inline constexpr std::size_t kHanjaCount = kLevel1Count + kLevel2Count;
inline constexpr TextCode kFirstHanja = 0x4000;
inline constexpr TextCode kFirstLevel2 = kFirstHanja + kLevel1Count;
inline constexpr TextCode kLastHanja = kFirstHanja + kHanjaCount - 1;

struct HanjaEntry {
    uint16_t unicode;
    uint16_t value; // the reading (a Johab syllable), or in kLevel2ByUnicode the Hanja code
};

// Indexed by code - 0x4000.
extern const std::array<HanjaEntry, kHanjaCount> kHanjaEntries;
// The level-2 characters ascending by Unicode, each with its code.
extern const std::array<HanjaEntry, kLevel2Count> kLevel2ByUnicode;
// The unified characters of the level-1 Hanja that KS X 1001 encodes only as compatibility
// ideographs, ascending by Unicode, each with the first such code.
std::span<const HanjaEntry> unifiedLevel1();

// One reading and the first index of its Hanja in each level; the codes of a reading run up to the
// next row's indexes. Ascending by reading, ended by the row {0xFFFF, 4888, 15768}.
struct ReadingRow {
    uint16_t reading;
    uint16_t level1;
    uint16_t level2;
};
std::span<const ReadingRow> readingRows();

} // namespace qel::hanja_table
