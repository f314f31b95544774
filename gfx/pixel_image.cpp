/*
 * Makes, cuts, compares and encodes row-major images of 0xRRGGBB pixels. The encoders build the
 * whole file as a byte string in memory, and writePpm and writePng hand that string to
 * writeWholeFile, so encoding is finished before the file is touched. The PNG path wraps raw rows
 * in an uncompressed zlib stream and puts that into chunks with their checksums.
 */
#include "gfx/pixel_image.h"

#include "base/byte_order.h"
#include "base/crc32.h"
#include "base/fd_io.h"
#include "base/file_replace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qel {

// Negative sizes become 0. Members are initialised in declaration order, so pixels is sized from
// the width and height already limited; crop relies on this.
PixelImage::PixelImage(int w, int h, uint32_t fill)
    : width(w > 0 ? w : 0), height(h > 0 ? h : 0),
      pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

// Cutting x -5, w 20 from a wide enough image gives columns 0 to 14. An area wholly outside leaves
// right no greater than left, and the constructor turns that into an empty image.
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
        // count++ runs only for a differing pixel, so first is set once, at the earliest one;
        // index 23 in a 10-wide image is (3, 2).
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

void appendChunk(std::string& png, const char* type, const std::string& data) {
    appendBe32(png, static_cast<uint32_t>(data.size()));
    // The chunk's CRC covers the type and the data but not the length before them.
    const std::size_t crcFrom = png.size();
    png.append(type, 4);
    png += data;
    uint32_t crcRegister = kCrc32Start;
    appendBe32(png, updateCrc32At(crcRegister, png.data() + crcFrom, png.size() - crcFrom));
}

// A zlib stream of stored deflate blocks: no compression, so no codec is needed to write one.
std::string storedZlibStream(const std::string& raw) {
    std::string out = "\x78\x01";
    uint32_t a = 1, b = 0;
    // The Adler-32 checksum that ends the stream, taken over the uncompressed bytes.
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    std::size_t pos = 0;
    // A stored block holds at most 65535 bytes, so 70000 become blocks of 65535 and 4465, with
    // only the second marked last. The body runs once even for empty input, because the stream
    // needs a final block.
    do {
        std::size_t len = std::min<std::size_t>(raw.size() - pos, 65535);
        bool last = pos + len == raw.size();
        out.push_back(static_cast<char>(last ? 1 : 0));
        appendLe16(out, static_cast<uint16_t>(len));
        // The format repeats the length as its complement.
        appendLe16(out, static_cast<uint16_t>(~len));
        out.append(raw, pos, len);
        pos += len;
    } while (pos < raw.size());
    appendBe32(out, b << 16 | a);
    return out;
}

bool writeWholeFile(const std::string& path, const std::string& bytes) {
    return replaceFileAtomically(path, [&](int fd) { return writeFd(fd, bytes.data(), bytes.size()); });
}

} // namespace

std::string encodePng(const PixelImage& image) {
    std::string png = "\x89PNG\r\n\x1A\n";
    std::string header;
    appendBe32(header, static_cast<uint32_t>(image.width));
    appendBe32(header, static_cast<uint32_t>(image.height));
    // The explicit length 5 keeps the zero bytes, at the first of which a plain literal would end.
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
