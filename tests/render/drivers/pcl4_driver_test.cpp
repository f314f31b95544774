// The PCL 4 drivers' byte stream: the job set-up and its refusals, glyphs downloaded into soft-font
// slots in least-recently-used order or sent as raster, clipped raster rows, rules and dotted
// lines, and the cache's hash and field checks.
#include "base/johab_literal.h"
#include "render/drivers/soft_font_common.h"
#include "tests/render/drivers/pcl4_fixture.h"

#include <map>
#include <random>
#include <set>

namespace qel::test {
namespace {

using namespace literals;

using Pcl4DriverTest = SoftFontDriverTest;

// Builds the eight soft-font headers every accepted job is expected to download, for font numbers
// 32 to 39. The header literal holds NUL bytes, so its length of 36 is passed explicitly; without
// it the string would end at the first byte.
std::string fontHeaders() {
    std::string headers;
    for (int font = 0; font < 8; ++font) {
        std::string header = std::string("\x00\x40\x00\x00\x00\x00\x00\x5f\x00\x80\x00\x80\x00\x01\x04\x18"
                                         "\x01\x40\x01\x40\x00\x28\x00\x00\x00\x03\x00\x00\x00\x00\x02\x03"
                                         "\x01\x40\x01\x40",
                                         36) +
                             std::string(12, '\0') + "QEL font " + std::to_string(font) + std::string(1, '\0') + "d" +
                             std::string(4, '\0');
        // The byte count in the command is fixed at 64: 36 + 12 zeros + 10 for the name with its
        // one-digit number + NUL + "d" + 4 zeros. A change to any part, or a two-digit font
        // number, must change the count too.
        headers += kEsc + "*c" + std::to_string(32 + font) + "D" + kEsc + ")s64W" + header;
    }
    return headers;
}

TEST_F(Pcl4DriverTest, JobBeginsWithPaperCopiesFontsAndOrientationForTheTurningPrinter) {
    struct Case {
        const char* driver;
        int kind;
        bool landscape;
        int copies;
        std::string start;
        PrnCaps caps;
    };
    // The pcl4pdn cases expect "*r0F" and an orientation command, "&l1O" or "&l0O"; the pcl4dn
    // cases expect neither. The number before "X" is the copy count, and the upper-case name must
    // bind just like the lower-case one.
    const Case cases[] = {
        {"pcl4dn.pds",
         4,
         false,
         1,
         kEsc + "E" + kEsc + "*t300R" + kEsc + "&l2a1X" + kEsc + "&l0E" + kEsc + "9",
         {300, 300, 1, 0, 1, 0, 75, 0, 2400, 3300}},
        {"PCL4DN.PDS",
         3,
         false,
         2,
         kEsc + "E" + kEsc + "*t300R" + kEsc + "&l26a2X" + kEsc + "&l0E" + kEsc + "9",
         {300, 300, 1, 0, 1, 0, 71, 0, 2338, 3507}},
        {"pcl4pdn.pds",
         7,
         true,
         3,
         kEsc + "E" + kEsc + "*r0F" + kEsc + "*t300R" + kEsc + "&l3a3X" + kEsc + "&l1O" + kEsc + "&l0E" + kEsc + "9",
         {300, 300, 1, 0, 1, 1, 60, 0, 4080, 2550}},
        {"pcl4pdn.pds",
         5,
         false,
         1,
         kEsc + "E" + kEsc + "*r0F" + kEsc + "*t300R" + kEsc + "&l0a1X" + kEsc + "&l0O" + kEsc + "&l0E" + kEsc + "9",
         {300, 300, 1, 0, 1, 1, 75, 0, 2025, 3150}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(begin(c.driver, c.kind, c.landscape, c.copies), nullptr) << c.driver;
        EXPECT_EQ(m_setup, c.start + fontHeaders() + kEsc + "(s1P") << c.driver << " kind " << c.kind;
        const PrnCaps& e = c.caps;
        EXPECT_EQ(std::vector<int>({m_caps.dpiX, m_caps.dpiY, m_caps.planes, m_caps.lineGroup, m_caps.copiesByDevice,
                                    m_caps.landscapeByDevice, m_caps.originX, m_caps.originY, m_caps.printableWidth,
                                    m_caps.printableHeight}),
                  std::vector<int>({e.dpiX, e.dpiY, e.planes, e.lineGroup, e.copiesByDevice, e.landscapeByDevice,
                                    e.originX, e.originY, e.printableWidth, e.printableHeight}))
            << c.driver;
        // Nothing is drawn on the page, yet it must still end with a form feed; the job then ends
        // with a reset.
        m_ops.beginPage(m_ops.ctx);
        EXPECT_EQ(m_ops.endPage(m_ops.ctx), 1);
        m_ops.endJob(m_ops.ctx);
        // The job was ended by hand, so the flag is cleared to keep TearDown from ending it a
        // second time. The next begin() sets it again.
        m_begun = false;
        EXPECT_EQ(take(), "\x0c" + kEsc + "E");
    }
}

TEST_F(Pcl4DriverTest, PortraitOnlyPrinterLeavesLandscapeToTheJobWhichRefusesIt) {
    ASSERT_EQ(begin("pcl4dn.pds", 4, true), nullptr);
    EXPECT_EQ(m_caps.landscapeByDevice, 0);
    EXPECT_EQ(m_setup.find(kEsc + "&l1O"), std::string::npos);
    // The region is still that of a turned page: 3180 is the 3300 dots of the long side less 120,
    // not the 2400 of upright Letter. Only the flag in the caps tells the caller that the printer
    // will not turn the page.
    EXPECT_EQ(m_caps.printableWidth, 3180);
}

// A user size (kind 0) and the A3 the job passes as kind 0, or any kind past the table, have no
// printable region: they are refused, not printed as blank pages.
TEST_F(SoftFontDriverTest, EveryDriverRefusesPaperWithoutARegionAndWritesNothing) {
    for (const char* driver : {"pcl4dn.pds", "pcl4pdn.pds", "hplj3.pds", "hplj4.pds"})
        for (int kind : {0, 8, 9, -1}) {
            const char* message = begin(driver, kind);
            ASSERT_NE(message, nullptr) << driver << " kind " << kind;
            EXPECT_STREQ(message, "프린터가 지원하지 않는 용지입니다."_jh) << driver;
            // An empty set-up shows that the paper is checked before the first byte goes out, so a
            // refused job leaves not even a reset behind.
            EXPECT_EQ(m_setup, "") << driver << " kind " << kind;
        }
}

TEST_F(Pcl4DriverTest, GlyphIsDownloadedOnceThenPrintedByItsCharacter) {
    ASSERT_EQ(begin("pcl4dn.pds", 4), nullptr);
    const GlyphKey key = seedGlyph(0x8861, 16, 2, 1, 20);
    const int advance = getGlyphKeyWidth(&key);
    glyph(0x8861, 100, 200);
    glyph(0x8861, 130, 200);
    // Positions are relative to the printable region, whose origin is 75 here: 100 becomes 25 and
    // 130 becomes 55. The glyph's offsets travel in the downloaded character, so y stays 200. The
    // second print needs neither a download nor "(32X", as font 32 is still selected.
    EXPECT_EQ(take(),
              download(32, 33, 16, 2, 1, 20, advance) + kEsc + "*p25x200Y" + kEsc + "(32X!" + kEsc + "*p55x200Y!");
}

TEST_F(Pcl4DriverTest, FullCacheReusesTheLeastRecentlyUsedSlotAndDownloadsAgain) {
    ASSERT_EQ(begin("pcl4pdn.pds", 4), nullptr);
    // Eight fonts of 94 characters, 33 to 126, give 752 slots. Slot n is font 32 + n / 94,
    // character 33 + n % 94.
    const int slots = 8 * 94;
    for (int i = 0; i <= slots + 1; ++i)
        seedGlyph(static_cast<TextCode>(0x3000 + i), 8, 1);
    const GlyphKey first = seedGlyph(0x3000, 8, 1);
    const int advance = getGlyphKeyWidth(&first);
    for (int i = 0; i < slots; ++i)
        glyph(static_cast<TextCode>(0x3000 + i), 75, 10);
    const std::string filled = take();
    // Slot 751 is font 32 + 7 and character 33 + 93, which prints as "~". No font selection stands
    // before it, because font 39 has been selected since slot 658.
    EXPECT_TRUE(filled.ends_with(download(39, 126, 8, 1, 0, 0, advance) + kEsc + "*p0x10Y~"))
        << "the last slot is font 39, character 126";
    // The first glyph is used again, so the second is now the least recently used.
    glyph(0x3000, 75, 10);
    // A hit downloads nothing, but the printer is still on font 39, so font 32 has to be selected
    // again.
    EXPECT_EQ(take(), kEsc + "*p0x10Y" + kEsc + "(32X!");
    glyph(static_cast<TextCode>(0x3000 + slots), 75, 10);
    // The new glyph takes slot 1, character 34, from 0x3001. Had the hit above not refreshed
    // 0x3000, slot 0 would have been reused instead.
    EXPECT_EQ(take(), download(32, 34, 8, 1, 0, 0, advance) + kEsc + "*p0x10Y\"");
    // The second glyph lost its slot: it comes back into the next least recently used one.
    glyph(0x3001, 75, 10);
    EXPECT_EQ(take(), download(32, 35, 8, 1, 0, 0, advance) + kEsc + "*p0x10Y#");
}

TEST_F(Pcl4DriverTest, GlyphsPastTheSideLimitGoAsRasterEveryTime) {
    ASSERT_EQ(begin("pcl4dn.pds", 4), nullptr);
    seedGlyph(0x41, 65, 10, 0, 10);
    seedGlyph(0x42, 64, 64, 0, 64);
    // Raster starts at the bitmap's top left corner, so the offset of 10 is taken off here: 200 -
    // 10 = 190.
    std::string raster = kEsc + "*p25x190Y" + kEsc + "*r1A";
    // A row of 65 dots takes 9 bytes. The seeded ninth byte is 0xFF, but only its top bit belongs
    // to the glyph, so the 7 padding bits must go out as zero.
    for (int r = 0; r < 10; ++r)
        raster += kEsc + "*b9W" + std::string(8, '\xff') + "\x80";
    raster += kEsc + "*rB";
    for (int time = 0; time < 2; ++time) {
        glyph(0x41, 100, 200);
        EXPECT_EQ(take(), raster) << "time " << time + 1;
    }
    glyph(0x42, 100, 200);
    // 64 x 64 dots are 8 x 64 = 512 bytes, plus 16 bytes of descriptor: 528.
    EXPECT_NE(take().find(kEsc + "(s528W"), std::string::npos) << "64 x 64 still fits a character";
}

TEST_F(Pcl4DriverTest, WhiteTextPrintsNothingWhetherDownloadedOrNot) {
    ASSERT_EQ(begin("pcl4dn.pds", 4), nullptr);
    seedGlyph(0x41, 8, 2);
    seedGlyph(0x42, 80, 2);
    glyph(0x41, 100, 200, 0);
    EXPECT_NE(take(), "");
    // Three states are covered: 0x41 already holds a slot from the black print, 0x42 is 80 dots
    // wide and would go as raster, and 0x43 was never seeded.
    for (TextCode code : {0x41, 0x42, 0x43}) {
        glyph(code, 100, 200, 7);
        EXPECT_EQ(take(), "") << code;
    }
}

TEST_F(Pcl4DriverTest, RasterRowsAreClippedMaskedAndLoseTrailingZeros) {
    ASSERT_EQ(begin("pcl4dn.pds", 4), nullptr);
    g_graphics.current.clipX = 83;
    g_graphics.current.clipW = 12; // columns 83..94
    // 24 dots at x 80: columns 3..14 of the source are inside.
    const uint8_t rows[] = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x00};
    m_ops.putBits(m_ops.ctx, 80, 40, 24, 3, rows, 1);
    // Clipping masks bits rather than shifting them, so the cursor stays at 80 - 75 = 5. Columns 3
    // to 7 of the first byte leave 0x1F, columns 8 to 14 of the second leave 0xFE, and the third
    // byte is outside. The empty second row still sends one zero byte, which keeps the third row
    // in its place.
    EXPECT_EQ(take(), kEsc + "*p5x40Y" + kEsc + "*r1A" + kEsc + "*b2W\x1f\xfe" + kEsc + "*b1W" + std::string(1, '\0') +
                          kEsc + "*b1W\x0f" + kEsc + "*rB");
    m_ops.putBits(m_ops.ctx, 80, 40, 24, 3, rows, 7);
    m_ops.putBits(m_ops.ctx, 200, 40, 8, 1, rows, 0);
    EXPECT_EQ(take(), "") << "white draws nothing, and a bitmap outside the clip nothing either";
}

TEST_F(Pcl4DriverTest, LinesAreRulesOrDotsInsideTheClip) {
    ASSERT_EQ(begin("pcl4dn.pds", 4), nullptr);
    g_graphics.current.clipY = 10;
    m_ops.drawLine(m_ops.ctx, 100, 5, 100, 20, 0);
    // Both ends count: after clipping, rows 10 to 20 remain, 11 in all.
    EXPECT_EQ(take(), kEsc + "*p25x10Y" + kEsc + "*c1a11b0P");
    m_ops.drawLine(m_ops.ctx, 130, 50, 100, 50, 3);
    // The ends are given right to left, but the rule starts at the smaller x and is 130 - 100 + 1
    // = 31 dots wide. Colour 3 prints as plain black.
    EXPECT_EQ(take(), kEsc + "*p25x50Y" + kEsc + "*c31a1b0P");
    m_ops.drawLine(m_ops.ctx, 100, 50, 130, 50, 7);
    m_ops.putDot(m_ops.ctx, 100, 50, 7);
    m_ops.putDot(m_ops.ctx, 100, 5, 0);
    EXPECT_EQ(take(), "");
    m_ops.putDot(m_ops.ctx, 100, 50, 2);
    EXPECT_EQ(take(), kEsc + "*p25x50Y" + kEsc + "*c1a1b0P");
    // A sloped line: the points of the band device's walk, the first above the clip left out.
    m_ops.drawLine(m_ops.ctx, 100, 9, 103, 11, 0);
    const std::string dot = kEsc + "*c1a1b0P";
    EXPECT_EQ(take(), kEsc + "*p26x10Y" + dot + kEsc + "*p27x10Y" + dot + kEsc + "*p28x11Y" + dot);
}

// A soft-font character's fields and download command hold 16-bit values; a glyph whose numbers do
// not fit them, or past the driver's size limits, is not made a character.
TEST(SoftFontFieldsTest, GlyphsWhoseNumbersDoNotFitTheirFieldsAreRefused) {
    // One byte stands in for bitmaps of thousands, so the check may test this pointer for null but
    // must not read the pixels.
    uint8_t bits[1] = {0xFF};
    struct Case {
        GlyphImage image;
        int advance;
        SoftFontLimits limits;
        bool fits;
    };
    const SoftFontLimits pcl4;
    // The third value limits the bitmap's bytes: 256 x 128 dots are exactly 4096 and fit, one more
    // row makes 4128. The zero puts no limit on the sides, as the 256-dot width shows.
    const SoftFontLimits laserJet{35, 0, 4096};
    const Case cases[] = {
        {{0, 0, 64, 64, bits}, 100, pcl4, true},
        {{0, 0, 65, 10, bits}, 100, pcl4, false},
        {{0, 0, 10, 65, bits}, 100, pcl4, false},
        {{0, 0, 8, 1, nullptr}, 100, pcl4, false},
        {{0, 0, 0, 1, bits}, 100, pcl4, false},
        {{-32768, 32767, 8, 1, bits}, 0, pcl4, true},
        {{-32769, 0, 8, 1, bits}, 100, pcl4, false},
        {{0, 32768, 8, 1, bits}, 100, pcl4, false},
        {{0, 0, 8, 1, bits}, 32767, pcl4, true},
        {{0, 0, 8, 1, bits}, 32768, pcl4, false},
        {{0, 0, 8, 1, bits}, -1, pcl4, false},
        {{0, 0, 256, 128, bits}, 100, laserJet, true},
        {{0, 0, 256, 129, bits}, 100, laserJet, false},
        {{0, 0, 32767, 8, bits}, 100, SoftFontLimits{10, 0, 40000}, false}, // 32760 + 16 bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitsSoftFontChar(c.image, c.advance, c.limits), c.fits)
            << c.image.width << " x " << c.image.height << " at " << c.image.xOffset << ", " << c.image.yOffset
            << " advance " << c.advance;
}

TEST(SoftFontFieldsTest, HashRotatesRightByThreeAndAddsEachByteWithoutCarry) {
    // The hash covers seven bytes; the 99 in the eighth must not change it. The first steps are
    // 0x0001, then 0x2000 + 2 = 0x2002, then 0x4400 + 3 = 0x4403, ending at 0x163C = 5692.
    const uint8_t a[8] = {1, 2, 3, 4, 5, 6, 7, 99};
    // These bytes overflow the low byte. After the first step 0x00FF rotates to 0xE01F, and 0x1F +
    // 0xFF keeps only 0x1E, giving 0xE01E with the high byte untouched.
    const uint8_t b[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    const uint8_t c[8] = {0, 0, 0x61, 0x88, 0x2A, 0, 100, 0};
    EXPECT_EQ(softFontHash(a), 5692u);
    EXPECT_EQ(softFontHash(b), 39852u);
    EXPECT_EQ(softFontHash(c), 62068u);
}

// Random requests through a set of one font (94 slots): the cache never holds a key twice nor more
// keys than slots, and replaying the stream shows every glyph by the character that holds it.
TEST_F(Pcl4DriverTest, RandomRequestsKeepTheCacheConsistentWithWhatThePrinterHolds) {
    ASSERT_EQ(begin("pcl4dn.pds", 4), nullptr);
    // This set is separate from the driver's own and limited to one font, so 300 glyphs compete
    // for 94 slots and evictions are frequent.
    SoftFontSet set;
    SoftFontLimits limits;
    limits.fonts = 1;
    ASSERT_TRUE(set.create(limits));
    constexpr int kGlyphs = 300;
    std::vector<GlyphKey> keys;
    // The fill byte marks which glyph was downloaded. It runs from 1 to 255 and is never 0, which
    // the replay check below relies on.
    for (int i = 0; i < kGlyphs; ++i)
        keys.push_back(seedGlyph(static_cast<TextCode>(0x5000 + i), 8, 1, 0, 0, static_cast<uint8_t>(i % 255 + 1)));
    std::mt19937 random(37);
    std::map<int, uint8_t> printerHolds; // character -> the bitmap byte downloaded into it
    for (int request = 0; request < 10000; ++request) {
        const int i = std::uniform_int_distribution<int>(0, kGlyphs - 1)(random);
        const int slot = set.place(keys[static_cast<std::size_t>(i)]);
        ASSERT_GE(slot, 0);
        ASSERT_LT(slot, 94);
        const std::string bytes = take();
        // No output means a hit: the slot must already hold the glyph, and the record from an
        // earlier download is checked instead.
        if (!bytes.empty()) {
            // ESC "*c32D" ESC "*c" ch "E" ESC "(s17W", the descriptor and the one byte.
            ASSERT_EQ(bytes.substr(0, 6), kEsc + "*c32D");
            // The first command takes 6 characters and the next ESC "*c" 3, so the character
            // number starts at 9; stoi stops at the "E".
            const int ch = std::stoi(bytes.substr(9));
            ASSERT_EQ(ch, 33 + slot);
            printerHolds[ch] = static_cast<uint8_t>(bytes.back());
        }
        // If nothing was ever downloaded to this character, the map supplies 0, which matches no
        // glyph, so a false hit fails here.
        EXPECT_EQ(printerHolds[33 + slot], i % 255 + 1) << "request " << request;

        const LruCache* cache = set.cache();
        std::set<std::string> held;
        int count = 0;
        // Node 0 is the head of the circular use list and holds no key, so the walk starts after
        // it and ends on returning to it.
        for (int node = cache->nodes[0].useNext; node != 0; node = cache->nodes[node].useNext) {
            held.insert(std::string(reinterpret_cast<const char*>(cache->items) + node * 8, 8));
            // The bound also stops the walk if damaged links form a loop that misses node 0.
            ASSERT_LE(++count, 94);
        }
        ASSERT_EQ(static_cast<int>(held.size()), count) << "a key held twice after request " << request;
    }
    set.destroy();
}

} // namespace
} // namespace qel::test
