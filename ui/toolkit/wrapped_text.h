// Prose in a box: a byte text (ASCII and Johab, with colour escapes "\c<n>") or a TextCode text
// laid out between two x positions in a character shape, broken at blanks, closing punctuation
// allowed to hang past the right edge, every full line justified by widening its blanks.
#pragma once

#include "base/text_code.h"
#include "render/fonts/glyph_types.h"

#include <array>

namespace qel {

inline constexpr int kWrappedTextMaxLines = 50; // lines beyond are drawn but not justified

enum WrappedTextFlag : int {
    kWrapWide = 0x01,    // TextCode text, no escapes
    kWrapInPlace = 0x02, // drawn in the current viewport and colours, not the full screen's defaults
};

struct WrappedLines {
    std::array<int, kWrappedTextMaxLines> freePixels{};
    std::array<int, kWrappedTextMaxLines> blanks{};
};

// Lays out and draws the text; the shape's size is the glyph height in pixels. Returns the y of
// the line after the last one.
int drawWrappedText(int left, int right, int top, const void* text, const GlyphShape& shape, int flags, int lineStep);
// One pass: measuring (drawing false) fills the counters, drawing uses them. Returns the y of the
// line after the last one.
int layoutWrappedText(int left, int right, int top, const void* text, const GlyphShape& shape, int flags, int lineStep,
                      WrappedLines& lines, bool drawing);

// Reads an optionally signed decimal integer after blanks and tabs ("+" then "-" allowed); the
// position after it, or null when no digit follows.
const char* scanInt(const char* text, int* value);
bool isClosingPunct(int code);

} // namespace qel
