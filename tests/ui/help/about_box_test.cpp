// The start-up picture: the run-length decoder on hand-made streams, the packed images the
// generator made from data/logo/logo.txt read back through the decoder, and the about box.
#include "tests/support/toolkit_fixture.h"

#include "ui/help/about_box.h"

#include <vector>

namespace qel::test {
namespace {

class AboutTest : public ToolkitTest {};

TEST(LogoDecoder, LiteralsRunsAndColourPlanes) {
    std::vector<uint8_t> out(kLogoPlaneBytes);
    // Literal bytes below 0xC0 unpack byte for byte, 40 to a row.
    std::vector<uint8_t> literal(80);
    for (std::size_t i = 0; i < literal.size(); ++i)
        literal[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(unpackLogoStream(literal.data(), literal.size(), false, out.data()), 80u);
    for (std::size_t i = 0; i < 80; ++i)
        EXPECT_EQ(out[i], i);
    EXPECT_EQ(out[80], 0) << "rows the stream does not reach stay 0";

    // C5 AA with 37 bytes in the row: three bytes AA, the other two repetitions dropped.
    std::vector<uint8_t> stream(40, 0x11);
    stream[37] = 0xC5;
    stream[38] = 0xAA;
    stream[39] = 0x22;
    unpackLogoStream(stream.data(), stream.size(), false, out.data());
    EXPECT_EQ(out[36], 0x11);
    EXPECT_EQ(out[37], 0xAA);
    EXPECT_EQ(out[39], 0xAA);
    EXPECT_EQ(out[40], 0x22) << "the next row starts with the following byte";
    EXPECT_EQ(out[41], 0x00);

    // Colour planes are complemented; a count of 0 writes nothing; a run cut by the end of the
    // stream stops there.
    const uint8_t planes[] = {0x00, 0xC0, 0x55, 0xC2, 0x0F, 0xC3};
    unpackLogoStream(planes, sizeof planes, true, out.data());
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xF0);
    EXPECT_EQ(out[2], 0xF0);
    EXPECT_EQ(out[3], 0x00);
}

TEST(LogoDecoder, GeneratedImagesFillWholeRows) {
    std::vector<uint8_t> plane(kLogoPlaneBytes);
    for (int i = 0; i < kLogoImageCount; ++i) {
        const LogoStream& s = kLogoImages[static_cast<std::size_t>(i)];
        EXPECT_EQ(unpackLogoStream(s.data, s.size, i > 0, plane.data()), kLogoPlaneBytes) << "image " << i;
    }
    // The picture's white frame (logo.txt: "frame 0 0 320 240 15"): every plane set on the edges,
    // and the one-plane picture shows it light.
    std::vector<uint8_t> mono(kLogoPlaneBytes);
    unpackLogo(true, 0, mono.data());
    for (int p = 0; p < 4; ++p) {
        unpackLogo(false, p, plane.data());
        EXPECT_EQ(plane[0], 0xFF) << p;
        EXPECT_EQ(plane[kLogoPlaneBytes - 1], 0xFF) << p;
        EXPECT_EQ(plane[kLogoRowBytes * 100] & 0x80, 0x80) << p;
    }
    EXPECT_EQ(mono[0], 0x00);
    // Inside, the blue background (colour 1) is dark.
    EXPECT_EQ(mono[kLogoRowBytes * 230 + 20], 0xFF);
}

TEST_F(AboutTest, AboutBoxShowsThePictureAndRestoresTheScreen) {
    const PixelImage before = image();
    armSnapshot();
    keys().pause(10);
    type("q");
    EXPECT_EQ(showAboutBox(), 'q');
    EXPECT_EQ(describeDifference(before, image()), "");
    ASSERT_TRUE(snapshot().has_value());
    const int x = (kTestScreenWidth - kLogoWidth) / 2;
    const int y = (kTestScreenHeight - kLogoHeight) / 2;
    EXPECT_EQ(snapshot()->at(x, y), screen().paletteRgb(15)) << "the frame of the picture";
    EXPECT_EQ(snapshot()->at(x + 160, y + 230), screen().paletteRgb(1)) << "its background";
    EXPECT_EQ(g_helpTopics.depth, 0);
}

TEST_F(AboutTest, OnePlaneScreensDrawBlackOnWhiteAndKeepTheirColours) {
    start(640, 400, 1);
    g_graphics.current.fg = 1;
    g_graphics.current.bg = 0;
    const DrawState before = g_graphics.current;
    drawLogo(true);
    const int x = (640 - kLogoWidth) / 2;
    const int y = (400 - kLogoHeight) / 2;
    EXPECT_EQ(screen().colourAt(x + 160, y + 230), 0) << "dark pixels in colour 0";
    EXPECT_EQ(g_graphics.current.fg, before.fg);
    EXPECT_EQ(g_graphics.current.bg, before.bg);
}

} // namespace
} // namespace qel::test
