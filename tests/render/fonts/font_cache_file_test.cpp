/*
 * Saves the global glyph cache to a file, loads it back, and feeds the loader files that are
 * stale, damaged or cut short. The expected bytes come from a separate encoder here, encodeCache,
 * which also builds the faulty files. The fixture sets up a few font families and a private
 * directory; fillCache draws glyphs into the cache and cachedGlyphs reads them out again from the
 * newest. A test that has filled the cache must empty it before loading, or the glyphs found could
 * be the old ones.
 */
#include "render/fonts/font_cache_file.h"

#include "base/install_dirs.h"
#include "render/fonts/glyph_cache.h"
#include "tests/support/font_fixture.h"
#include "tests/support/private_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qel {
namespace {

using namespace qel::test;
namespace fs = std::filesystem;

// The file format written out independently of the code under test.
const std::string kSignature = std::string("QEL font cache file 1.2") + "\x1A\x04\x03\x02\x01" + std::string(4, '\0');

// One record: sixteen bytes of key and metrics, then the bitmap with each row rounded up to whole
// bytes.
struct FileGlyph {
    GlyphKey key;
    int16_t xOffset = 0, yOffset = 0, width = 0, height = 0;
    std::vector<uint8_t> bits;
};

using NameLists = std::array<std::vector<std::string>, kLanguageCount>;

// Writes the low byte first. Negative values come out in two's complement, -2 as FE FF, which the
// damaged files rely on.
void putI16(std::string& out, int v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
}

// The names are stored per language, and a record's font is an index into the list of its
// language. The count argument lets the header claim another number of records than follow.
std::string encodeCache(const NameLists& names, const std::vector<FileGlyph>& glyphs,
                        std::optional<int> count = std::nullopt) {
    std::string out = kSignature;
    for (const auto& list : names) {
        putI16(out, static_cast<int>(list.size()));
        for (const std::string& name : list) {
            std::string padded = name;
            // Each name takes exactly 32 bytes; a shorter one is filled with zeros and a longer
            // one would be cut.
            padded.resize(32, '\0');
            out += padded;
        }
    }
    putI16(out, count.value_or(static_cast<int>(glyphs.size())));
    for (const FileGlyph& g : glyphs) {
        out += static_cast<char>(g.key.font);
        out += static_cast<char>(g.key.style);
        putI16(out, g.key.code);
        putI16(out, g.key.size);
        out += static_cast<char>(g.key.ratio);
        out += static_cast<char>(g.key.reserved);
        putI16(out, g.xOffset);
        putI16(out, g.yOffset);
        putI16(out, g.width);
        putI16(out, g.height);
        out.append(g.bits.begin(), g.bits.end());
    }
    return out;
}

FileGlyph fileGlyph(int font, TextCode code, int width, int height, int size = 20, uint8_t fill = 0x5A) {
    FileGlyph g;
    g.key = GlyphKey{static_cast<uint8_t>(font), 0, code, static_cast<int16_t>(size), 100, 0};
    g.xOffset = 1;
    g.yOffset = static_cast<int16_t>(height - 2);
    g.width = static_cast<int16_t>(width);
    g.height = static_cast<int16_t>(height);
    // The row is rounded up before multiplying: 12 x 20 dots give 19 / 8 = 2 bytes a row and 40 in
    // all.
    g.bits.assign(static_cast<std::size_t>((width + 7) / 8 * height), fill);
    return g;
}

// The cache's entries from the newest, as the file would hold them.
std::vector<FileGlyph> cachedGlyphs() {
    std::vector<FileGlyph> out;
    for (GlyphCacheEntry* e = g_glyphCache.newest; e; e = e->older) {
        FileGlyph g;
        g.key = e->key;
        g.xOffset = e->xOffset;
        g.yOffset = e->yOffset;
        g.width = e->width;
        g.height = e->height;
        g.bits.assign(e->bits(), e->bits() + e->bitmapBytes());
        out.push_back(g);
    }
    return out;
}

// Order counts too, so lists from a save and a load can be equal only after one of them is
// reversed.
bool sameGlyphs(const std::vector<FileGlyph>& a, const std::vector<FileGlyph>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i].key == b[i].key) || a[i].xOffset != b[i].xOffset || a[i].yOffset != b[i].yOffset ||
            a[i].width != b[i].width || a[i].height != b[i].height || a[i].bits != b[i].bits)
            return false;
    return true;
}

