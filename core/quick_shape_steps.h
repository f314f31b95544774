// The arithmetic of the quick formatting commands, free of screens and keys: paragraph margins,
// first-line indent and line spacing moved by fixed steps under the rule that refuses margins
// leaving a column too narrow, the ruler markers a pointer takes and drags, and the character
// attribute steps (attributes, the size ladder, width ratios and letter spacing).
#pragma once

#include "core/shape_pool.h"

#include <array>
#include <cstdint>

namespace qel {

// One step of the margins and the indent: one character width.
inline constexpr int kMarginStep = 125;
inline constexpr int kFixedSpacingStep = 71;
inline constexpr int kPercentSpacingStep = 10;
inline constexpr int kMaxSteppedPercentSpacing = 499;
// The text width the margins and the indent must leave in a column.
inline constexpr int kMinParaTextWidth = 360;

// The quick paragraph adjustments, by their sub-item in the Format menu.
enum QuickParaItem : int {
    kQuickHangingIndent = 0,
    kLeftMarginNarrower = 1,
    kLeftMarginWider = 2,
    kRightMarginWider = 3,
    kRightMarginNarrower = 4,
    kFirstLineOut = 5,
    kFirstLineIn = 6,
    kBothMarginsWider = 7,
    kBothMarginsNarrower = 8,
    kLineSpacingCloser = 9,
    kLineSpacingWider = 10,
};
inline constexpr int kQuickParaItems = 11;

// Whether margins and indent leave too little of a column of width colWidth (or go negative).
bool areParaMarginsRefused(int left, int right, int indent, int colWidth);

// Applies a quick adjustment to the shape. `hangX` is the cursor's horizontal position measured
// from the first line's left limit (the quick hanging indent takes it as the new left margin).
// False, with the shape untouched, when the result is refused or nothing changes.
bool stepParaShape(ParaShape& shape, int item, int colWidth, int hangX);
// A percent spacing moves by 10 and is kept within 0-499; a fixed one by 71 units and is kept
// while its 15 bits stay at 0 or above. False, untouched, when the step is refused.
bool stepLineSpacing(int16_t& lineSpacing, int direction);

// The ruler markers a press can take.
enum RulerMarker : int { kMarkerNone = 0, kMarkerLeft = 1, kMarkerFirstLine = 2, kMarkerRight = 3 };

// Where the pointer lies relative to the horizontal ruler, in pixels: x from the point the
// paragraph's margins are measured from, rowsAbove counting the rows above the text window's top
// (1 is the row just above it). u is the DocUnits per pixel.
struct RulerPointer {
    int x = 0;
    int rowsAbove = 0;
};
RulerMarker pickRulerMarker(const ParaShape& shape, int colWidth, int u, RulerPointer pointer);
// Moves a marker by `units` (the pointer's movement times u): the left marker adds to the left
// margin, the first-line marker to the indent, the right marker takes from the right margin.
// False, untouched, when the result is refused.
bool dragRulerMarker(ParaShape& shape, RulerMarker marker, int units, int colWidth);

// The sizes the larger and smaller attribute steps move between.
inline constexpr std::array<int16_t, 16> kSizeSteps = {100, 150, 175,  200,  250,  300,  350,  450,
                                                       600, 900, 1200, 1500, 1800, 2250, 2700, 3175};

// The quick character attributes, by their sub-item in the Format menu.
enum QuickCharItem : int {
    kToggleItalic = 0,
    kToggleBold = 1,
    kToggleUnderline = 2,
    kToggleSuperscript = 3,
    kToggleSubscript = 4,
    kPlainAttributes = 5,
    kSizeLarger = 6,
    kSizeSmaller = 7,
    kWidthNarrower = 8,
    kWidthWider = 9,
    kSpacingWider = 10,
    kSpacingNarrower = 11,
};
inline constexpr int kQuickCharItems = 12;

// The first size step above `size` (direction 1) or the last below it (-1); `size` itself when
// there is none.
int stepCharSize(int size, int direction);
// Applies a quick attribute to the shape; false when nothing changed.
bool charAttrChange(CharShape& shape, int item);

} // namespace qel
