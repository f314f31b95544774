// The two font drivers built into the program, bound by the driver file names "kvo.fdr" (driver A)
// and "kvoext.fdr" (driver B). Both read unified font files through the standard font file handler
// and differ in how they open a file and which scrambling of glyph programs they undo.
#pragma once

#include "render/fonts/font_manager.h"

#include <cstddef>
#include <cstdint>

namespace qel {

inline constexpr const char* kDriverFileA = "kvo.fdr";
inline constexpr const char* kDriverFileB = "kvoext.fdr";

// What driver A keeps per style file (in FontStyle::driverWord): how its glyph programs are read.
enum ScrambleSelector : uint32_t {
    kScrambleNone = 0,
    kScrambleWithA = 1,
    kScrambleUnknown = 2, // outlines cannot be rendered; stored bitmaps still serve
};

const char* initDriverA(FontDriver* driver);
const char* initDriverB(FontDriver* driver);

// Binds both driver file names, unless something is bound to them already.
void registerOutlineFontDrivers();

int openFileA(FontStyle* style, const char* familyName);
int openFileB(FontStyle* style, const char* familyName);
bool renderA(FontStyle* style, TextCode code, int outlineIndex, int pixelSize, int ratio, int* styleBits,
             GlyphImage* out, int* glyphFlags);
bool renderB(FontStyle* style, TextCode code, int outlineIndex, int pixelSize, int ratio, int* styleBits,
             GlyphImage* out, int* glyphFlags);

// Unscramble a glyph program in place; they never refuse (1).
int descramblerA(uint8_t* bytes, std::size_t n);
int descramblerB(uint8_t* bytes, std::size_t n);

} // namespace qel
