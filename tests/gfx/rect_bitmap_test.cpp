// Rectangles and multi-plane bitmaps of the graphics layer.
#include <gtest/gtest.h>

#include "base/error_state.h"
#include "base/memory.h"

#include "gfx/bitmap.h"
#include "gfx/rect.h"
#include <cstdlib>

namespace qel {
namespace {

// Checks rectangle arithmetic against worked values and bitmap layout through the pixel and plane
// accessors. The intersect and union calls write their result into their first argument, so the
// tests look at that rectangle after the call. The last bitmap test installs a counting heap whose
// counters are static, shared state, and they must be set back before each round of allocation.
struct IntersectCase {
    Rect a, b;
    bool overlap;
    Rect result;
};

TEST(RectTest, IntersectKeepsOverlapOrEmptiesFirst) {
    const IntersectCase cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, true, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, false, {0, 0, 0, 0}}, // touching edges do not overlap
        {{0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}},
        {{-5, -5, 10, 10}, {0, 0, 10, 10}, true, {0, 0, 5, 5}},
        {{0, 0, 10, 10}, {0, 20, 10, 10}, false, {0, 0, 0, 0}},
    };
    for (const IntersectCase& c : cases) {
        // intersectRect overwrites its first argument, so the const table row is copied first.
        Rect a = c.a;
        Rect* r = intersectRect(&a, &c.b);
        EXPECT_EQ(r != nullptr, c.overlap);
        EXPECT_EQ(a.w, c.result.w);
        EXPECT_EQ(a.h, c.result.h);
        // Without overlap just the zero width and height are checked; where the emptied rectangle
        // lies is left open.
        if (c.overlap) {
            EXPECT_EQ(a.x, c.result.x);
            EXPECT_EQ(a.y, c.result.y);
        }
    }
    Rect a{1, 2, 3, 4};
    // A null second rectangle counts as no overlap: the result is null and a is emptied too.
    EXPECT_EQ(intersectRect(&a, nullptr), nullptr);
    EXPECT_EQ(a.w, 0);
}

TEST(RectTest, UnionIgnoresEmptyAndAdoptsIntoEmpty) {
    Rect empty{};
    Rect b{5, 5, 10, 10};
    // The empty side must not take part as a point at 0,0, or the union would start at x 0 and be
    // 15 wide.
    unionRect(&empty, &b);
    EXPECT_EQ(empty.x, 5);
    EXPECT_EQ(empty.w, 10);
    Rect a{0, 0, 10, 10};
    Rect none{3, 3, 0, 7};
    unionRect(&a, &none);
    EXPECT_EQ(a.w, 10);
    EXPECT_EQ(a.h, 10);
    Rect c{0, 0, 10, 10};
    Rect d{20, -5, 5, 5};
    // x runs from 0 to 25 and y from -5 to 10, hence 25 by 15.
    unionRect(&c, &d);
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, -5);
    EXPECT_EQ(c.w, 25);
    EXPECT_EQ(c.h, 15);
}

TEST(RectTest, ContainsIsHalfOpenAndOverlapIsOpen) {
    Rect r{10, 10, 5, 5};
    EXPECT_TRUE(rectContainsPoint(r, 10, 10));
    EXPECT_TRUE(rectContainsPoint(r, 14, 14));
    EXPECT_FALSE(rectContainsPoint(r, 15, 10));
    EXPECT_FALSE(rectContainsPoint(r, 10, 15));
    EXPECT_TRUE(rectsOverlap(r, Rect{14, 14, 1, 1}));
    EXPECT_FALSE(rectsOverlap(r, Rect{15, 10, 5, 5}));
    // This one ends at 10,10, exactly where r begins, so the two share no point.
    EXPECT_FALSE(rectsOverlap(r, Rect{5, 5, 5, 5}));
}

TEST(BitmapTest, KindsLayOutPlanesAndTheLastPlaneIsMostSignificant) {
    for (int kind : {kBitmapSeparatePlanes, kBitmapContiguousPlanes}) {
        Bitmap* b = newBitmap(kind, 13, 3, 4);
        ASSERT_NE(b, nullptr);
        // 13 pixels at one bit each need 2 bytes, so row 2 of a plane starts at byte 4.
        EXPECT_EQ(b->bytesPerRow, 2);
        setBitmapPixel(b, 12, 2, 0b1010);
        EXPECT_EQ(bitmapPixel(b, 12, 2), 0b1010);
        EXPECT_EQ(bitmapPixel(b, 11, 2), 0);
        // Colour 10 = planes 1 and 3; bit 12 of a row is byte 1, mask 0x08.
        EXPECT_EQ(bitmapPlane(b, 0)[2 * 2 + 1], 0);
        EXPECT_EQ(bitmapPlane(b, 1)[2 * 2 + 1], 0x08);
        EXPECT_EQ(bitmapPlane(b, 3)[2 * 2 + 1], 0x08);
        freeBitmap(b);
    }
    Bitmap* one = newBitmap(kBitmapOnePlane, 8, 8, 4);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->planes, 1);
    freeBitmap(one);
}

TEST(BitmapTest, RefusesBadKindsAndSizes) {
    EXPECT_EQ(newBitmap(3, 8, 8, 1), nullptr);
    EXPECT_EQ(newBitmap(kBitmapSeparatePlanes, 0, 8, 1), nullptr);
    EXPECT_EQ(newBitmap(kBitmapSeparatePlanes, 8, 8, kBitmapMaxPlanes + 1), nullptr);
    freeBitmap(nullptr);
}

// A heap that refuses its nth request and counts what is still held.
struct CountingHeap {
    static inline int failAt = 0;
    static inline int requests = 0;
    static inline int held = 0;
    static void* allocate(std::size_t size) {
        // Counting starts at 1, so a failAt of 0 refuses nothing.
        if (++requests == failAt)
            return nullptr;
        ++held;
        return std::malloc(size);
    }
    static void* resize(void* block, std::size_t size) { return std::realloc(block, size); }
    static void release(void* block) {
        // Releasing null gives nothing back and must not lower the count.
        if (block)
            --held;
        std::free(block);
    }
};

TEST(BitmapTest, AFailedPlaneGivesBackWhatWasTaken) {
    const HeapFunctions heap{CountingHeap::allocate, CountingHeap::resize, CountingHeap::release};
    for (int failAt = 1; failAt <= 5; ++failAt) { // the record, then planes 1 to 4
        CountingHeap::failAt = failAt;
        CountingHeap::requests = CountingHeap::held = 0;
        resetErrorState();
        setHeapFunctions(&heap);
        Bitmap* b = newBitmap(kBitmapSeparatePlanes, 16, 16, 4);
        setHeapFunctions(nullptr);
        EXPECT_EQ(b, nullptr) << failAt;
        // With failAt 5 the record and three planes were already taken, and all four must have
        // been released.
        EXPECT_EQ(CountingHeap::held, 0) << failAt;
        EXPECT_EQ(g_errorState.code, kErrOutOfMemory);
    }
}

} // namespace
} // namespace qel
