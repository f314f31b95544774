/*
 * Drives the glyph cache through requests, direct additions and budget changes, then checks what
 * it holds and what had to be rendered. The helpers look at one global cache in three ways: copies
 * of returned bitmaps, a full walk of its list and hash chains, and the number of calls made to
 * the procedural font. A request that leaves this number unchanged was served from the cache,
 * which is how the tests tell kept glyphs from evicted ones. The fixture's 20 pixel glyphs have a
 * known cost, so a budget can be written as a number of glyphs.
 */
#include "render/fonts/glyph_cache.h"

#include "storage/config.h"
#include "tests/support/font_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace qel {
namespace {

using namespace qel::test;

// Copies the bits because a returned glyph points into storage that later requests may reuse. Rows
// are padded to whole bytes: 10 x 20 pixels take (10 + 7) / 8 * 20 = 40 bytes.
std::vector<uint8_t> bytesOf(const GlyphImage& g) {
    return std::vector<uint8_t>(g.bits, g.bits + static_cast<std::size_t>((g.width + 7) / 8 * g.height));
}

// Gives each field bits of its own, so that different keys give different numbers. The size passes
// through uint16_t first: a negative one extended to 64 bits would overwrite the ratio at bit 48.
uint64_t packKey(const GlyphKey& k) {
    return static_cast<uint64_t>(k.font) | static_cast<uint64_t>(k.style) << 8 | static_cast<uint64_t>(k.code) << 16 |
           static_cast<uint64_t>(static_cast<uint16_t>(k.size)) << 32 | static_cast<uint64_t>(k.ratio) << 48;
}

// What the cache holds, walked from the newest entry: the sum of the costs, and whether the
// list, its back links and the chains agree.
struct CacheAudit {
    std::size_t cost = 0;
    std::size_t entries = 0;
    // Starts true and can only be cleared, so one bad link anywhere in the walk shows in the
    // result.
    bool linked = true;
};
CacheAudit auditCache() {
    CacheAudit audit;
    const GlyphCacheEntry* newer = nullptr;
    for (const GlyphCacheEntry* e = g_glyphCache.newest; e; newer = e, e = e->older) {
        audit.cost += e->bitmapBytes() + kGlyphEntryOverhead;
        ++audit.entries;
        // `newer` is the entry visited just before, null at the head, so the back link is checked
        // against the forward walk.
        audit.linked = audit.linked && e->newer == newer;
        bool chained = false;
        // Searches by address in the chain the key hashes to now. An entry left in the wrong chain
        // would still be in the list, yet no lookup would find it.
        for (const GlyphCacheEntry* c = g_glyphCache.buckets[hashGlyphKey(e->key)]; c; c = c->chainNext)
            chained = chained || c == e;
        audit.linked = audit.linked && chained;
    }
    // After the walk `newer` is the last entry reached, or null for an empty cache, and `oldest`
    // must agree in both cases.
    audit.linked = audit.linked && g_glyphCache.oldest == newer;
    return audit;
}

class GlyphCacheTest : public FontFixture {
protected:
    void SetUp() override {
        FontFixture::SetUp();
        useUnitScale();
        file("reg").outlineSizes = {8, 24, 64};
        file("reg").bitmapSizes = {16};
        file("reg").widths = {singleWidthRange(0, 0x7FFF, 500)};
        file("reg").glyphRanges = {{'A', 'Z'}, {0x4100, 0x41FF}};
        m_serif = addFamily(kLangEnglish, "Serif", {"reg", "", "", ""});
        addFamily(kLangHanja, "Serif", {"reg", "", "", ""});
    }
    GlyphKey key(TextCode code, int size, int style = 0, int ratio = 100, int font = 0) {
        return GlyphKey{static_cast<uint8_t>(font), static_cast<uint8_t>(style), code,
                        static_cast<int16_t>(size), static_cast<uint8_t>(ratio), 0};
    }
    // Adds both kinds of call, since a glyph may come from an outline or from a stored bitmap.
    std::size_t renders() { return proceduralFont().outlineCalls.size() + proceduralFont().bitmapCalls.size(); }
    int m_serif = -1;
};

// Three quarters of the requests choose among 40 codes, 60 sizes, 8 styles and 4 ratios, which is
// 76,800 keys. Over 100,000 requests many keys therefore come back, some still cached and some
// evicted and rendered anew, and both must give the first bitmap again.
TEST_F(GlyphCacheTest, StaysWithinItsBudgetAndRepeatsBitmapsOverRandomRequests) {
    const std::size_t budget = 24 * 1024;
    setGlyphCacheBudget(budget);
    // The fixed seed lets a failing request number be reached again by running the test again.
    std::mt19937 random(20240607);
    std::map<uint64_t, std::vector<uint8_t>> seen;
    std::map<uint64_t, GlyphImage> metrics;
    const int styles[] = {0,           kAttrBold,        kAttrItalic,    kAttrOutline,
                          kAttrShadow, kAttrSuperscript, kAttrSubscript, kAttrBold | kAttrItalic | kAttrShadow};
    const int ratios[] = {50, 100, 100, 100, 150, 200};
    for (int i = 0; i < 100000; ++i) {
        // The 40 codes run from 'A' to 'h', so the 14 after 'Z' bring in the box for missing
        // glyphs.
        TextCode code = random() % 4 == 0 ? static_cast<TextCode>(0x4100 + random() % 256)
                                          : static_cast<TextCode>('A' + random() % 40); // some without glyphs
        GlyphKey k = key(code, 6 + static_cast<int>(random() % 60), styles[random() % 8], ratios[random() % 6]);
        const GlyphImage* g = getCachedGlyph(&k);
        ASSERT_NE(g->bits, nullptr);
        ASSERT_LE(g_glyphCache.used, budget) << "request " << i;
        uint64_t packed = packKey(k);
        // try_emplace leaves an existing entry alone, so every repeat is compared with the first
        // bitmap seen for its key, not with the previous one.
        auto [it, fresh] = seen.try_emplace(packed, bytesOf(*g));
        if (fresh) {
            metrics[packed] = *g;
        } else {
            ASSERT_EQ(bytesOf(*g), it->second) << "request " << i << " code " << k.code << " size " << k.size;
            const GlyphImage& first = metrics[packed];
            ASSERT_EQ(g->width, first.width);
            ASSERT_EQ(g->height, first.height);
            ASSERT_EQ(g->xOffset, first.xOffset);
            ASSERT_EQ(g->yOffset, first.yOffset);
        }
        // The audit walks the whole list and a chain for each entry, so it runs for only 20 of the
        // requests.
        if (i % 5000 == 0) {
            CacheAudit audit = auditCache();
            ASSERT_EQ(audit.cost, g_glyphCache.used);
            ASSERT_EQ(audit.entries, g_glyphCache.count);
            ASSERT_TRUE(audit.linked);
        }
    }
    EXPECT_GT(g_glyphCache.count, 50u);
    // Eviction should stop as soon as the new glyph fits. The dearest entry costs 1968 + 31 = 1999
    // bytes, so a full cache that evicts no more than it must stays within 2000 bytes of its
    // budget.
    EXPECT_GT(g_glyphCache.used, budget - 2000);
}

TEST_F(GlyphCacheTest, HitsNeedNoRenderingAndKeepTheirPlaceInUse) {
    GlyphKey a = key('A', 20), b = key('B', 20);
    getCachedGlyph(&a);
    getCachedGlyph(&b);
    std::size_t before = renders();
    const GlyphImage* g = getCachedGlyph(&a);
    EXPECT_EQ(renders(), before);
    // A hit comes back in the one shared image with its bits in the primary buffer, so it is good
    // only until a later request.
    EXPECT_EQ(g, &g_glyphCache.shared);
    EXPECT_TRUE(isInGlyphBuffer(g->bits, kPrimaryGlyphBuffer));
    EXPECT_EQ(g_glyphCache.newest->key.code, 'A');
    EXPECT_EQ(g_glyphCache.oldest->key.code, 'B');
}

TEST_F(GlyphCacheTest, NewGlyphsEvictTheLeastRecentlyUsedUntilTheyFit) {
    // Glyphs of 20 pixels are 10 x 20: 40 bitmap bytes, 71 with the overhead.
    setGlyphCacheBudget(3 * 71);
    GlyphKey a = key('A', 20), b = key('B', 20), c = key('C', 20), d = key('D', 20);
    for (const GlyphKey* k : {&a, &b, &c})
        getCachedGlyph(k);
    // The three glyphs cost exactly the 213 bytes of the budget, so a total equal to the budget
    // still fits.
    EXPECT_EQ(g_glyphCache.count, 3u);
    getCachedGlyph(&a); // A is used again: B is now the oldest
    getCachedGlyph(&d);
    EXPECT_EQ(g_glyphCache.count, 3u);
    // Had the second request for A not counted as a use, D would have evicted A instead of B, and
    // A would be rendered again here.
    std::size_t before = renders();
    getCachedGlyph(&a);
    getCachedGlyph(&c);
    getCachedGlyph(&d);
    EXPECT_EQ(renders(), before);
    getCachedGlyph(&b);
    EXPECT_EQ(renders(), before + 1);

    // A larger glyph evicts as many as it needs.
    setGlyphCacheBudget(3 * 71 + 30);
    // One eviction from 213 bytes leaves 142, and 142 + 151 = 293 is over 243. A second leaves 71,
    // and 71 + 151 = 222 fits, so two entries remain.
    GlyphKey big = key('E', 40); // 20 x 40: 120 bytes, 151 with the overhead
    getCachedGlyph(&big);
    EXPECT_EQ(g_glyphCache.count, 2u);
    EXPECT_LE(g_glyphCache.used, 3u * 71 + 30);
}

TEST_F(GlyphCacheTest, ABudgetThatShrinksKeepsTheMostRecentlyUsedAndFindsThem) {
    setGlyphCacheBudget(8 * 1024 * 1024); // a print job's: more chains
    EXPECT_GT(g_glyphCache.buckets.size(), kGlyphCacheBuckets);
    std::vector<GlyphKey> keys;
    for (int i = 0; i < 200; ++i)
        keys.push_back(key(static_cast<TextCode>(0x4100 + i), 20));
    for (const GlyphKey& k : keys)
        getCachedGlyph(&k);
    ASSERT_EQ(g_glyphCache.count, 200u);

    setGlyphCacheBudget(10 * 71); // ten glyphs of 20 pixels
    // The smaller budget brings back the smaller table, so the entries that stay must move to the
    // chains their hashes now select. The audit and the hits below depend on that.
    EXPECT_EQ(g_glyphCache.buckets.size(), kGlyphCacheBuckets);
    EXPECT_EQ(g_glyphCache.count, 10u);
    const CacheAudit audit = auditCache();
    EXPECT_TRUE(audit.linked);
    EXPECT_EQ(audit.cost, g_glyphCache.used);
    const std::size_t before = renders();
    for (std::size_t i = 190; i < keys.size(); ++i)
        getCachedGlyph(&keys[i]);
    EXPECT_EQ(renders(), before) << "the ten used last stay";
    getCachedGlyph(&keys[0]);
    EXPECT_EQ(renders(), before + 1);
}

// The print budget is the screen's times 4 times (dpi / 120) squared, held between the screen's
// and 32768 KB. For 64 KB at 300 dpi that is 64 * 4 * 6.25 = 1600 KB; for 256 KB at 30 dpi it is
// 64 KB, raised to 256.
TEST(GlyphCacheBudget, TheSettingGivesTheScreensAndAPrintJobsGrowsWithItsGlyphs) {
    constexpr std::size_t KB = 1024;
    struct Case {
        int16_t settingKb;
        int dpi;
        std::size_t screen;
        std::size_t print;
    };
    const Case cases[] = {
        {0, 300, 256 * KB, 6400 * KB},      // unset: the default; glyphs at 300 dpi have 6.25 times the area
        {-4, 120, 256 * KB, 1024 * KB},     // the screen's resolution: the job's factor alone
        {64, 300, 64 * KB, 1600 * KB},      //
        {256, 60, 256 * KB, 256 * KB},      // a quarter of the area
        {256, 30, 256 * KB, 256 * KB},      // never below the screen's
        {8192, 600, 8192 * KB, 32768 * KB}, // never beyond the largest
    };
    for (const Case& c : cases) {
        g_config.set(cfg::kGlyphCacheKb, c.settingKb);
        EXPECT_EQ(screenGlyphCacheBudget(), c.screen) << c.settingKb;
        EXPECT_EQ(printGlyphCacheBudget(c.dpi, c.dpi), c.print) << c.settingKb << " KB at " << c.dpi << " dpi";
    }
}

TEST_F(GlyphCacheTest, GlyphsThatCannotBeCachedAreStillReturned) {
    setGlyphCacheBudget(60); // less than one 10 x 20 glyph with its overhead
    GlyphKey a = key('A', 20);
    const GlyphImage* g = getCachedGlyph(&a);
    EXPECT_EQ(g->width, 10);
    EXPECT_EQ(g_glyphCache.count, 0u);

    // Bitmaps over 1968 bytes are rendered every time: 90 + 9 bold columns x 180 rows is 2340 bytes.
    setGlyphCacheBudget(kDefaultGlyphCacheBudget);
    // The default budget has room for this glyph, so only the size limit can keep it out.
    GlyphKey over = key('D', 180, kAttrBold);
    g = getCachedGlyph(&over);
    EXPECT_EQ(g->width, 99);
    EXPECT_EQ(g->height, 180);
    EXPECT_EQ(g_glyphCache.count, 0u);
}

TEST_F(GlyphCacheTest, EveryNameOfAFamilySharesItsGlyphs) {
    ASSERT_TRUE(addPseudoFont(kLangEnglish, "Roman", "Serif"));
    int roman = registerMenuFont(kLangEnglish, "Roman", 0);
    // The names must have different numbers, or the second request would repeat the first key and
    // prove nothing about sharing.
    ASSERT_EQ(roman, 1);
    GlyphKey viaSerif = key('Q', 30, 0, 100, m_serif), viaRoman = key('Q', 30, 0, 100, roman);
    getCachedGlyph(&viaSerif);
    std::size_t before = renders();
    getCachedGlyph(&viaRoman);
    EXPECT_EQ(renders(), before);
    EXPECT_EQ(g_glyphCache.count, 1u);
    EXPECT_EQ(g_glyphCache.newest->key.font, 0); // the family number
}

TEST_F(GlyphCacheTest, GlyphBuffersGrowToTheRequestAndRefuseHugeOnes) {
    EXPECT_EQ(g_glyphCache.buffers[0].size, kGlyphBufferStartSize);
    uint8_t* small = requestGlyphBuffer(kPrimaryGlyphBuffer, 100);
    EXPECT_EQ(small, g_glyphCache.buffers[0].data.get());
    EXPECT_EQ(g_glyphCache.buffers[0].size, kGlyphBufferStartSize);
    ASSERT_NE(requestGlyphBuffer(kSecondaryGlyphBuffer, 5000), nullptr);
    // A buffer grows to exactly the size asked for, while the smaller request above left its
    // buffer as it was.
    EXPECT_EQ(g_glyphCache.buffers[1].size, 5000u);
    EXPECT_NE(requestGlyphBuffer(kPrimaryGlyphBuffer, kGlyphBufferMaxSize), nullptr);
    EXPECT_EQ(requestGlyphBuffer(kPrimaryGlyphBuffer, kGlyphBufferMaxSize + 1), nullptr);
    EXPECT_EQ(g_glyphCache.buffers[0].size, kGlyphBufferMaxSize); // a refused request changes nothing
    EXPECT_EQ(requestGlyphBuffer(2, 10), nullptr);
}

TEST_F(GlyphCacheTest, AddingChecksTheGlyphBeforeKeepingIt) {
    // Covers the largest bitmap a case describes, 1969 rows of one byte.
    std::vector<uint8_t> bits(2000, 0xFF);
    struct Case {
        GlyphImage glyph;
        bool kept;
    };
    const Case cases[] = {
        {{0, 0, 8, 2, bits.data()}, true},      {{0, 0, 8, 2, nullptr}, false},
        {{0, 0, 0, 2, bits.data()}, false},     {{0, 0, 8, -1, bits.data()}, false},
        {{40000, 0, 8, 2, bits.data()}, false}, // offsets kept in 16 bits
        {{0, 0, 8, 1968, bits.data()}, true},   {{0, 0, 8, 1969, bits.data()}, false},
    };
    int code = 'a';
    for (const Case& c : cases) {
        std::size_t before = g_glyphCache.count;
        // Each case gets a code of its own, so a kept glyph adds an entry instead of meeting one
        // from an earlier case.
        EXPECT_EQ(addCachedGlyph(key(static_cast<TextCode>(code++), 10), c.glyph), c.kept)
            << c.glyph.width << " x " << c.glyph.height;
        EXPECT_EQ(g_glyphCache.count, before + (c.kept ? 1 : 0));
    }
}

} // namespace
} // namespace qel
