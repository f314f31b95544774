/*
 * Finds or builds the 1-bit bitmap of a character. renderGlyphFor walks a family and its fallbacks
 * and tries in each style file a stored bitmap of the exact size, then the outlines, then a stored
 * bitmap brought to size by scaleGlyph; if none serves, the missing-glyph box is scaled instead.
 * The offsets are corrected next, and synthStyle adds the effects the file did not supply. Each
 * rebuild takes its source from outside the primary glyph buffer and builds its result inside it,
 * so a later glyph may overwrite the bits of an earlier one.
 */
#include "render/fonts/glyph_render.h"

#include "base/length_units.h"
#include "gfx/raster_ops.h"
#include "render/fonts/glyph_cache.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace qel {

namespace {

constexpr int kMissingGlyphSide = 32;
constexpr int kMissingGlyphRowBytes = kMissingGlyphSide / 8;

// Built once; never written, though GlyphImage hands out a writable pointer.
uint8_t* missingGlyphBits() {
    // The bits are only ever ORed in, so the array has to start zeroed. Pixel x = 9 of row y is
    // mask 0x40 in byte y * 4 + 1.
    static uint8_t bits[kMissingGlyphRowBytes * kMissingGlyphSide] = {};
    static bool built = false;
    if (!built) {
        for (int y = 0; y < kMissingGlyphSide; ++y)
            for (int x = 0; x < kMissingGlyphSide; ++x)
                if (x < 2 || x > 29 || y < 2 || y > 29 || x == y || x == 31 - y)
                    bits[y * kMissingGlyphRowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        built = true;
    }
    return bits;
}

// Rounds towards minus infinity where plain division rounds towards zero: -7 / 2 gives -3, this
// gives -4. Offsets left of the pen or below the baseline thus round the same way as the others. b
// must not be zero.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int32_t clampToInt32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::size_t rowBytes(int width) {
    return static_cast<std::size_t>((width + 7) / 8);
}

bool hasBits(const GlyphImage& g) {
    return g.bits && g.width > 0 && g.height > 0;
}

// The source of a rebuild in the primary buffer must be moved aside first, since the new bitmap
// is built there. Null when the secondary buffer cannot hold it.
const uint8_t* sourceOutOfPrimary(const GlyphImage& g) {
    if (!isInGlyphBuffer(g.bits, kPrimaryGlyphBuffer))
        return g.bits;
    std::size_t bytes = rowBytes(g.width) * static_cast<std::size_t>(g.height);
    uint8_t* aside = requestGlyphBuffer(kSecondaryGlyphBuffer, bytes);
    if (aside)
        std::memcpy(aside, g.bits, bytes);
    return aside;
}

// A cleared bitmap of width x height in the primary buffer, or null.
uint8_t* newPrimaryBitmap(int width, int height) {
    std::size_t bytes = rowBytes(width) * static_cast<std::size_t>(height);
    uint8_t* bits = requestGlyphBuffer(kPrimaryGlyphBuffer, bytes);
    if (bits)
        std::memset(bits, 0, bytes);
    return bits;
}

bool bitAt(const uint8_t* row, int x) {
    return (row[x >> 3] >> (7 - (x & 7)) & 1) != 0;
}

// Index of the first size at least `size`, else the last one.
int firstSizeAtLeast(const std::vector<int32_t>& sizes, int size) {
    // Takes the first match in list order, which is the nearest larger size only when the list
    // ascends. An empty list gives -1, so callers check for that before using the index.
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i] >= size)
            return static_cast<int>(i);
    return static_cast<int>(sizes.size()) - 1;
}

struct Attempt {
    GlyphImage image;
    int flags = 0;
};

bool tryStoredBitmap(FontStyle& q, TextCode code, int index, Attempt& out) {
    // Clears what an earlier failed attempt may have left in the image and flags. A driver without
    // this operation counts as a failed attempt.
    out = Attempt{};
    return q.driver->getStoredBitmap && q.driver->getStoredBitmap(&q, code, index, &out.image, &out.flags);
}

bool tryOutline(FontStyle& q, TextCode code, int index, int size, int ratio, int* effects, Attempt& out) {
    out = Attempt{};
    return q.driver->renderGlyph &&
           q.driver->renderGlyph(&q, code, index, size, ratio, effects, &out.image, &out.flags);
}

} // namespace

GlyphImage getMissingGlyph() {
    return {2, 30, kMissingGlyphSide, kMissingGlyphSide, missingGlyphBits()};
}

