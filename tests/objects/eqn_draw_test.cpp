#include "objects/eqn_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

namespace qel {
namespace {

int fixedWidth(void*, TextCode code, int size, int, bool) {
    return size * (code == ' ' ? 36 : 50) / 100;
}

struct DrawnChar {
    TextCode code;
    int x, y, size, ratio;
};
struct DrawnLine {
    int x1, y1, x2, y2, thickness;
};
struct Recording {
    std::vector<DrawnChar> chars;
    std::vector<DrawnLine> lines;
};

// Parses, lays out and draws a script at x 0 with its baseline at y 2000, base size 1000.
Recording draw(const std::string& script) {
    auto parse = std::make_unique<EqnParse>();
    std::vector<uint16_t> text(script.begin(), script.end());
    text.push_back(0);
    EXPECT_EQ(parseEqnScript(*parse, text.data()), 0) << script;
    EqnLayout layout;
    layout.pool = &parse->pool;
    layout.tokens = &parse->tokens;
    layout.measure.charWidth = fixedWidth;
    const int first = parse->pool.nodes[0].next;
    layoutEqnVertical(layout, first);
    layoutEqnHorizontal(layout, first);
    Recording rec;
    EqnCanvas canvas;
    canvas.ctx = &rec;
    canvas.drawChar = [](void* ctx, TextCode code, int x, int y, int size, int ratio, int, bool) {
        static_cast<Recording*>(ctx)->chars.push_back({code, x, y, size, ratio});
    };
    canvas.drawLine = [](void* ctx, int x1, int y1, int x2, int y2, int thickness) {
        static_cast<Recording*>(ctx)->lines.push_back({x1, y1, x2, y2, thickness});
    };
    drawEqnList(layout, canvas, first, 0, 2000);
    return rec;
}

std::vector<TextCode> codesOf(const Recording& rec) {
    std::vector<TextCode> codes;
    for (const DrawnChar& c : rec.chars)
        codes.push_back(c.code);
    return codes;
}

TEST(EqnDrawTest, AFractionDrawsItsPartsAroundTheBar) {
    const Recording rec = draw("a over b");
    ASSERT_EQ(codesOf(rec), (std::vector<TextCode>{'a', 'b'}));
    // The numerator's baseline is 55 % of the size up, the denominator's 59 % down.
    EXPECT_EQ(rec.chars[0].y, 2000 - 550);
    EXPECT_EQ(rec.chars[1].y, 2000 + 590);
    EXPECT_EQ(rec.chars[0].x, rec.chars[1].x);
    ASSERT_EQ(rec.lines.size(), 1u);
    EXPECT_EQ(rec.lines[0].y1, 2000 - 350);
    EXPECT_EQ(rec.lines[0].thickness, 1000 / 16);
}

TEST(EqnDrawTest, BracketsStretchAsOneGlyphOrAreBuiltFromPieces) {
    // Two rows stay below three sizes: one glyph, enlarged and narrowed.
    Recording rec = draw("LEFT ( pile{a#b} RIGHT )");
    ASSERT_EQ(codesOf(rec), (std::vector<TextCode>{'(', 'a', 'b', ')'}));
    EXPECT_GT(rec.chars[0].size, 1000);
    EXPECT_LT(rec.chars[0].ratio, 100);
    // Five rows are built: top and bottom hooks and extension pieces between.
    rec = draw("LEFT ( pile{a#b#c#d#e} RIGHT )");
    const std::vector<TextCode> codes = codesOf(rec);
    EXPECT_EQ(codes.front(), 0x2078);
    EXPECT_NE(std::find(codes.begin(), codes.end(), 0x2088), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), 0x2070), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), 0x2079), codes.end());
    // A brace needs five sizes before it is built; then it has its middle piece.
    rec = draw("LEFT { pile{a#b#c#d#e} RIGHT .");
    const std::vector<TextCode> brace = codesOf(rec);
    EXPECT_NE(std::find(brace.begin(), brace.end(), 0x2074), brace.end());
}

TEST(EqnDrawTest, AccentsStretchToTheirWordAndAreEnlargedBeyond250) {
    Recording rec = draw("hat xy");
    ASSERT_EQ(rec.chars.back().code, 0x20F2);
    EXPECT_GT(rec.chars.back().ratio, 100);
    EXPECT_LE(rec.chars.back().ratio, 250);
    EXPECT_EQ(rec.chars.back().size, 1000);
    rec = draw("hat {abcdefgh}");
    EXPECT_EQ(rec.chars.back().ratio, 250);
    EXPECT_GT(rec.chars.back().size, 1000);
}

TEST(EqnDrawTest, ScaleMitRadicalsAndLongArrows) {
    // Everything after SCALE 50 is at half size.
    Recording rec = draw("SCALE 50 x y");
    ASSERT_EQ(rec.chars.size(), 2u);
    EXPECT_EQ(rec.chars[0].size, 500);
    EXPECT_EQ(rec.chars[1].size, 500);
    // MIT changes nothing.
    const Recording plain = draw("x"), mit = draw("mit x");
    ASSERT_EQ(plain.chars.size(), 1u);
    ASSERT_EQ(mit.chars.size(), 1u);
    EXPECT_EQ(plain.chars[0].size, mit.chars[0].size);
    // A radical is a tick, two strokes and the bar.
    EXPECT_EQ(draw("sqrt x").lines.size(), 4u);
    // A long right arrow: middle pieces and the head at the right end.
    const std::vector<TextCode> arrow = codesOf(draw("rel -> {abcdef} b"));
    EXPECT_EQ(arrow.front(), 0x21EC);
    EXPECT_NE(std::find(arrow.begin(), arrow.end(), 0x2192), arrow.end());
}

} // namespace
} // namespace qel
