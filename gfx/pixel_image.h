// True-colour images (0xRRGGBB per pixel) of what a video driver drew: the memory driver's
// framebuffer and captures of X drawables. They compare, describe their differences and write
// themselves as PPM or PNG so that a failing test leaves a picture to look at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qel {

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // row-major, 0xRRGGBB

    PixelImage() = default;
    PixelImage(int w, int h, uint32_t fill = 0);

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // The w x h area at (x, y), cut to the image.
    PixelImage crop(int x, int y, int w, int h) const;

    bool operator==(const PixelImage&) const = default;
};

// Empty when the images are equal; otherwise says how they differ (size, or the number of
// different pixels and the first of them with both values).
std::string describeDifference(const PixelImage& expected, const PixelImage& actual);

// Binary PPM (P6).
std::string encodePpm(const PixelImage& image);
// PNG, 8-bit RGB, its pixel data in stored (uncompressed) deflate blocks.
std::string encodePng(const PixelImage& image);
// Write through the one file replacement (the path as the file system names it); false when any
// step fails.
bool writePpm(const PixelImage& image, const std::string& path);
bool writePng(const PixelImage& image, const std::string& path);

} // namespace qel
