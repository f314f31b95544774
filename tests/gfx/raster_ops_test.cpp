/*
 * Checks the span, blit, pixel and line operations on packed bit rows against results worked out
 * pixel by pixel. Two of the span tests fill rows with random bytes, apply referenceOp to a copy
 * one bit at a time and compare whole rows, so a stray change outside the span fails like a wrong
 * bit inside it. The blit and pixel tests build bitmaps owned by BitmapPtr, draw through a
 * DrawState and read the result back with bitmapPixel. One test replaces the global heap functions
 * and has to restore them before later code allocates.
 */
#include "gfx/raster_ops.h"

#include "base/error_state.h"
#include "base/memory.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace qel {
namespace {

// Pixel 0 is the top bit of byte 0. For x 10 this reads byte 1 shifted right by 5, which is mask
// 0x20.
bool bit(const std::vector<uint8_t>& row, int x) {
    return (row[static_cast<std::size_t>(x / 8)] >> (7 - x % 8) & 1) != 0;
}

void putBit(std::vector<uint8_t>& row, int x, bool value) {
    uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
    uint8_t& byte = row[static_cast<std::size_t>(x / 8)];
    byte = static_cast<uint8_t>(value ? byte | mask : byte & ~mask);
}

// The operations written out bit by bit, as the reference the byte-wise code must agree with.
bool referenceOp(int op, bool d, bool s) {
    // Numbers without a case keep the destination; the tests pass 2 and 99 to reach this branch.
    switch (op) {
    case 0:
        return false;
    case 1:
        return d && s;
    case 3:
        return s;
    case 4:
        return d && !s;
    case 7:
        return d || s;
    case 10:
        return !s;
    case 15:
        return true;
    default:
        return d;
    }
}

// Text with pixel 0 at the left lets a failed comparison show directly which pixels differ.
std::string bits(const std::vector<uint8_t>& row, int n) {
    std::string s;
    for (int x = 0; x < n; ++x)
        s += bit(row, x) ? '1' : '0';
    return s;
}

TEST(SpanTest, SetAndClearTouchOnlyTheSpan) {
    struct Case {
        bool set;
        int x, n;
        const char* before;
        const char* after;
    };
    // The spans cover a byte boundary (3, 10), the inside of one byte (5, 2), a last bit (7, 1)
    // and a whole byte (8, 8). A count of zero or less must change nothing.
    const Case cases[] = {
        {true, 3, 10, "0000000000000000", "0001111111111000"},  {true, 0, 16, "0000000000000000", "1111111111111111"},
        {true, 5, 2, "0000000000000000", "0000011000000000"},   {true, 7, 1, "0000000000000000", "0000000100000000"},
        {true, 4, 0, "0000000000000000", "0000000000000000"},   {true, 4, -3, "0000000000000000", "0000000000000000"},
        {false, 3, 10, "1111111111111111", "1110000000000111"}, {false, 8, 8, "1111111111111111", "1111111100000000"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> row(2);
        for (int x = 0; x < 16; ++x)
            putBit(row, x, c.before[x] == '1');
        if (c.set)
            setSpan(row.data(), c.x, c.n);
        else
            clearSpan(row.data(), c.x, c.n);
        EXPECT_EQ(bits(row, 16), c.after) << c.set << " " << c.x << " " << c.n;
    }
}

TEST(SpanTest, NamedSpanOperationsCombineFromSourceBitZero) {
    using SpanFn = void (*)(uint8_t*, int, int, const uint8_t*);
    struct Case {
        SpanFn fn;
        int op;
    };
    const Case cases[] = {{copySpan, 3}, {andSpan, 1}, {andNotSpan, 4}, {orSpan, 7}, {copyNotSpan, 10}};
    // The fixed seed repeats the same rows on every run, so a failing trial can be reproduced.
    std::mt19937 random(7);
    for (const Case& c : cases)
        for (int trial = 0; trial < 300; ++trial) {
            std::vector<uint8_t> row(8), src(8);
            for (auto& b : row)
                b = static_cast<uint8_t>(random());
            for (auto& b : src)
                b = static_cast<uint8_t>(random());
            // x is at most 29 and n at most 31, so a span ends by bit 60 of the 64 in the row. n
            // starts at -2 to include empty and negative counts, for which the loop below leaves
            // the expected row unchanged.
            int x = static_cast<int>(random() % 30), n = static_cast<int>(random() % 34) - 2;
            std::vector<uint8_t> expected = row;
            for (int i = 0; i < n; ++i)
                putBit(expected, x + i, referenceOp(c.op, bit(row, x + i), bit(src, i)));
            // The expected row must be finished before this call, which overwrites the old
            // destination bits it was computed from.
            c.fn(row.data(), x, n, src.data());
            ASSERT_EQ(bits(row, 64), bits(expected, 64)) << "op " << c.op << " x " << x << " n " << n;
        }
}

TEST(SpanTest, RasterOpSpanMatchesTheBitwiseReferenceAtEveryAlignment) {
    std::mt19937 random(11);
    // Source starts up to 15 cover all eight bit positions, both within the first byte and with a
    // whole byte to skip.
    for (int op : {0, 1, 3, 4, 7, 10, 15, 2, 99})
        for (int srcX = 0; srcX < 16; ++srcX)
            for (int trial = 0; trial < 40; ++trial) {
                std::vector<uint8_t> row(10), src(10);
                for (auto& b : row)
                    b = static_cast<uint8_t>(random());
                for (auto& b : src)
                    b = static_cast<uint8_t>(random());
                // The largest span ends at bit 23 + 40 = 63 and the largest source at 15 + 40 =
                // 55, both within the 80 bits of a row.
                int x = static_cast<int>(random() % 24), n = static_cast<int>(random() % 44) - 3;
                std::vector<uint8_t> expected = row;
                for (int i = 0; i < n; ++i)
                    putBit(expected, x + i, referenceOp(op, bit(row, x + i), bit(src, srcX + i)));
                rasterOpSpan(row.data(), op, src.data(), x, srcX, n);
                ASSERT_EQ(bits(row, 80), bits(expected, 80))
                    << "op " << op << " x " << x << " srcX " << srcX << " n " << n;
            }
}

TEST(SpanTest, RasterOpSpanReadsNoSourceByteBeyondTheSpan) {
    // A source exactly as long as the span's bytes: ASan reports any read past it.
    for (int srcX = 0; srcX < 8; ++srcX)
        for (int n = 1; n <= 17; ++n) {
            std::vector<uint8_t> row(6, 0);
            // Rounds up to whole bytes: srcX 7 and n 2 touch bits 7 and 8, and (7 + 2 + 7) / 8 =
            // 2. With srcX 0 and n 8 the source is one byte while the destination, starting at bit
            // 5, spans two; code that fetches one source byte per destination byte would read too
            // far.
            std::size_t bytes = static_cast<std::size_t>((srcX + n + 7) / 8);
            auto* src = new uint8_t[bytes];
            std::fill(src, src + bytes, 0xFF);
            rasterOpSpan(row.data(), kRopCopy, src, 5, srcX, n);
            delete[] src;
            // Five bits before the span, n set bits and 43 - n after it make up the 48 bits of the
            // row.
            EXPECT_EQ(bits(row, 48), std::string(5, '0') + std::string(static_cast<std::size_t>(n), '1') +
                                         std::string(static_cast<std::size_t>(43 - n), '0'));
        }
}

// A Bitmap has to go back through freeBitmap, not delete. With this deleter that also happens when
// an ASSERT leaves a test early.
struct BitmapDeleter {
    void operator()(Bitmap* b) const { freeBitmap(b); }
};
using BitmapPtr = std::unique_ptr<Bitmap, BitmapDeleter>;

// The tests count on the pixels of a new bitmap reading 0, since they compare untouched ones with
// 0.
BitmapPtr makeBitmap(int kind, int w, int h, int planes) {
    return BitmapPtr(newBitmap(kind, w, h, planes));
}

// The clip covers the whole bitmap, so only the call's own rectangle limits the drawing.
DrawState fullState(int w, int h) {
    DrawState st;
    st.clipW = w;
    st.clipH = h;
    return st;
}

TEST(BlitTest, OnePlaneSourceTakesTheOperationOfModeAndColours) {
    // A glyph of one row: pixels 0-3 set, 4-7 clear. Destination pixels start at colour 0b1010.
    struct Case {
        int mode, fg, bg;
        int setPixel, clearPixel; // colours of a set and a clear source pixel afterwards
    };
    // In copy mode each plane follows its own bits of fg and bg: 1 and 0 give the source, 0 and 1
    // its inverse, equal bits a constant. With fg 5 and bg 10, planes 0 and 2 take the glyph and
    // planes 1 and 3 its inverse, hence 0101 for set and 1010 for clear pixels.
    const Case cases[] = {
        {kDrawTransparent, 5, 0, 0b0101, 0b1010}, // ORed into planes 0 and 2, cleared from 1 and 3
        {kDrawCopy, 5, 0, 0b0101, 0b0000},        {kDrawCopy, 5, 10, 0b0101, 0b1010},
        {kDrawCopy, 15, 15, 0b1111, 0b1111},      {kDrawCopy, 0, 0, 0b0000, 0b0000},
    };
    for (const Case& c : cases) {
        BitmapPtr glyph = makeBitmap(kBitmapOnePlane, 8, 1, 1);
        glyph->plane[0][0] = 0xF0;
        BitmapPtr screen = makeBitmap(kBitmapSeparatePlanes, 8, 1, 4);
        for (int x = 0; x < 8; ++x)
            setBitmapPixel(screen.get(), x, 0, 0b1010);
        DrawState st = fullState(8, 1);
        st.mode = c.mode;
        st.fg = c.fg;
        st.bg = c.bg;
        blitBitmap(st, *screen, *glyph, 0, 0, 0, 0, 8, 1);
        EXPECT_EQ(bitmapPixel(screen.get(), 0, 0), c.setPixel) << c.mode << " " << c.fg << " " << c.bg;
        EXPECT_EQ(bitmapPixel(screen.get(), 7, 0), c.clearPixel) << c.mode << " " << c.fg << " " << c.bg;
    }
}

TEST(BlitTest, TransparentGlyphIntoFourPlanesWithForegroundFive) {
    BitmapPtr glyph = makeBitmap(kBitmapOnePlane, 4, 1, 1);
    glyph->plane[0][0] = 0xA0; // pixels 0 and 2
    // This uses the contiguous layout, where the test above uses separate planes. From 1110 the
    // glyph must set plane 0, clear 1 and 3, and keep plane 2, which is already set.
    BitmapPtr screen = makeBitmap(kBitmapContiguousPlanes, 4, 1, 4);
    for (int x = 0; x < 4; ++x)
        setBitmapPixel(screen.get(), x, 0, 0b1110);
    DrawState st = fullState(4, 1);
    st.mode = kDrawTransparent;
    st.fg = 5;
    blitBitmap(st, *screen, *glyph, 0, 0, 0, 0, 4, 1);
    EXPECT_EQ(bitmapPixel(screen.get(), 0, 0), 0b0101); // ORed into planes 0 and 2, cleared from 1 and 3
    EXPECT_EQ(bitmapPixel(screen.get(), 1, 0), 0b1110); // untouched where the glyph is clear
    EXPECT_EQ(bitmapPixel(screen.get(), 2, 0), 0b0101);
}

TEST(BlitTest, ClipOriginAndBitmapEdgesCutTheRectangle) {
    BitmapPtr src = makeBitmap(kBitmapOnePlane, 10, 10, 1);
    // The fill also sets the padding bits after pixel 9 of each row. A blit that took the width
    // from the bytes and not from the bitmap would bring them along in the case cut by the source.
    std::fill(src->plane[0], src->plane[0] + src->bytesPerRow * 10, 0xFF);
    struct Case {
        int originX, originY, clipX, clipY, clipW, clipH, dstX, dstY, w, h;
        int firstX, firstY, lastX, lastY; // corners of what must be set; -1: nothing
    };
    // In the case with origin 5 and destination -8, drawing starts at -8 + 5 = -3. Its ten columns
    // would cover -3 to 6, of which 0 to 6 remain.
    const Case cases[] = {
        {0, 0, 0, 0, 20, 20, 2, 3, 4, 5, 2, 3, 5, 7},
        {0, 0, 0, 0, 20, 20, 15, 15, 10, 10, 15, 15, 19, 19}, // cut by the destination
        {0, 0, 4, 4, 3, 3, 0, 0, 10, 10, 4, 4, 6, 6},         // cut by the clip
        {5, 6, 0, 0, 20, 20, 0, 0, 2, 2, 5, 6, 6, 7},         // moved by the origin
        {5, 5, -10, -10, 40, 40, -8, -8, 10, 10, 0, 0, 6, 6}, // origin brings it partly left of 0
        {0, 0, 0, 0, 20, 20, 0, 0, 30, 30, 0, 0, 9, 9},       // cut by the source
        {0, 0, 0, 0, 20, 20, 25, 0, 5, 5, -1, -1, -1, -1},    // entirely outside
    };
    for (const Case& c : cases) {
        BitmapPtr dst = makeBitmap(kBitmapOnePlane, 20, 20, 1);
        DrawState st;
        st.originX = c.originX;
        st.originY = c.originY;
        st.clipX = c.clipX;
        st.clipY = c.clipY;
        st.clipW = c.clipW;
        st.clipH = c.clipH;
        blitBitmap(st, *dst, *src, c.dstX, c.dstY, 0, 0, c.w, c.h);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                bool inside = c.firstX >= 0 && x >= c.firstX && x <= c.lastX && y >= c.firstY && y <= c.lastY;
                ASSERT_EQ(bitmapPixel(dst.get(), x, y), inside ? 1 : 0)
                    << "case dst " << c.dstX << "," << c.dstY << " pixel " << x << "," << y;
            }
    }
}

TEST(BlitTest, MultiPlaneSourcesNeedTheSamePlaneCountAndAtMostFour) {
    BitmapPtr src = makeBitmap(kBitmapSeparatePlanes, 8, 2, 4);
    // Colour 9 has plane 0 set, so copying only the planes that exist would leave 1 in the
    // two-plane bitmap and not the 0 expected below. The first target shows that the memory layout
    // may differ as long as the plane count agrees.
    setBitmapPixel(src.get(), 3, 1, 9);
    BitmapPtr same = makeBitmap(kBitmapContiguousPlanes, 8, 2, 4);
    BitmapPtr fewer = makeBitmap(kBitmapSeparatePlanes, 8, 2, 2);
    BitmapPtr many = makeBitmap(kBitmapSeparatePlanes, 8, 2, 8);
    DrawState st = fullState(8, 2);
    blitBitmap(st, *same, *src, 0, 0, 0, 0, 8, 2);
    blitBitmap(st, *fewer, *src, 0, 0, 0, 0, 8, 2);
    blitBitmap(st, *many, *src, 0, 0, 0, 0, 8, 2);
    EXPECT_EQ(bitmapPixel(same.get(), 3, 1), 9);
    EXPECT_EQ(bitmapPixel(fewer.get(), 3, 1), 0);
    EXPECT_EQ(bitmapPixel(many.get(), 3, 1), 0);
}

TEST(BlitTest, BlitAtStagesMultiPlaneSourcesFromTheirFirstByte) {
    BitmapPtr src = makeBitmap(kBitmapSeparatePlanes, 40, 6, 4);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 40; ++x)
            setBitmapPixel(src.get(), x, y, (x + y) % 16);
    BitmapPtr dst = makeBitmap(kBitmapSeparatePlanes, 30, 10, 4);
    DrawState st = fullState(30, 10);
    // The offset is added to the source position: (3, 1) and (10, 2) make (13, 3). The last two
    // arguments are the size, which happens to have the same numbers. Column 13 is not on a byte
    // boundary, so the staging has to keep the five bits in front of it from shifting the picture.
    blitBitmapAt(st, *dst, RasterOffset{3, 1}, *src, 2, 2, 10, 2, 13, 3);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 30; ++x) {
            // The 13 x 3 rectangle at (2, 2) covers columns 2 to 14 and rows 2 to 4; everything
            // around it must still be 0.
            bool inside = x >= 2 && x < 15 && y >= 2 && y < 5;
            int expected = inside ? (x - 2 + 13 + y - 2 + 3) % 16 : 0;
            ASSERT_EQ(bitmapPixel(dst.get(), x, y), expected) << x << "," << y;
        }
}

