#include "gfx/graphics.h"
#include "gfx/rect.h"
#include "render/fonts/glyph_cache.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qel {

namespace {

// The part of a 1-bit image of the given width that lies in kept (in the image's own pixels),
// each row starting on a byte again.
std::vector<uint8_t> cropBits(const uint8_t* bits, int width, const Rect& kept) {
    const int rowBytes = (width + 7) / 8;
    const int keptRowBytes = (kept.w + 7) / 8;
    std::vector<uint8_t> out(static_cast<std::size_t>(keptRowBytes * kept.h), 0);
    for (int r = 0; r < kept.h; ++r)
        for (int c = 0; c < kept.w; ++c) {
            const int from = kept.x + c;
            if (bits[(kept.y + r) * rowBytes + from / 8] & (0x80 >> (from % 8)))
                out[static_cast<std::size_t>(r * keptRowBytes + c / 8)] |= static_cast<uint8_t>(0x80 >> (c % 8));
        }
    return out;
}

} // namespace

void drawCharGlyph(TextCode code, const GlyphShape* shape, int x, int y) {
    constexpr int kFar = 1 << 29; // beyond any screen or page band
    drawCharGlyphWithin(code, shape, x, y, Rect{-kFar, -kFar, 2 * kFar, 2 * kFar});
}

void drawCharGlyphWithin(TextCode code, const GlyphShape* shape, int x, int y, const Rect& cell) {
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
    const Rect box{x + glyph->xOffset, y - glyph->yOffset, glyph->width, glyph->height};
    // Only the part within the cell is put, in the current mode: ink beyond the cell's sides, top
    // or bottom would stand over the neighbours' pixels, and in copy mode so would its background.
    const int left = std::max(box.x, cell.x), right = std::min(box.x + box.w, cell.x + cell.w);
    const int top = std::max(box.y, cell.y), bottom = std::min(box.y + box.h, cell.y + cell.h);
    if (right <= left || bottom <= top)
        return;
    const Rect part{left, top, right - left, bottom - top};
    const bool whole = part.x == box.x && part.y == box.y && part.w == box.w && part.h == box.h;
    const std::vector<uint8_t> cropped =
        whole ? std::vector<uint8_t>{}
              : cropBits(bits, glyph->width, Rect{part.x - box.x, part.y - box.y, part.w, part.h});
    const int saved = g.current.fg;
    g.current.fg = colour;
    vdPutBits(whole ? bits : cropped.data(), part.x, part.y, part.w, part.h);
    g.current.fg = saved;
}

} // namespace qel
