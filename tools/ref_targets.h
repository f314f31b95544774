// The cross-reference target tables of the two document windows and of another document file
// (slot 2): a row per target name with its number kind and the count of target codes using it,
// and the target block of a document file (type 2, 43-byte records) they are saved to and read from.
#pragma once

#include "core/payloads.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qel {

inline constexpr int kRefTargetTables = 3;
inline constexpr int kOtherFileTargets = 2;
inline constexpr int kMaxRefTargets = 1024;
inline constexpr int kRefTargetRecordSize = 43;
inline constexpr uint16_t kRefTargetBlockType = 2;
inline constexpr std::size_t kRefTargetNameBytes = 36;

struct RefTarget {
    std::array<char, kCrossRefNameSize> name{}; // external code, terminated
    uint32_t uses = 0;
    uint16_t kind = 0; // the number kind: 0 page ... 6 outline
};

struct RefTargetTables {
    std::array<std::vector<RefTarget>, kRefTargetTables> tables;
};
// One per program: the cross-reference module keeps the targets of both windows' documents.
extern RefTargetTables g_refTargets;
void resetRefTargetTables();

std::vector<RefTarget>& refTargetTable(int t);
// The row of that name in table t, or -1.
int findRefTarget(int t, const char* name);

// The number kind the object at the cursor suggests for a target placed before it: a footnote 1, an
// endnote 2, a picture 3, a table 4, an equation 5, an outline number 6, anything else 0 (a page).
uint16_t refTargetKindAt();

// The entries of the information area's target blocks go into table t (emptied first), names
// terminated within 36 bytes, at most kMaxRefTargets rows. False when a block runs past the area.
bool parseRefTargetBlocks(std::span<const uint8_t> area, int t);
// Reads the target block of a document file into table t; false when it is no document or short.
bool readRefTargetBlk(std::string_view path, int t);

} // namespace qel
