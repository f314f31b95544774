// The outline glyph rasterizer: runs a glyph program of the outline byte code at a pixel size and
// width ratio into a 1-bit bitmap in the primary glyph buffer (scaling, stem hints, curve
// flattening, non-zero winding fill at pixel centres and a column pass for thin strokes). It owns
// the edge work space, which only grows.
#pragma once

#include "render/fonts/glyph_types.h"

#include <cstddef>
#include <cstdint>

namespace qel {

// Glyphs larger than this are not rendered.
inline constexpr int kMaxOutlinePixelSize = 4800;
// The column pass runs below this size, stem hints below kMaxHintedPixelSize.
inline constexpr int kMaxColumnPassPixelSize = 256;
inline constexpr int kMaxHintedPixelSize = 64;
inline constexpr int kMaxOutlineContours = 64;
inline constexpr int kMaxOutlineStems = 129;
// Edge records the work space holds per pixel of the largest size seen, and that size at start.
inline constexpr int kEdgeRecordsPerPixel = 12;
inline constexpr int kStartWorkSize = 512;

// A glyph program with the em of its design units and its box (y upwards: the top edge at y, the
// bottom at y - height).
struct OutlineDesc {
    int em = 0;
    int16_t boxX = 0;
    int16_t boxY = 0;
    int16_t boxWidth = 0;
    int16_t boxHeight = 0;
    const uint8_t* program = nullptr;
    std::size_t length = 0;
};

// 0, or 1 when the work space for size 512 cannot be had.
int initRasterizer();
void closeRasterizer();

// Renders the program with the pen starting at (startX, startY) design units. Out's bits are null
// when nothing could be rendered (a size above 4800, an em or ratio that is not positive, no glyph
// buffer); a program that is invalid or needs more edges or contours than the work space holds
// gives the cleared bitmap of the box.
void rasterizeOutline(GlyphImage* out, const OutlineDesc& desc, int startX, int startY, int pixelSize, int ratio);

} // namespace qel
