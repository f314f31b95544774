/*
 * Checks how a character and a shape become a bitmap, and how that bitmap reaches the screen. Most
 * tests define font files, request a glyph through the cache and compare its pixels, size and
 * offsets with expected values, often built from the bare procedural glyph. The log of procedural
 * font calls shows which file, size class and ratio were tried and in what order. Because a cached
 * glyph makes no such calls, tests that read the log use new keys or restart the cache. The style
 * and scaling steps are also called directly on small hand-drawn bitmaps, and the last tests read
 * pixels back from a headless screen.
 */
#include "render/fonts/glyph_render.h"

#include "render/fonts/glyph_cache.h"
#include "tests/support/font_fixture.h"
#include "tests/support/headless_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel {
namespace {

using namespace qel::test;

using Rows = std::vector<std::string>;

// The leftmost pixel is the top bit of its byte and each row starts on a new byte: pixel 10 is bit
// 5 of the row's second byte. Null bits give rows of dots, so a glyph without a bitmap can still
// be printed.
Rows rowsOf(const GlyphImage& g) {
    Rows rows;
    const int rowBytes = (g.width + 7) / 8;
    for (int y = 0; y < g.height; ++y) {
        std::string row;
        for (int x = 0; x < g.width; ++x)
            row += g.bits && (g.bits[y * rowBytes + x / 8] >> (7 - x % 8) & 1) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// A glyph in the form rowsOf gives, its bits kept by the caller.
GlyphImage glyphOf(const Rows& rows, std::vector<uint8_t>& bits, int xOffset = 0, int yOffset = 0) {
    // The first row sets the width, so there must be at least one row and the others must be as
    // long.
    const int width = static_cast<int>(rows[0].size()), rowBytes = (width + 7) / 8;
    // Clears what an earlier glyph left in a reused vector; the loop below only sets bits.
    bits.assign(static_cast<std::size_t>(rowBytes) * rows.size(), 0);
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (int x = 0; x < width; ++x)
            if (rows[y][static_cast<std::size_t>(x)] == '#')
                bits[y * static_cast<std::size_t>(rowBytes) + static_cast<std::size_t>(x / 8)] |=
                    static_cast<uint8_t>(0x80 >> (x % 8));
    // The image points into the caller's vector, so it is valid only until that vector is refilled
    // or destroyed.
    return {xOffset, yOffset, width, static_cast<int>(rows.size()), bits.data()};
}

// The procedural glyph as rows, shifted right by `shift` and ORed `copies` times one column apart.
Rows proceduralRows(TextCode code, int size, int ratio) {
    std::vector<uint8_t> bits;
    GlyphImage g = drawProceduralGlyph(code, size, ratio, bits);
    // The strings are built before the local vector goes away, so the result keeps no pointer to
    // it.
    g.bits = bits.data();
    return rowsOf(g);
}

// The expected box: a 32 x 32 design with a frame two pixels thick and two diagonals one pixel
// wide. Positions outside it are blank, so callers may ask beyond the edge, as the shrinking case
// does with 32 and 33.
bool missingDesignPixel(int x, int y) {
    if (x < 0 || y < 0 || x > 31 || y > 31)
        return false;
    return x < 2 || x > 29 || y < 2 || y > 29 || x == y || x == 31 - y;
}

class GlyphRenderTest : public FontFixture {
protected:
    void SetUp() override {
        FontFixture::SetUp();
        useUnitScale();
        file("reg").outlineSizes = {8, 64};
        file("reg").widths = {singleWidthRange('A', 'Z', 500)};
        file("reg").glyphRanges = {{'A', 'Z'}};
        m_serif = addFamily(kLangEnglish, "Serif", {"reg", "", "", ""});
    }
    GlyphImage glyph(TextCode code, int font, int size, int attributes = 0, int ratio = 100) {
        GlyphShape shape = shapeOf(font, size, attributes, ratio);
        // Copies the image's fields but not its bits, so read the pixels before asking for another
        // glyph.
        return *getShapeGlyph(code, &shape);
    }
    int m_serif = -1;
};

// The extra width is rounded to the nearest column: 12 * 100 / 2000 = 0.6 gives 1, 30 * 100 / 2000
// = 1.5 gives 2, and 9 * 100 / 2000 = 0.45 gives none.
TEST_F(GlyphRenderTest, BoldWidensBySizeTimesRatioOverTwoThousand) {
    struct Case {
        int size, ratio, extra;
    };
    const Case cases[] = {{12, 100, 1}, {30, 100, 2}, {9, 100, 0}, {40, 150, 3}, {20, 50, 1}};
    for (const Case& c : cases) {
        GlyphImage g = glyph('B', m_serif, c.size, kAttrBold, c.ratio);
        Rows plain = proceduralRows('B', c.size, c.ratio);
        const int width = static_cast<int>(plain[0].size());
        ASSERT_EQ(g.width, width + c.extra) << c.size << " " << c.ratio;
        ASSERT_EQ(g.height, c.size);
        Rows got = rowsOf(g);
        for (std::size_t y = 0; y < plain.size(); ++y) {
            std::string expected(static_cast<std::size_t>(width + c.extra), '.');
            // Bold is the plain glyph ORed with itself at each shift from 0 to `extra`, so the
            // unshifted copy counts too and an extra of 0 leaves the glyph plain.
            for (int k = 0; k <= c.extra; ++k)
                for (int x = 0; x < width; ++x)
                    if (plain[y][static_cast<std::size_t>(x)] == '#')
                        expected[static_cast<std::size_t>(x + k)] = '#';
            EXPECT_EQ(got[y], expected) << "size " << c.size << " row " << y;
        }
    }
}

TEST_F(GlyphRenderTest, ABoldStyleFileIsUsedInsteadOfSynthesis) {
    file("bold") = file("reg");
    int both = addFamily(kLangEnglish, "Both", {"reg", "", "bold", ""});
    GlyphImage g = glyph('B', both, 12, kAttrBold);
    // 6 is the plain width at 12 pixels; synthesis would have added a column and given 7.
    EXPECT_EQ(g.width, 6);
    EXPECT_EQ(proceduralFont().outlineCalls.back().file, "bold");
    // A driver that draws bold itself hands back the effects it applied.
    file("selfbold") = file("reg");
    file("selfbold").appliedEffects = kAttrBold;
    int self = addFamily(kLangEnglish, "SelfBold", {"selfbold", "", "", ""});
    EXPECT_EQ(glyph('B', self, 12, kAttrBold).width, 6);
}

// At size 20 the glyph is rendered at 13: its y offset is 13 * 4 / 5 = 10, less (13 + 2) / 5 = 3
// for the baseline, and then moved by +10 or -2. The baseline step uses the rendered size, not the
// requested one, and a file marked `noBaseline` skips it.
TEST_F(GlyphRenderTest, SuperAndSubscriptRenderSmallerAndShiftTheBaseline) {
    struct Case {
        int attributes, size;
        bool noBaseline;
        int renderedSize, yOffset;
    };
    const Case cases[] = {
        // drawn y offset size x 4 / 5, less (size + 2) / 5, plus the shift
        {0, 20, false, 20, 16 - 4},
        {kAttrSuperscript, 20, false, 13, 10 - 3 + 10},
        {kAttrSubscript, 20, false, 13, 10 - 3 - 2},
        {kAttrSuperscript | kAttrSubscript, 20, false, 13, 17}, // superscript wins
        {kAttrSuperscript, 20, true, 13, 10 + 10},
        {kAttrSubscript, 9, false, 6, 4 - 1 - 1},
    };
    for (const Case& c : cases) {
        file("reg").noBaseline = c.noBaseline;
        // The glyph key does not hold `noBaseline`, so without a restart the fifth case would get
        // the second one's cached glyph, with the baseline already taken off, and no new call
        // would be logged.
        resetGlyphCache();
        startGlyphCache();
        GlyphImage g = glyph('C', m_serif, c.size, c.attributes);
        EXPECT_EQ(proceduralFont().outlineCalls.back().size, c.renderedSize) << c.attributes;
        EXPECT_EQ(g.height, c.renderedSize);
        EXPECT_EQ(g.yOffset, c.yOffset) << c.attributes << " at " << c.size;
    }
}

// The box's 32 pixels are designed for size 36, and scaling adds one blank row and column: 32 * 72
// / 36 + 1 = 65 and 32 * 18 / 36 + 1 = 17. The offsets 2 and 30 scale in the same way, to 4 and 60
// or 1 and 15.
TEST_F(GlyphRenderTest, MissingGlyphIsTheFramedBoxScaledFromThirtySix) {
    struct Case {
        int size;
        int width, xOffset, yOffset, scale; // scale: design pixels per output pixel x 2
    };
    const Case cases[] = {
        {36, 33, 2, 30, 2}, // identity: the box and a blank last row and column
        {72, 65, 4, 60, 1}, // each design pixel becomes two by two
        {18, 17, 1, 15, 4}, // every second design pixel
    };
    for (const Case& c : cases) {
        // The font has glyphs for 'A' to 'Z' only, so 'a' leads to the box.
        GlyphImage g = glyph('a', m_serif, c.size);
        ASSERT_EQ(g.width, c.width) << c.size;
        ASSERT_EQ(g.height, c.width);
        EXPECT_EQ(g.xOffset, c.xOffset);
        EXPECT_EQ(g.yOffset, c.yOffset); // no baseline correction for the box
        Rows rows = rowsOf(g);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                bool expected;
                if (c.scale == 1)
                    expected = x < 64 && y < 64 && missingDesignPixel(x / 2, y / 2);
                else if (c.scale == 2)
                    expected = x < 32 && y < 32 && missingDesignPixel(x, y);
                else // shrinking: the pixel shows whether any of its design pixels is set
                    expected = missingDesignPixel(2 * x, 2 * y) || missingDesignPixel(2 * x + 1, 2 * y) ||
                               missingDesignPixel(2 * x, 2 * y + 1) || missingDesignPixel(2 * x + 1, 2 * y + 1);
                ASSERT_EQ(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#', expected)
                    << "size " << c.size << " pixel " << x << "," << y;
            }
    }
}

// The file now has a width for 'q' but still no glyph. The box takes that width, 32 * 25 / 100 + 1
// = 9, while its height stays that of size 36.
TEST_F(GlyphRenderTest, MissingBoxTakesTheWidthOfAFileThatKnewTheCode) {
    g_fontMgr.languages[kLangEnglish].families[0]->styles[kStyleRegular]->widthRanges.push_back(
        singleWidthRange('a', 'z', 250));
    GlyphImage g = glyph('q', m_serif, 36);
    EXPECT_EQ(g.width, 9); // ratio 100 x 250 / 1000 = 25
    EXPECT_EQ(g.height, 33);
}

// The first file has widths for the letters but a glyph only for '0'. The second must draw 'A',
// yet is narrowed so that the letter takes the space the first file's width promised.
TEST_F(GlyphRenderTest, LaterStyleFilesAreSqueezedToTheWidthAnEarlierOneKnew) {
    file("r").widths = {singleWidthRange('A', 'Z', 500)};
    file("r").outlineSizes = {8};
    file("r").glyphRanges = {{'0', '0'}};
    file("b").widths = {singleWidthRange('A', 'Z', 800)};
    file("b").outlineSizes = {8};
    int mixed = addFamily(kLangEnglish, "Mixed", {"r", "", "b", ""});
    proceduralFont().outlineCalls.clear();
    GlyphImage g = glyph('A', mixed, 20);
    ASSERT_EQ(proceduralFont().outlineCalls.size(), 3u); // r: first size, then every size; then b
    EXPECT_EQ(proceduralFont().outlineCalls[2].file, "b");
    EXPECT_EQ(proceduralFont().outlineCalls[2].ratio, 62); // 100 x 500 x 1000 / (1000 x 800)
    // Width 6 is 20 * 62 / 200: the procedural glyph is half as wide as tall at ratio 100,
    // whatever the width table says.
    EXPECT_EQ(g.width, 6);
    // Wanted bold: b answers first with its own width, nothing to squeeze, nothing to synthesise.
    proceduralFont().outlineCalls.clear();
    // One synthesised bold column would make this 11.
    EXPECT_EQ(glyph('A', mixed, 20, kAttrBold).width, 10);
    EXPECT_EQ(proceduralFont().outlineCalls[0].ratio, 100);
}

TEST_F(GlyphRenderTest, FallbackFamiliesServeMissingCharacters) {
    file("digits").outlineSizes = {8};
    file("digits").glyphRanges = {{'0', '9'}};
    int digits = addFamily(kLangEnglish, "Digits", {"digits", "", "", ""});
    proceduralFont().outlineCalls.clear();
    GlyphImage g = glyph('D', digits, 16);
    EXPECT_EQ(g.width, 8);
    ASSERT_FALSE(proceduralFont().outlineCalls.empty());
    // The last call names the file that supplied the glyph, which belongs to the other family.
    EXPECT_EQ(proceduralFont().outlineCalls.back().file, "reg");
}

// The logged index is the position in `outlineSizes`, not a pixel size. A missing glyph repeats
// class 1: it is tried first as the fitting class and again on the way down from the last one.
TEST_F(GlyphRenderTest, OutlineSizeClassesAreTriedFromTheFittingOneThenFromTheLargestDown) {
    file("o").outlineSizes = {10, 20, 40};
    file("o").glyphRanges = {{0x1E41, 0x1E41}};
    int o = addFamily(kLangForeign, "O", {"o", "", "", ""});
    struct Case {
        TextCode code;
        int size;
        std::vector<int> indexes;
    };
    const Case cases[] = {
        {0x1E41, 15, {1}},          // first class of at least 15 pixels
        {0x1E41, 50, {2}},          // none is: the last
        {0x1E42, 15, {1, 2, 1, 0}}, // no glyph: every class from the last down, then the box
    };
    for (const Case& c : cases) {
        proceduralFont().outlineCalls.clear();
        glyph(c.code, o, c.size);
        std::vector<int> indexes;
        for (const ProceduralCall& call : proceduralFont().outlineCalls)
            indexes.push_back(call.index);
        EXPECT_EQ(indexes, c.indexes) << c.code << " at " << c.size;
    }
}

// A stored bitmap is used untouched only when both size and ratio match. At 16 pixels with ratio
// 150 it is scaled, and the blank row that scaling adds makes the height 17 instead of 16.
TEST_F(GlyphRenderTest, StoredBitmapsExactlyOrScaled) {
    file("s").bitmapSizes = {10, 16, 24};
    file("s").glyphRanges = {{0x2041, 0x2041}};
    int s = addFamily(kLangSymbol, "S", {"s", "", "", ""});
    struct Case {
        TextCode code;
        int size, ratio;
        std::vector<int> indexes;
        int width, height;
    };
    const Case cases[] = {
        {0x2041, 16, 100, {1}, 8, 16},           // the exact size, as stored
        {0x2041, 16, 150, {1}, 13, 17},          // scaled: (800 + 2400 x 8) / 1600 + 1 wide
        {0x2041, 12, 100, {1}, 7, 13},           // the first stored size of at least 12, shrunk
        {0x2041, 30, 100, {2}, 16, 31},          // none is: the largest, enlarged
        {0x2042, 12, 100, {1, 2, 1, 0}, 12, 11}, // no glyph at any size: the box
    };
    // Each case has a key of its own, so none is answered from the cache and the log shows its
    // full search.
    for (const Case& c : cases) {
        proceduralFont().bitmapCalls.clear();
        GlyphImage g = glyph(c.code, s, c.size, 0, c.ratio);
        std::vector<int> indexes;
        for (const ProceduralCall& call : proceduralFont().bitmapCalls)
            indexes.push_back(call.index);
        EXPECT_EQ(indexes, c.indexes) << c.code << " at " << c.size;
        EXPECT_EQ(g.width, c.width) << c.code << " at " << c.size << "/" << c.ratio;
        EXPECT_EQ(g.height, c.height) << c.code << " at " << c.size << "/" << c.ratio;
    }
}

TEST_F(GlyphRenderTest, DriverKeptBitmapsAreCachedOnlyWhenChanged) {
    file("m").bitmapSizes = {16};
    file("m").driverMemory = true;
    int m = addFamily(kLangSymbol, "M", {"m", "", "", ""});
    GlyphImage plain = glyph(0x2050, m, 16);
    // The glyph points straight into the driver's memory and nothing is cached. Bold at 16, and
    // size 20 scaled from 16, each make a new bitmap, and that one is cached.
    EXPECT_EQ(plain.bits, proceduralFont().driverBits.data());
    EXPECT_EQ(g_glyphCache.count, 0u);
    glyph(0x2050, m, 16, kAttrBold);
    EXPECT_EQ(g_glyphCache.count, 1u);
    glyph(0x2050, m, 20);
    EXPECT_EQ(g_glyphCache.count, 2u);
}

// A space gives one blank pixel with no font call, even with bold and shadow asked for. The bits
// are not null, so callers can draw the result like any other glyph.
TEST_F(GlyphRenderTest, NothingToDrawGivesTheEmptyGlyph) {
    proceduralFont().outlineCalls.clear();
    for (GlyphImage g : {glyph(' ', m_serif, 20), glyph(' ', m_serif, 20, kAttrBold | kAttrShadow)}) {
        EXPECT_EQ(g.width, 1);
        EXPECT_EQ(g.height, 1);
        EXPECT_EQ(g.xOffset, 0);
        EXPECT_EQ(g.yOffset, 0);
        ASSERT_NE(g.bits, nullptr);
        EXPECT_EQ(g.bits[0], 0);
    }
    EXPECT_TRUE(proceduralFont().outlineCalls.empty());
    // A negative size takes the same way out, and neither it nor the spaces leave an entry in the
    // cache.
    GlyphKey negative{static_cast<uint8_t>(m_serif), 0, 'A', -5, 100, 0};
    EXPECT_EQ(getCachedGlyph(&negative)->width, 1);
    EXPECT_EQ(g_glyphCache.count, 0u);
}

// The source is a solid 3 x 2 block. Outline adds a pixel on each side, giving 5 x 4 and moving
// the offsets from 0, 2 to -1, 3. Shadow at size 16 is the block moved one right and one down,
// with the block itself cut out, so only its right and lower edges remain.
TEST(SynthStyleTest, OutlineAndShadowLeaveTheLetterBlank) {
    struct Case {
        int effects, size;
        Rows expected;
        int xOffset, yOffset;
    };
    const Case cases[] = {
        {kAttrOutline, 16, {".###.", "#...#", "#...#", ".###."}, -1, 3},
        {kAttrShadow, 16, {"....", "...#", ".###"}, 0, 2},
        {kAttrOutline | kAttrShadow, 16, {".###.", "#...#", "#...#", ".####"}, -1, 3},
        {kAttrShadow, 4, {"...", "..."}, 0, 2}, // no offset at this size: nothing is left
        {kAttrOutline | kAttrShadow, 4, {".###.", "#...#", "#...#", ".###."}, -1, 3}, // shadow hidden
    };
    for (const Case& c : cases) {
        // There is no fixture to start the cache here, so each case restarts it and takes nothing
        // over from the last.
        resetGlyphCache();
        startGlyphCache();
        std::vector<uint8_t> bits;
        GlyphImage g = glyphOf({"###", "###"}, bits, 0, 2);
        synthStyle(g, c.effects, c.size, 100);
        EXPECT_EQ(rowsOf(g), c.expected) << c.effects << " at " << c.size;
        EXPECT_EQ(g.xOffset, c.xOffset);
        EXPECT_EQ(g.yOffset, c.yOffset);
    }
}

// Counted from the bottom, the first two rows stay, the next four move one column, the next four
// two, and the eleventh three. The bitmap becomes three columns wider to hold the top row.
TEST(SynthStyleTest, ItalicLeansAfterTheSecondRowAndEveryFourthFromThere) {
    startGlyphCache();
    std::vector<uint8_t> bits;
    Rows column(11, "#");
    GlyphImage g = glyphOf(column, bits, 4, 9);
    synthStyle(g, kAttrItalic, 11, 100);
    EXPECT_EQ(rowsOf(g),
              (Rows{"...#", "..#.", "..#.", "..#.", "..#.", ".#..", ".#..", ".#..", ".#..", "#...", "#..."}));
    // With y offset 9 and 11 rows the correction is (9 - 11 + 2) >> 2 = 0, so the x offset stays
    // 4.
    EXPECT_EQ(g.xOffset, 4 + ((9 - 11 + 2) >> 2));
    g = glyphOf({"#.", "#.", "#.", "#."}, bits, 0, 3);
    // Two columns become four, one for bold and one for the lean. Of the four rows only the upper
    // two move.
    synthStyle(g, kAttrItalic | kAttrBold, 20, 100); // bold adds 1, italic leans 1
    EXPECT_EQ(rowsOf(g), (Rows{".##.", ".##.", "##..", "##.."}));
}

TEST(ScaleGlyphTest, TooLargeResultsAndBadSizesKeepNoBits) {
    startGlyphCache();
    std::vector<uint8_t> bits;
    GlyphImage g = glyphOf({"##", "##"}, bits);
    // A row of 6001 pixels takes 751 bytes, so the bitmap would need 751 * 6001 = 4,506,751 bytes.
    // The width is still set to the scaled value, so a caller has to look at the bits, not the
    // size, to see that there is no bitmap.
    scaleGlyph(g, 1, 3000, 100); // 6001 x 6001 pixels: beyond 0x90000 bytes
    EXPECT_EQ(g.bits, nullptr);
    EXPECT_EQ(g.width, 6001);
    g = glyphOf({"##", "##"}, bits);
    // A source size of 0 leaves nothing to divide by, so no bitmap is made.
    scaleGlyph(g, 0, 16, 100);
    EXPECT_EQ(g.bits, nullptr);
    g = glyphOf({"##", "##"}, bits);
    // Each source pixel becomes two by two, and the blank last row and column make the result 5 x
    // 5.
    scaleGlyph(g, 2, 4, 100);
    EXPECT_EQ(rowsOf(g), (Rows{"####.", "####.", "####.", "####.", "....."}));
    // Enlarged across but shrunk down: every source row still lands on at least one row.
    g = glyphOf({"#", ".", "#", "."}, bits);
    // Four rows shrink to 4 * 2 / 4 = 2 plus the blank one. Each result row joins two source rows,
    // so the set row of each pair survives beside its blank neighbour.
    scaleGlyph(g, 4, 2, 300);
    EXPECT_EQ(rowsOf(g), (Rows{"#.", "#.", ".."}));
}

// The vertical scale gives the key's size, rounded: 250 / 15 is 16.7 and becomes 17. The ratio is
// multiplied by the horizontal scale over the vertical, so 1/6 against 1/3 turns 100 into 50, and
// 1/3 against 1/6 turns 127 into 254. Underline is left out of the style, so underlined and plain
// text share glyphs.
TEST_F(GlyphRenderTest, GlyphKeysFollowTheDeviceScale) {
    struct Case {
        DevScale scale;
        int size, ratio, attributes;
        int keySize, keyRatio, keyStyle;
    };
    const Case cases[] = {
        {{1, 15, 1, 15, true, 0}, 250, 100, 0, 17, 100, 0},
        {{1, 15, 1, 15, true, 0}, 250, 180, kAttrUnderline | kAttrBold, 17, 180, kAttrBold},
        {{1, 6, 1, 3, false, 2}, 300, 100, 0, 100, 50, 0}, // x half of y: half as wide
        {{1, 3, 1, 6, false, 2}, 300, 200, 0, 50, 255, 0}, // 400 % is capped
        {{1, 3, 1, 6, false, 2}, 300, 127, 0, 50, 254, 0},
        {{1, 1, 1, 1, true, 2}, 3175, 100, 0x7F, 3175, 100, 0x7B},
        {{40, 1, 40, 1, true, 2}, 3175, 100, 0, 32767, 100, 0}, // held to 16 bits
    };
    for (const Case& c : cases) {
        g_devScale = c.scale;
        GlyphShape shape = shapeOf(m_serif, c.size, c.attributes, c.ratio);
        GlyphKey key;
        makeGlyphKey('A', &shape, &key);
        EXPECT_EQ(key.size, c.keySize) << c.size;
        EXPECT_EQ(key.ratio, c.keyRatio) << c.ratio;
        EXPECT_EQ(key.style, c.keyStyle);
        EXPECT_EQ(key.font, m_serif);
        EXPECT_EQ(key.code, 'A');
        EXPECT_EQ(key.reserved, 0);
    }
}

class GlyphDrawTest : public GlyphRenderTest {
protected:
    // Built with the test object, so the headless screen exists before SetUp runs.
    HeadlessUi m_ui;
};

TEST_F(GlyphDrawTest, GlyphIsPutAtItsOffsetsInTheShapesColour) {
    m_ui.screen.clear(1);
    g_graphics.current.mode = kDrawTransparent;
    g_graphics.current.fg = 9;
    GlyphShape shape = shapeOf(m_serif, 20);
    shape.colour = 4;
    drawCharGlyph('E', &shape, 50, 60);
    // The shape's colour is used for this glyph only; the current foreground must be back
    // afterwards.
    EXPECT_EQ(g_graphics.current.fg, 9);
    Rows rows = proceduralRows('E', 20, 100);
    // At size 20 the glyph has x offset 1 and y offset 16 - 4 = 12. The y offset counts upwards
    // from the given position, so the top row is at 60 - 12 = 48.
    const int left = 50 + 1, top = 60 - (16 - 4);
    // Goes beyond the 10 x 20 glyph on all sides, to show that the pixels around it keep the
    // background colour.
    for (int y = -2; y < 24; ++y)
        for (int x = -2; x < 14; ++x) {
            bool set = y >= 0 && y < 20 && x >= 0 && x < 10 &&
                       rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#';
            ASSERT_EQ(m_ui.screen.colourAt(left + x, top + y), set ? 4 : 1) << x << "," << y;
        }
}

// In grey mode the shape's own colour gives way to grey. A glyph whose colour is already grey
// loses every second pixel, so that it still looks different from the rest.
TEST_F(GlyphDrawTest, GreyModeDrawsInGreyAndThinsGreyGlyphs) {
    struct Case {
        int colour;
        bool thinned;
    };
    const Case cases[] = {{4, false}, {7, true}};
    // Makes document colour 7 the same as the grey, which is what the second case needs to be
    // thinned.
    g_graphics.docColours[7] = g_graphics.greyColour;
    for (const Case& c : cases) {
        m_ui.screen.clear(1);
        g_graphics.current.mode = kDrawGrey;
        g_graphics.current.bg = 1;
        GlyphShape shape = shapeOf(m_serif, 20);
        shape.colour = static_cast<uint8_t>(c.colour);
        drawCharGlyph('F', &shape, 10, 30);
        Rows rows = proceduralRows('F', 20, 100);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 10; ++x) {
                bool set = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#';
                // The top bit of 0xAA is set, so even columns stay on even rows, and 0x55 keeps
                // odd columns on odd rows: a checkerboard over the letter.
                if (c.thinned) // 0xAA on the first row, 0x55 on the next
                    set = set && (x % 2 == y % 2);
                ASSERT_EQ(m_ui.screen.colourAt(11 + x, 18 + y) == g_graphics.greyColour, set)
                    << "colour " << c.colour << " pixel " << x << "," << y;
            }
    }
}

} // namespace
} // namespace qel
