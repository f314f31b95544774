// Font descriptions for the font writer that the font reader's tests and the fuzz seed writer share.
// Header-only: only the binaries that include it link the font writer.
#pragma once

#include "devtools/font_writer.h"
#include "render/fonts/font_manager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel::test {

// A 1-bit glyph bitmap of whole-byte rows, every byte the fill.
inline std::vector<uint8_t> glyphRows(int width, int height, uint8_t fill) {
    return std::vector<uint8_t>(static_cast<std::size_t>((width + 7) / 8 * height), fill);
}

// A Hangul font whose syllables are composed of jamo bitmaps: every initial, medial and final jamo
// has one variant, a glyph of one row at its own height; `lookup` chooses whether the components move.
inline fontwriter::FontDescription composedSampleFont(int lookup, const std::string& familyName,
                                                      const std::string& fontName) {
    using namespace fontfile;
    using namespace fontwriter;
    FontDescription f;
    f.familyName = familyName;
    f.fontName = fontName;
    f.languageMask = 1 << kLangHangul;
    f.widths.push_back({0x8000, 0xFFFF, 0, {1000}});
    ComposedTable t;
    for (auto& counts : t.variantCounts)
        counts.fill(1);
    t.variants.assign(3, 0);
    if (lookup == kLookupComposedMoved) {
        t.dx = {0, 2, 4};
        t.dy = {0, -1, -2};
    }
    Group g;
    g.flags = static_cast<uint16_t>(lookup);
    g.first = 0x8000;
    g.last = 0xFFFF;
    g.tableNumber = 7;
    g.tableBody = composedTable(t);
    // Glyphs: 32 initials, 32 medials, 32 finals; glyph k is an 8 x 1 row holding the value k.
    for (int k = 0; k < 96; ++k)
        g.glyphs.push_back({true, {0, 8, 8, 1}, {static_cast<uint8_t>(k)}});
    f.sizes = {SizeClass{8, kSizeKindBitmap, {g}}};
    return f;
}

} // namespace qel::test
