// The sixteen colours of the screen as every video driver shows them, and how well one reads on
// another.
#pragma once

#include <array>
#include <cstdint>

namespace qel {

// The 16 colours of a PC display as 0xRRGGBB.
inline constexpr std::array<uint32_t, 16> kPaletteRgb = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

// The contrast that text needs to read on its background: 4.5 to 1, as the web's accessibility
// guidelines ask of ordinary text.
inline constexpr double kReadableContrast = 4.5;

// The contrast ratio (1 to 21) of two colour numbers as the current screen shows them: the
// lighter colour's relative luminance plus 0.05 over the darker one's plus 0.05. A screen of one
// plane shows even numbers white and odd ones black.
double colourContrast(int a, int b);

} // namespace qel
