// Reads the window dumps that the xwd program writes (X Window Dump, version 7) into true-colour
// images, so tests can compare what the X server shows with what the program meant to draw.
#pragma once

#include "base/byte_order.h"
#include "gfx/pixel_image.h"

#include <cstdint>
#include <string>

namespace qel::test {

// The header's numbers are big-endian.
inline uint32_t xwdCard32(const std::string& bytes, std::size_t at) {
    return loadBe32(reinterpret_cast<const uint8_t*>(bytes.data() + at));
}

inline uint32_t xwdChannel(uint32_t pixel, uint32_t mask) {
    if (!mask)
        return 0;
    int shift = 0;
    while (!(mask >> shift & 1))
        ++shift;
    uint32_t max = mask >> shift;
    return ((pixel & mask) >> shift) * 255 / max;
}

// Only the ZPixmap dumps of true-colour visuals with 32 bits per pixel that Xvfb gives at depth
// 24; anything else gives an empty image.
inline PixelImage readXwd(const std::string& bytes) {
    if (bytes.size() < 100 || xwdCard32(bytes, 4) != 7)
        return {};
    uint32_t headerSize = xwdCard32(bytes, 0);
    uint32_t format = xwdCard32(bytes, 8);
    int width = static_cast<int>(xwdCard32(bytes, 16));
    int height = static_cast<int>(xwdCard32(bytes, 20));
    uint32_t byteOrder = xwdCard32(bytes, 28);
    uint32_t bitsPerPixel = xwdCard32(bytes, 44);
    uint32_t bytesPerLine = xwdCard32(bytes, 48);
    uint32_t redMask = xwdCard32(bytes, 56), greenMask = xwdCard32(bytes, 60), blueMask = xwdCard32(bytes, 64);
    uint32_t colours = xwdCard32(bytes, 76);
    std::size_t data = headerSize + static_cast<std::size_t>(colours) * 12;
    if (format != 2 || bitsPerPixel != 32 || bytes.size() < data + static_cast<std::size_t>(bytesPerLine) * height)
        return {};
    PixelImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + data + y * bytesPerLine + x * 4);
            const uint32_t pixel = byteOrder == 1 ? loadBe32(p) : loadLe32(p);
            image.at(x, y) =
                xwdChannel(pixel, redMask) << 16 | xwdChannel(pixel, greenMask) << 8 | xwdChannel(pixel, blueMask);
        }
    return image;
}

} // namespace qel::test