class FontCacheFileTest : public FontFixture {
protected:
    void SetUp() override {
        FontFixture::SetUp();
        useUnitScale();
        m_dir = qel::test::makePrivateDir("fsv");
        ASSERT_FALSE(m_dir.empty());
        m_path = (m_dir / kFontCacheFileName).string();
        file("reg").outlineSizes = {8};
        file("reg").widths = {singleWidthRange(0, 0x7FFF, 500)};
        // The order of these calls fixes the numbers used below: Serif is English family 0 and
        // Sans is 1. Roman comes third in the list of names but has no family of its own.
        addFamily(kLangEnglish, "Serif", {"reg", "", "", ""});
        addFamily(kLangEnglish, "Sans", {"reg", "", "", ""});
        addFamily(kLangHanja, "Myeongjo", {"reg", "", "", ""});
        ASSERT_TRUE(addPseudoFont(kLangEnglish, "Roman", "Serif"));
    }
    void TearDown() override {
        qel::test::removePrivateDir(m_dir.string());
        FontFixture::TearDown();
    }
    // Must follow the families added in SetUp, one list for each language, with the other name
    // after the real families.
    NameLists currentNames() { return {{{}, {"Serif", "Sans", "Roman"}, {"Myeongjo"}, {}, {}, {}, {}}}; }
    void writeFile(const std::string& bytes) {
        // Binary mode keeps the bytes as given, and the stream closes on return, so the file is
        // complete before it is loaded.
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string readFile() {
        std::ifstream in(m_path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Makes 18 requests, three sizes by three characters by two fonts. The character 0x4321 finds
    // the same family through either font, so three requests repeat and 15 glyphs remain.
    void fillCache() {
        for (int size : {10, 16, 24})
            for (TextCode code : {TextCode('A'), TextCode('g'), TextCode(0x4321)})
                for (int font : {0, 1}) {
                    GlyphShape shape = shapeOf(font, size, size == 16 ? kAttrBold : 0);
                    getShapeGlyph(code, &shape);
                }
    }
    void emptyCache() { ASSERT_TRUE(startGlyphCache()); }

    fs::path m_dir;
    std::string m_path;
};

TEST_F(FontCacheFileTest, SavedCacheMatchesAnEncodingMadeHereAndLoadsBackInReverseOrder) {
    fillCache();
    std::vector<FileGlyph> saved = cachedGlyphs();
    ASSERT_EQ(saved.size(), 15u); // the Hanja glyphs of fonts 0 and 1 are one family's
    ASSERT_EQ(saveFontCache(m_path.c_str()), kFontCacheOk);
    EXPECT_EQ(readFile(), encodeCache(currentNames(), saved));

    emptyCache();
    ASSERT_EQ(loadFontCache(m_path.c_str()), kFontCacheOk);
    std::vector<FileGlyph> loaded = cachedGlyphs();
    // The file runs from the newest glyph to the oldest and loading adds each one as the newest,
    // so one round trip turns the order about.
    std::reverse(loaded.begin(), loaded.end());
    EXPECT_TRUE(sameGlyphs(loaded, saved));
    // Counts the outlines asked of the font so far; the second fill must not raise it.
    std::size_t before = proceduralFont().outlineCalls.size();
    fillCache();
    EXPECT_EQ(proceduralFont().outlineCalls.size(), before); // every glyph came from the file
}

TEST_F(FontCacheFileTest, SavingReplacesTheFileWholeAndPrivately) {
    writeFile("old contents");
    fillCache();
    ASSERT_EQ(saveFontCache(m_path.c_str()), kFontCacheOk);
    struct stat info {};
    ASSERT_EQ(stat(m_path.c_str(), &info), 0);
    // Checked on a file that already existed with the usual permissions, so the save must not keep
    // the old mode.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);

    // A target that cannot be replaced leaves what was there and no temporary file.
    fs::path blocked = m_dir / "blocked";
    // A directory with something in it cannot be replaced by a file, which makes the last step of
    // the save fail.
    fs::create_directories(blocked / "inside");
    EXPECT_EQ(saveFontCache(blocked.string().c_str()), kFontCacheBadRecord);
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    // The two entries are the saved cache and the blocked directory; a temporary file left behind
    // would be a third.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2);
    EXPECT_EQ(saveFontCache((m_dir / "no" / "such" / "dir").string().c_str()), kFontCacheBadSignature);
}

TEST_F(FontCacheFileTest, CachePathIsInTheTemporaryDirectory) {
    g_dirTable.dirs[kDirTemp] = m_dir.string() + "/";
    EXPECT_EQ(getFontCachePath(), m_dir.string() + "/qel.fsv");
}

TEST_F(FontCacheFileTest, GlyphsOfVanishedFamiliesAndLargeBitmapsArePassedOver) {
    // The names are in another order than now, so the loader has to go by name: number 3 in the
    // file is Serif, which is family 0 today, and number 1 is Sans, still 1.
    NameLists names{{{}, {"Gone", "Sans", "Roman", "Serif"}, {"Myeongjo"}, {}, {}, {}, {}}};
    std::vector<FileGlyph> glyphs = {
        fileGlyph(0, 'A', 8, 8),      // Gone: no such name now
        fileGlyph(1, 'B', 8, 8),      // Sans: family 1
        fileGlyph(2, 'C', 8, 8),      // Roman: only another name now, no family's own
        fileGlyph(3, 'D', 8, 8),      // Serif: family 0
        fileGlyph(3, 'E', 200, 90),   // 25 x 90 = 2250 bytes: skipped
        fileGlyph(0, 0x4444, 16, 16), // Hanja list: Myeongjo, family 0
    };
    writeFile(encodeCache(names, glyphs));
    ASSERT_EQ(loadFontCache(m_path.c_str()), kFontCacheOk);
    std::vector<FileGlyph> loaded = cachedGlyphs();
    // Three of the six records remain. The last one read is the newest, so they appear in the
    // reverse of the file's order.
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0].key.code, 0x4444);
    EXPECT_EQ(loaded[0].key.font, 0);
    EXPECT_EQ(loaded[1].key.code, 'D');
    EXPECT_EQ(loaded[1].key.font, 0);
    EXPECT_EQ(loaded[2].key.code, 'B');
    EXPECT_EQ(loaded[2].key.font, 1);
    EXPECT_EQ(loaded[2].bits, glyphs[1].bits);
}

TEST_F(FontCacheFileTest, TheFirstGlyphTheCacheRefusesEndsTheLoading) {
    std::vector<FileGlyph> glyphs = {fileGlyph(0, 'A', 8, 8), fileGlyph(0, 'B', 16, 995), fileGlyph(0, 'C', 8, 8)};
    // 16 dots are 2 bytes, times 995 rows. Unlike the 2250-byte glyph above, which is passed over,
    // this one stops the loading; the result is still OK, A stays and C is not reached.
    writeFile(encodeCache(currentNames(), glyphs)); // B: 1990 bytes, readable but above 1968
    EXPECT_EQ(loadFontCache(m_path.c_str()), kFontCacheOk);
    ASSERT_EQ(g_glyphCache.count, 1u);
    EXPECT_EQ(g_glyphCache.newest->key.code, 'A');
}

TEST_F(FontCacheFileTest, DamagedOrForeignFilesAddNothing) {
    const NameLists names = currentNames();
    const std::vector<FileGlyph> good = {fileGlyph(0, 'A', 8, 8), fileGlyph(1, 'B', 12, 20)};
    // Changes the second record and leaves the first valid. An empty cache afterwards shows that
    // nothing is added before the whole file has been checked.
    auto withGlyph = [&](auto change) {
        std::vector<FileGlyph> glyphs = good;
        change(glyphs[1]);
        return encodeCache(names, glyphs);
    };
    std::string foreign = encodeCache(names, good);
    foreign[5] = 'x';
    std::string negativeNames = encodeCache(names, good);
    // Sets the high byte of the first name count, making it 0x8000, which is negative as a 16-bit
    // number.
    negativeNames[kSignature.size() + 1] = '\x80';
    std::string trailing = encodeCache(names, good) + '\0';
    std::string longer = encodeCache(names, good, 3);
    std::string negativeCount = encodeCache(names, good, -2);
    struct Case {
        const char* what;
        std::string bytes;
        int result;
    };
    // The English list has three names, so font 3 is the first number out of range. Height 21
    // needs 2 x 21 = 42 bytes where the file has 40 left, so the bitmap runs out.
    const Case cases[] = {
        {"another signature", foreign, kFontCacheBadSignature},
        {"empty", "", kFontCacheBadSignature},
        {"a negative name count", negativeNames, kFontCacheBadCount},
        {"a byte after the last record", trailing, kFontCacheBadRecord},
        {"fewer records than counted", longer, kFontCacheBadRecord},
        {"a negative record count", negativeCount, kFontCacheBadRecord},
        {"a reserved byte", withGlyph([](FileGlyph& g) { g.key.reserved = 1; }), kFontCacheBadRecord},
        {"the underline bit", withGlyph([](FileGlyph& g) { g.key.style = kAttrUnderline; }), kFontCacheBadRecord},
        {"a negative size", withGlyph([](FileGlyph& g) { g.key.size = -3; }), kFontCacheBadRecord},
        {"a zero width", withGlyph([](FileGlyph& g) { g.width = 0; }), kFontCacheBadRecord},
        {"a negative height", withGlyph([](FileGlyph& g) { g.height = -20; }), kFontCacheBadRecord},
        {"a family beyond the names", withGlyph([](FileGlyph& g) { g.key.font = 3; }), kFontCacheBadRecord},
        {"a bitmap shorter than its metrics", withGlyph([](FileGlyph& g) { g.height = 21; }), kFontCacheBadBitmap},
    };
    for (const Case& c : cases) {
        emptyCache();
        writeFile(c.bytes);
        EXPECT_EQ(loadFontCache(m_path.c_str()), c.result) << c.what;
        EXPECT_EQ(g_glyphCache.count, 0u) << c.what;
    }
    fs::remove(m_path);
    EXPECT_EQ(loadFontCache(m_path.c_str()), kFontCacheCannotOpen);
}

TEST_F(FontCacheFileTest, EveryTruncationIsIgnored) {
    fillCache();
    ASSERT_EQ(saveFontCache(m_path.c_str()), kFontCacheOk);
    const std::string whole = readFile();
    // Tries each length from 0 to one byte short of the whole; the full length is left out because
    // it loads.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        emptyCache();
        writeFile(whole.substr(0, length));
        ASSERT_NE(loadFontCache(m_path.c_str()), kFontCacheOk) << length;
        ASSERT_EQ(g_glyphCache.count, 0u) << length;
    }
}

