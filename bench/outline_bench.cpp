// Outline glyphs rasterised per second at 16, 48 and 200 pixels: our rasterizer on the installed
// Hangul font, side by side with FreeType rendering the same glyphs of its Debian source font
// (unhinted, 1 bit per pixel) in the same run.
#include "base/install_dirs.h"
#include "base/unicode_map.h"
#include "render/fonts/font_file.h"
#include "render/fonts/glyph_cache.h"
#include "render/fonts/outline_font_drivers.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <string>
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

void BM_FreeTypeOutline(benchmark::State& state) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kSourceFont, 0, &face) != 0) {
        state.SkipWithError("FreeType cannot open the source font");
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(state.range(0)));
    std::vector<char32_t> chars;
    for (TextCode code : sampleCodes())
        chars.push_back(textCodeToUnicode(code));
    std::size_t i = 0;
    for (auto _ : state) {
        FT_Load_Char(face, chars[i++ % chars.size()], FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO);
        benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
    state.SetItemsProcessed(state.iterations());
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

BENCHMARK(BM_OurOutline)->Arg(16)->Arg(48)->Arg(200);
BENCHMARK(BM_FreeTypeOutline)->Arg(16)->Arg(48)->Arg(200);

} // namespace

BENCHMARK_MAIN();
