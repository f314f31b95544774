// Driving the soft-font printer drivers by hand: a driver bound by name, jobs begun on a paper,
// glyphs of chosen sizes placed in the glyph cache, and the bytes written since the last look.
#pragma once

#include "base/error_state.h"
#include "core/shape_pool.h"
#include "gfx/graphics.h"
#include "render/drivers/page_driver.h"
#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_cache.h"
#include "render/print/out_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel::test {

inline const std::string kEsc = "\x1b";

// Big-endian 16-bit value as two bytes of a text.
inline std::string be16(int value) {
    return {static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}

class SoftFontDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_graphics.current = DrawState{};
        g_graphics.current.clipW = 2000;
        g_graphics.current.clipH = 3000;
        g_outDevice.kept.clear();
        m_shape = makeDefaultCharShape();
    }

    void TearDown() override {
        if (m_begun)
            m_ops.endJob(m_ops.ctx);
        g_outDevice.kept.clear();
    }

    // Binds the driver; the job's begin bytes are kept apart. Null when the job began.
    const char* begin(const char* driver, int paperKind, bool landscape = false, int copies = 1) {
        EXPECT_EQ(bindPrnDriver(&m_ops, driver), kBoundDirect) << driver;
        PrnJob job;
        job.paperKind = paperKind;
        job.landscape = landscape ? 1 : 0;
        job.copies = copies;
        const char* message = m_ops.beginJob(m_ops.ctx, &job, &m_caps);
        m_begun = message == nullptr;
        m_setup = take();
        return message;
    }

    static std::string take() {
        std::string text(g_outDevice.kept.begin(), g_outDevice.kept.end());
        g_outDevice.kept.clear();
        return text;
    }

    // Puts a glyph of w x h dots, every row the byte `fill` repeated, under the code in the glyph
    // cache, its top row `yOffset` rows above the baseline.
    GlyphKey seedGlyph(TextCode code, int w, int h, int xOffset = 0, int yOffset = 0, uint8_t fill = 0xFF) {
        const GlyphShape glyphShape = glyphShapeOf(m_shape);
        GlyphKey key;
        makeGlyphKey(code, &glyphShape, &key);
        GlyphKey cached = key;
        cached.font = 0; // the family number when no font is registered
        std::vector<uint8_t> bits(static_cast<std::size_t>((w + 7) / 8 * h), fill);
        GlyphImage image{xOffset, yOffset, w, h, bits.data()};
        EXPECT_TRUE(addCachedGlyph(cached, image));
        return key;
    }

    void glyph(TextCode code, int x, int y, int colour = 0) {
        m_shape.charColour = static_cast<uint8_t>(colour);
        m_ops.putGlyph(m_ops.ctx, code, &m_shape, x, y);
    }

    // The download of a glyph of w x h dots filled with 0xFF into font `font` at character `ch`.
    static std::string download(int font, int ch, int w, int h, int xOffset, int yOffset, int advance) {
        const int bytes = (w + 7) / 8 * h;
        return kEsc + "*c" + std::to_string(font) + "D" + kEsc + "*c" + std::to_string(ch) + "E" + kEsc + "(s" +
               std::to_string(bytes + 16) + "W" + std::string("\x04\x00\x0e\x01\x00\x00", 6) + be16(xOffset) +
               be16(yOffset) + be16(w) + be16(h) + be16(advance) + std::string(static_cast<std::size_t>(bytes), '\xff');
    }

    OutDeviceOps m_ops;
    PrnCaps m_caps;
    CharShape m_shape;
    std::string m_setup;
    bool m_begun = false;
};

} // namespace qel::test
