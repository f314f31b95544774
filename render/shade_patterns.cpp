/*
 * Picks a repeating dot pattern for a shade percentage and an output resolution. Fixed 8 x 8
 * tables serve the screen and printers below 600 dpi; the 12 x 12 and 20 x 20 cells for finer
 * printers are computed. All sets share one three-byte row form and live in function-local statics
 * built on first use, and the returned ShadePattern only points into them.
 */
#include "render/shade_patterns.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <numeric>

namespace qel {

namespace {

using Rows8 = std::array<uint8_t, 8>;

constexpr std::array<Rows8, 9> kScreenPatterns = {{
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},
    {0xCC, 0x00, 0x33, 0x00, 0xCC, 0x00, 0x33, 0x00},
    {0x88, 0x88, 0x22, 0x22, 0x88, 0x88, 0x22, 0x22},
    {0xCC, 0x88, 0x33, 0x22, 0xCC, 0x88, 0x33, 0x22},
    {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33},
    {0x33, 0xFF, 0xCC, 0xFF, 0x33, 0xFF, 0xCC, 0xFF},
    {0x77, 0x77, 0xDD, 0xDD, 0x77, 0x77, 0xDD, 0xDD},
    {0x77, 0xFF, 0xDD, 0xFB, 0x77, 0xFF, 0xDD, 0xFF},
    {0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF},
}};

constexpr std::array<Rows8, 9> kLowResPatterns = {{
    {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00},
    {0xC0, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00},
    {0xC0, 0x80, 0x00, 0x00, 0x0C, 0x08, 0x00, 0x00},
    {0xC0, 0xC0, 0x00, 0x00, 0x0C, 0x0C, 0x00, 0x00},
    {0x40, 0xE0, 0x40, 0x00, 0x04, 0x0E, 0x04, 0x00},
    {0xE0, 0xE0, 0x00, 0x00, 0x0E, 0x0E, 0x00, 0x00},
    {0xE0, 0xE0, 0xE0, 0x00, 0x0E, 0x0E, 0x0E, 0x00},
    {0x60, 0xF0, 0xF0, 0x60, 0x06, 0x0F, 0x0F, 0x06},
    {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F},
}};

constexpr std::array<Rows8, 9> kMidResPatterns = {{
    {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00},
    {0xC0, 0x80, 0x00, 0x00, 0x0C, 0x08, 0x00, 0x00},
    {0x40, 0xE0, 0x40, 0x00, 0x04, 0x0E, 0x04, 0x00},
    {0xE0, 0xE0, 0xE0, 0x00, 0x0E, 0x0E, 0x0E, 0x00},
    {0x60, 0xF0, 0xF0, 0x60, 0x06, 0x0F, 0x0F, 0x06},
    {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F},
    {0xF9, 0xF0, 0xF0, 0xF9, 0x9F, 0x0F, 0x0F, 0x1F},
    {0xF8, 0xF8, 0xF8, 0xFF, 0x8F, 0x8F, 0x8F, 0xFF},
    {0xF9, 0xF9, 0xF9, 0xFF, 0x9F, 0x9F, 0x9F, 0xFF},
}};

constexpr Rows8 kDash = {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F};

// Patterns in the three-byte row form ShadePattern reads.
template <std::size_t Size>
struct PatternSet {
    // Indexed by density, row, then byte. The zero initialiser matters: makeClusteredPatterns only
    // sets bits, and widen fills only byte 0.
    std::array<std::array<std::array<uint8_t, 3>, Size>, 9> rows{};
};

PatternSet<8> widen(const std::array<Rows8, 9>& patterns) {
    PatternSet<8> set;
    for (std::size_t n = 0; n < 9; ++n)
        for (std::size_t r = 0; r < 8; ++r)
            set.rows[n][r][0] = patterns[n][r];
    return set;
}

// High resolutions: clustered dots that grow from the cell's centre and its corners (two dots
// per cell, as the 8 x 8 patterns have), so density rises with the pattern number.
template <std::size_t Size>
PatternSet<Size> makeClusteredPatterns() {
    constexpr int size = static_cast<int>(Size);
    std::array<int, Size * Size> order{};
    std::iota(order.begin(), order.end(), 0);
    auto distance = [](int cell) {
        const int x = cell % size, y = cell / size, half = size / 2;
        // Distance to the nearer of the two dot centres: (h/2, h/2) and (h/2 + h, h/2 + h) mod size.
        auto d = [&](int cx, int cy) {
            int dx = std::abs(x - cx), dy = std::abs(y - cy);
            // Distances wrap round the cell's edges because the pattern tiles: at size 12, x 0 is
            // 3 away from the centre at 9, not 9.
            dx = std::min(dx, size - dx);
            dy = std::min(dy, size - dy);
            return dx * dx + dy * dy;
        };
        // Scaling by the cell count leaves room for the cell number as a tie-breaker, so no two
        // keys are equal and the unstable std::sort gives one fixed order.
        return std::min(d(half / 2, half / 2), d(half / 2 + half, half / 2 + half)) * size * size + cell;
    };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return distance(a) < distance(b); });
    PatternSet<Size> set;
    for (std::size_t n = 0; n < 9; ++n) {
        // Each density takes a longer prefix of the same order, so a darker pattern keeps the dots
        // of the lighter ones. At size 12 the count runs from 144 * 1 / 10 = 14 to 144 * 9 / 10 =
        // 129.
        const std::size_t dots = Size * Size * (n + 1) / 10;
        for (std::size_t i = 0; i < dots; ++i) {
            const int cell = order[i];
            const int x = cell % size, y = cell / size;
            set.rows[n][static_cast<std::size_t>(y)][static_cast<std::size_t>(x / 8)] |=
                static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return set;
}

// The result points into the set, so the set must outlive it; n must be 0 to 8.
template <std::size_t Size>
ShadePattern patternOf(const PatternSet<Size>& set, int n) {
    return ShadePattern{static_cast<int>(Size), set.rows[static_cast<std::size_t>(n)].data()};
}

} // namespace

ShadePattern getShadePattern(int percent, bool screen, int dpi) {
    static const PatternSet<8> screenSet = widen(kScreenPatterns);
    static const PatternSet<8> lowSet = widen(kLowResPatterns);
    static const PatternSet<8> midSet = widen(kMidResPatterns);
    static const PatternSet<12> highSet = makeClusteredPatterns<12>();
    static const PatternSet<20> finestSet = makeClusteredPatterns<20>();
    // Rounds up to the next ten: 10 gives 0, 11 gives 1, 90 gives 8. The clamp keeps percentages
    // outside 1 to 90 within the nine entries.
    const int n = std::clamp((percent + 9) / 10 - 1, 0, 8);
    if (screen)
        return patternOf(screenSet, n);
    if (dpi < 300)
        return patternOf(lowSet, n);
    if (dpi < 600)
        return patternOf(midSet, n);
    if (dpi < 1000)
        return patternOf(highSet, n);
    return patternOf(finestSet, n);
}

ShadePattern getDashPattern() {
    // A PatternSet has nine slots, so the one dash pattern fills them all and slot 0 is used.
    static const PatternSet<8> dashSet = widen({{kDash, kDash, kDash, kDash, kDash, kDash, kDash, kDash, kDash}});
    return patternOf(dashSet, 0);
}

} // namespace qel