// Scales by b / a vertically and c / g horizontally, all in integers. Halving the box (36 to 18,
// ratio 100) gives c = 1800 and g = 3600, so its offsets 2 and 30 become 1 and 15. A target size
// of 0 is allowed and collapses the glyph into one pixel. With invalid arguments only the bits
// change; the metrics stay unscaled.
void scaleGlyph(GlyphImage& glyph, int fromSize, int toSize, int ratio) {
    if (fromSize <= 0 || toSize < 0 || ratio < 0) {
        glyph.bits = nullptr;
        return;
    }
    const int64_t a = fromSize, b = toSize;
    const int64_t c = static_cast<int64_t>(ratio) * b, g = 100 * a;
    const int64_t newX = floorDiv(c * glyph.xOffset, g);
    // The part of the scaled offset lost by rounding, in [0, g). Adding it to every column keeps
    // the pixels aligned with the exact offset and not with the rounded one; m does the same for
    // rows.
    const int64_t o = c * glyph.xOffset - newX * g;
    // Negated because rows count downwards while yOffset counts upwards; flooring here therefore
    // rounds the top edge up.
    const int64_t h = -b * glyph.yOffset;
    const int64_t m = h - floorDiv(h, a) * a;
    // The extra column and row make room for the end of the last source pixel, so no write below
    // needs a bounds check. Even at an unchanged size the 32-pixel box becomes 33 wide and 33
    // high.
    const int64_t newWidth = (o + c * glyph.width) / g + 1;
    const int64_t newHeight = (m + b * glyph.height) / a + 1;
    const int64_t bytes = (newWidth + 7) / 8 * newHeight;

    const GlyphImage source = glyph;
    // The metrics are stored before the bitmap is considered, so a glyph without bits, or one too
    // large to build, still reports its scaled size.
    glyph.xOffset = clampToInt32(newX);
    glyph.yOffset = clampToInt32(-floorDiv(h, a));
    glyph.width = clampToInt32(newWidth);
    glyph.height = clampToInt32(newHeight);
    if (!hasBits(source) || newWidth <= 0 || newHeight <= 0 || bytes > static_cast<int64_t>(kMaxScaledGlyphBytes)) {
        glyph.bits = nullptr;
        return;
    }
    const uint8_t* from = sourceOutOfPrimary(source);
    uint8_t* to = from ? newPrimaryBitmap(glyph.width, glyph.height) : nullptr;
    glyph.bits = to;
    if (!to)
        return;

    const std::size_t fromRow = rowBytes(source.width), toRow = rowBytes(glyph.width);
    // True when either direction grows, since a source pixel may then cover several target pixels.
    // Otherwise each set pixel maps to a single target pixel.
    const bool enlarging = a < b || g < c;
    std::vector<uint8_t> line;
    if (enlarging) {
        try {
            line.resize(toRow);
        } catch (const std::bad_alloc&) {
            glyph.bits = nullptr;
            return;
        }
    }
    for (int i = 0; i < source.height; ++i) {
        const uint8_t* row = from + static_cast<std::size_t>(i) * fromRow;
        if (std::all_of(row, row + fromRow, [](uint8_t v) { return v == 0; }))
            continue;
        const int64_t y0 = (m + b * i) / a;
        if (!enlarging) {
            uint8_t* target = to + static_cast<std::size_t>(y0) * toRow;
            for (int j = 0; j < source.width; ++j)
                if (bitAt(row, j)) {
                    // Neighbours that meet in one target pixel are ORed together, so thin strokes
                    // survive shrinking: at half size columns 2 and 3 both land in column 1.
                    int64_t x = (o + c * j) / g;
                    target[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                }
            continue;
        }
        std::fill(line.begin(), line.end(), 0);
        for (int j = 0; j < source.width; ++j)
            if (bitAt(row, j)) {
                // A pixel reaches to where the next one starts, leaving no gaps: from 20 to 30 at
                // ratio 100 and offset 0, column 0 fills column 0 and column 1 fills 1 and 2. The
                // minimum of one pixel matters when the height grows while the width shrinks.
                int64_t x0 = (o + c * j) / g, x1 = (o + c * (j + 1)) / g;
                setSpan(line.data(), static_cast<int>(x0), static_cast<int>(std::max<int64_t>(1, x1 - x0)));
            }
        const int64_t y1 = std::max(y0 + 1, (m + b * (i + 1)) / a);
        for (int64_t y = y0; y < y1; ++y)
            orSpan(to + static_cast<std::size_t>(y) * toRow, 0, glyph.width, line.data());
    }
}

// Works in two stages, bold and italic first, so that outline and shadow follow the already
// thickened and slanted shape. On failure the bits become null.
void synthStyle(GlyphImage& glyph, int effects, int size, int ratio) {
    if (!hasBits(glyph))
        return;
    if (effects & (kAttrItalic | kAttrBold)) {
        const bool italic = (effects & kAttrItalic) != 0;
        // Bold widens by size * ratio / 2000 columns: 2 for size 40 at ratio 100.
        const int extra = (effects & kAttrBold) ? mulDivRound(size, ratio, 2000) : 0;
        // Must be at least the largest shift used in the loop below, or the top rows would run
        // past the row end. Height 20 gives 5 for both.
        const int slant = italic ? (glyph.height + 2) / 4 : 0;
        const int width = glyph.width, height = glyph.height;
        const int newWidth = width + extra + slant;
        const uint8_t* from = sourceOutOfPrimary(glyph);
        uint8_t* to = from ? newPrimaryBitmap(newWidth, height) : nullptr;
        if (!to) {
            glyph.bits = nullptr;
            return;
        }
        const std::size_t fromRow = rowBytes(width), toRow = rowBytes(newWidth);
        for (int fromBottom = 0; fromBottom < height; ++fromBottom) {
            const int r = height - 1 - fromBottom;
            // Italic leans one more column after the second row from the bottom and after every
            // fourth row from there.
            const int shift = italic && fromBottom >= 2 ? 1 + (fromBottom - 2) / 4 : 0;
            // Bold is the row drawn extra + 1 times, each copy one column further right; without
            // bold it is drawn once.
            for (int k = 0; k <= extra; ++k)
                orSpan(to + static_cast<std::size_t>(r) * toRow, shift + k, width,
                       from + static_cast<std::size_t>(r) * fromRow);
        }
        // The italic term keeps the lean centred on the baseline: with yOffset 15 and height 20,
        // five rows lie below it and (15 - 20 + 2) >> 2 moves the glyph one column left.
        glyph.xOffset =
            mulDivRound(glyph.xOffset, width + extra, width) + (italic ? (glyph.yOffset - height + 2) >> 2 : 0);
        glyph.width = newWidth;
        glyph.bits = to;
    }
    if (effects & (kAttrOutline | kAttrShadow)) {
        const bool outline = (effects & kAttrOutline) != 0, shadow = (effects & kAttrShadow) != 0;
        const int width = glyph.width, height = glyph.height;
        int dx = 0, dy = 0, newWidth = width, newHeight = height;
        if (shadow) {
            dy = (size + 8) / 16;
            dx = mulDivRound(size, ratio, 1600);
            newWidth += dx;
            newHeight += dy;
        }
        // Outline needs a margin of one pixel on each side, but a shadow offset already provides
        // the far one. Size 32 at ratio 100 with both effects gives dx = dy = 2, then 3 more
        // columns and rows, and a shadow drawn at 3, 3.
        if (outline) {
            newWidth += dx ? 1 : 2;
            newHeight += dy ? 1 : 2;
            if (shadow) {
                ++dx;
                ++dy;
            }
        }
        const uint8_t* from = sourceOutOfPrimary(glyph);
        uint8_t* to = from ? newPrimaryBitmap(newWidth, newHeight) : nullptr;
        if (!to) {
            glyph.bits = nullptr;
            return;
        }
        const std::size_t fromRow = rowBytes(width), toRow = rowBytes(newWidth);
        auto target = [&](int r) { return to + static_cast<std::size_t>(r) * toRow; };
        for (int r = 0; r < height; ++r) {
            const uint8_t* row = from + static_cast<std::size_t>(r) * fromRow;
            if (outline) {
                // Four copies, one pixel left, right, up and down of the letter's place at column
                // 1, row 1.
                orSpan(target(r + 1), 0, width, row);
                orSpan(target(r + 1), 2, width, row);
                orSpan(target(r), 1, width, row);
                orSpan(target(r + 2), 1, width, row);
            }
            if (shadow)
                orSpan(target(r + dy), dx, width, row);
        }
        // The letter itself stays blank: outline keeps its contour, shadow what lies outside it.
        const int k = outline ? 1 : 0;
        // Needs its own pass: blanking inside the loop above would let the copies of later rows
        // fill the letter again.
        for (int r = 0; r < height; ++r)
            andNotSpan(target(r + k), k, width, from + static_cast<std::size_t>(r) * fromRow);
        // The letter now sits one pixel inside the bitmap, so the offsets move out by one to keep
        // it in place.
        if (outline) {
            glyph.xOffset -= 1;
            glyph.yOffset += 1;
        }
        glyph.width = newWidth;
        glyph.height = newHeight;
        glyph.bits = to;
    }
}

bool renderGlyphFor(FontFamily* family, int styleBits, TextCode code, int size, int ratio, GlyphImage* out, int* flags,
                    bool* changed) {
    *flags = 0;
    *changed = false;
    if (code == 32 || size < 0)
        return false;
    int shift = 0;
    // The shift comes from the full size, so it is taken before the size is reduced. Superscript
    // at size 40 is raised by 20 and drawn at 26; subscript is lowered by 4. Superscript wins when
    // both are set.
    if (styleBits & kAttrSuperscript) {
        shift = (size + 1) / 2;
        size = mulDivRound(size, 16, 25);
    } else if (styleBits & kAttrSubscript) {
        shift = -((size + 5) / 10);
        size = mulDivRound(size, 16, 25);
    }
    styleBits &= ~(kAttrSuperscript | kAttrSubscript);
    const int language = getCodeLang(code);
    const auto& order = kStyleOrder[static_cast<std::size_t>(styleBits & 3)];

    Attempt got;
    bool found = false, scaled = false, noted = false;
    int effects = 0, usedRatio = ratio;
    int64_t notedWidth = 0, notedEm = 0;
    for (FontFamily* f = family; f && !found; f = getNextFallbackFamily(language, f)) {
        for (int s : order) {
            FontStyle* q = f->styles[static_cast<std::size_t>(s)].get();
            if (!q)
                continue;
            int width = 0;
            const bool knows = findStyleCharWidth(*q, code, &width);
            // A file that lacks the glyph but knew its width sets the advance; glyphs from later
            // files are squeezed to it.
            int r = ratio;
            // Compares the two widths relative to their em: a noted 500 of 1000 against 1000 of
            // 1000 here turns ratio 100 into 50.
            if (noted && knows && width != 0)
                r = clampToInt32(static_cast<int64_t>(ratio) * notedWidth * q->em / (notedEm * width));
            // Styles the file already has are not applied a second time.
            int remaining = styleBits & ~q->styleNumber;
            const auto& bitmaps = q->bitmapSizes;
            const auto& outlines = q->outlineSizes;

            // A stored bitmap can be used untouched only at ratio 100; any other ratio leaves it
            // to the scaling branch below.
            if (r == 100) {
                auto exact = std::find(bitmaps.begin(), bitmaps.end(), size);
                if (exact != bitmaps.end() && tryStoredBitmap(*q, code, static_cast<int>(exact - bitmaps.begin()), got))
                    found = true;
            }
            if (!found && !outlines.empty()) {
                const int last = static_cast<int>(outlines.size()) - 1;
                // The driver may change this value, so every attempt starts from a fresh copy, and
                // only the successful one decides what is left to synthesise.
                int handedBack = remaining;
                found = tryOutline(*q, code, firstSizeAtLeast(outlines, size), size, r, &handedBack, got);
                for (int i = last; !found && i >= 0; --i) {
                    handedBack = remaining;
                    found = tryOutline(*q, code, i, size, r, &handedBack, got);
                }
                if (found)
                    remaining = handedBack;
            }
            if (!found && !bitmaps.empty()) {
                int index = firstSizeAtLeast(bitmaps, size);
                found = tryStoredBitmap(*q, code, index, got);
                for (int i = static_cast<int>(bitmaps.size()) - 1; !found && bitmaps.size() > 1 && i >= 0; --i) {
                    index = i;
                    found = tryStoredBitmap(*q, code, i, got);
                }
                if (found) {
                    scaleGlyph(got.image, bitmaps[static_cast<std::size_t>(index)], size, r);
                    scaled = true;
                }
            }
            if (found) {
                effects = remaining;
                usedRatio = r;
                break;
            }
            if (!noted && knows) {
                noted = true;
                notedWidth = width;
                notedEm = q->em;
            }
        }
    }
    if (!found) {
        // The box takes the noted advance too: 500 of 1000 at ratio 100 makes it half as wide.
        const int r0 = noted ? clampToInt32(ratio * notedWidth / notedEm) : ratio;
        got.image = getMissingGlyph();
        got.flags = kGlyphNoBaseline;
        scaleGlyph(got.image, kMissingGlyphSize, size, r0);
        scaled = true;
        effects = 0;
    }
    GlyphImage& glyph = got.image;
    // Uses the already reduced size. This and the shift come before synthStyle, whose italic
    // offset depends on yOffset.
    if (!(got.flags & kGlyphNoBaseline))
        glyph.yOffset -= (size + 2) / 5;
    glyph.yOffset += shift;
    const int synthesised = effects & (kAttrItalic | kAttrBold | kAttrOutline | kAttrShadow);
    if (synthesised)
        synthStyle(glyph, synthesised, size, usedRatio);
    *flags = got.flags;
    *changed = scaled || synthesised != 0;
    *out = glyph;
    // The image, its metrics and the flags are handed out even when this is false. The flags are
    // the driver's own, so after a rebuild they may still name driver memory; `changed` tells the
    // two cases apart.
    return hasBits(glyph);
}

} // namespace qel
