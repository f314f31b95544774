// The dithering methods of raster pictures: flat greys give their ink fraction, rows against
// hand-computed ones, palettes stretched and copied into colour planes, the block method on the
// 16-colour screen and the byte planes of a 24-bit device.
#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/memory.h"
#include "gfx/graphics.h"
#include "objects/frame_obj.h"
#include "objects/object_services.h"
#include "objects/picture_formats.h"
#include "objects/picture_obj.h"
#include "objects/picture_raster.h"
#include "render/dev_scale.h"
#include "tests/support/golden_image.h"
#include "tests/support/headless_ui.h"
#include "tests/support/private_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>

namespace qel {
namespace {

// A flat source of one grey (format 3) or one 16-colour index (format 2) in rows of `width`.
PictureState flatState(int format, int width, int level) {
    PictureState st;
    resetPictureState(st);
    st.format = format;
    st.width = width;
    st.height = 1;
    st.rowBytes = st.planeBytes = format == kPicPacked16 ? std::size_t(width + 1) / 2 : std::size_t(width);
    if (format == kPicPacked16)
        for (int i = 0; i < 16; ++i)
            std::memset(&st.palette[3 * i], i * 17, 3); // entry i grey 17 i
    (void)level;
    return st;
}

std::vector<uint8_t> flatRow(const PictureState& st, int level) {
    if (st.format == kPicPacked16)
        return std::vector<uint8_t>(st.rowBytes, static_cast<uint8_t>(level << 4 | level));
    return std::vector<uint8_t>(st.rowBytes, static_cast<uint8_t>(level));
}

double inkFraction(int format, int halftone, int level, int size) {
    PictureState st = flatState(format, size, level);
    RowConverter converter(st, size, 1, halftone);
    std::vector<uint8_t> source = flatRow(st, level), out(converter.rowLength());
    long ink = 0;
    for (int y = 0; y < size; ++y) {
        converter.convert(source.data(), y, out.data());
        for (int x = 0; x < size; ++x)
            ink += out[std::size_t(x) >> 3] >> (7 - (x & 7)) & 1;
    }
    return double(ink) / (double(size) * size);
}

TEST(Dithering, FlatGreysGiveTheirInkFraction) {
    struct Method {
        const char* name;
        int format;
        int halftone;
        double tolerance;
    } methods[] = {
        {"Bayer 8 x 8 on 16 colours", kPicPacked16, 4, 0.035},
        {"Stucki on 256 greys", kPicGrey256, 8, 0.03},
        {"clustered 6 x 6", kPicGrey256, 12, 0.035},
        {"clustered 8 x 8", kPicGrey256, 16, 0.035},
    };
    for (const Method& m : methods) {
        for (int level : {0, 3, 8, 12, 15}) {
            SCOPED_TRACE(std::string(m.name) + " level " + std::to_string(level));
            int source = m.format == kPicPacked16 ? level : level * 17;
            double want = 1.0 - level * 17 / 255.0; // dark is ink
            EXPECT_NEAR(inkFraction(m.format, m.halftone, source, 96), want, m.tolerance);
        }
    }
}

TEST(Dithering, BayerRowMatchesTheThresholds) {
    // Grey 136 (entry 8): thresholds of row 0 are 3 129 35 160 11 137 43 168, of row 1
    // 192 66 227 98 200 74 235 105: ink where the threshold is at least the grey.
    PictureState st = flatState(kPicPacked16, 8, 8);
    RowConverter converter(st, 8, 1, 4);
    std::vector<uint8_t> source = flatRow(st, 8), out(1);
    converter.convert(source.data(), 0, out.data());
    EXPECT_EQ(out[0], 0x15); // 160, 137, 168
    converter.convert(source.data(), 1, out.data());
    EXPECT_EQ(out[0], 0xAA); // 192, 227, 200, 235
}

TEST(Dithering, StuckiRowMatchesAHandComputedRow) {
    // Grey 100 across 6 columns: columns 0, 1 only thresholded; column 2 spreads 100 x 8 / 42 = 19
    // and 9 to the right; column 3 (119) spreads 22 and 11; column 4 (131) stays white; column 5
    // (111) is inked.
    PictureState st = flatState(kPicGrey256, 6, 100);
    RowConverter converter(st, 6, 1, 4);
    std::vector<uint8_t> source = flatRow(st, 100), out(1);
    converter.convert(source.data(), 0, out.data());
    EXPECT_EQ(out[0], 0xF4);
}

TEST(Dithering, GreyTableStretchesThePalette) {
    std::array<uint8_t, 768> palette{};
    palette.fill(100);
    std::memset(&palette[3 * 1], 200, 3);
    auto grey = buildGreyTable(palette);
    EXPECT_EQ(grey[0], 0);
    EXPECT_EQ(grey[1], 255);
    palette.fill(90);
    EXPECT_EQ(buildGreyTable(palette)[5], 90); // all alike: left as they are
}

TEST(Dithering, ColourPlanesTakeEachChannel) {
    PictureState st;
    resetPictureState(st);
    st.format = kPicRgb24;
    st.width = 2;
    st.height = 1;
    st.rowBytes = st.planeBytes = 6;
    std::vector<uint8_t> source = {255, 0, 0, 0, 0, 255}; // red, blue
    RowConverter converter(st, 2, 4, 4);
    ASSERT_EQ(converter.rowLength(), 4u);
    std::vector<uint8_t> out(4);
    converter.convert(source.data(), 0, out.data());
    EXPECT_EQ(out, (std::vector<uint8_t>{0x40, 0x00, 0x80, 0xC0})); // blue plane, green, red, intensity
}

// The standard 16 colours, red, green, blue: index bit 1 red and bit 4 blue when redLow, else the
// other way round; 7 dark grey and 8 light grey.
std::array<uint8_t, 768> standardPalette(bool redLow) {
    std::array<uint8_t, 768> p{};
    for (int i = 0; i < 16; ++i) {
        const uint8_t level = i & 8 ? 255 : 128;
        const int red = redLow ? 1 : 4, blue = redLow ? 4 : 1;
        p[3 * i] = i & red ? level : 0;
        p[3 * i + 1] = i & 2 ? level : 0;
        p[3 * i + 2] = i & blue ? level : 0;
    }
    std::memset(&p[21], 128, 3);
    std::memset(&p[24], 192, 3);
    return p;
}

TEST(Dithering, SixteenColoursWithTheStandardPaletteAreCopiedIntoThePlanes) {
    // Sixteen pixels of indexes 0 to 15 (or all 1) on a four-plane output: planes blue, green,
    // red, bright, two bytes each.
    struct Case {
        const char* what;
        bool redLow;
        std::function<void(std::array<uint8_t, 768>&)> change;
        bool allOne;
        bool direct;
        std::vector<uint8_t> planes;
    } cases[] = {
        {"red at bit 1, dark grey at 7: 7 and 8 exchanged",
         true,
         nullptr,
         false,
         true,
         {0x0E, 0x8F, 0x32, 0xB3, 0x54, 0xD5, 0x01, 0x7F}},
        {"light grey at 7, dark at 8: copied as they are",
         true,
         [](auto& p) {
             std::memset(&p[21], 192, 3);
             std::memset(&p[24], 128, 3);
         },
         false,
         true,
         {0x0F, 0x0F, 0x33, 0x33, 0x55, 0x55, 0x00, 0xFF}},
        {"the paler greys 170 and 85 at 7 and 8",
         true,
         [](auto& p) {
             std::memset(&p[21], 170, 3);
             std::memset(&p[24], 85, 3);
         },
         false,
         true,
         {0x0F, 0x0F, 0x33, 0x33, 0x55, 0x55, 0x00, 0xFF}},
        {"blue at bit 1, the display's own order",
         false,
         [](auto& p) {
             std::memset(&p[21], 192, 3);
             std::memset(&p[24], 128, 3);
         },
         false,
         true,
         {0x55, 0x55, 0x33, 0x33, 0x0F, 0x0F, 0x00, 0xFF}},
        {"192 counts as 128 below 7",
         true,
         [](auto& p) { p[3] = 192; },
         false,
         true,
         {0x0E, 0x8F, 0x32, 0xB3, 0x54, 0xD5, 0x01, 0x7F}},
        // Entry 1 is dark red (128): thresholds 15 143 47 175 on row 0 of the 4 x 4 matrix.
        {"one entry off: thresholds instead",
         true,
         [](auto& p) { p[3 * 10 + 1] = 250; },
         true,
         false,
         {0x00, 0x00, 0x00, 0x00, 0xAA, 0xAA, 0xAA, 0xAA}},
        {"the same row when direct", true, nullptr, true, true, {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureState st;
        resetPictureState(st);
        st.format = kPicPacked16;
        st.width = 16;
        st.height = 1;
        st.rowBytes = st.planeBytes = 8;
        st.palette = standardPalette(c.redLow);
        if (c.change)
            c.change(st.palette);
        std::vector<uint8_t> source(8);
        for (int x = 0; x < 8; ++x)
            source[std::size_t(x)] = c.allOne ? 0x11 : static_cast<uint8_t>(2 * x << 4 | (2 * x + 1));
        RowConverter converter(st, 16, 4, 4);
        EXPECT_EQ(converter.direct(), c.direct);
        std::vector<uint8_t> out(converter.rowLength());
        converter.convert(source.data(), 0, out.data());
        EXPECT_EQ(out, c.planes);
    }
}

TEST(Dithering, BlockMethodThresholdsEachPixel) {
    // Dark red 100 on eight columns: doubled to 200, inked where 200 lies above 16 x the 4 x 4
    // matrix + 8: all of row 0 (0 8 2 10), columns 1 and 3 of row 1 (12 4 14 6), without the
    // bright bit.
    PictureState st;
    resetPictureState(st);
    st.format = kPicRgb24;
    st.width = 8;
    st.height = 2;
    st.rowBytes = st.planeBytes = 24;
    std::vector<uint8_t> source(24, 0);
    for (int x = 0; x < 8; ++x)
        source[std::size_t(3 * x)] = 100;
    RowConverter converter(st, 8, 4, 4, true);
    ASSERT_TRUE(converter.usesBlocks());
    std::vector<uint8_t> top(4), bottom(4);
    converter.convertPair(source.data(), source.data(), 0, top.data(), bottom.data());
    EXPECT_EQ(top, (std::vector<uint8_t>{0x00, 0x00, 0xFF, 0x00}));
    EXPECT_EQ(bottom, (std::vector<uint8_t>{0x00, 0x00, 0x55, 0x00}));

    // Bright colours keep the bright bit; white is every plane.
    std::fill(source.begin(), source.end(), 255);
    RowConverter white(st, 8, 4, 4, true);
    white.convertPair(source.data(), source.data(), 0, top.data(), bottom.data());
    EXPECT_EQ(top, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(bottom, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    // Only the four-plane output of many colours uses blocks.
    EXPECT_FALSE(RowConverter(st, 8, 4, 4, false).usesBlocks());
    EXPECT_FALSE(RowConverter(st, 8, 1, 4, true).usesBlocks());
}

// The 16 display colours (index bits 1 blue, 2 green, 4 red, 8 bright), red, green, blue.
constexpr std::array<std::array<int, 3>, 16> kScreenColours = {{
    {0, 0, 0},
    {0, 0, 128},
    {0, 128, 0},
    {0, 128, 128},
    {128, 0, 0},
    {128, 0, 128},
    {128, 128, 0},
    {192, 192, 192},
    {128, 128, 128},
    {0, 0, 255},
    {0, 255, 0},
    {0, 255, 255},
    {255, 0, 0},
    {255, 0, 255},
    {255, 255, 0},
    {255, 255, 255},
}};

// A true-colour picture of `width` x `height` pixels drawn by the block method: the display
// colour index of every pixel, row by row.
std::vector<int> drawByBlocks(int width, int height, const std::function<std::array<int, 3>(int, int)>& colourAt) {
    PictureState st;
    resetPictureState(st);
    st.format = kPicRgb24;
    st.width = width;
    st.height = height;
    st.rowBytes = st.planeBytes = std::size_t(3 * width);
    RowConverter converter(st, width, 4, 4, true);
    EXPECT_TRUE(converter.usesBlocks());
    const std::size_t planeLength = (std::size_t(width) + 7) / 8;
    std::vector<int> indices;
    for (int y = 0; y < height; y += 2) {
        std::vector<uint8_t> rows[2], out[2];
        for (int dy = 0; dy < 2; ++dy) {
            for (int x = 0; x < width; ++x)
                for (int c : colourAt(x, y + dy))
                    rows[dy].push_back(static_cast<uint8_t>(c));
            out[dy].assign(converter.rowLength(), 0);
        }
        converter.convertPair(rows[0].data(), rows[1].data(), y, out[0].data(), out[1].data());
        for (const std::vector<uint8_t>& row : out)
            for (int x = 0; x < width; ++x) {
                int index = 0;
                for (int k = 0; k < 4; ++k)
                    index |= (row[std::size_t(k) * planeLength + std::size_t(x) / 8] >> (7 - x % 8) & 1) << k;
                indices.push_back(index);
            }
    }
    return indices;
}

// Pictures of many colours on the 16-colour screen: a pixel in a display colour shows as that
// colour whatever stands around it, and a flat colour between display colours shows, on average,
// as itself (full channels inked at every place of the matrix, none left out).
TEST(Dithering, BlockMethodKeepsDisplayColoursAndAverages) {
    constexpr int kSize = 16;
    // Stripes of every display colour, a pixel of another colour in each stripe.
    const auto stripes = [](int x, int y) {
        return x % 5 == 2 && y % 3 == 1 ? std::array<int, 3>{100, 150, 200} : kScreenColours[std::size_t(x + y) % 16];
    };
    const std::vector<int> shown = drawByBlocks(kSize, kSize, stripes);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (!(x % 5 == 2 && y % 3 == 1)) {
                EXPECT_EQ(shown[std::size_t(y * kSize + x)], (x + y) % 16) << x << "," << y;
            }

    const std::array<int, 3> flats[] = {{200, 200, 200}, {240, 240, 240}, {60, 20, 90}, {30, 90, 220}, {250, 20, 20}};
    for (const auto& flat : flats) {
        const std::vector<int> dots = drawByBlocks(kSize, kSize, [&](int, int) { return flat; });
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int index : dots)
                sum += kScreenColours[std::size_t(index)][std::size_t(c)];
            EXPECT_NEAR(sum / double(dots.size()), flat[std::size_t(c)], 16)
                << "colour " << flat[0] << "," << flat[1] << "," << flat[2] << " channel " << c;
        }
    }
}

// Flat white through the four colour planes: every pixel on every row of the matrix.
TEST(Dithering, ColourPlanesInkFullChannelsEverywhere) {
    PictureState st;
    resetPictureState(st);
    st.format = kPicRgb24;
    st.width = 8;
    st.height = 4;
    st.rowBytes = st.planeBytes = 24;
    const std::vector<uint8_t> source(24, 255);
    RowConverter converter(st, 8, 4, 4);
    std::vector<uint8_t> out(converter.rowLength());
    for (int y = 0; y < 4; ++y) {
        converter.convert(source.data(), y, out.data());
        EXPECT_EQ(out, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF})) << "row " << y;
    }
}

TEST(Dithering, TwentyFourBitDeviceTakesBytePlanes) {
    struct Case {
        const char* what;
        int format;
        std::vector<uint8_t> row;
    } cases[] = {
        {"interleaved", kPicRgb24, {10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {"planar", kPicPlanarRgb24, {10, 40, 70, 20, 50, 80, 30, 60, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureState st;
        resetPictureState(st);
        st.format = c.format;
        st.width = 3;
        st.height = 1;
        st.rowBytes = 9;
        st.planeBytes = 3;
        RowConverter converter(st, 3, 24, 8);
        ASSERT_EQ(converter.rowLength(), 9u);
        std::vector<uint8_t> out(9);
        converter.convert(c.row.data(), 0, out.data());
        EXPECT_EQ(out, (std::vector<uint8_t>{30, 60, 90, 20, 50, 80, 10, 40, 70})); // blue, green, red
    }
    // A palette picture on that device is thresholded into four planes.
    PictureState st = flatState(kPicGrey256, 8, 0);
    EXPECT_EQ(RowConverter(st, 8, 24, 8).planes(), 4);
}

} // namespace
} // namespace qel