TEST(BlitTest, BlitAtWithoutMemoryForTheStagingSetsOutOfMemory) {
    BitmapPtr src = makeBitmap(kBitmapSeparatePlanes, 16, 2, 4);
    setBitmapPixel(src.get(), 0, 0, 15);
    BitmapPtr dst = makeBitmap(kBitmapSeparatePlanes, 16, 2, 4);
    // Allocating and reallocating fail, while free still works.
    static const HeapFunctions failing = {[](std::size_t) -> void* { return nullptr; },
                                          [](void*, std::size_t) -> void* { return nullptr; },
                                          [](void* p) { free(p); }};
    resetErrorState();
    // Both bitmaps are made before this point because they need memory themselves. The error state
    // is reset first so that an earlier error cannot satisfy the check, and the heap is restored
    // before the checks run.
    setHeapFunctions(&failing);
    blitBitmapAt(fullState(16, 2), *dst, RasterOffset{}, *src, 0, 0, 0, 0, 16, 2);
    setHeapFunctions(nullptr);
    EXPECT_EQ(g_errorState.code, kErrOutOfMemory);
    // Source pixel (0, 0) is 15, so a 0 here shows that nothing was drawn after the failure.
    EXPECT_EQ(bitmapPixel(dst.get(), 0, 0), 0);
}

