// The records fonts, glyphs and their callers share: the key of a glyph, a rendered glyph bitmap,
// and the fields of a character shape that widths and glyphs depend on.
#pragma once

#include "core/shape_pool.h"

#include <array>
#include <cstdint>

namespace qel {

// One script group per font and width ratio, as in a character shape; attribute bits are CharAttr.
inline constexpr int kLanguageCount = kScriptGroups;
// The attributes that change a glyph's bitmap: everything but underline.
inline constexpr uint8_t kGlyphStyleMask = 0x7B;

// What the font code reads of a character shape: size in document units, and per language
// (script group) the registered-font number and the width ratio in percent. The document
// model's character shape carries these fields; until it exists callers fill this record.
struct GlyphShape {
    int32_t size = 250;
    std::array<uint8_t, kLanguageCount> fonts{};
    std::array<uint8_t, kLanguageCount> ratios{100, 100, 100, 100, 100, 100, 100};
    uint8_t colour = 0; // character colour 0-7
    uint8_t attributes = 0;
};

// The key of a glyph. Built from a shape its font is the registered-font number; inside the glyph
// cache and its file it is the family number of that font's family, so that every name of one
// family shares glyphs. Its file form is these 8 bytes, little-endian.
struct GlyphKey {
    uint8_t font = 0;
    uint8_t style = 0; // attributes & kGlyphStyleMask
    uint16_t code = 0;
    int16_t size = 0;  // pixels of the output device
    uint8_t ratio = 0; // width ratio in percent, at most 255
    uint8_t reserved = 0;

    bool operator==(const GlyphKey&) const = default;
};

// A 1-bit glyph: rows of (width + 7) / 8 bytes, most significant bit leftmost. The top row is
// drawn yOffset rows above the baseline, the left column xOffset columns right of the pen.
struct GlyphImage {
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* bits = nullptr; // null: no bitmap
};

// Flags a font driver returns with a glyph.
enum GlyphFlag : int {
    kGlyphNoBaseline = 0x20,   // the glyph has no baseline offset to correct
    kGlyphDriverMemory = 0x40, // the bits lie in memory the driver keeps; not to be cached as they are
};

// The fields of a document character shape that widths and glyphs depend on.
inline GlyphShape glyphShapeOf(const CharShape& shape) {
    GlyphShape glyph;
    glyph.size = shape.size;
    glyph.fonts = shape.fonts;
    glyph.ratios = shape.widthRatios;
    glyph.colour = shape.charColour;
    glyph.attributes = shape.attributes;
    return glyph;
}

} // namespace qel
