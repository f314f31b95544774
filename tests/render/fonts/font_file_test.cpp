// The unified font file reader and the built-in drivers, on files written by our font writer:
// header checks and their error codes, damaged files, the lookup kinds, stored bitmaps, outline
// glyphs, shared tables, resident bitmaps and scrambled programs.
#include "base/install_dirs.h"
#include "devtools/font_writer.h"
#include "render/fonts/font_file.h"
#include "render/fonts/outline_font_drivers.h"
#include "tests/support/font_fixture.h"
#include "tests/support/private_dir.h"
#include "tests/support/sample_fonts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace qel {
namespace {

using namespace fontfile;
using namespace fontwriter;
namespace fs = std::filesystem;

// The family name is handed to the open call and compared with the one in the file header, so the
// sample fonts have to be written with this very name.
constexpr const char* kFamily = "Test Family";

// A square of side 800 design units with its lower left corner on the pen.
std::vector<uint8_t> squareProgram() {
    // Steps are relative to the point reached: (100, 0), (900, 0), (900, 800), (100, 800), and
    // closing draws the left side. This matches the box of 100, 800, 800, 800 that the outline
    // glyphs carry.
    OutlineProgram p;
    p.moveBy(100, 0);
    p.lineBy(800, 0);
    p.lineBy(0, 800);
    p.lineBy(-800, 0);
    p.close();
    p.end();
    return p.bytes();
}

// A Latin font: widths for 'A'..'Z', a stored 8-pixel size with per-glyph boxes ('A'..'C', 'B'
// missing), a stored 16-pixel size with one box, and an outline class of squares for 'A'..'Z'.
FontDescription latinFont() {
    // The tests lean on the exact numbers and order used here. With an em of 1000, pixel size 20
    // turns 100 units into 2 pixels, 800 into 16 and the width 600 into 12.
    FontDescription f;
    f.familyName = kFamily;
    f.fontName = "Test Latin";
    f.em = 1000;
    f.languageMask = 1 << kLangEnglish;
    f.widths.push_back({'A', 'Z', 0, {600}});

    SizeClass small{8, kSizeKindBitmap, {}};
    // Without the common-box flag a glyph carries its own box, and the entry for 'B' marks a glyph
    // that the group covers but does not hold.
    Group g;
    g.flags = kLookupRange;
    g.first = 'A';
    g.last = 'C';
    g.glyphs = {{true, {1, 7, 6, 7}, test::glyphRows(6, 7, 0xFC)},
                {false, {}, {}},
                {true, {0, 5, 9, 5}, test::glyphRows(9, 5, 0xFF)}};
    small.groups.push_back(g);

    // The box is stored once for the group, so the glyph entries leave theirs empty. The rows are
    // filled with the letter's place in the alphabet, which lets a test tell glyphs apart by one
    // byte: 'E' is 4 and 'F' is 5.
    SizeClass resident{16, kSizeKindBitmap, {}};
    Group r;
    r.flags = kLookupRange | kGroupCommonBox | kGroupNoBaseline;
    r.first = 'A';
    r.last = 'Z';
    r.box = {1, 12, 8, 8};
    for (int i = 0; i < 26; ++i)
        r.glyphs.push_back({true, {}, test::glyphRows(8, 8, static_cast<uint8_t>(i))});
    resident.groups.push_back(r);

    SizeClass outlines{100, 1, {}};
    Group o;
    o.flags = kLookupRange | kGroupNoBaseline;
    o.first = 'A';
    o.last = 'Z';
    o.em = 1000;
    for (int i = 0; i < 26; ++i)
        o.glyphs.push_back({true, {100, 800, 800, 800}, squareProgram()});
    outlines.groups.push_back(o);
    // Tests reach into this list by position: 0 is the outline class and 1 the 8-pixel bitmaps.
    // The reader numbers bitmap sizes apart from outlines, so size 8 is bitmap index 0 and size 16
    // is index 1.
    f.sizes = {outlines, small, resident};
    return f;
}

// Writes font files into a private font directory and opens them through style records, which the
// fixture owns together with their drivers. A test normally calls open, which writes, binds and
// opens in one go, and then looks at the returned code or the style.
class FontFileTest : public test::FontFixture {
protected:
    void SetUp() override {
        FontFixture::SetUp();
        m_dir = qel::test::makePrivateDir("fontfile");
        ASSERT_FALSE(m_dir.empty());
        g_dirTable.dirs[kDirFont] = m_dir.string() + "/";
        ASSERT_EQ(initFontFileHandler(), 0);
    }
    void TearDown() override {
        // Styles are closed while their drivers and the files still exist. This also runs for
        // styles whose opening was refused and for those a test has closed already, so
        // closeFontFile has to accept both.
        for (auto& style : m_styles)
            closeFontFile(style.get());
        qel::test::removePrivateDir(m_dir.string());
    }