TEST(PixelTest, SetPixelHonoursClipOriginAndPlaneConvention) {
    BitmapPtr one = makeBitmap(kBitmapOnePlane, 16, 16, 1);
    BitmapPtr four = makeBitmap(kBitmapSeparatePlanes, 16, 16, 4);
    DrawState st;
    st.originX = 2;
    st.originY = 3;
    st.clipX = 1;
    st.clipY = 1;
    st.clipW = 5;
    st.clipH = 5;
    // The clip is tested in the caller's coordinates and the origin is added for the bitmap: (1,
    // 1) is the clip's first pixel and is stored at (3, 4).
    setPixel(st, *one, 1, 1, 0); // colour 0 sets the bit of a one-plane bitmap
    EXPECT_EQ(bitmapPixel(one.get(), 3, 4), 1);
    setPixel(st, *one, 1, 1, 3); // any other colour clears it
    EXPECT_EQ(bitmapPixel(one.get(), 3, 4), 0);
    // (5, 5) is the last pixel of a clip that starts at 1 and is 5 wide; it lands on (7, 8).
    setPixel(st, *four, 5, 5, 6);
    EXPECT_EQ(bitmapPixel(four.get(), 7, 8), 6);
    for (int x = -3; x < 12; ++x) // one row above the clip: nothing, whatever x is
        setPixel(st, *four, x, 0, 15);
    setPixel(st, *four, 6, 2, 15); // one column right of the clip
    // Scanning the whole bitmap also catches clipped pixels that were written to some other place.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(bitmapPixel(four.get(), x, y), x == 7 && y == 8 ? 6 : 0) << x << "," << y;
}

