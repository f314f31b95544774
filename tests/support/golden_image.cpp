/*
 * Stores drawn images as PNG files and checks later drawings against them. matchesGolden either
 * rewrites the stored file or reads, decodes and compares it; on a mismatch it leaves the drawn
 * image and a difference picture in the build directory. The encoder leaves every row unfiltered,
 * while the decoder undoes all five row filters, so a golden file recompressed elsewhere still
 * loads if it stays 8-bit RGB without interlace.
 */
#include "tests/support/golden_image.h"

#include "base/byte_order.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace qel::test {

namespace {

// PNG numbers are big-endian.
uint32_t getU32(const std::string& in, std::size_t at) {
    return loadBe32(reinterpret_cast<const uint8_t*>(in.data() + at));
}

// The length field counts the data alone, while the CRC covers the four type letters as well, so
// the empty IEND chunk still has a CRC over its type.
void putChunk(std::string& out, const char* type, const std::string& data) {
    appendBe32(out, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    appendBe32(out, static_cast<uint32_t>(
                        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// Picks whichever of left, above and upper left lies nearest to a + b - c. Ties go to a, then b,
// an order the PNG filter fixes. With a = 10, b = 20, c = 15 the estimate is 15, so c is returned.
int paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A file that cannot be opened gives the same empty string as an empty file; matchesGolden reports
// both as unreadable.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return in ? s.str() : std::string();
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

// Differing pixels in red over a faded copy of the expected image.
PixelImage differenceImage(const PixelImage& expected, const PixelImage& actual) {
    PixelImage diff(actual.width, actual.height, 0);
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x) {
            // The picture has the size of the actual image, so a pixel may lie outside the
            // expected one; it then counts as different and is not looked up there.
            const bool inExpected = expected.contains(x, y);
            // The shift quarters each channel and the mask drops the bits that slide in from the
            // channel above: 0xFF80FF becomes 0x3F203F.
            if (inExpected && expected.at(x, y) == actual.at(x, y))
                diff.at(x, y) = (actual.at(x, y) >> 2) & 0x3F3F3F;
            else
                diff.at(x, y) = 0xFF0000;
        }
    return diff;
}

} // namespace

std::string encodeCompressedPng(const PixelImage& image) {
    std::string raw;
    raw.reserve(static_cast<std::size_t>(image.height) * (1 + 3 * static_cast<std::size_t>(image.width)));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < image.width; ++x) {
            uint32_t p = image.at(x, y);
            raw.push_back(static_cast<char>(p >> 16 & 0xFF));
            raw.push_back(static_cast<char>(p >> 8 & 0xFF));
            raw.push_back(static_cast<char>(p & 0xFF));
        }
    }
    // compress2 needs room for the worst case and then sets size to the bytes really used, to
    // which the string is cut.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 9);
    packed.resize(size);
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    appendBe32(header, static_cast<uint32_t>(image.width));
    appendBe32(header, static_cast<uint32_t>(image.height));
    // The explicit length keeps the three zero bytes, at which a plain literal would end.
    header += std::string("\x08\x02\x00\x00\x00", 5);
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", packed);
    putChunk(out, "IEND", "");
    return out;
}

bool decodePng(const std::string& bytes, PixelImage& out) {
    if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return false;
    int width = 0, height = 0;
    std::string packed;
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = getU32(bytes, at);
        // Twelve bytes are the length, type and CRC around the data. The loop condition keeps the
        // subtraction from wrapping below zero.
        if (length > bytes.size() - at - 12)
            return false;
        const std::string type = bytes.substr(at + 4, 4);
        const std::string data = bytes.substr(at + 8, length);
        if (type == "IHDR") {
            if (length != 13 || data[8] != 8 || data[9] != 2 || data[12] != 0)
                return false;
            width = static_cast<int>(getU32(data, 0));
            height = static_cast<int>(getU32(data, 4));
        } else if (type == "IDAT") {
            // One zlib stream may be split over several IDAT chunks, so the pieces are joined
            // before unpacking.
            packed += data;
        }
        at += 12 + length;
    }
    // This also catches a file without IHDR, where both are still 0, and sizes beyond the int
    // range, which turn negative.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return false;
    const std::size_t stride = 3 * static_cast<std::size_t>(width);
    std::vector<uint8_t> raw(static_cast<std::size_t>(height) * (stride + 1));
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(packed.data()),
                   static_cast<uLong>(packed.size())) != Z_OK ||
        rawSize != raw.size())
        return false;
    // From here on `out` is replaced, so an unknown filter in a later row returns false with the
    // image partly filled.
    out = PixelImage(width, height, 0);
    std::vector<uint8_t> previous(stride, 0), row(stride);
    for (int y = 0; y < height; ++y) {
        const uint8_t* line = &raw[static_cast<std::size_t>(y) * (stride + 1)];
        const int filter = line[0];
        for (std::size_t i = 0; i < stride; ++i) {
            // Neighbours are bytes of the same channel, hence three back. Those left of the first
            // pixel or above the first row count as 0.
            const int a = i >= 3 ? row[i - 3] : 0, b = previous[i], c = i >= 3 ? previous[i - 3] : 0;
            const int predictor = filter == 0   ? 0
                                  : filter == 1 ? a
                                  : filter == 2 ? b
                                  : filter == 3 ? (a + b) / 2
                                  : filter == 4 ? paeth(a, b, c)
                                                : -1;
            if (predictor < 0)
                return false;
            // The sum wraps modulo 256, as the filters require: 250 + 10 gives 4.
            row[i] = static_cast<uint8_t>(line[1 + i] + predictor);
        }
        for (int x = 0; x < width; ++x)
            out.at(x, y) = static_cast<uint32_t>(row[3 * x] << 16 | row[3 * x + 1] << 8 | row[3 * x + 2]);
        previous = row;
    }
    return true;
}

