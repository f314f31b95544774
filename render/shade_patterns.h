// The dot patterns of shaded boxes: nine densities for the screen and preview, for printers below
// 300 dpi, from 300 to 599, from 600 to 999 and from 1000 dpi, one for each ten percent of shade,
// and the pattern of the dashed band that shades of 101 to 110 percent draw.
#pragma once

#include <array>
#include <cstdint>

namespace qel {

struct ShadePattern {
    int size = 8; // rows and columns
    // Row r's bits, most significant leftmost, in the first (size + 7) / 8 bytes of rows[r].
    const std::array<uint8_t, 3>* rows = nullptr;

    bool isSet(int x, int y) const {
        const int cx = ((x % size) + size) % size;
        const int cy = ((y % size) + size) % size;
        return rows[cy][static_cast<std::size_t>(cx / 8)] & (0x80 >> (cx % 8));
    }
};

// The pattern of a shade percentage (1 to 90) at the given output: mode 0 or 1 screen and preview,
// else the printer's resolution decides.
ShadePattern getShadePattern(int percent, bool screen, int dpi);
ShadePattern getDashPattern();

} // namespace qel
