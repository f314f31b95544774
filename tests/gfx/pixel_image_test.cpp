// Image dumps: the PNG writer's output is decoded with zlib (an independent inflater and CRC) and
// must give back the pixels; the PPM is checked byte for byte.
#include <gtest/gtest.h>

#include "gfx/pixel_image.h"
#include "tests/support/private_dir.h"

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace qel {
namespace {

// The casts to unsigned char matter where char is signed: a byte such as 0x89 would otherwise be
// sign-extended and fill the higher bytes with ones. The caller must make sure that four bytes
// follow.
uint32_t bigEndian32(const std::string& s, std::size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8 | static_cast<unsigned char>(s[at + 3]);
}

// Decodes an 8-bit RGB PNG without filters, checking every chunk's CRC with zlib.
PixelImage decodePng(const std::string& png) {
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
    std::size_t pos = 8;
    int width = 0, height = 0;
    std::string idat;
    bool sawEnd = false;
    // A chunk has 12 bytes besides its data: length, type and CRC at 4 each. The loop ends when
    // not even an empty chunk fits.
    while (pos + 12 <= png.size()) {
        uint32_t length = bigEndian32(png, pos);
        std::string type = png.substr(pos + 4, 4);
        std::string data = png.substr(pos + 8, length);
        // The CRC covers type and data but not the length field, hence the start at pos + 4 and
        // the 4 extra bytes.
        uint32_t crc = static_cast<uint32_t>(
            crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(png.data() + pos + 4), length + 4));
        EXPECT_EQ(crc, bigEndian32(png, pos + 8 + length)) << type;
        if (type == "IHDR") {
            width = static_cast<int>(bigEndian32(data, 0));
            height = static_cast<int>(bigEndian32(data, 4));
            // The explicit length is needed because the literal contains zero bytes, which would
            // end a plain C string early.
            EXPECT_EQ(data.substr(8), std::string("\x08\x02\x00\x00\x00", 5));
        } else if (type == "IDAT") {
            // Image data may be split over several chunks but forms one zlib stream, so it is
            // joined before inflating.
            idat += data;
        } else if (type == "IEND") {
            sawEnd = true;
        }
        pos += 12 + length;
    }
    EXPECT_TRUE(sawEnd);
    // Each row is one filter byte and three bytes per pixel: 17 x 5 gives 5 * 52 = 260. uncompress
    // takes this as the room available and stores the actual size in it.
    uLongf rawSize = static_cast<uLongf>(height) * (1 + static_cast<uLongf>(width) * 3);
    std::string raw(rawSize, '\0');
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize, reinterpret_cast<const Bytef*>(idat.data()),
                         idat.size()),
              Z_OK);
    PixelImage image(width, height);
    for (int y = 0; y < height; ++y) {
        std::size_t row = static_cast<std::size_t>(y) * (1 + static_cast<std::size_t>(width) * 3);
        // Filter 0 means the row's bytes are the plain samples; with another filter the loop below
        // would read differences as colours.
        EXPECT_EQ(raw[row], 0);
        for (int x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(raw.data() + row + 1 + x * 3);
            image.at(x, y) = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
        }
    }
    return image;
}

// Red, green and blue grow at different rates, as do x and y, so swapped channels or axes show up.
// Pixel (1, 0) is 7 * 0x010203 = 0x070E15.
PixelImage pattern(int w, int h) {
    PixelImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.at(x, y) = static_cast<uint32_t>((x * 7 + y * 13) * 0x010203) & 0xFFFFFF;
    return image;
}

TEST(PixelImageTest, PngDecodesBackToThePixels) {
    // 1 x 1, a small picture, and one whose data needs more than one stored block (> 65535 bytes).
    for (auto [w, h] : {std::pair{1, 1}, {17, 5}, {200, 120}}) {
        // The largest case gives 120 * 601 = 72120 raw bytes, which is past the limit of one
        // block.
        PixelImage image = pattern(w, h);
        EXPECT_EQ(decodePng(encodePng(image)), image) << w << "x" << h;
    }
}

TEST(PixelImageTest, PpmBytes) {
    PixelImage image(2, 1);
    image.at(0, 0) = 0x102030;
    image.at(1, 0) = 0xFFFFFF;
    // The 17 bytes are 11 of header and two pixels of three bytes.
    EXPECT_EQ(encodePpm(image), std::string("P6\n2 1\n255\n\x10\x20\x30\xFF\xFF\xFF", 17));
}

TEST(PixelImageTest, WritesFilesAndFailsOnABadDirectory) {
    const test::PrivateDir dir("pixel");
    ASSERT_TRUE(dir.made());
    const std::string path = dir.file("shot.png");
    PixelImage image = pattern(9, 9);
    ASSERT_TRUE(writePng(image, path));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(decodePng(bytes), image);
    // The subdirectory was never made, and the writer must report this and not create it.
    EXPECT_FALSE(writePpm(image, dir.file("missing/shot.ppm")));
}

TEST(PixelImageTest, DifferenceNamesTheFirstPixel) {
    PixelImage a(4, 4), b(4, 4);
    EXPECT_EQ(describeDifference(a, b), "");
    b.at(2, 1) = 0xFF0000;
    b.at(3, 3) = 0x00FF00;
    // Pixels are compared row by row, so (2, 1) comes before (3, 3). The first argument is the
    // expected image.
    EXPECT_EQ(describeDifference(a, b), "2 pixels differ; first at (2, 1): 000000 expected, FF0000 found");
    EXPECT_EQ(describeDifference(a, PixelImage(4, 5)), "size 4x4 expected, 4x5 found");
    // The crop is cut at the image's edge: from column 2 of 4 only 2 columns remain of the 10
    // asked for.
    EXPECT_EQ(b.crop(2, 1, 10, 10).width, 2);
    EXPECT_EQ(b.crop(2, 1, 10, 10).at(0, 0), 0xFF0000u);
}

} // namespace
} // namespace qel
