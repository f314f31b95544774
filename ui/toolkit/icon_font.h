// The interface's own bitmaps: the 31 icons of 8 x 16 pixels drawn for the codes 1 to 31
// (compiled at build time from data/icons/icon_font.txt) and the 16 x 16 ellipsis glyph that
// ends the texts of items opening a dialog.
#pragma once

#include <array>
#include <cstdint>

namespace qel {

inline constexpr int kIconCount = 31;
inline constexpr int kIconWidth = 8;
inline constexpr int kIconHeight = 16;

// 16 rows of one byte, most significant bit leftmost.
using IconGlyph = std::array<uint8_t, kIconHeight>;

// Glyph i is the icon of code i + 1.
extern const std::array<IconGlyph, kIconCount> kIconFont;

// The icons the toolkit itself draws.
enum IconCode : int {
    kIconProgramMenu = 1, // title of the first pull-down menu
    kIconMoreAbove = 2,   // upward triangle
    kIconMoreBelow = 3,   // downward triangle
    kIconCircle = 4,      // an option that is on
    kIconCross = 5,       // an option that is off
    kIconCheckMark = 6,
    kIconBoxOff = 10,
    kIconBoxOn = 11,
};

// The icon of a code 1..31; null for any other code.
const IconGlyph* getIconGlyph(int code);

// Three dots on the baseline: two pixel rows, dots two pixels wide at columns 2, 7 and 12.
inline constexpr int kEllipsisSize = 16;
using EllipsisGlyph = std::array<uint8_t, 2 * kEllipsisSize>;
constexpr EllipsisGlyph makeEllipsisGlyph() {
    EllipsisGlyph glyph{};
    // Columns 2-3, 7-8 and 12-13 of a 16-pixel row: 0011 0001 1000 1100.
    for (int row : {13, 14}) {
        glyph[static_cast<std::size_t>(2 * row)] = 0x31;
        glyph[static_cast<std::size_t>(2 * row + 1)] = 0x8C;
    }
    return glyph;
}
inline constexpr EllipsisGlyph kEllipsisGlyph = makeEllipsisGlyph();

} // namespace qel
