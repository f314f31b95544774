// Multi-plane 1-bit rasters (`Bitmap`): the pictures, saved screen areas and icons the video
// drivers put on the screen. Each plane is height rows of bytesPerRow bytes, MSB leftmost.
#pragma once

#include <cstdint>

namespace qel {

enum BitmapKind : int32_t {
    kBitmapOnePlane = 0,        // planes forced to 1, one pointer
    kBitmapSeparatePlanes = 1,  // one allocation and one pointer per plane
    kBitmapContiguousPlanes = 2 // all planes in one block, plane p at p x bytesPerRow x height
};

inline constexpr int kBitmapMaxPlanes = 8;

struct Bitmap {
    int32_t kind = kBitmapOnePlane;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerRow = 0; // (width + 7) / 8
    int32_t planes = 1;
    uint8_t* plane[kBitmapMaxPlanes] = {}; // kinds 0 and 2 use plane[0] only
};

// Allocates through the memory helpers; null (error 50 set by them) when memory runs out, for an
// unknown kind, a size that is not positive or a plane count outside 1..kBitmapMaxPlanes. The
// planes start zeroed.
Bitmap* newBitmap(int kind, int width, int height, int planes);
void freeBitmap(Bitmap* bitmap);
// A one-plane bitmap over rows of w x h bits that the caller owns (rows padded to whole bytes):
// nothing is allocated or copied.
Bitmap onePlaneView(const uint8_t* bits, int w, int h);

// The row bytes of plane p (null when p is out of range or the bitmap is null).
uint8_t* bitmapPlane(const Bitmap* bitmap, int p);
// Colour number of pixel (x, y): one bit per plane, the last plane the most significant; 0 outside.
int bitmapPixel(const Bitmap* bitmap, int x, int y);
void setBitmapPixel(Bitmap* bitmap, int x, int y, int colour);

} // namespace qel