::testing::AssertionResult matchesGolden(const PixelImage& image, const std::string& name, const std::string& folder) {
    const std::string goldenPath = std::string(QEL_SOURCE_DIR) + "/" + folder + "/" + name + ".png";
    const char* update = std::getenv("QEL_UPDATE_GOLDEN");
    // Tested before the golden file is read, so a missing or unreadable one can be made anew.
    if (update && std::strcmp(update, "1") == 0) {
        if (!writeFile(goldenPath, encodeCompressedPng(image)))
            return ::testing::AssertionFailure() << "cannot write " << goldenPath;
        return ::testing::AssertionSuccess() << "rewrote " << goldenPath;
    }
    PixelImage expected;
    const std::string bytes = readFile(goldenPath);
    if (bytes.empty() || !decodePng(bytes, expected))
        return ::testing::AssertionFailure()
               << "no readable golden image " << goldenPath << " (run with QEL_UPDATE_GOLDEN=1 to make it)";
    const std::string difference = describeDifference(expected, image);
    if (difference.empty())
        return ::testing::AssertionSuccess();
    const std::string base = std::string(QEL_BUILD_DIR) + "/golden-diff/" + name;
    writeFile(base + ".actual.png", encodeCompressedPng(image));
    writeFile(base + ".diff.png", encodeCompressedPng(differenceImage(expected, image)));
    return ::testing::AssertionFailure() << name << ": " << difference << "\n  actual: " << base
                                         << ".actual.png\n  difference: " << base << ".diff.png";
}

Rect changedArea(const PixelImage& a, const PixelImage& b) {
    // The sides start inverted so that the first differing pixel sets all four. Differences at (2,
    // 5) and (6, 5) give x 2, y 5, width 5, height 1.
    int left = a.width, top = a.height, right = -1, bottom = -1;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.at(x, y) != b.at(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? Rect{} : Rect{left, top, right - left + 1, bottom - top + 1};
}

} // namespace qel::test
