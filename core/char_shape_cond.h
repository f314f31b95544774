// A character shape used as a condition (the shape a search or a block command looks for) or as a
// change (the fields a command sets): every field may say "any" (condition) or "unchanged"
// (change), and the attributes are split into bits asked on and bits asked off.
#pragma once

#include "core/shape_pool.h"

#include <cstdint>

namespace qel {

struct ParaNode;

// The script groups, in the order of CharShape's per-group arrays.
enum ScriptGroup : int {
    kGroupHangul = 0,
    kGroupEnglish = 1,
    kGroupHanja = 2,
    kGroupJapanese = 3,
    kGroupOtherForeign = 4,
    kGroupSymbols = 5,
    kGroupUser = 6,
};

// The values of CharShape fields that mean "any" in a condition and "unchanged" in a change.
inline constexpr int16_t kAnySize = -1;
inline constexpr uint8_t kAnyByte = 255;
inline constexpr int8_t kAnySpacing = 120;

struct CharShapeCond {
    uint8_t onBits = 0;  // attributes asked on
    uint8_t offBits = 0; // attributes asked off; callers turn it into a mask
    CharShape shape;     // kAnySize / kAnyByte / kAnySpacing where a field is not asked
};

// What getShapeCondFlags reports a condition uses.
enum ShapeCondFlag : int {
    kCondFonts = 0x01,
    kCondSize = 0x02,
    kCondWidthRatios = 0x04,
    kCondSpacings = 0x08,
    kCondColours = 0x10,
    kCondShadeRatio = 0x20,
};

// Every field "any", both attribute bytes 0.
void resetShapeCond(CharShapeCond& cond);

} // namespace qel
