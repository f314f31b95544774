/*
 * Combines spans, bitmaps, pixels and lines into bitmaps that hold one bit per pixel in each
 * plane, the leftmost pixel in the top bit of its byte. blitBitmap cuts the rectangle to source,
 * clip and destination, picks an operation per plane and sends each row through rasterOpSpan to
 * combineFromBitZero, which does the bit alignment. blitBitmapAt stages a multi-plane source
 * before taking the same path, while lines go pixel by pixel through setPixel. The span functions
 * check no upper bounds, so their callers must stay inside the row.
 */
#include "gfx/raster_ops.h"

#include "base/error_state.h"

#include <algorithm>
#include <cstdlib>

namespace qel {

namespace {

bool isKnownOp(int op) {
    switch (op) {
    case kRopClear:
    case kRopAnd:
    case kRopCopy:
    case kRopAndNot:
    case kRopOr:
    case kRopCopyNot:
    case kRopSet:
        return true;
    default:
        return false;
    }
}

uint8_t applyOp(int op, uint8_t d, uint8_t s) {
    switch (op) {
    case kRopClear:
        return 0;
    case kRopAnd:
        return d & s;
    case kRopCopy:
        return s;
    case kRopAndNot:
        return static_cast<uint8_t>(d & ~s);
    case kRopOr:
        return d | s;
    case kRopCopyNot:
        return static_cast<uint8_t>(~s);
    case kRopSet:
        return 0xFF;
    default:
        return d;
    }
}

// Mask of bits from..to-1 of a byte, bit 0 being the most significant.
uint8_t byteMask(int from, int to) {
    // For from 2 and to 5, 0x3F & 0x7F8 gives 0x38. The shift needs to to be no greater than 8.
    return static_cast<uint8_t>((0xFF >> from) & (0xFF << (8 - to)));
}

// Combines n bits of src, starting at its bit 0, into the row from bit x. Each destination byte
// takes its source byte from the two source bytes it straddles, so whole bytes are combined at
// once whatever the alignment.
void combineFromBitZero(uint8_t* row, int op, const uint8_t* src, int x, int n) {
    if (n <= 0)
        return;
    const int shift = x & 7;
    uint8_t* dst = row + (x >> 3);
    const int srcBytes = (n + 7) >> 3;
    const int total = shift + n;
    const int dstBytes = (total + 7) >> 3;
    for (int i = 0; i < dstBytes; ++i) {
        // With x 3, n 8 and a source byte 0xFF, the first pass gives 0x1F under mask 0x1F and the
        // second 0xE0 under mask 0xE0. The tests on i keep the reads inside the source, since an
        // unaligned span can touch one more destination byte than it has source bytes.
        unsigned hi = i > 0 ? src[i - 1] : 0;
        unsigned lo = i < srcBytes ? src[i] : 0;
        uint8_t s = static_cast<uint8_t>((hi << 8 | lo) >> shift);
        uint8_t mask = byteMask(i == 0 ? shift : 0, std::min(8, total - i * 8));
        dst[i] = static_cast<uint8_t>((dst[i] & ~mask) | (applyOp(op, dst[i], s) & mask));
    }
}

void fillSpan(uint8_t* row, int x, int n, bool set) {
    if (n <= 0)
        return;
    // For x 6 and n 4 the end is 10: byte 0 gets mask 0x03 and byte 1 mask 0xC0.
    int end = x + n; // exclusive
    int first = x >> 3, last = (end - 1) >> 3;
    for (int i = first; i <= last; ++i) {
        uint8_t mask = byteMask(i == first ? x & 7 : 0, i == last ? end - i * 8 : 8);
        row[i] = static_cast<uint8_t>(set ? row[i] | mask : row[i] & ~mask);
    }
}

int planeBit(int colour, int plane) {
    return colour >> plane & 1;
}

// The operation that draws a one-plane source into destination plane p.
int opForPlane(const DrawState& state, const Bitmap& dst, int p) {
    // Outside copy mode the source's 0-bits must leave the destination alone, so each plane either
    // ORs the 1-bits in or clears under them, by the colour's bit for that plane.
    if (state.mode != kDrawCopy)
        return dst.planes == 1 || planeBit(state.fg, p) ? kRopOr : kRopAndNot;
    if (dst.planes == 1)
        return kRopCopy;
    // With fg 5 and bg 3, plane 0 is set, plane 1 takes the inverted source, plane 2 the source,
    // and plane 3 is cleared.
    int fg = planeBit(state.fg, p), bg = planeBit(state.bg, p);
    if (fg && bg)
        return kRopSet;
    if (fg)
        return kRopCopy;
    if (bg)
        return kRopCopyNot;
    return kRopClear;
}

} // namespace

void setSpan(uint8_t* row, int x, int n) {
    fillSpan(row, x, n, true);
}

void clearSpan(uint8_t* row, int x, int n) {
    fillSpan(row, x, n, false);
}

void copySpan(uint8_t* row, int x, int n, const uint8_t* src) {
    combineFromBitZero(row, kRopCopy, src, x, n);
}

void andSpan(uint8_t* row, int x, int n, const uint8_t* src) {
    combineFromBitZero(row, kRopAnd, src, x, n);
}

void andNotSpan(uint8_t* row, int x, int n, const uint8_t* src) {
    combineFromBitZero(row, kRopAndNot, src, x, n);
}

void orSpan(uint8_t* row, int x, int n, const uint8_t* src) {
    combineFromBitZero(row, kRopOr, src, x, n);
}

void copyNotSpan(uint8_t* row, int x, int n, const uint8_t* src) {
    combineFromBitZero(row, kRopCopyNot, src, x, n);
}

void rasterOpSpan(uint8_t* row, int op, const uint8_t* src, int x, int srcX, int n) {
    if (n <= 0 || !isKnownOp(op))
        return;
    src += srcX >> 3;
    // The bits up to the next source byte boundary go first: for srcX 13 these are the low 3 bits
    // of the second byte, moved to the top of head. The rest then starts at bit 0, as
    // combineFromBitZero requires.
    int bit = srcX & 7;
    if (bit != 0) {
        int first = std::min(8 - bit, n);
        uint8_t head = static_cast<uint8_t>(src[0] << bit);
        combineFromBitZero(row, op, &head, x, first);
        x += first;
        n -= first;
        ++src;
    }
    combineFromBitZero(row, op, src, x, n);
}

void blitBitmap(const DrawState& state, Bitmap& dst, const Bitmap& src, int dstX, int dstY, int srcX, int srcY, int w,
                int h) {
    if (src.planes > 4 || dst.planes > 4)
        return;
    // Whatever is cut on one side moves the start on the other.
    auto cutLow = [](int& start, int limit, int& other, int& size) {
        if (start < limit) {
            other += limit - start;
            size -= limit - start;
            start = limit;
        }
    };
    // A srcX of -3 with dstX 10 and w 20 becomes 0, 13 and 17. Each upper cut follows the lower
    // one because it uses the moved start.
    cutLow(srcX, 0, dstX, w);
    cutLow(srcY, 0, dstY, h);
    w = std::min(w, src.width - srcX);
    h = std::min(h, src.height - srcY);
    // The clip is relative to the origin, so it is applied before the origin is added; the
    // destination's own edges are checked after.
    cutLow(dstX, state.clipX, srcX, w);
    cutLow(dstY, state.clipY, srcY, h);
    w = std::min(w, state.clipX + state.clipW - dstX);
    h = std::min(h, state.clipY + state.clipH - dstY);
    dstX += state.originX;
    dstY += state.originY;
    cutLow(dstX, 0, srcX, w);
    cutLow(dstY, 0, srcY, h);
    w = std::min(w, dst.width - dstX);
    h = std::min(h, dst.height - dstY);
    if (w <= 0 || h <= 0)
        return;

    // A source with several planes carries its own colours, so it is copied plane for plane, and
    // mode, fg and bg play no part.
    if (src.planes > 1) {
        if (src.planes != dst.planes)
            return;
        for (int p = 0; p < src.planes; ++p) {
            const uint8_t* from = bitmapPlane(&src, p);
            uint8_t* to = bitmapPlane(&dst, p);
            if (!from || !to)
                continue;
            for (int r = 0; r < h; ++r)
                rasterOpSpan(to + (dstY + r) * dst.bytesPerRow, kRopCopy, from + (srcY + r) * src.bytesPerRow, dstX,
                             srcX, w);
        }
        return;
    }
    const uint8_t* from = bitmapPlane(&src, 0);
    if (!from)
        return;
    for (int p = 0; p < dst.planes; ++p) {
        uint8_t* to = bitmapPlane(&dst, p);
        if (!to)
            continue;
        int op = opForPlane(state, dst, p);
        for (int r = 0; r < h; ++r)
            rasterOpSpan(to + (dstY + r) * dst.bytesPerRow, op, from + (srcY + r) * src.bytesPerRow, dstX, srcX, w);
    }
}

void blitBitmapAt(const DrawState& state, Bitmap& dst, RasterOffset offset, const Bitmap& src, int dstX, int dstY,
                  int srcX, int srcY, int w, int h) {
    srcX += offset.x;
    srcY += offset.y;
    if (src.planes == 1) {
        blitBitmap(state, dst, src, dstX, dstY, srcX, srcY, w, h);
        return;
    }
    // Only the part inside the source is staged; blitBitmap would cut the rest anyway.
    if (srcX < 0) {
        dstX -= srcX;
        w += srcX;
        srcX = 0;
    }
    if (srcY < 0) {
        dstY -= srcY;
        h += srcY;
        srcY = 0;
    }
    w = std::min(w, src.width - srcX);
    h = std::min(h, src.height - srcY);
    if (w <= 0 || h <= 0)
        return;
    // Keeping the source's position within its byte lets rows be staged by whole-byte copies: srcX
    // 13 gives lead 5 and first byte 1, and the final blit starts at lead.
    const int lead = srcX & 7;
    Bitmap* staged = newBitmap(kBitmapContiguousPlanes, lead + w, h, src.planes);
    if (!staged) {
        setError(kErrOutOfMemory);
        return;
    }
    const int firstByte = srcX >> 3;
    for (int p = 0; p < src.planes; ++p) {
        const uint8_t* from = bitmapPlane(&src, p);
        uint8_t* to = bitmapPlane(staged, p);
        if (!from || !to)
            continue;
        for (int r = 0; r < h; ++r)
            std::copy_n(from + (srcY + r) * src.bytesPerRow + firstByte, staged->bytesPerRow,
                        to + r * staged->bytesPerRow);
    }
    blitBitmap(state, dst, *staged, dstX, dstY, lead, 0, w, h);
    freeBitmap(staged);
}

void setPixel(const DrawState& state, Bitmap& dst, int x, int y, int colour) {
    if (x < state.clipX || x > state.clipX + state.clipW - 1 || y < state.clipY || y > state.clipY + state.clipH - 1)
        return;
    x += state.originX;
    y += state.originY;
    if (x < 0 || y < 0 || x >= dst.width || y >= dst.height)
        return;
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
    for (int p = 0; p < dst.planes; ++p) {
        uint8_t* plane = bitmapPlane(&dst, p);
        if (!plane)
            continue;
        uint8_t& byte = plane[y * dst.bytesPerRow + (x >> 3)];
        // With one plane, colour 0 sets the bit and every other number clears it; with more, each
        // plane takes its own bit of the number.
        bool set = dst.planes == 1 ? colour == 0 : planeBit(colour, p) != 0;
        byte = static_cast<uint8_t>(set ? byte | mask : byte & ~mask);
    }
}

void drawRasterLine(const DrawState& state, Bitmap& dst, int x1, int y1, int x2, int y2, int colour) {
    const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
    // Walk the major axis upwards; (major, minor) name the coordinates along and across it.
    if (xMajor ? x1 > x2 : y1 > y2) {
        // Sorting the ends makes a line cover the same pixels whichever end is given first, unlike
        // MemoryVideo::line.
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    int major = xMajor ? x1 : y1, minor = xMajor ? y1 : x1;
    const int majorEnd = xMajor ? x2 : y2, minorEnd = xMajor ? y2 : x2;
    const int majorExtent = majorEnd - major, minorExtent = std::abs(minorEnd - minor);
    const int step = minorEnd > minor ? 1 : -1;
    auto plot = [&] { setPixel(state, dst, xMajor ? major : minor, xMajor ? minor : major, colour); };
    // From (0,0) to (4,2) it starts at 0, and since a tie steps, the pixels are (0,0), (1,1),
    // (2,1), (3,2), (4,2). Clipping happens per pixel in setPixel, so it does not change the
    // line's course.
    int decision = 2 * minorExtent - majorExtent;
    plot();
    while (major < majorEnd) {
        ++major;
        if (decision >= 0) {
            minor += step;
            decision -= 2 * majorExtent;
        }
        decision += 2 * minorExtent;
        plot();
    }
}

} // namespace qel
