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

// The eight colours of character and shade colours.
enum ShapeColour : uint8_t {
    kColourBlack = 0,
    kColourBlue = 1,
    kColourGreen = 2,
    kColourCyan = 3,
    kColourRed = 4,
    kColourMagenta = 5,
    kColourYellow = 6,
    kColourWhite = 7,
};
inline constexpr int kShapeColours = 8;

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

// The ShapeCondFlag bits of the fields that are not "any".
int getShapeCondFlags(const CharShapeCond& cond);

// Whether the shape of the unit at `index` meets the condition: its attributes under the mask
// (cond.offBits) equal cond.onBits, and every field the flags name that is not "any" is equal.
bool matchShapeAt(const ParaNode* para, int index, int flags, const CharShapeCond& cond);

// Shape n changed: attributes become (attributes | onBits) & keep mask (change.offBits), every
// field that is not "unchanged" replaced. The interned index of the result, or -1 when it equals
// shape n (or when interning failed, error 50).
int applyShapeChange(int n, const CharShapeCond& change);

// The unit at `index` takes its shape changed; false when it kept its shape.
bool applyShapeChangeAt(ParaNode* para, int index, const CharShapeCond& change);

// Changes the shape of the marked block wherever the condition holds: the covered part of each
// paragraph character by character, or a paragraph that is covered whole and has one shape through
// that one shape; nothing without a block. The condition and change come with their masks
// made (condition: on | off bits, change: the bits to keep). Each changed paragraph is relaid out,
// the walk ending early when an error is set; when anything changed, the cursor's paragraph is
// relaid out too and pagination is dirty from the block start. Whether any shape changed.
bool changeBlockCharShape(const CharShapeCond& cond, const CharShapeCond& change);

} // namespace qel
