#include "gfx/graphics.h"
#include "render/fonts/glyph_cache.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace qel {

namespace {

// Columns first to last of a 1-bit image, each row starting on a byte again.
std::vector<uint8_t> cropColumns(const uint8_t* bits, int width, int height, int first, int last) {
    const int rowBytes = (width + 7) / 8;
    const int keptWidth = last - first + 1;
    const int keptRowBytes = (keptWidth + 7) / 8;
    std::vector<uint8_t> out(static_cast<std::size_t>(keptRowBytes * height), 0);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < keptWidth; ++c) {
            const int from = first + c;
            if (bits[r * rowBytes + from / 8] & (0x80 >> (from % 8)))
                out[static_cast<std::size_t>(r * keptRowBytes + c / 8)] |= static_cast<uint8_t>(0x80 >> (c % 8));
        }
    return out;
}

} // namespace

void drawCharGlyph(TextCode code, const GlyphShape* shape, int x, int y) {
    drawCharGlyphWithin(code, shape, x, y, INT_MIN, INT_MAX);
}

void drawCharGlyphWithin(TextCode code, const GlyphShape* shape, int x, int y, int left, int right) {
    GlyphImage* glyph = getShapeGlyph(code, shape);
    if (!glyph->bits)
        return;
    GraphicsState& g = g_graphics;
    int colour = g.docColours[static_cast<std::size_t>(shape->colour & 7)];
    const uint8_t* bits = glyph->bits;
    if (g.current.mode == kDrawGrey) {
        // A glyph already in the grey colour is thinned to every other pixel instead, so that it
        // still looks disabled.
        if (colour == g.greyColour) {
            const std::size_t rowBytes = static_cast<std::size_t>((glyph->width + 7) / 8);
            uint8_t* masked =
                requestGlyphBuffer(kSecondaryGlyphBuffer, rowBytes * static_cast<std::size_t>(glyph->height));
            if (!masked)
                return;
            for (int r = 0; r < glyph->height; ++r) {
                const uint8_t mask = r % 2 == 0 ? 0xAA : 0x55;
                for (std::size_t i = 0; i < rowBytes; ++i)
                    masked[static_cast<std::size_t>(r) * rowBytes + i] =
                        glyph->bits[static_cast<std::size_t>(r) * rowBytes + i] & mask;
            }
            bits = masked;
        }
        colour = g.greyColour;
    }
    int glyphX = x + glyph->xOffset;
    int width = glyph->width;
    std::vector<uint8_t> cropped;
    if (glyphX < left || glyphX + width - 1 > right) {
        const int first = std::max(0, left - glyphX);
        const int last = std::min(width - 1, right - glyphX);
        if (last < first)
            return;
        cropped = cropColumns(bits, width, glyph->height, first, last);
        bits = cropped.data();
        glyphX += first;
        width = last - first + 1;
    }
    const int saved = g.current.fg;
    g.current.fg = colour;
    vdPutBits(bits, glyphX, y - glyph->yOffset, width, glyph->height);
    g.current.fg = saved;
}

} // namespace qel