TEST(PixelTest, LinesIncludeBothEndsAndFollowBresenham) {
    struct Case {
        int x1, y1, x2, y2;
        std::vector<std::pair<int, int>> pixels;
    };
    // From (4, 2) to (0, 0) the exact y is 1.5 at x 3 and 0.5 at x 1; both go to the larger y, so
    // a change in how ties are rounded fails here. The line to (2, 5) is steeper than it is wide
    // and must step along y, or rows would be left out.
    const Case cases[] = {
        {5, 5, 5, 5, {{5, 5}}},
        {0, 0, 4, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {4, 2, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
    };
    for (const Case& c : cases) {
        // With four planes the colour number is stored as it is, so pixels drawn in colour 1 read
        // back as 1.
        BitmapPtr dst = makeBitmap(kBitmapSeparatePlanes, 8, 8, 4);
        drawRasterLine(fullState(8, 8), *dst, c.x1, c.y1, c.x2, c.y2, 1);
        int count = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                count += bitmapPixel(dst.get(), x, y) != 0;
        // The count and the list work together: if the listed pixels are set and the totals agree,
        // no other pixel was drawn.
        EXPECT_EQ(count, static_cast<int>(c.pixels.size())) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        for (auto [x, y] : c.pixels)
            EXPECT_EQ(bitmapPixel(dst.get(), x, y), 1) << x << "," << y;
    }
}

} // namespace
} // namespace qel
