#include "gfx/graphics.h"
#include "render/fonts/glyph_cache.h"

#include <cstring>

namespace qel {

void drawCharGlyph(TextCode code, const GlyphShape* shape, int x, int y) {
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
    const int saved = g.current.fg;
    g.current.fg = colour;
    vdPutBits(bits, x + glyph->xOffset, y - glyph->yOffset, glyph->width, glyph->height);
    g.current.fg = saved;
}

} // namespace qel
