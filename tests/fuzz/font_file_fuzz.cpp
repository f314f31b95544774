// Feeds arbitrary bytes to the unified font file reader as a font file: opening it must give an
// error code or succeed, and every glyph fetched from it must be delivered or refused, never read
// or write out of bounds or loop.
#include "base/install_dirs.h"
#include "render/fonts/font_file.h"
#include "render/fonts/glyph_cache.h"
#include "render/fonts/outline_font_drivers.h"
#include "tests/support/private_dir.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace qel;

// The family name and language the header asks for, so that inputs get past those checks.
void fillFromHeader(const uint8_t* data, std::size_t size, FontName& family, int& language) {
    family = FontName{};
    language = 0;
    if (size < fontfile::kHeaderSize)
        return;
    std::memcpy(family.data(), data + fontfile::kOffFamilyName, fontfile::kNameSize);
    const unsigned mask = data[fontfile::kOffLanguageMask] | data[fontfile::kOffLanguageMask + 1] << 8;
    while (language < kLanguageCount - 1 && !(mask >> language & 1))
        ++language;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Removed when the fuzzer exits.
    static const qel::test::PrivateDir home("font-fuzz");
    static const std::string dir = [] {
        std::string d = home.path() + "/";
        g_dirTable.dirs[kDirFont] = d;
        startGlyphCache();
        return d;
    }();
    if (!qel::test::writeBytes(dir + "f.huf", data, size))
        return 0;

    initFontFileHandler();
    FontDriver driver;
    initDriverA(&driver);
    FontStyle style;
    style.driver = &driver;
    std::strcpy(style.fileName.data(), "f.huf");
    FontName family;
    fillFromHeader(data, size, family, style.language);
    if (driver.openFontFile(&style, family.data()) == 0) {
        const TextCode codes[] = {'A', 0x3800, 0x4000, 0x8862, 0x8461, 0x8000 | 2 << 10 | 1 << 5 | 3, 0x9050};
        for (TextCode code : codes) {
            GlyphImage g;
            int flags = 0, effects = 0;
            for (std::size_t i = 0; i < style.bitmapSizes.size(); ++i) {
                getStoredFontBitmap(&style, code, static_cast<int>(i), &g, &flags);
                preloadFontSize(&style, static_cast<int>(i), 1);
                getStoredFontBitmap(&style, code, static_cast<int>(i), &g, &flags);
            }
            for (std::size_t i = 0; i < style.outlineSizes.size(); ++i)
                for (int pixels : {12, 40})
                    driver.renderGlyph(&style, code, static_cast<int>(i), pixels, 100, &effects, &g, &flags);
        }
        for (const WidthRange& range : style.widthRanges) {
            GlyphImage g;
            int flags = 0, effects = 0;
            if (!style.outlineSizes.empty())
                driver.renderGlyph(&style, range.first, 0, 16, 100, &effects, &g, &flags);
        }
        closeFontFile(&style);
    }
    closeFontFileHandler();
    return 0;
}
