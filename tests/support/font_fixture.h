// A font registry for tests: the procedural test driver registered under the name "proc", and
// helpers that define families of in-memory font files and register them as menu fonts.
#pragma once

#include "base/error_state.h"
#include "core/font_name_lists.h"
#include "render/dev_scale.h"
#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_cache.h"
#include "tests/support/procedural_font.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace qel::test {

class FontFixture : public ::testing::Test {
protected:
    void SetUp() override {
        registerProceduralDriver();
        initFontMgr(false);
        ASSERT_EQ(addFontDriver("proc", kProceduralDriverFile, "/fonts"), 1);
    }

    // A font file description (created on first use).
    static ProceduralFontFile& file(const std::string& name) { return proceduralFont().files[name]; }

    // Defines a family with style files in style-number order (regular, italic, bold, bold
    // italic; empty for none), registers it as a menu font, opens it, and returns its number.
    static int addFamily(int language, const char* name, std::array<const char*, 4> files, const char* fallback = "") {
        if (!addFontFamily(language, name, files, fallback, "proc"))
            return -1;
        int font = registerMenuFont(language, name, 0);
        if (font >= 0)
            OpenFont0(font, language);
        return font;
    }

    // A shape whose every language uses the font at the size and ratio.
    static GlyphShape shapeOf(int font, int size, int attributes = 0, int ratio = 100) {
        GlyphShape shape;
        shape.size = size;
        shape.fonts.fill(static_cast<uint8_t>(font));
        shape.ratios.fill(static_cast<uint8_t>(ratio));
        shape.attributes = static_cast<uint8_t>(attributes);
        return shape;
    }

    // Draws in device pixels: one document unit is one pixel.
    static void useUnitScale() { g_devScale = DevScale{1, 1, 1, 1, true, kPrintNone}; }
};

} // namespace qel::test
