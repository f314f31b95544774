// Turning a glyph request into a bitmap: asking the style files of a family and of its fallbacks
// in turn, scaling stored bitmaps, synthesising bold, italic, outline and shadow, raising and
// lowering super- and subscripts, and the missing-glyph box when no file has the character.
#pragma once

#include "base/text_code.h"
#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_types.h"

namespace qel {

// The missing-glyph box is designed at this size.
inline constexpr int kMissingGlyphSize = 36;
// Scaled bitmaps beyond this size are not made.
inline constexpr std::size_t kMaxScaledGlyphBytes = 0x90000;

// The missing-glyph box at its design size: a frame two pixels wide with both diagonals.
GlyphImage getMissingGlyph();

// The glyph of a code in a family (null: none), with the effects of the style bits applied. The
// result's bits lie in the primary glyph buffer or in driver memory (flags 0x40, `changed` false).
// False when there is nothing to draw: the blank, a negative size, or a glyph without bits.
bool renderGlyphFor(FontFamily* family, int styleBits, TextCode code, int size, int ratio, GlyphImage* out, int* flags,
                    bool* changed);

// Scales a glyph stored at fromSize to toSize pixels at the width ratio; the bits become null when
// the result would exceed 0x90000 bytes or no buffer can hold it.
void scaleGlyph(GlyphImage& glyph, int fromSize, int toSize, int ratio);

// Adds bold, italic, outline and shadow (effects: attribute bits) to a glyph of the pixel size.
void synthStyle(GlyphImage& glyph, int effects, int size, int ratio);

} // namespace qel
