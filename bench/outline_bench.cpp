// Outline glyphs rasterised per second at 16, 48 and 200 pixels: our rasterizer on the installed
// Hangul font, side by side with FreeType rendering the same glyphs of its Debian source font
// (unhinted, 1 bit per pixel) in the same run. BM_OutlineVsFreeType alternates the two in short
// rounds and reports counter "vs_freetype": how many times FreeType's speed ours reaches, from the
// best round of each, so that load on a shared machine hits both alike.
#include "base/install_dirs.h"
#include "base/unicode_map.h"
#include "render/fonts/font_file.h"
#include "render/fonts/glyph_cache.h"
#include "render/fonts/outline_font_drivers.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace qel;

constexpr const char* kFontFile = "hmj.huf";
constexpr const char* kSourceFont = "/usr/share/fonts/truetype/nanum/NanumMyeongjo.ttf";
constexpr const char* kSample = "한글의아름다움을글꼴로그려보는시험입니다漢字";

std::vector<TextCode> sampleCodes() {
    return utf8ToText(kSample);
}

struct OurFont {
    FontDriver driver;
    FontStyle style;
    bool ok = false;

    OurFont() {
        g_dirTable.dirs[kDirFont] = std::string(QEL_INSTALL_DIR) + "/font/";
        startGlyphCache();
        initFontFileHandler();
        initDriverA(&driver);
        style.driver = &driver;
        std::strcpy(style.fileName.data(), kFontFile);
        style.language = 0;
        // The family name as the header holds it.
        std::FILE* f = std::fopen((g_dirTable.dirs[kDirFont] + kFontFile).c_str(), "rb");
        char header[512] = {};
        if (f) {
            ok = std::fread(header, 1, sizeof header, f) == sizeof header;
            std::fclose(f);
        }
        FontName family{};
        std::memcpy(family.data(), header + 108, 32);
        ok = ok && driver.openFontFile(&style, family.data()) == 0;
    }
    ~OurFont() {
        closeFontFile(&style);
        closeFontFileHandler();
        resetGlyphCache();
    }
};

void BM_OurOutline(benchmark::State& state) {
    OurFont font;
    if (!font.ok) {
        state.SkipWithError("the installed font does not open");
        return;
    }
    const std::vector<TextCode> codes = sampleCodes();
    const int size = static_cast<int>(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        GlyphImage g;
        int flags = 0, effects = 0;
        font.driver.renderGlyph(&font.style, codes[i++ % codes.size()], 0, size, 100, &effects, &g, &flags);
        benchmark::DoNotOptimize(g.bits);
    }
    state.SetItemsProcessed(state.iterations());
}

struct FreeTypeFont {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<char32_t> chars;
    bool ok = false;

    FreeTypeFont() {
        ok = FT_Init_FreeType(&library) == 0 && FT_New_Face(library, kSourceFont, 0, &face) == 0;
        for (TextCode code : sampleCodes())
            chars.push_back(textCodeToUnicode(code));
    }
    ~FreeTypeFont() {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
    void render(char32_t ch) {
        FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO);
        benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
};

void BM_FreeTypeOutline(benchmark::State& state) {
    FreeTypeFont font;
    if (!font.ok) {
        state.SkipWithError("FreeType cannot open the source font");
        return;
    }
    FT_Set_Pixel_Sizes(font.face, 0, static_cast<FT_UInt>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state)
        font.render(font.chars[i++ % font.chars.size()]);
    state.SetItemsProcessed(state.iterations());
}

// Seconds one pass over the sample takes, the best of `rounds` passes of each renderer taken in
// turn.
template <typename Ours, typename Theirs>
std::pair<double, double> bestRounds(int rounds, Ours ours, Theirs theirs) {
    using Clock = std::chrono::steady_clock;
    double bestOurs = 1e9, bestTheirs = 1e9;
    for (int r = 0; r < rounds; ++r) {
        auto start = Clock::now();
        ours();
        bestOurs = std::min(bestOurs, std::chrono::duration<double>(Clock::now() - start).count());
        start = Clock::now();
        theirs();
        bestTheirs = std::min(bestTheirs, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return {bestOurs, bestTheirs};
}

void BM_OutlineVsFreeType(benchmark::State& state) {
    OurFont ours;
    FreeTypeFont theirs;
    if (!ours.ok || !theirs.ok) {
        state.SkipWithError("a font does not open");
        return;
    }
    const int size = static_cast<int>(state.range(0));
    FT_Set_Pixel_Sizes(theirs.face, 0, static_cast<FT_UInt>(size));
    const std::vector<TextCode> codes = sampleCodes();
    // Passes over the sample in a round: a round lasts about a millisecond at 16 px.
    const int passes = std::max(1, 400 / (size * size / 16 + 100));
    const auto ourPass = [&] {
        for (int p = 0; p < passes; ++p)
            for (TextCode code : codes) {
                GlyphImage g;
                int flags = 0, effects = 0;
                ours.driver.renderGlyph(&ours.style, code, 0, size, 100, &effects, &g, &flags);
                benchmark::DoNotOptimize(g.bits);
            }
    };
    const auto theirPass = [&] {
        for (int p = 0; p < passes; ++p)
            for (char32_t ch : theirs.chars)
                theirs.render(ch);
    };
    double ourSeconds = 0, theirSeconds = 0;
    for (auto _ : state)
        std::tie(ourSeconds, theirSeconds) = bestRounds(200, ourPass, theirPass);
    const double glyphs = static_cast<double>(passes) * static_cast<double>(codes.size());
    state.counters["us_ours"] = ourSeconds / glyphs * 1e6;
    state.counters["us_freetype"] = theirSeconds / glyphs * 1e6;
    state.counters["vs_freetype"] = ourSeconds > 0 ? theirSeconds / ourSeconds : 0;
}

BENCHMARK(BM_OurOutline)->Arg(16)->Arg(48)->Arg(200);
BENCHMARK(BM_FreeTypeOutline)->Arg(16)->Arg(48)->Arg(200);
BENCHMARK(BM_OutlineVsFreeType)->Arg(16)->Arg(48)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
