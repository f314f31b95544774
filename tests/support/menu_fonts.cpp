/*
 * Sets up and tears down global font state for tests; installing clears first, so it can be
 * repeated without a clear in between.
 */
#include "tests/support/menu_fonts.h"

#include "core/font_name_lists.h"
#include "render/fonts/font_manager.h"
#include "tests/support/procedural_font.h"

namespace qel::test {

void clearMenuFonts() {
    resetFontMgr();
    resetProceduralFont();
    resetFontNameLists();
}

void installMenuFonts() {
    clearMenuFonts();
    registerProceduralDriver();
    initFontMgr(false);
    // The families added below name this driver as "proc".
    addFontDriver("proc", kProceduralDriverFile, "/fonts");
    for (int language = 0; language < kLanguageCount; ++language)
        addFontFamily(language, "base", {"base.fnt", "", "", ""}, "", "proc");
}

} // namespace qel::test