TEST_F(FontCacheFileTest, RandomDamageNeverCrashesOrBreaksTheCache) {
    fillCache();
    ASSERT_EQ(saveFontCache(m_path.c_str()), kFontCacheOk);
    const std::string whole = readFile();
    // A fixed seed gives the same damage in each run, so a failing trial can be repeated.
    std::mt19937 random(5);
    for (int trial = 0; trial < 3000; ++trial) {
        std::string damaged = whole;
        int flips = 1 + static_cast<int>(random() % 4);
        for (int f = 0; f < flips; ++f)
            damaged[random() % damaged.size()] = static_cast<char>(random());
        emptyCache();
        writeFile(damaged);
        // The result is not checked: a changed byte may lie inside a bitmap, or get its old value
        // back, and the file then still loads. What has to hold is the state of the cache.
        loadFontCache(m_path.c_str());
        std::size_t cost = 0, entries = 0;
        for (GlyphCacheEntry* e = g_glyphCache.newest; e; e = e->older) {
            ASSERT_GT(e->width, 0);
            ASSERT_GT(e->height, 0);
            ASSERT_LE(e->bitmapBytes(), kMaxCachedGlyphBytes);
            cost += e->bitmapBytes() + kGlyphEntryOverhead;
            ++entries;
        }
        // The cache's running totals must agree with a walk of its list, each entry costing its
        // bitmap and a fixed overhead.
        ASSERT_EQ(cost, g_glyphCache.used);
        ASSERT_EQ(entries, g_glyphCache.count);
        // A loaded glyph is drawn like any other.
        for (TextCode code : {TextCode('A'), TextCode(0x4321)}) {
            // Size 16 in bold is one of the shapes fillCache drew, so the glyph may come from the
            // damaged file or be drawn anew; either way it must have a bitmap.
            GlyphShape shape = shapeOf(0, 16, kAttrBold);
            ASSERT_NE(getShapeGlyph(code, &shape)->bits, nullptr);
        }
    }
}

} // namespace
} // namespace qel
