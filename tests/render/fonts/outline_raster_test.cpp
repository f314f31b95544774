// The outline rasterizer on small hand-made programs: the number encoding, the opcodes, the fill
// rule at pixel centres, the column pass for hairlines, stem hints and the limits, and a fixed set
// of shapes whose bitmaps at 16 to 300 pixels must not change.
#include "base/crc32.h"
#include "devtools/font_writer.h"
#include "render/fonts/font_file_format.h"
#include "render/fonts/glyph_cache.h"
#include "render/fonts/outline_raster.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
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

// Draws with absolute design coordinates.
class Pen {
public:
    void moveTo(int x, int y) {
        m_program.moveBy(x - m_x, y - m_y);
        m_x = x;
        m_y = y;
    }
    void lineTo(int x, int y) {
        m_program.lineBy(x - m_x, y - m_y);
        m_x = x;
        m_y = y;
    }
    void curveTo(int x1, int y1, int x2, int y2, int x3, int y3) {
        m_program.curveBy(x1 - m_x, y1 - m_y, x2 - x1, y2 - y1, x3 - x2, y3 - y2);
        m_x = x3;
        m_y = y3;
    }
    // A circle of four curves, counter-clockwise or clockwise.
    void circle(int cx, int cy, int r, bool clockwise) {
        const int k = r * 552 / 1000;
        const int s = clockwise ? -1 : 1;
        moveTo(cx + r, cy);
        curveTo(cx + r, cy + s * k, cx + k, cy + s * r, cx, cy + s * r);
        curveTo(cx - k, cy + s * r, cx - r, cy + s * k, cx - r, cy);
        curveTo(cx - r, cy - s * k, cx - k, cy - s * r, cx, cy - s * r);
        curveTo(cx + k, cy - s * r, cx + r, cy - s * k, cx + r, cy);
        m_program.close();
    }
    void rect(int x, int y, int w, int h) {
        moveTo(x, y);
        lineTo(x + w, y);
        lineTo(x + w, y + h);
        lineTo(x, y + h);
        m_program.close();
    }
    OutlineProgram& program() { return m_program; }
    std::vector<uint8_t> finish() {
        m_program.end();
        return m_program.bytes();
    }

private:
    OutlineProgram m_program;
    int m_x = 0, m_y = 0;
};

// Contours of random lines and curves, some reaching past the box, in both directions.
std::vector<uint8_t> randomShape(uint32_t seed) {
    std::mt19937 random(seed);
    const auto coord = [&] { return static_cast<int>(random() % 1300) - 150; };
    // n coordinates drawn last to first, the order the expected bitmaps were made in.
    const auto coords = [&](int n) {
        std::array<int, 6> c{};
        for (int i = n - 1; i >= 0; --i)
            c[static_cast<std::size_t>(i)] = coord();
        return c;
    };
    Pen pen;
    const int contours = 2 + static_cast<int>(random() % 5);
    for (int c = 0; c < contours; ++c) {
        const auto start = coords(2);
        pen.moveTo(start[0], start[1]);
        const int segments = 2 + static_cast<int>(random() % 8);
        for (int i = 0; i < segments; ++i) {
            if (random() % 2) {
                const auto to = coords(2);
                pen.lineTo(to[0], to[1]);
            } else {
                const auto p = coords(6);
                pen.curveTo(p[0], p[1], p[2], p[3], p[4], p[5]);
            }
        }
        pen.program().close();
    }
    return pen.finish();
}

struct Shape {
    const char* name;
    std::vector<uint8_t> program;
};

std::vector<Shape> fixedShapes() {
    std::vector<Shape> shapes;
    Pen disc;
    disc.circle(500, 500, 450, false);
    shapes.push_back({"disc", disc.finish()});
    // A counter of the other direction leaves a hole; a second disc of the same direction only
    // overlaps.
    Pen ring;
    ring.circle(500, 500, 480, false);
    ring.circle(500, 500, 300, true);
    ring.circle(700, 300, 250, false);
    shapes.push_back({"ring", ring.finish()});
    // Strokes a little thinner than a pixel at 48 px in three directions, and an S of curves.
    Pen thin;
    thin.rect(40, 103, 900, 17);
    thin.rect(611, 150, 17, 800);
    thin.moveTo(100, 300);
    thin.lineTo(900, 880);
    thin.lineTo(890, 894);
    thin.lineTo(90, 314);
    thin.program().close();
    thin.moveTo(150, 150);
    thin.curveTo(600, 0, 700, 450, 400, 500);
    thin.curveTo(100, 550, 200, 990, 850, 850);
    thin.lineTo(850, 875);
    thin.curveTo(180, 1010, 80, 550, 390, 475);
    thin.curveTo(680, 430, 580, 20, 150, 175);
    thin.program().close();
    shapes.push_back({"thin", thin.finish()});
    // Stems snap below 64 px.
    Pen hinted;
    hinted.program().vStem(130, 140);
    hinted.program().vStem(730, 95);
    hinted.program().hStem(470, 60);
    hinted.rect(130, 0, 140, 1000);
    hinted.rect(730, 0, 95, 1000);
    hinted.rect(0, 470, 1000, 60);
    hinted.circle(500, 250, 200, false);
    shapes.push_back({"hinted", hinted.finish()});
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u})
        shapes.push_back({"random", randomShape(seed)});
    return shapes;
}

struct Rendered {
    uint32_t crc;
    int set;
};

