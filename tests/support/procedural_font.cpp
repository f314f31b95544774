/*
 * Stands in for a real font driver in tests, drawing glyphs by arithmetic instead of reading font
 * files. The callbacks look up a style's file name in one shared state, which holds the files a
 * test has described and also records the calls made. A test fills that state, registers the
 * driver, runs the font code and then inspects the counters and call lists. Stored bitmaps and
 * rendered outlines share the same drawing and delivery steps.
 */
#include "tests/support/procedural_font.h"

#include "render/fonts/glyph_cache.h"

#include <algorithm>
#include <cstring>

namespace qel::test {

namespace {

ProceduralFontState g_state;

ProceduralFontFile* fileOf(const FontStyle* style) {
    auto it = g_state.files.find(style->fileName.data());
    return it == g_state.files.end() ? nullptr : &it->second;
}

// Code 32 has no glyph even when a range covers it; with no ranges listed, every other code has
// one. Both ends of a range are included.
bool hasGlyph(const ProceduralFontFile& file, TextCode code) {
    if (code == 32)
        return false;
    if (file.glyphRanges.empty())
        return true;
    return std::any_of(file.glyphRanges.begin(), file.glyphRanges.end(),
                       [&](const auto& r) { return code >= r.first && code <= r.second; });
}

// Copies a drawn glyph where the font manager expects it: the primary glyph buffer, or the
// driver's own memory.
bool deliver(const GlyphImage& drawn, const std::vector<uint8_t>& bits, bool driverMemory, GlyphImage* out) {
    uint8_t* to;
    if (driverMemory) {
        // The caller's bits are a local vector, so the state keeps a copy that outlives the call.
        // The next glyph delivered this way replaces it.
        g_state.driverBits = bits;
        to = g_state.driverBits.data();
    } else {
        to = requestGlyphBuffer(kPrimaryGlyphBuffer, bits.size());
        if (!to)
            return false;
        std::memcpy(to, bits.data(), bits.size());
    }
    *out = drawn;
    out->bits = to;
    return true;
}

void shutDown(FontDriver*) {
    ++g_state.shutDowns;
}

int openFontFile(FontStyle* style, const char*) {
    ++g_state.opens;
    ProceduralFontFile* file = fileOf(style);
    // An unknown name fails with 99 and a described file can force its own nonzero result. Either
    // way the open is counted but the style is left unfilled.
    if (!file)
        return 99;
    if (file->openResult != 0)
        return file->openResult;
    style->em = file->em;
    style->widthRanges = file->widths;
    style->outlineSizes = file->outlineSizes;
    style->bitmapSizes = file->bitmapSizes;
    return 0;
}

void closeTypeface(FontStyle*) {
    ++g_state.closes;
}

bool getStoredBitmap(FontStyle* style, TextCode code, int sizeIndex, GlyphImage* out, int* flags) {
    ProceduralFontFile* file = fileOf(style);
    if (!file || sizeIndex < 0 || static_cast<std::size_t>(sizeIndex) >= style->bitmapSizes.size())
        return false;
    int size = style->bitmapSizes[static_cast<std::size_t>(sizeIndex)];
    // Recorded before the glyph check, so a request for a missing glyph is logged too, while one
    // with a bad index is not.
    g_state.bitmapCalls.push_back({style->fileName.data(), sizeIndex, size, 100});
    if (!hasGlyph(*file, code))
        return false;
    std::vector<uint8_t> bits;
    GlyphImage drawn = drawProceduralGlyph(code, size, 100, bits);
    *flags = (file->driverMemory ? kGlyphDriverMemory : 0) | (file->noBaseline ? kGlyphNoBaseline : 0);
    return deliver(drawn, bits, file->driverMemory, out);
}

bool renderGlyph(FontStyle* style, TextCode code, int outlineIndex, int pixelSize, int widthRatio, int* styleBits,
                 GlyphImage* out, int* flags) {
    ProceduralFontFile* file = fileOf(style);
    if (!file || outlineIndex < 0 || static_cast<std::size_t>(outlineIndex) >= style->outlineSizes.size())
        return false;
    g_state.outlineCalls.push_back({style->fileName.data(), outlineIndex, pixelSize, widthRatio});
    if (!hasGlyph(*file, code))
        return false;
    std::vector<uint8_t> bits;
    GlyphImage drawn = drawProceduralGlyph(code, pixelSize, widthRatio, bits);
    *styleBits &= ~file->appliedEffects;
    *flags = file->noBaseline ? kGlyphNoBaseline : 0;
    return deliver(drawn, bits, false, out);
}

void preload(FontStyle* style, int sizeIndex, int keep) {
    // Shares the record layout of the glyph calls: the size is 0 and `keep` takes the place of the
    // width ratio.
    g_state.preloads.push_back({style->fileName.data(), sizeIndex, 0, keep});
}

} // namespace

ProceduralFontState& proceduralFont() {
    return g_state;
}

void resetProceduralFont() {
    // Assigns in place, so the driver's `ctx` and references from proceduralFont() stay valid,
    // while the described files and recorded calls are dropped.
    g_state = ProceduralFontState{};
}

const char* initProceduralDriver(FontDriver* driver) {
    if (g_state.initError)
        return g_state.initError;
    driver->ctx = &g_state;
    driver->shutDown = shutDown;
    driver->openFontFile = openFontFile;
    driver->closeTypeface = closeTypeface;
    driver->getStoredBitmap = getStoredBitmap;
    driver->renderGlyph = renderGlyph;
    driver->preload = preload;
    return nullptr;
}

void registerProceduralDriver() {
    registerBuiltinFontDriver(kProceduralDriverFile, initProceduralDriver);
}

GlyphImage drawProceduralGlyph(TextCode code, int size, int ratio, std::vector<uint8_t>& bits) {
    // Size 20 at ratio 100 gives 10 by 20 pixels, in rows of 2 bytes, 40 bytes in all.
    const int width = std::max(1, size * ratio / 200), height = std::max(1, size);
    const int rowBytes = (width + 7) / 8;
    bits.assign(static_cast<std::size_t>(rowBytes * height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool frame = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            // The pattern depends on the code modulo 7, so 65 and 72 look alike at the same size.
            bool inside = (x * 3 + y * 5 + code) % 7 == 0;
            if (frame || inside)
                bits[static_cast<std::size_t>(y * rowBytes + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    return {1, size * 4 / 5, width, height, nullptr};
}

WidthRange singleWidthRange(TextCode first, TextCode last, int16_t width) {
    WidthRange range;
    range.first = first;
    range.last = last;
    range.kind = kWidthSingle;
    range.widths = {width};
    return range;
}

WidthRange perCodeWidthRange(TextCode first, std::vector<int16_t> widths) {
    WidthRange range;
    range.first = first;
    // The last code is included: three widths from 65 end at 67. The count must be read before the
    // vector is moved below.
    range.last = static_cast<TextCode>(first + widths.size() - 1);
    range.kind = kWidthPerCode;
    range.widths = std::move(widths);
    return range;
}

} // namespace qel::test
