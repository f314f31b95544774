#include "gfx/palette.h"

#include "gfx/graphics.h"

#include <algorithm>
#include <cmath>

namespace qel {

namespace {

constexpr uint32_t kWhiteRgb = 0xFFFFFF;

uint32_t shownRgb(int colour) {
    if (g_graphics.screen.planes == 1)
        return colour % 2 ? 0 : kWhiteRgb;
    return kPaletteRgb[static_cast<std::size_t>(colour & 15)];
}

// Relative luminance of an sRGB colour: the channels made linear, weighted by how bright the eye
// finds each.
double luminance(uint32_t rgb) {
    const auto linear = [](uint32_t channel) {
        const double c = static_cast<double>(channel) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16 & 0xFF) + 0.7152 * linear(rgb >> 8 & 0xFF) + 0.0722 * linear(rgb & 0xFF);
}

} // namespace

double colourContrast(int a, int b) {
    const double la = luminance(shownRgb(a));
    const double lb = luminance(shownRgb(b));
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace qel
