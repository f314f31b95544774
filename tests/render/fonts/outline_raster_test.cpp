// The outline rasterizer on small hand-made programs: the number encoding, the opcodes, the fill
// rule at pixel centres, the column pass for hairlines, stem hints and the limits.
#include "devtools/font_writer.h"
#include "render/fonts/font_file_format.h"
#include "render/fonts/glyph_cache.h"
#include "render/fonts/outline_raster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel {
namespace {

using namespace fontfile;
using fontwriter::OutlineProgram;

class OutlineRasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(startGlyphCache());
        ASSERT_EQ(initRasterizer(), 0);
    }

    // Renders a program at em 1000 in the box and returns the bitmap as rows of '#' and '.'.
    static std::vector<std::string> render(const std::vector<uint8_t>& program, int size, int ratio = 100,
                                           std::array<int16_t, 4> box = {0, 1000, 1000, 1000},
                                           GlyphImage* out = nullptr) {
        OutlineDesc desc;
        desc.em = 1000;
        desc.boxX = box[0];
        desc.boxY = box[1];
        desc.boxWidth = box[2];
        desc.boxHeight = box[3];
        desc.program = program.data();
        desc.length = program.size();
        GlyphImage g;
        rasterizeOutline(&g, desc, 0, 0, size, ratio);
        if (out)
            *out = g;
        std::vector<std::string> rows;
        if (!g.bits)
            return rows;
        const int rowBytes = (g.width + 7) / 8;
        for (int y = 0; y < g.height; ++y) {
            std::string row;
            for (int x = 0; x < g.width; ++x)
                row += (g.bits[y * rowBytes + x / 8] >> (7 - x % 8) & 1) ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }

    static int countSet(const std::vector<std::string>& rows) {
        int n = 0;
        for (const std::string& r : rows)
            n += static_cast<int>(std::count(r.begin(), r.end(), '#'));
        return n;
    }

    static std::vector<uint8_t> rectangle(int x, int y, int w, int h) {
        OutlineProgram p;
        p.moveBy(x, y);
        p.lineBy(w, 0);
        p.lineBy(0, h);
        p.lineBy(-w, 0);
        p.close();
        p.end();
        return p.bytes();
    }
};

TEST_F(OutlineRasterTest, NumbersDecodeInEveryForm) {
    struct Case {
        std::vector<uint8_t> bytes;
        int value;
        std::size_t length;
    };
    const Case cases[] = {
        {{0x00}, 0, 1},
        {{0x7B}, 123, 1},
        {{0x85}, -123, 1},
        {{0x7C, 0x00}, 124, 2},
        {{0x7F, 0xFF}, 1147, 2},
        {{0x84, 0x00}, -124, 2},
        {{0x81, 0xFF}, -1147, 2},
        {{0x80, 0x34, 0x12}, 0x1234, 3},
        {{0x80, 0x00, 0x80}, -32768, 3},
    };
    for (const Case& c : cases) {
        std::size_t pos = 0;
        auto n = readNumber(c.bytes.data(), c.bytes.size(), pos);
        ASSERT_TRUE(n.has_value());
        EXPECT_EQ(*n, c.value);
        EXPECT_EQ(pos, c.length);
        // The writer's encoding reads back as the same value and length.
        std::vector<uint8_t> written;
        appendNumber(written, c.value);
        EXPECT_EQ(written.size(), c.length) << c.value;
    }
    const uint8_t cut[] = {0x80, 0x34};
    std::size_t pos = 0;
    EXPECT_FALSE(readNumber(cut, sizeof cut, pos).has_value());
}

TEST_F(OutlineRasterTest, ASquareFillsExactlyThePixelsWhoseCentresItHolds) {
    GlyphImage g;
    const auto rows = render(rectangle(0, 0, 1000, 1000), 10, 100, {0, 1000, 1000, 1000}, &g);
    EXPECT_EQ(g.xOffset, 0);
    EXPECT_EQ(g.yOffset, 10);
    EXPECT_EQ(countSet(rows), 100);
    // Half the width ratio halves the columns.
    EXPECT_EQ(countSet(render(rectangle(0, 0, 1000, 1000), 10, 50)), 50);
}

