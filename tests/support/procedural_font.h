// A font driver made by the tests: "font files" are descriptions held in memory (em, width
// ranges, outline and stored bitmap sizes, which codes have glyphs) and every glyph is drawn by a
// formula of its code and size, so results can be predicted and checked pixel by pixel. It counts
// what the font manager asks of it. The benchmarks use it as their font too.
#pragma once

#include "render/fonts/font_manager.h"

#include <map>
#include <string>
#include <vector>

namespace qel::test {

inline constexpr const char* kProceduralDriverFile = "proc.fdr";

struct ProceduralFontFile {
    int em = 1000;
    std::vector<WidthRange> widths;
    std::vector<int32_t> outlineSizes;
    std::vector<int32_t> bitmapSizes;
    // Codes first..last (inclusive) have glyphs; empty: every code but the blank.
    std::vector<std::pair<TextCode, TextCode>> glyphRanges;
    int openResult = 0;        // what openFontFile returns
    bool driverMemory = false; // stored bitmaps come from the driver's own memory (flag 0x40)
    int appliedEffects = 0;    // effects renderGlyph applies itself
    bool noBaseline = false;   // glyphs carry flag 0x20
};

struct ProceduralCall {
    std::string file;
    int index = 0; // size index
    int size = 0;  // pixel size asked (outlines) or stored size (bitmaps)
    int ratio = 0;
};

struct ProceduralFontState {
    std::map<std::string, ProceduralFontFile> files; // by style file name
    int opens = 0;
    int closes = 0;
    int shutDowns = 0;
    std::vector<ProceduralCall> outlineCalls;
    std::vector<ProceduralCall> bitmapCalls;
    std::vector<ProceduralCall> preloads; // index and keep (in ratio)
    std::vector<uint8_t> driverBits;      // the memory flag-0x40 glyphs live in
    const char* initError = nullptr;      // what the initialiser returns
};

ProceduralFontState& proceduralFont();
void resetProceduralFont();

// Fills a driver's operations; registered as the built-in driver of kProceduralDriverFile.
const char* initProceduralDriver(FontDriver* driver);
void registerProceduralDriver();

// The glyph the driver draws for a code at a pixel size and width ratio: width size x ratio /
// 200 (at least 1), height size, x offset 1, y offset size x 4 / 5; a frame with a pattern inside.
GlyphImage drawProceduralGlyph(TextCode code, int size, int ratio, std::vector<uint8_t>& bits);

// Width ranges.
WidthRange singleWidthRange(TextCode first, TextCode last, int16_t width);
WidthRange perCodeWidthRange(TextCode first, std::vector<int16_t> widths);

} // namespace qel::test
