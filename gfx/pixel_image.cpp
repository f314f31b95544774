#include "gfx/pixel_image.h"

#include "base/fd_io.h"
#include "base/file_replace.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace qel {

PixelImage::PixelImage(int w, int h, uint32_t fill)
    : width(w > 0 ? w : 0), height(h > 0 ? h : 0),
      pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

PixelImage PixelImage::crop(int x, int y, int w, int h) const {
    int left = x < 0 ? 0 : x;
    int top = y < 0 ? 0 : y;
    int right = x + w > width ? width : x + w;
    int bottom = y + h > height ? height : y + h;
    PixelImage out(right - left, bottom - top);
    for (int row = 0; row < out.height; ++row)
        for (int col = 0; col < out.width; ++col)
            out.at(col, row) = at(left + col, top + row);
    return out;
}

std::string describeDifference(const PixelImage& expected, const PixelImage& actual) {
    char text[160];
    if (expected.width != actual.width || expected.height != actual.height) {
        std::snprintf(text, sizeof text, "size %dx%d expected, %dx%d found", expected.width, expected.height,
                      actual.width, actual.height);
        return text;
    }
    std::size_t count = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
        if (expected.pixels[i] != actual.pixels[i] && count++ == 0)
            first = i;
    }
    if (count == 0)
        return {};
    int x = static_cast<int>(first % static_cast<std::size_t>(expected.width));
    int y = static_cast<int>(first / static_cast<std::size_t>(expected.width));
    std::snprintf(text, sizeof text, "%zu pixels differ; first at (%d, %d): %06X expected, %06X found", count, x, y,
                  static_cast<unsigned>(expected.pixels[first]), static_cast<unsigned>(actual.pixels[first]));
    return text;
}

std::string encodePpm(const PixelImage& image) {
    std::string out = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    out.reserve(out.size() + image.pixels.size() * 3);
    for (uint32_t pixel : image.pixels) {
        out.push_back(static_cast<char>(pixel >> 16 & 0xFF));
        out.push_back(static_cast<char>(pixel >> 8 & 0xFF));
        out.push_back(static_cast<char>(pixel & 0xFF));
    }
    return out;
}

namespace {

const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

uint32_t crc32Of(const std::string& bytes, std::size_t from) {
    uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = from; i < bytes.size(); ++i)
        c = crcTable()[(c ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putBigEndian32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(v >> shift & 0xFF));
}

void appendChunk(std::string& png, const char* type, const std::string& data) {
    putBigEndian32(png, static_cast<uint32_t>(data.size()));
    std::size_t crcFrom = png.size();
    png.append(type, 4);
    png += data;
    putBigEndian32(png, crc32Of(png, crcFrom));
}

// A zlib stream of stored deflate blocks: no compression, so no codec is needed to write one.
std::string storedZlibStream(const std::string& raw) {
    std::string out = "\x78\x01";
    uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    std::size_t pos = 0;
    do {
        std::size_t len = std::min<std::size_t>(raw.size() - pos, 65535);
        bool last = pos + len == raw.size();
        out.push_back(static_cast<char>(last ? 1 : 0));
        out.push_back(static_cast<char>(len & 0xFF));
        out.push_back(static_cast<char>(len >> 8));
        out.push_back(static_cast<char>(~len & 0xFF));
        out.push_back(static_cast<char>(~len >> 8 & 0xFF));
        out.append(raw, pos, len);
        pos += len;
    } while (pos < raw.size());
    putBigEndian32(out, b << 16 | a);
    return out;
}

bool writeWholeFile(const std::string& path, const std::string& bytes) {
    return replaceFileAtomically(path, [&](int fd) { return writeFd(fd, bytes.data(), bytes.size()); });
}

} // namespace

std::string encodePng(const PixelImage& image) {
    std::string png = "\x89PNG\r\n\x1A\n";
    std::string header;
    putBigEndian32(header, static_cast<uint32_t>(image.width));
    putBigEndian32(header, static_cast<uint32_t>(image.height));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, deflate, no filter, no interlace
    appendChunk(png, "IHDR", header);
    std::string raw;
    raw.reserve(static_cast<std::size_t>(image.height) * (1 + static_cast<std::size_t>(image.width) * 3));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back('\0'); // filter type None
        for (int x = 0; x < image.width; ++x) {
            uint32_t pixel = image.at(x, y);
            raw.push_back(static_cast<char>(pixel >> 16 & 0xFF));
            raw.push_back(static_cast<char>(pixel >> 8 & 0xFF));
            raw.push_back(static_cast<char>(pixel & 0xFF));
        }
    }
    appendChunk(png, "IDAT", storedZlibStream(raw));
    appendChunk(png, "IEND", {});
    return png;
}

bool writePpm(const PixelImage& image, const std::string& path) {
    return writeWholeFile(path, encodePpm(image));
}

bool writePng(const PixelImage& image, const std::string& path) {
    return writeWholeFile(path, encodePng(image));
}

} // namespace qel
