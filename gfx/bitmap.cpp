/*
 * Creates, frees and reads or writes plane bitmaps. The pixel functions reach their bytes through
 * bitmapPlane, which hides whether the planes are separate blocks or one contiguous block, so the
 * layout matters only there and in newBitmap. A bitmap from newBitmap belongs to the caller and
 * goes back through freeBitmap.
 */
#include "gfx/bitmap.h"

#include "base/memory.h"

#include <cstring>
#include <new>

namespace qel {

Bitmap* newBitmap(int kind, int width, int height, int planes) {
    if (kind < kBitmapOnePlane || kind > kBitmapContiguousPlanes || width <= 0 || height <= 0)
        return nullptr;
    if (kind == kBitmapOnePlane)
        planes = 1;
    if (planes < 1 || planes > kBitmapMaxPlanes)
        return nullptr;
    void* record = allocMem(sizeof(Bitmap));
    if (!record)
        return nullptr;
    auto* bitmap = new (record) Bitmap;
    bitmap->kind = kind;
    bitmap->width = width;
    bitmap->height = height;
    // Rounds up to whole bytes: a width of 13 gives 2 bytes per row, the last 3 bits unused.
    bitmap->bytesPerRow = (width + 7) / 8;
    bitmap->planes = planes;
    std::size_t planeSize = static_cast<std::size_t>(bitmap->bytesPerRow) * static_cast<std::size_t>(height);
    int blocks = kind == kBitmapSeparatePlanes ? planes : 1;
    std::size_t blockSize = kind == kBitmapContiguousPlanes ? planeSize * static_cast<std::size_t>(planes) : planeSize;
    for (int p = 0; p < blocks; ++p) {
        bitmap->plane[p] = static_cast<uint8_t*>(allocMem(blockSize));
        if (!bitmap->plane[p]) {
            // The pointers not reached yet are still null from the struct's defaults, so
            // freeBitmap meets no stray addresses.
            freeBitmap(bitmap);
            return nullptr;
        }
        std::memset(bitmap->plane[p], 0, blockSize);
    }
    return bitmap;
}

Bitmap onePlaneView(const uint8_t* bits, int w, int h) {
    Bitmap view;
    view.kind = kBitmapOnePlane;
    view.width = w;
    view.height = h;
    view.bytesPerRow = (w + 7) / 8;
    view.planes = 1;
    // The view must not go to freeBitmap, which would free the caller's bits, nor to
    // setBitmapPixel, which would write to data passed as const.
    view.plane[0] = const_cast<uint8_t*>(bits);
    return view;
}

void freeBitmap(Bitmap* bitmap) {
    if (!bitmap)
        return;
    for (uint8_t* block : bitmap->plane)
        freeMem(block);
    bitmap->~Bitmap();
    freeMem(bitmap);
}

uint8_t* bitmapPlane(const Bitmap* bitmap, int p) {
    if (!bitmap || p < 0 || p >= bitmap->planes)
        return nullptr;
    if (bitmap->kind == kBitmapSeparatePlanes)
        return bitmap->plane[p];
    if (!bitmap->plane[0])
        return nullptr;
    return bitmap->plane[0] + static_cast<std::size_t>(p) * static_cast<std::size_t>(bitmap->bytesPerRow) *
                                  static_cast<std::size_t>(bitmap->height);
}

int bitmapPixel(const Bitmap* bitmap, int x, int y) {
    if (!bitmap || x < 0 || y < 0 || x >= bitmap->width || y >= bitmap->height)
        return 0;
    int value = 0;
    for (int p = bitmap->planes - 1; p >= 0; --p) {
        const uint8_t* row = bitmapPlane(bitmap, p);
        // For x = 10 this reads byte 1 of the row and shifts by 7 - 2 = 5, which picks the third
        // bit from the left.
        int bit = row ? row[y * bitmap->bytesPerRow + x / 8] >> (7 - x % 8) & 1 : 0;
        // Going from the last plane down makes plane 0 the lowest bit: with planes 0 and 2 set out
        // of three, the value grows 1, 2, 5.
        value = value * 2 + bit;
    }
    return value;
}

void setBitmapPixel(Bitmap* bitmap, int x, int y, int colour) {
    if (!bitmap || x < 0 || y < 0 || x >= bitmap->width || y >= bitmap->height)
        return;
    for (int p = 0; p < bitmap->planes; ++p) {
        uint8_t* row = bitmapPlane(bitmap, p);
        if (!row)
            continue;
        uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
        uint8_t& byte = row[y * bitmap->bytesPerRow + x / 8];
        byte = static_cast<uint8_t>(colour >> p & 1 ? byte | mask : byte & ~mask);
    }
}

} // namespace qel