TEST_F(OutlineRasterTest, InvalidOrOverflowingProgramsGiveABlankBoxAndBadSizesNothing) {
    std::vector<uint8_t> withOpcode8 = rectangle(0, 0, 1000, 1000);
    withOpcode8.insert(withOpcode8.begin(), 8);
    OutlineProgram many;
    for (int i = 0; i < kMaxOutlineContours + 1; ++i) {
        many.moveBy(i == 0 ? 0 : -400, 0);
        many.lineBy(400, 0);
        many.lineBy(0, 400);
        many.close();
    }
    many.end();
    const std::vector<uint8_t> truncated = {kOpLine + 2, 0x80, 0x12};
    for (const auto& program : {withOpcode8, many.bytes(), truncated}) {
        const auto rows = render(program, 20);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(countSet(rows), 0);
    }
    EXPECT_TRUE(render(rectangle(0, 0, 1000, 1000), kMaxOutlinePixelSize + 1).empty());
    EXPECT_TRUE(render(rectangle(0, 0, 1000, 1000), 20, 0).empty());
    OutlineDesc noEm;
    const auto program = rectangle(0, 0, 1000, 1000);
    noEm.program = program.data();
    noEm.length = program.size();
    GlyphImage g;
    rasterizeOutline(&g, noEm, 0, 0, 20, 100);
    EXPECT_EQ(g.bits, nullptr);
}

TEST_F(OutlineRasterTest, HairlinesKeepAPixelInEveryColumnAndRow) {
    // A horizontal stroke 20 units thick between two row centres at 10 pixels per em (0.2 px).
    const auto across = render(rectangle(0, 520, 1000, 20), 10);
    for (std::size_t x = 0; x < 10; ++x) {
        int inColumn = 0;
        for (const std::string& row : across)
            inColumn += row[x] == '#';
        EXPECT_EQ(inColumn, 1) << x;
    }
    // A vertical stroke one design unit wide stays one pixel wide.
    const auto down = render(rectangle(520, 0, 1, 1000), 10);
    for (const std::string& row : down) {
        if (row.find('#') != std::string::npos) {
            EXPECT_EQ(std::count(row.begin(), row.end(), '#'), 1);
        }
    }
    EXPECT_EQ(countSet(down), 10);
}

TEST_F(OutlineRasterTest, CurveOpcodesStartAndEndInTheirDirections) {
    // Opcode 9: a quarter circle of radius 1000 round the origin, from (0, 1000) leaving
    // horizontally and arriving at (1000, 0) vertically, closed along the axes.
    OutlineProgram p;
    p.moveBy(0, 0);
    p.lineBy(0, 1000);
    p.curveBy(552, 0, 448, -448, 0, -552);
    p.close();
    p.end();
    EXPECT_EQ(p.bytes()[5], kOpCurve);
    const auto rows = render(p.bytes(), 40);
    // The top row is nearly full at its left end only; the bottom rows are full to the width.
    ASSERT_GE(rows.size(), 40u);
    EXPECT_EQ(rows[0].substr(0, 2), "##");
    EXPECT_EQ(rows[0].find('#', 20), std::string::npos);
    EXPECT_EQ(std::count(rows[39].begin(), rows[39].end(), '#'), 40);
    const int set = countSet(rows);
    // A quarter disc of radius 40 pixels: 1257 pixels, give or take its rim.
    EXPECT_NEAR(set, 1257, 25);
}

TEST_F(OutlineRasterTest, StemsSnapBelow64PixelsOnly) {
    // A vertical stem from x = 130 to 270 (1.4 px at 10 px): hinted it is exactly one pixel wide
    // at a pixel boundary, unhinted its centres give two columns.
    OutlineProgram hinted;
    hinted.vStem(130, 140);
    for (auto b : rectangle(130, 0, 140, 1000))
        hinted.raw(b);
    const auto rows = render(hinted.bytes(), 10);
    const auto plain = render(rectangle(130, 0, 140, 1000), 10);
    EXPECT_EQ(std::count(rows[5].begin(), rows[5].end(), '#'), 1);
    EXPECT_EQ(std::count(plain[5].begin(), plain[5].end(), '#'), 2);
    // Toggled off, the stem is not applied.
    OutlineProgram off;
    off.vStem(130, 140);
    off.toggleHints();
    for (auto b : rectangle(130, 0, 140, 1000))
        off.raw(b);
    EXPECT_EQ(render(off.bytes(), 10), plain);
    // At 64 pixels the hinted and plain programs agree.
    EXPECT_EQ(render(hinted.bytes(), 64), render(rectangle(130, 0, 140, 1000), 64));
}

} // namespace
} // namespace qel
