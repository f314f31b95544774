// Operations on 1-bit rasters held in memory: spans of one row combined by a raster operation,
// bitmap-to-bitmap copies with clipping and colour planes, single pixels and lines. Glyph
// synthesis, composed glyphs, the outline rasterizer and band printing draw through them.
#pragma once

#include "gfx/bitmap.h"
#include "gfx/driver_ops.h"

#include <cstdint>

namespace qel {

// Bit x of a row is bit 7 - (x mod 8) of byte x / 8. s is the source bit, d the destination bit.
enum RasterOp : int {
    kRopClear = 0,    // 0
    kRopAnd = 1,      // d AND s
    kRopCopy = 3,     // s
    kRopAndNot = 4,   // d AND NOT s
    kRopOr = 7,       // d OR s
    kRopCopyNot = 10, // NOT s
    kRopSet = 15,     // 1
};

// Bits x .. x + n - 1 set or cleared; nothing for n <= 0.
void setSpan(uint8_t* row, int x, int n);
void clearSpan(uint8_t* row, int x, int n);

// The first n bits of src (from its bit 0) combined into bits x .. x + n - 1 of the row by
// operation 3, 1, 4, 7 or 10. Bits outside the span are kept; nothing for n <= 0.
void copySpan(uint8_t* row, int x, int n, const uint8_t* src);
void andSpan(uint8_t* row, int x, int n, const uint8_t* src);
void andNotSpan(uint8_t* row, int x, int n, const uint8_t* src);
void orSpan(uint8_t* row, int x, int n, const uint8_t* src);
void copyNotSpan(uint8_t* row, int x, int n, const uint8_t* src);

// n bits of src from bit srcX combined into the row from bit x by any RasterOp; an operation
// number outside the table changes nothing. Only the bytes holding src bits srcX .. srcX + n - 1
// are read.
void rasterOpSpan(uint8_t* row, int op, const uint8_t* src, int x, int srcX, int n);

// Copies the w x h area of src at (srcX, srcY) to dst at (dstX, dstY) relative to the state's
// origin, within its clip rectangle and both bitmaps. A one-plane source is drawn into every
// plane of dst in the state's colours and mode; a source of several planes is copied plane by
// plane into a destination of the same plane count. Bitmaps of more than 4 planes are refused.
void blitBitmap(const DrawState& state, Bitmap& dst, const Bitmap& src, int dstX, int dstY, int srcX, int srcY, int w,
                int h);

struct RasterOffset {
    int32_t x = 0;
    int32_t y = 0;
};

// blitBitmap with the offset added to the source position. A source of several planes goes
// through a one-block temporary that starts at the byte holding the source's first column; when
// that cannot be had the error code becomes 50 and nothing is drawn.
void blitBitmapAt(const DrawState& state, Bitmap& dst, RasterOffset offset, const Bitmap& src, int dstX, int dstY,
                  int srcX, int srcY, int w, int h);

// Sets pixel (x, y) to the colour, one bit per plane; on a one-plane bitmap colour 0 sets the bit
// and any other colour clears it. Nothing outside the clip rectangle or the bitmap.
void setPixel(const DrawState& state, Bitmap& dst, int x, int y, int colour);

// Bresenham's line through setPixel, both end points included.
void drawRasterLine(const DrawState& state, Bitmap& dst, int x1, int y1, int x2, int y2, int colour);

} // namespace qel