Rendered renderDigest(const std::vector<uint8_t>& program, int size, int ratio) {
    OutlineDesc desc;
    desc.em = 1000;
    desc.boxX = -100;
    desc.boxY = 1050;
    desc.boxWidth = 1200;
    desc.boxHeight = 1200;
    desc.program = program.data();
    desc.length = program.size();
    GlyphImage g;
    rasterizeOutline(&g, desc, 0, 0, size, ratio);
    if (!g.bits)
        return {0, -1};
    uint32_t reg = 0;
    updateCrc32At(reg, nullptr, 0);
    const int32_t frame[] = {g.xOffset, g.yOffset, g.width, g.height};
    updateCrc32At(reg, frame, sizeof frame);
    const std::size_t bytes = static_cast<std::size_t>((g.width + 7) / 8) * static_cast<std::size_t>(g.height);
    const uint32_t crc = updateCrc32At(reg, g.bits, bytes);
    int set = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        set += __builtin_popcount(g.bits[i]);
    return {crc, set};
}

TEST_F(OutlineRasterTest, AFixedSetOfShapesRendersTheSameBitmaps) {
    struct Expected {
        int shape;
        int size;
        int ratio;
        uint32_t crc;
        int set;
    };
    // The bitmaps as first rendered; the pixel count says how far a changed one moved.
    const std::vector<Expected> expected = {
        {0, 16, 100, 0xB765CC62, 164},    {0, 48, 100, 0x1A8FD59E, 1468},   {0, 48, 60, 0x38662016, 878},
        {0, 200, 100, 0xFB79FD26, 25442}, {0, 200, 150, 0x6A341C37, 38163}, {0, 300, 100, 0x52ABCD9D, 57236},
        {1, 16, 100, 0x348108A2, 140},    {1, 48, 100, 0x44271173, 1257},   {1, 48, 60, 0x14151028, 750},
        {1, 200, 100, 0xDBBB3F35, 21778}, {1, 200, 150, 0xD391418D, 32639}, {1, 300, 100, 0x6C85733E, 48995},
        {2, 16, 100, 0xDA1B8A2C, 37},     {2, 48, 100, 0xF7922AC5, 133},    {2, 48, 60, 0x41D50F7D, 100},
        {2, 200, 100, 0x7FD0C8B6, 2021},  {2, 200, 150, 0x48F5F24B, 2877},  {2, 300, 100, 0x0D3628B6, 4429},
        {3, 16, 100, 0x6AD73B82, 38},     {3, 48, 100, 0x375582C5, 376},    {3, 48, 60, 0xDA198DCA, 216},
        {3, 200, 100, 0x78819068, 6189},  {3, 200, 150, 0x887B8451, 9299},  {3, 300, 100, 0x73C95957, 13934},
        {4, 16, 100, 0x97031623, 81},     {4, 48, 100, 0x0CC8E87B, 653},    {4, 48, 60, 0x1AA10329, 394},
        {4, 200, 100, 0xF83F49DC, 11207}, {4, 200, 150, 0xA53FBAC8, 16798}, {4, 300, 100, 0xE71D3704, 25184},
        {5, 16, 100, 0x0683BC97, 161},    {5, 48, 100, 0xAA21A056, 1152},   {5, 48, 60, 0x85A93F51, 717},
        {5, 200, 100, 0x9A7667C2, 18837}, {5, 200, 150, 0x098F1BE9, 0},     {5, 300, 100, 0xA52E664F, 0},
        {6, 16, 100, 0x78302A7C, 63},     {6, 48, 100, 0xD8C66F2B, 552},    {6, 48, 60, 0xFD9A9D74, 336},
        {6, 200, 100, 0x5D966B89, 9559},  {6, 200, 150, 0xD3D60896, 14351}, {6, 300, 100, 0xB0411F8D, 21518},
        {7, 16, 100, 0x5147AEAD, 70},     {7, 48, 100, 0xFE3B87B0, 555},    {7, 48, 60, 0xE743D7CB, 333},
        {7, 200, 100, 0x3459AA9E, 9549},  {7, 200, 150, 0x41D10F5D, 14302}, {7, 300, 100, 0x9BEE1701, 21460},
        {8, 16, 100, 0x8120DE53, 140},    {8, 48, 100, 0x02F70832, 1184},   {8, 48, 60, 0x838D8152, 728},
        {8, 200, 100, 0x67F46F87, 20222}, {8, 200, 150, 0xF630B850, 30343}, {8, 300, 100, 0x72508B02, 45499},
        {9, 16, 100, 0x36A7431D, 134},    {9, 48, 100, 0x9CD6023F, 1059},   {9, 48, 60, 0x47DE1FFF, 643},
        {9, 200, 100, 0x235FAFAC, 17821}, {9, 200, 150, 0xB6502A27, 26678}, {9, 300, 100, 0x164CBEAC, 39949},
    };
    const std::vector<Shape> shapes = fixedShapes();
    std::size_t next = 0;
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        for (auto [size, ratio] : {std::pair{16, 100}, {48, 100}, {48, 60}, {200, 100}, {200, 150}, {300, 100}}) {
            const Rendered got = renderDigest(shapes[s].program, size, ratio);
            char line[96];
            std::snprintf(line, sizeof line, "{%zu, %d, %d, 0x%08X, %d},", s, size, ratio, got.crc, got.set);
            const bool listed = next < expected.size() && expected[next].shape == static_cast<int>(s) &&
                                expected[next].size == size && expected[next].ratio == ratio;
            EXPECT_TRUE(listed && expected[next].crc == got.crc && expected[next].set == got.set)
                << shapes[s].name << " at " << size << " px, ratio " << ratio << ": " << line;
            if (listed)
                ++next;
        }
    }
}

} // namespace
} // namespace qel