    void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(m_dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // A style record of the file, bound to a driver filled by the initialiser.
    FontStyle* style(const std::string& name, int language, FontDriverInit init = initDriverA) {
        // Both records are held by pointer, so the addresses given out stay valid when the vectors
        // grow. A style gets a driver of its own, which means that two styles in one test do not
        // share driver memory.
        m_drivers.push_back(std::make_unique<FontDriver>());
        init(m_drivers.back().get());
        m_styles.push_back(std::make_unique<FontStyle>());
        FontStyle* s = m_styles.back().get();
        s->driver = m_drivers.back().get();
        std::snprintf(s->fileName.data(), s->fileName.size(), "%s", name.c_str());
        s->language = language;
        return s;
    }

    int open(const std::string& name, const std::vector<uint8_t>& bytes, int language = kLangEnglish,
             FontDriverInit init = initDriverA, FontStyle** out = nullptr) {
        // The style is handed out before the opening is tried, so a test can look at what a
        // refused file left in it. The result is the reader's code, kFontOk on success.
        writeBytes(name, bytes);
        FontStyle* s = style(name, language, init);
        if (out)
            *out = s;
        return s->driver->openFontFile(s, kFamily);
    }

    fs::path m_dir;
    std::vector<std::unique_ptr<FontDriver>> m_drivers;
    // Declared after the drivers and therefore destroyed before them, since a style points at its
    // driver.
    std::vector<std::unique_ptr<FontStyle>> m_styles;
};

// Multi-byte numbers in the file are little-endian: 0x1234 is stored as 34 12. The caller has to
// keep the offset and the byte after it inside the vector.
void setU16(std::vector<uint8_t>& b, std::size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void setU32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    setU16(b, at, static_cast<uint16_t>(v));
    setU16(b, at + 2, static_cast<uint16_t>(v >> 16));
}
uint32_t u32(const std::vector<uint8_t>& b, std::size_t at) {
    // The top byte is widened to unsigned before the shift, because a value of 0x80 or more would
    // not fit a signed int when moved up by 24.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
// To be called after the last change to the header. Without it the reader would report the
// checksum and not the damage under test.
void fixChecksum(std::vector<uint8_t>& b) {
    setU16(b, kOffChecksum, headerChecksum(b.data()));
}

TEST_F(FontFileTest, ReadsHeaderWidthsAndSizes) {
    FontStyle* s = nullptr;
    ASSERT_EQ(open("latin.huf", writeFontFile(latinFont()), kLangEnglish, initDriverA, &s), kFontOk);
    EXPECT_EQ(s->em, 1000);
    // The three size classes come back as two lists, by kind and not in file order, and the
    // indexes used when fetching a glyph count within one list.
    EXPECT_EQ(s->bitmapSizes, (std::vector<int32_t>{8, 16}));
    EXPECT_EQ(s->outlineSizes, (std::vector<int32_t>{100}));
    EXPECT_STREQ(s->fontName.data(), "Test Latin");
    int width = 0;
    ASSERT_TRUE(findStyleCharWidth(*s, 'Q', &width));
    EXPECT_EQ(width, 600);
    EXPECT_EQ(s->driverWord, kScrambleNone);
}

// One way to spoil a good file, with the language to ask for and the code expected. The damage is
// a plain function pointer, so the lambdas in the table cannot capture anything.
struct HeaderFault {
    const char* name;
    void (*damage)(std::vector<uint8_t>&);
    int language;
    int expected;
};

class HeaderFaultTest : public FontFileTest, public ::testing::WithParamInterface<HeaderFault> {};

TEST_P(HeaderFaultTest, GivesItsErrorCodeAndKeepsNothing) {
    std::vector<uint8_t> bytes = writeFontFile(latinFont());
    GetParam().damage(bytes);
    FontStyle* s = nullptr;
    EXPECT_EQ(open("bad.huf", bytes, GetParam().language, initDriverA, &s), GetParam().expected);
    // A refusal has to undo whatever was read before the fault was met. In the cases with bad size
    // records the width table itself is good, yet no widths may remain.
    EXPECT_EQ(s->handlerData, nullptr);
    EXPECT_TRUE(s->widthRanges.empty());
    EXPECT_TRUE(s->outlineSizes.empty() && s->bitmapSizes.empty());
}

// The width table starts right after the header and the size records after it.
std::size_t sizeRecords(const std::vector<uint8_t>& b) {
    // The offset is read from the header of the file at hand, so it stays right when the widths in
    // front of the records change in length.
    return u32(b, kOffFirstSizeRecord);
}

// Damage to a header field is followed by a new checksum, so that the later check is the one to
// fail; the checksum cases leave that out on purpose. The width and size records lie behind the
// header, outside the sum, and can be changed directly. The language case spoils nothing: it asks
// a font whose mask has just the English bit for Hanja.
INSTANTIATE_TEST_SUITE_P(
    Faults, HeaderFaultTest,
    ::testing::Values(
        HeaderFault{"Truncated", [](auto& b) { b.resize(300); }, kLangEnglish, kFontHeaderUnreadable},
        HeaderFault{"Signature", [](auto& b) { b[3] = 'X', fixChecksum(b); }, kLangEnglish, kFontBadSignature},
        HeaderFault{"Format", [](auto& b) { setU16(b, kOffFormat, 2), fixChecksum(b); }, kLangEnglish, kFontBadFormat},
        HeaderFault{"Checksum", [](auto& b) { b[200] ^= 1; }, kLangEnglish, kFontBadChecksum},
        // A checksum that counts its own field.
        HeaderFault{"ChecksumCountsItself",
                    [](auto& b) {
                        uint16_t sum = headerChecksum(b.data());
                        // The proper sum leaves its own field out. Here the two bytes of the sum
                        // are added on top, as if the field had been counted: 0x1234 would become
                        // 0x1234 + 0x34 + 0x12 = 0x127A, which must be refused.
                        setU16(b, kOffChecksum, static_cast<uint16_t>(sum + (sum & 0xFF) + (sum >> 8)));
                    },
                    kLangEnglish, kFontBadChecksum},
        HeaderFault{"Family", [](auto& b) { b[kOffFamilyName] = 'X', fixChecksum(b); }, kLangEnglish,
                    kFontFamilyDiffers},
        HeaderFault{"Language", [](auto&) {}, kLangHanja, kFontLanguageNotServed},
        HeaderFault{"NoWidths", [](auto& b) { setU16(b, kOffWidthCount, 0), fixChecksum(b); }, kLangEnglish,
                    kFontNoWidths},
        HeaderFault{"ZeroEm", [](auto& b) { setU16(b, kOffEm, 0), fixChecksum(b); }, kLangEnglish, kFontBadWidths},
        HeaderFault{"WidthLengthZero", [](auto& b) { setU32(b, kHeaderSize, 0); }, kLangEnglish, kFontBadWidths},
        HeaderFault{"WidthLengthPastEnd", [](auto& b) { setU32(b, kHeaderSize, 0x7FFFFFF0); }, kLangEnglish,
                    kFontBadWidths},
        HeaderFault{"MoreWidthsThanRecords", [](auto& b) { setU16(b, kOffWidthCount, 900), fixChecksum(b); },
                    kLangEnglish, kFontBadWidths},
        HeaderFault{"WidthTablePastEnd", [](auto& b) { setU32(b, kOffWidthTable, 0xFFFFFF00), fixChecksum(b); },
                    kLangEnglish, kFontBadWidths},
        HeaderFault{"SizeLengthZero", [](auto& b) { setU32(b, sizeRecords(b), 0); }, kLangEnglish, kFontBadSizes},
        HeaderFault{"SizeZero", [](auto& b) { setU16(b, sizeRecords(b) + 4, 0); }, kLangEnglish, kFontBadSizes},
        HeaderFault{"MoreOutlineSizesThanRecords", [](auto& b) { setU16(b, kOffOutlineSizeCount, 3), fixChecksum(b); },
                    kLangEnglish, kFontBadSizes},
        HeaderFault{"SizeRecordsPastEnd",
                    [](auto& b) { setU32(b, kOffFirstSizeRecord, static_cast<uint32_t>(b.size())), fixChecksum(b); },
                    kLangEnglish, kFontBadSizes}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FontFileTest, MissingFileIs99) {
    // The record is made with style and not with open, because open would write the file first.
    FontStyle* s = style("absent.huf", kLangEnglish);
    EXPECT_EQ(s->driver->openFontFile(s, kFamily), kFontNotFound);
}

TEST_F(FontFileTest, StoredBitmapsWithTheirOwnBoxesAndMissingGlyphs) {
    FontStyle* s = nullptr;
    ASSERT_EQ(open("latin.huf", writeFontFile(latinFont()), kLangEnglish, initDriverA, &s), kFontOk);
    GlyphImage g;
    // Starting from -1 shows that the call really writes the flags, as 0 is the value expected for
    // this glyph.
    int flags = -1;
    ASSERT_TRUE(getStoredFontBitmap(s, 'C', 0, &g, &flags));
    EXPECT_EQ(flags, 0);
    EXPECT_EQ((std::array<int, 4>{g.xOffset, g.yOffset, g.width, g.height}), (std::array<int, 4>{0, 5, 9, 5}));
    EXPECT_EQ(g.bits[0], 0xFF);
    // An offset of 0 is a missing glyph; codes beyond the group are in no group.
    EXPECT_FALSE(getStoredFontBitmap(s, 'B', 0, &g, &flags));
    EXPECT_FALSE(getStoredFontBitmap(s, 'D', 0, &g, &flags));
    // The font has two bitmap sizes, so index 5 is out of range and has to be turned down like an
    // unknown code.
    EXPECT_FALSE(getStoredFontBitmap(s, 'A', 5, &g, &flags));
}

TEST_F(FontFileTest, ResidentBitmapsComeFromDriverMemory) {
    FontStyle* s = nullptr;
    ASSERT_EQ(open("latin.huf", writeFontFile(latinFont()), kLangEnglish, initDriverA, &s), kFontOk);
    GlyphImage g;
    int flags = 0;
    ASSERT_TRUE(getStoredFontBitmap(s, 'E', 1, &g, &flags));
    EXPECT_EQ(flags, kGlyphNoBaseline);
    EXPECT_EQ(g.bits[0], 4);
    // The second argument is the bitmap size index, here the 16-pixel class; the last one is 1 to
    // take the size into driver memory and 0, further down, to let it go.
    preloadFontSize(s, 1, 1);
    // With the file gone the resident copy still serves.
    fs::remove(m_dir / "latin.huf");
    // A deleted file can still be read through a handle that is open. Restarting the handler rules
    // that out, so the next glyph can come from memory only.
    closeFontFileHandler();
    ASSERT_EQ(initFontFileHandler(), 0);
    ASSERT_TRUE(getStoredFontBitmap(s, 'F', 1, &g, &flags));
    EXPECT_EQ(flags, kGlyphNoBaseline | kGlyphDriverMemory);
    // Rows of 8 pixels take one byte, so bits[7] is the last row. Checking it shows that the whole
    // glyph was copied and not just its start.
    EXPECT_EQ(g.bits[7], 5);
    preloadFontSize(s, 1, 0);
    // With the copy released and the file deleted there is no source left, so the fetch has to
    // report failure.
    EXPECT_FALSE(getStoredFontBitmap(s, 'F', 1, &g, &flags));
}

TEST_F(FontFileTest, OutlineGlyphsRenderAtThePixelSize) {
    FontStyle* s = nullptr;
    ASSERT_EQ(open("latin.huf", writeFontFile(latinFont()), kLangEnglish, initDriverA, &s), kFontOk);
    GlyphImage g;
    int flags = 0, effects = 0;
    ASSERT_TRUE(s->driver->renderGlyph(s, 'K', 0, 20, 100, &effects, &g, &flags));
    EXPECT_EQ(flags, kGlyphNoBaseline);
    // The group's box is in design units and is scaled to the pixel size: 100 * 20 / 1000 = 2 for
    // the left edge and 800 * 20 / 1000 = 16 for the top.
    EXPECT_EQ(g.xOffset, 2);
    EXPECT_EQ(g.yOffset, 16);
    // The 16 x 16 square: every pixel of rows 0-15 from column 0 to 15 of the bitmap.
    int set = 0;
    // Rows are padded to whole bytes and the highest bit is the leftmost pixel. Set pixels are
    // counted because the bitmap may be wider than the ink: the font manager test below gets 17
    // columns for the same kind of square.
    const int rowBytes = (g.width + 7) / 8;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            set += g.bits[y * rowBytes + x / 8] >> (7 - x % 8) & 1;
    EXPECT_EQ(set, 16 * 16);
}

// A program longer than one read of a record, as the last glyph of its group, draws the same
// square as the short programs.
TEST_F(FontFileTest, LongProgramsAtTheGroupsEndRenderWhole) {
    // Draws the square in 4 * 400 steps of 2 units, 800 to a side, in the same direction as
    // squareProgram. Only the length of the program differs, so the pixels have to be equal.
    OutlineProgram steps;
    steps.moveBy(100, 0);
    for (auto [dx, dy] : {std::pair{2, 0}, {0, 2}, {-2, 0}, {0, -2}})
        for (int i = 0; i < 400; ++i)
            steps.lineBy(dx, dy);
    steps.close();
    steps.end();
    // The length has to lie between the two bounds: above 2048 bytes so that one read does not
    // bring it all, and within the limit beyond which a program is refused.
    ASSERT_GT(steps.bytes().size(), 2048u);
    ASSERT_LE(steps.bytes().size(), kMaxOutlineProgram);
    FontDescription font = latinFont();
    // The last glyph is 'Z'. Its box stays as it was, since the shape has not changed.
    font.sizes[0].groups[0].glyphs.back().bytes = steps.bytes();
    FontStyle* s = nullptr;
    ASSERT_EQ(open("long.huf", writeFontFile(font), kLangEnglish, initDriverA, &s), kFontOk);
    // Returns a copy of the pixels, so the first result does not depend on what the next call does
    // with the glyph's buffer. A glyph without pixels gives an empty vector.
    auto render = [&](TextCode code) {
        GlyphImage g;
        int flags = 0, effects = 0;
        EXPECT_TRUE(s->driver->renderGlyph(s, code, 0, 20, 100, &effects, &g, &flags));
        const std::size_t bytes = static_cast<std::size_t>((g.width + 7) / 8 * g.height);
        return std::vector<uint8_t>(g.bits, g.bits + (g.bits ? bytes : 0));
    };
    const std::vector<uint8_t> square = render('A');
    // Without this check two empty results would compare equal and the test would pass with
    // nothing drawn.
    EXPECT_FALSE(square.empty());
    EXPECT_EQ(render('Z'), square);
}

// Damage inside the glyph data is found when a glyph is fetched: not delivered, never a crash.
TEST_F(FontFileTest, DamagedGroupsAreNotDelivered) {
    const std::vector<uint8_t> good = writeFontFile(latinFont());
    // The first size record is the outline class, and the number at its byte 10 is the distance
    // from the start of that record to its group.
    const std::size_t outlineGroup = sizeRecords(good) + u32(good, sizeRecords(good) + 10);
    struct Case {
        const char* name;
        std::size_t at;
        uint32_t value;
        // True writes the value as 32 bits, false as 16 bits.
        bool word;
    };
    // The damage lies outside the header, so the checksum still holds and the file opens. For the
    // last case the offset skips the group head, 26 glyph offsets of 4 bytes and the box of 'A',
    // which leads to the length of its program; 5000 is above the limit of 4096.
    const Case cases[] = {
        {"group length 0", outlineGroup, 0, true},
        {"group length past the end", outlineGroup, 0x7FFFFFFF, true},
        {"group em 0", outlineGroup + 12, 0, false},
        {"first after last", outlineGroup + 6, 'Z' + 1, false},
        {"glyph offset past the group", outlineGroup + kGroupHeadSize, 0x00FFFFFF, true},
        {"program longer than 4096", outlineGroup + kGroupHeadSize + 4 * 26 + kGlyphBoxSize, 5000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        if (c.word)
            setU32(bytes, c.at, c.value);
        else
            setU16(bytes, c.at, static_cast<uint16_t>(c.value));
        FontStyle* s = nullptr;
        // The case's index goes into the file name, because the styles of earlier rounds stay open
        // until TearDown and must not have their files rewritten.
        ASSERT_EQ(
            open(std::string("damaged") + std::to_string(&c - cases) + ".huf", bytes, kLangEnglish, initDriverA, &s),
            kFontOk);
        GlyphImage g;
        int flags = 0, effects = 0;
        EXPECT_FALSE(s->driver->renderGlyph(s, 'A', 0, 20, 100, &effects, &g, &flags));
    }
}

TEST_F(FontFileTest, ComposedHangulHasOneComponentPerJamo) {
    FontStyle* s = nullptr;
    ASSERT_EQ(open("composed.huf", writeFontFile(test::composedSampleFont(kLookupComposed, kFamily, "Composed")),
                   kLangHangul, initDriverA, &s),
              kFontOk);
    // 0x8861: initial 2 (jamo 1), medial 3 (jamo 1), final fill; 0x8862 has final 2 (jamo 1).
    struct Case {
        TextCode code;
        int count;
        std::array<int, 3> index;
    };
    // Glyphs come in blocks of 32 for initial, medial and final, so jamo 1 is glyph 1, 33 or 65.
    // In 0x8861 the final field is 1, the fill code, which adds no component. In 0x8461 the
    // initial is fill as well and the medial 33 is left as the only part.
    for (const Case& c : {Case{0x8861, 2, {1, 33, 0}}, Case{0x8862, 3, {1, 33, 65}}, Case{0x8461, 1, {32 + 1, 0, 0}}}) {
        GlyphComponents parts;
        ASSERT_TRUE(findGlyphComponents(s, false, 0, c.code, parts)) << std::hex << c.code;
        EXPECT_EQ(parts.count, c.count);
        for (int k = 0; k < c.count; ++k)
            EXPECT_EQ(parts.index[static_cast<std::size_t>(k)], c.index[static_cast<std::size_t>(k)]);
    }
    // A medial field of 8 is no vowel: the code is in no group.
    GlyphComponents parts;
    // Clears the five medial bits and sets them to 8, which turns 0x8861 into 0x8901. Initial and
    // final stay valid, so the medial alone causes the refusal.
    EXPECT_FALSE(findGlyphComponents(s, false, 0, (0x8861 & ~(31 << 5)) | 8 << 5, parts));
    // Components are ORed: initial 1 | medial 33 | final 65.
    GlyphImage g;
    int flags = 0;
    ASSERT_TRUE(getStoredFontBitmap(s, 0x8862, 0, &g, &flags));
    EXPECT_EQ(g.bits[0], 1 | 33 | 65);
}

TEST_F(FontFileTest, MovedComponentsFormTheUnionOfTheirBoxes) {
    FontStyle* s = nullptr;
    ASSERT_EQ(open("moved.huf", writeFontFile(test::composedSampleFont(kLookupComposedMoved, kFamily, "Moved")),
                   kLangHangul, initDriverA, &s),
              kFontOk);
    GlyphImage g;
    int flags = 0;
    // Initial at (0, 8), medial moved by (2, -1), final by (4, -2): 12 columns, 3 rows.
    ASSERT_TRUE(getStoredFontBitmap(s, 0x8862, 0, &g, &flags));
    // The parts are 8 pixels wide and one row high, and a y move of -1 puts a part one row lower.
    // The columns run from 0 to 4 + 8 = 12, the rows from 8 down over three lines.
    EXPECT_EQ((std::array<int, 4>{g.xOffset, g.yOffset, g.width, g.height}), (std::array<int, 4>{0, 8, 12, 3}));
    EXPECT_EQ(g.bits[0], 1);                        // row 0: the initial (glyph 1) at column 0
    // Rows of 12 columns take two bytes. Read as one 16-bit number, a byte at column 0 is shifted
    // up by 8, so at column 2 it is shifted by 6 and at column 4 by 4.
    EXPECT_EQ(g.bits[2] << 8 | g.bits[3], 33 << 6); // row 1: glyph 33 at column 2
    EXPECT_EQ(g.bits[4] << 8 | g.bits[5], 65 << 4); // row 2: glyph 65 at column 4
}

// Two files with the same content stand for two styles. Their lookup table must exist once,
// outlive the closing of one style while the other still uses it, and go with the last one.
TEST_F(FontFileTest, StylesOfOneTypefaceShareTheirTables) {
    const std::vector<uint8_t> bytes = writeFontFile(test::composedSampleFont(kLookupComposed, kFamily, "Shared"));
    FontStyle *regular = nullptr, *bold = nullptr;
    ASSERT_EQ(open("shared.huf", bytes, kLangHangul, initDriverA, &regular), kFontOk);
    ASSERT_EQ(open("sharedb.huf", bytes, kLangHangul, initDriverA, &bold), kFontOk);
    GlyphComponents parts;
    ASSERT_TRUE(findGlyphComponents(regular, false, 0, 0x8862, parts));
    ASSERT_TRUE(findGlyphComponents(bold, false, 0, 0x8862, parts));
    EXPECT_EQ(countSharedFontTables(), 1u);
    // Closing the first style must not free the table: the lookup through the bold style after it
    // would otherwise read released memory.
    closeFontFile(regular);
    EXPECT_EQ(countSharedFontTables(), 1u);
    EXPECT_TRUE(findGlyphComponents(bold, false, 0, 0x8862, parts));
    closeFontFile(bold);
    EXPECT_EQ(countSharedFontTables(), 0u);
}

TEST_F(FontFileTest, CodeListAndJamoPageLookups) {
    FontDescription f = latinFont();
    f.languageMask = 1 << kLangHangul;
    // A code list gives the glyph by the code's position among the listed codes, so 0x9050 is
    // glyph 1. First and last only bound the group; a code between them that is not listed has no
    // glyph.
    Group list;
    list.flags = kLookupCodeList;
    list.first = 0x9000;
    list.last = 0x9100;
    list.tableNumber = 1;
    list.tableBody = codeListTable({0x9000, 0x9050, 0x9100});
    list.glyphs.assign(3, {true, {0, 1, 8, 1}, {0x11}});
    Group page;
    page.flags = kLookupJamoPage;
    page.first = 0x8000;
    page.last = 0xFFFF;
    // The page holds two blocks of 1024 glyphs, one block having 32 initials by 32 finals. The
    // medial field picks the block.
    page.glyphs.assign(2048, {true, {0, 1, 8, 1}, {0x22}});
    // Both groups serve one size, and their ranges overlap. A code that is not in the list can
    // therefore still be tried against the page.
    f.sizes[1].groups = {list, page};
    FontStyle* s = nullptr;
    ASSERT_EQ(open("lists.huf", writeFontFile(f), kLangHangul, initDriverA, &s), kFontOk);
    GlyphComponents parts;
    ASSERT_TRUE(findGlyphComponents(s, false, 0, 0x9050, parts));
    EXPECT_EQ(parts.index[0], 1);
    // 0x9051 lies inside the page's range as well, but its medial field is 2, for which the page
    // has no block. So neither group delivers it.
    EXPECT_FALSE(findGlyphComponents(s, false, 0, 0x9051, parts));
    // Medial field 1, initial 2, final 3.
    ASSERT_TRUE(findGlyphComponents(s, false, 0, 0x8000 | 2 << 10 | 1 << 5 | 3, parts));
    // Medial field 1 is the second block: 1024 + 2 * 32 + 3 = 1091. The code itself is 0x8823,
    // below the first listed code, so only the page can answer.
    EXPECT_EQ(parts.index[0], 1024 + 2 * 32 + 3);
    EXPECT_FALSE(findGlyphComponents(s, false, 0, 0x8000 | 2 << 10 | 2 << 5 | 3, parts));
}

// A font's scrambling, the driver that reads it, and the outcome in two steps: the code from
// opening, and whether an outline then renders. An empty key leaves the programs plain.
struct ScrambleCase {
    const char* name;
    const char* scrambleName;
    std::optional<ScrambleKey> key;
    FontDriverInit init;
    int openResult;
    bool renders;
};

class ScrambleTest : public FontFileTest, public ::testing::WithParamInterface<ScrambleCase> {};

TEST_P(ScrambleTest, EachDriverReadsItsOwnScrambling) {
    const ScrambleCase& c = GetParam();
    FontDescription f = latinFont();
    f.scrambleName = c.scrambleName;
    f.scramble = c.key;
    FontStyle* s = nullptr;
    ASSERT_EQ(open("scrambled.huf", writeFontFile(f), kLangEnglish, c.init, &s), c.openResult);
    // A refused file leaves nothing to fetch glyphs from, so the remaining checks apply to opened
    // files only.
    if (c.openResult != kFontOk)
        return;
    GlyphImage g;
    int flags = 0, effects = 0;
    EXPECT_EQ(s->driver->renderGlyph(s, 'A', 0, 20, 100, &effects, &g, &flags), c.renders);
    // Stored bitmaps serve whatever the scrambling.
    EXPECT_TRUE(s->driver->getStoredBitmap(s, 'A', 0, &g, &flags));
}

// Driver A opens plain files, its own and those with an unknown name, but draws no outlines for
// the last kind. That case is scrambled with A's own key, which shows that the name in the file
// decides. Driver B refuses at opening whatever does not bear its name, plain files included.
INSTANTIATE_TEST_SUITE_P(
    Drivers, ScrambleTest,
    ::testing::Values(ScrambleCase{"PlainA", "", std::nullopt, initDriverA, kFontOk, true},
                      ScrambleCase{"ScrambledA", kScrambleNameA, kScrambleA, initDriverA, kFontOk, true},
                      ScrambleCase{"UnknownNameA", "Another Product", kScrambleA, initDriverA, kFontOk, false},
                      ScrambleCase{"ScrambledB", kScrambleNameB, kScrambleB, initDriverB, kFontOk, true},
                      ScrambleCase{"PlainB", "", std::nullopt, initDriverB, kFontOtherProduct, false},
                      ScrambleCase{"ScrambledAUnderB", kScrambleNameA, kScrambleA, initDriverB, kFontOtherProduct,
                                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// Calls the plain handler directly, past the open function that the driver's initialiser
// installed. The scrambled file has to be refused as a whole, unlike with driver A, which opens
// it.
TEST_F(FontFileTest, PlainHandlerRefusesScrambledFiles) {
    FontDescription f = latinFont();
    f.scrambleName = kScrambleNameA;
    f.scramble = kScrambleA;
    writeBytes("s.huf", writeFontFile(f));
    EXPECT_EQ(openPlainFontFile(style("s.huf", kLangEnglish), kFamily), kFontScrambled);
    writeBytes("p.huf", writeFontFile(latinFont()));
    EXPECT_EQ(openPlainFontFile(style("p.huf", kLangEnglish), kFamily), kFontOk);
}

// Through the font manager: the configuration's driver file names bind the built-in drivers.
TEST_F(FontFileTest, BuiltInDriversServeTheFontManager) {
    writeBytes("latin.huf", writeFontFile(latinFont()));
    // The driver's own path holds no font, so latin.huf has to be found in the font directory that
    // SetUp entered in the table. The name kvo ties the family below to this driver.
    ASSERT_EQ(addFontDriver("kvo", "kvo.fdr", "/nowhere"), 1);
    // Only the regular style has a file; the other three names and the fallback are left empty.
    ASSERT_EQ(addFontFamily(kLangEnglish, kFamily, {"latin.huf", "", "", ""}, "", "kvo"), 1);
    const int font = registerMenuFont(kLangEnglish, kFamily, 't');
    ASSERT_TRUE(OpenFont0(font, kLangEnglish));
    // Asks for 'A' at size 20, as in the direct outline test, so the top is again 800 * 20 / 1000
    // = 16. The advance comes from the width table and not from the bitmap: 600 * 20 / 1000 = 12,
    // although the image is 17 columns wide.
    GlyphKey key{static_cast<uint8_t>(font), 0, 'A', 20, 100, 0};
    const GlyphImage* g = getCachedGlyph(&key);
    EXPECT_EQ(g->width, 17);
    EXPECT_EQ(g->yOffset, 16);
    EXPECT_EQ(getGlyphKeyWidth(&key), 12);
}

} // namespace
} // namespace qel
