// Glyph requests per second through the glyph cache: cold (every request renders, scales and
// synthesises through the procedural test font) and warm (every request is a cache hit).
#include "render/dev_scale.h"
#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_cache.h"
#include "tests/support/procedural_font.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using namespace qel;
using namespace qel::test;

// Both benchmarks build this fixture first: its constructor clears the shared font manager and
// test font before registering its own, and its destructor clears them again, so neither run
// inherits the other's fonts. They then walk the same makeRequests list with an index that wraps
// at its end, and differ in whether the glyph cache is restarted before each batch or filled once
// beforehand.
struct BenchFonts {
    BenchFonts() {
        resetFontMgr();
        resetProceduralFont();
        registerProceduralDriver();
        initFontMgr(false);
        addFontDriver("proc", kProceduralDriverFile, "/");
        ProceduralFontFile& regular = proceduralFont().files["reg"];
        regular.outlineSizes = {8, 24, 64};
        regular.bitmapSizes = {16};
        regular.widths = {singleWidthRange(0, 0xFFFF, 1000)};
        for (int language = 0; language < kLanguageCount; ++language) {
            addFontFamily(language, "Bench", {"reg", "", "", ""}, "", "proc");
            registerMenuFont(language, "Bench", 0);
            OpenFont0(0, language);
        }
        g_devScale = DevScale{1, 1, 1, 1, true, kPrintNone};
    }
    ~BenchFonts() {
        resetFontMgr();
        resetProceduralFont();
    }
};

// Text-like requests: mostly Hangul and Latin at a few sizes, some bold or italic.
std::vector<GlyphKey> makeRequests(std::size_t n) {
    // The fixed seed gives both benchmarks the same keys on every run, so their figures stay
    // comparable.
    std::mt19937 random(42);
    std::vector<GlyphKey> keys(n);
    const int sizes[] = {12, 16, 17, 20, 24, 32};
    for (GlyphKey& key : keys) {
        unsigned pick = random() % 10;
        // Six picks in ten give codes 0x8861 to 0x9030, the rest '!' to 'z'.
        key.code =
            pick < 6 ? static_cast<uint16_t>(0x8861 + random() % 2000) : static_cast<uint16_t>('!' + random() % 90);
        key.size = static_cast<int16_t>(sizes[random() % 6]);
        // Italic is drawn only when bold was not, so a key never has both: 1/8 are bold, 7/64
        // italic and 49/64 plain on average.
        key.style = random() % 8 == 0 ? kAttrBold : random() % 8 == 0 ? kAttrItalic : 0;
        key.ratio = 100;
    }
    return keys;
}

void BM_GlyphRequestCold(benchmark::State& state) {
    BenchFonts fonts;
    const std::vector<GlyphKey> keys = makeRequests(4096);
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        startGlyphCache(); // an empty cache: every request is a miss
        state.ResumeTiming();
        // The index carries on between iterations, so 16 batches of 256 pass before the 4096 keys
        // repeat.
        for (int k = 0; k < 256; ++k)
            benchmark::DoNotOptimize(getCachedGlyph(&keys[i++ % keys.size()]));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 256);
}
BENCHMARK(BM_GlyphRequestCold);

void BM_GlyphRequestWarm(benchmark::State& state) {
    BenchFonts fonts;
    setGlyphCacheBudget(4 * 1024 * 1024);
    const std::vector<GlyphKey> keys = makeRequests(4096);
    // One untimed pass requests every key the timed loop will use; the loop stays warm only while
    // their glyphs fit the budget together.
    for (const GlyphKey& key : keys)
        getCachedGlyph(&key);
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(getCachedGlyph(&keys[i++ % keys.size()]));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_GlyphRequestWarm);

} // namespace

BENCHMARK_MAIN();
