// The LaserJet drivers' byte stream: the job set-up with its picture frame and HP-GL/2 scaling, the
// 600-dot font headers, sized raster rows that skip blank rows, images in two rasters when the clip
// starts inside a byte, rules in black and white, sloped lines in HP-GL/2 and glyphs in colour.
#include "tests/render/drivers/pcl4_fixture.h"

namespace qel::test {
namespace {

using LaserJetDriverTest = SoftFontDriverTest;

// Compares the exact bytes that the LaserJet drivers send. Each test begins a job with one printer
// description, calls the driver's operations through m_ops with its context, and takes the bytes
// produced since the last take. Order matters, because the driver remembers the pattern and font
// it last sent and leaves out what has not changed. Horizontal positions in the expected bytes are
// the document's x less the origin of the printable area. The counting helper serves the set-up
// test, which needs the number of fonts rather than their full data.
std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(LaserJetDriverTest, JobSetsUpPaperFrameScalingAndFonts) {
    struct Case {
        const char* driver;
        int kind;
        bool landscape;
        std::string start;
        int fonts;
        std::string header; // the first font's
        std::vector<int> caps;
    };
    // The length 36 must be given because the literal contains zero bytes, at which a plain string
    // would end. With 12 zeros, the 10 letters of the name and the last 6 bytes the header comes
    // to 64, the count in its command.
    const std::string lj3Header = std::string("\x00\x40\x00\x00\x00\x00\x00\x8c\x00\x8c\x00\x8c\x00\x01\x04\x18"
                                              "\x01\x40\x01\x40\x00\x28\x00\x00\x00\x03\x00\x00\x00\x00\x02\x03"
                                              "\x01\x40\x01\x40",
                                              36) +
                                  std::string(12, '\0') + "QEL font 0" + std::string(1, '\0') + "d" +
                                  std::string(4, '\0');
    std::string lj4Header = lj3Header;
    lj4Header[1] = 0x44;
    lj4Header[2] = 0x14;
    // Overwrites four of the 12 zeros and so keeps the length; the four bytes added next bring it
    // to 68.
    lj4Header.replace(36, 4, std::string("\x21\x00\x7e\x00", 4));
    lj4Header += std::string("\x02\x58\x02\x58", 4);
    // The picture frame is given in 720ths of an inch and the scaling in dots. For the first
    // driver 3180 dots at 300 per inch are 7632 and 2550 are 6120. At 600 per inch 4676 dots make
    // 5611.2 and 7014 make 8416.8, sent rounded as 5611 and 8417.
    const Case cases[] = {
        {"hplj3.pds", 4, true,
         kEsc + "E" + kEsc + "&l1O" + kEsc + "&l2a1X" + kEsc + "&l0E" + kEsc + "&a0l0M" + kEsc + "*r0F" + kEsc +
             "*t300R" + kEsc + "*v0n1O" + kEsc + "*p0x0Y" + kEsc + "*c7632x6120y0T" + kEsc +
             "%1BINTR0IR0,100,100,0SC0,3180,0,2550PW0" + kEsc + "%0A",
         35, kEsc + "*c32D" + kEsc + ")s64W" + lj3Header, std::vector<int>{300, 300, 1, 0, 1, 1, 60, 0, 3180, 2550}},
        {"HPLJ4.pds", 3, false,
         kEsc + "E" + kEsc + "&u600D" + kEsc + "&l0O" + kEsc + "&l26a1X" + kEsc + "&l0E" + kEsc + "&a0l0M" + kEsc +
             "*r0F" + kEsc + "*t600R" + kEsc + "*v0n1O" + kEsc + "*p0x0Y" + kEsc + "*c5611x8417y0T" + kEsc +
             "%1BINTR0IR0,100,100,0SC0,4676,0,7014PW0" + kEsc + "%0A",
         10, kEsc + "*c32D" + kEsc + ")s68W" + lj4Header, std::vector<int>{600, 600, 1, 0, 1, 1, 142, 0, 4676, 7014}},
        {"hplj4.pds", 5, true,
         kEsc + "E" + kEsc + "&u600D" + kEsc + "&l1O" + kEsc + "&l0a1X" + kEsc + "&l0E" + kEsc + "&a0l0M" + kEsc +
             "*r0F" + kEsc + "*t600R" + kEsc + "*v0n1O" + kEsc + "*p0x0Y" + kEsc + "*c7272x5220y0T" + kEsc +
             "%1BINTR0IR0,100,100,0SC0,6060,0,4350PW0" + kEsc + "%0A",
         10, kEsc + "*c32D" + kEsc + ")s68W" + lj4Header, std::vector<int>{600, 600, 1, 0, 1, 1, 120, 0, 6060, 4350}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(begin(c.driver, c.kind, c.landscape), nullptr) << c.driver;
        EXPECT_EQ(m_setup.substr(0, c.start.size()), c.start) << c.driver;
        EXPECT_EQ(m_setup.substr(c.start.size(), c.header.size()), c.header) << c.driver;
        EXPECT_EQ(countOf(m_setup, kEsc + ")s"), static_cast<std::size_t>(c.fonts)) << c.driver;
        // Font numbers begin at 32, so the last of 35 fonts is 66 and the last of 10 is 41.
        EXPECT_NE(m_setup.find(kEsc + "*c" + std::to_string(31 + c.fonts) + "D"), std::string::npos);
        EXPECT_TRUE(m_setup.ends_with(kEsc + "(s1P")) << c.driver;
        EXPECT_EQ(std::vector<int>({m_caps.dpiX, m_caps.dpiY, m_caps.planes, m_caps.lineGroup, m_caps.copiesByDevice,
                                    m_caps.landscapeByDevice, m_caps.originX, m_caps.originY, m_caps.printableWidth,
                                    m_caps.printableHeight}),
                  c.caps)
            << c.driver;
        m_ops.endJob(m_ops.ctx);
        // The job was ended by hand just above, so the fixture's flag is cleared before the next
        // driver begins.
        m_begun = false;
        EXPECT_EQ(take(), kEsc + "E");
    }
}

TEST_F(LaserJetDriverTest, RasterRowsCarryTheBlankRowsBeforeThemAsAnOffset) {
    ASSERT_EQ(begin("hplj3.pds", 4), nullptr);
    std::vector<uint8_t> bits(2 * 22, 0);
    // Each row has two bytes, so this is row 20. The 20 blank rows before it become one offset,
    // its zero second byte is not sent, and the blank row 21 after it sends nothing. The origin is
    // 75, which puts x 200 at 125.
    bits[2 * 20] = 0x80;
    bits[2 * 21] = 0x00;
    m_ops.putBits(m_ops.ctx, 200, 300, 16, 22, bits.data(), 0);
    EXPECT_EQ(take(), kEsc + "*p125x300Y" + kEsc + "*r16s22t1A" + kEsc + "*b20y1W\x80" + kEsc + "*rB");
    // A white bitmap clipped inside its first byte: the pattern turns white, the raster starts at the
    // byte and is as wide as the clipped part plus the dots skipped in that byte.
    g_graphics.current.clipX = 203;
    const uint8_t ink[2] = {0xFF, 0xFF};
    // Clipping at 203 hides three dots of the first byte, so 0xFF goes out as 0x1F while the
    // raster still starts at 125. Its width is the 13 visible dots plus those three, 16 in all.
    m_ops.putBits(m_ops.ctx, 200, 300, 16, 1, ink, 7);
    EXPECT_EQ(take(), kEsc + "*p125x300Y" + kEsc + "*v1T" + kEsc + "*r16s1t1A" + kEsc + "*b2W\x1f\xff" + kEsc + "*rB");
    m_ops.putBits(m_ops.ctx, 200, 300, 16, 1, ink, 7);
    EXPECT_EQ(take().find(kEsc + "*v"), std::string::npos) << "the pattern is sent only when it changes";
}

TEST_F(LaserJetDriverTest, ImageClippedInsideAByteGoesAsTwoRasters) {
    ASSERT_EQ(begin("hplj3.pds", 4), nullptr);
    // The first plane of a two-plane image holds 1 where the picture is light.
    uint8_t light[9] = {0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x0F, 0xF0, 0x00, 0xFF};
    uint8_t other[9] = {};
    Bitmap image;
    image.kind = kBitmapSeparatePlanes;
    image.width = 24;
    image.height = 3;
    image.bytesPerRow = 3;
    image.planes = 2;
    image.plane[0] = light;
    image.plane[1] = other;
    g_graphics.current.clipX = 103;
    // The five dots left of the first whole byte cannot share its raster. The whole bytes go
    // first, from 108 - 75 = 33 and 16 wide, then the rest from 28 and 5 wide. Light bits are
    // inverted to ink: in the last row 0xF0 becomes 0x0F, and shifted left by the three clipped
    // dots it is 0x78.
    m_ops.putImage(m_ops.ctx, 100, 50, &image);
    EXPECT_EQ(take(), kEsc + "*v1n0T" + kEsc + "*p33x50Y" + kEsc + "*r16s3t1A" + kEsc + "*b1y2W" +
                          std::string("\x00\xf0", 2) + kEsc + "*b1W\xff" + kEsc + "*rB" + kEsc + "*p28x50Y" + kEsc +
                          "*r5s3t1A" + kEsc + "*b1y1W\xf8" + kEsc + "*b1W\x78" + kEsc + "*rB" + kEsc + "*v0N");
    g_graphics.current.clipX = 0;
    // The clip now ends on a byte boundary of the image and begins left of it, so one raster is
    // enough.
    g_graphics.current.clipW = 116; // columns 0..115: the image's first 16
    m_ops.putImage(m_ops.ctx, 100, 50, &image);
    EXPECT_EQ(take(), kEsc + "*v1n0T" + kEsc + "*p25x50Y" + kEsc + "*r16s3t1A" + kEsc + "*b1y1W\xff" + kEsc +
                          "*b2W\x0f\xff" + kEsc + "*rB" + kEsc + "*v0N");
}

TEST_F(LaserJetDriverTest, StraightLinesAreRulesInTheirColourAndSlopedOnesHpgl) {
    ASSERT_EQ(begin("hplj4.pds", 4), nullptr); // region origin x 150
    struct Case {
        int x1, y1, x2, y2, colour;
        std::string bytes;
    };
    // Both end points are printed, so 300 to 340 is 41 dots wide. The vertical line is given from
    // bottom to top, yet its rule starts at the smaller y and is 21 high. Colour 7 takes the white
    // rule or pen 0, and colour 0 the black rule or pen 1. A line wholly outside the page sends
    // nothing.
    const Case cases[] = {
        {300, 60, 340, 60, 7, kEsc + "*p150x60Y" + kEsc + "*c41a1b1P"},
        {300, 80, 300, 60, 0, kEsc + "*p150x60Y" + kEsc + "*c1a21b0P"},
        {300, 60, 300, 60, 7, kEsc + "*p150x60Y" + kEsc + "*c1a1b1P"},
        {300, 60, 500, 160, 0, kEsc + "%0BIW-150,0,1849,2999;SP1PU150,60PD350,160" + kEsc + "%0A"},
        {300, 60, 500, 160, 7, kEsc + "%0BIW-150,0,1849,2999;SP0PU150,60PD350,160" + kEsc + "%0A"},
        {-30, -20, -10, -5, 0, ""},
    };
    for (const Case& c : cases) {
        m_ops.drawLine(m_ops.ctx, c.x1, c.y1, c.x2, c.y2, c.colour);
        EXPECT_EQ(take(), c.bytes) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " colour " << c.colour;
    }
    // A dot goes out as a rule of one by one, like the line whose ends coincide.
    m_ops.putDot(m_ops.ctx, 151, 2, 7);
    EXPECT_EQ(take(), kEsc + "*p1x2Y" + kEsc + "*c1a1b1P");
}

TEST_F(LaserJetDriverTest, DownloadedGlyphsPrintInTheirColourThroughThePattern) {
    ASSERT_EQ(begin("hplj3.pds", 4), nullptr);
    const GlyphKey key = seedGlyph(0x41, 8, 2, 0, 2);
    const int advance = getGlyphKeyWidth(&key);
    // The first use of the glyph sends its download as character 33, which is the "!" in the
    // output. The second use needs neither a download nor a new font selection, only its position
    // and the changed pattern.
    glyph(0x41, 100, 200, 7);
    glyph(0x41, 130, 200, 0);
    EXPECT_EQ(take(), download(32, 33, 8, 2, 0, 2, advance) + kEsc + "*p25x200Y" + kEsc + "*v1T" + kEsc + "(32X!" +
                          kEsc + "*p55x200Y" + kEsc + "*v0T!");
}

} // namespace
} // namespace qel::test
