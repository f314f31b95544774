#include "objects/eqn_layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qel {
namespace {

// Fixed advances: every character half the size, the blank 36 % of it (so one eighteenth of a
// blank is 2 % of the size), bold adding a tenth.
int fixedLayoutWidth(void*, TextCode code, int size, int, bool bold) {
    const int width = size * (code == ' ' ? 36 : 50) / 100;
    return bold ? width + width / 10 : width;
}

struct Laid {
    int error = 0;
    std::unique_ptr<EqnParse> parse = std::make_unique<EqnParse>();
    EqnLayout layout;

    const EqnNode& node(int i) const { return parse->pool.nodes[static_cast<std::size_t>(i)]; }
    const EqnNode& root() const { return node(0); }
    const EqnNode& top() const { return node(root().next); }
};

// Advances by font kind only: italic 400, upright 600, the blank 360.
int kindWidth(void*, TextCode code, int, int fontKind, bool) {
    return code == ' ' ? 360 : fontKind * 100;
}

std::unique_ptr<Laid> lay(const std::string& script, int (*width)(void*, TextCode, int, int, bool) = fixedLayoutWidth) {
    auto laid = std::make_unique<Laid>();
    std::vector<uint16_t> text(script.begin(), script.end());
    text.push_back(0);
    laid->error = parseEqnScript(*laid->parse, text.data());
    laid->layout.pool = &laid->parse->pool;
    laid->layout.tokens = &laid->parse->tokens;
    laid->layout.baseSize = 1000;
    laid->layout.measure.charWidth = width;
    if (laid->error == 0) {
        layoutEqnVertical(laid->layout, laid->root().next);
        layoutEqnHorizontal(laid->layout, laid->root().next);
    }
    return laid;
}

// Every node as "y/ascent/descent x+width", parts in brackets after their node.
std::string show(const Laid& laid, int first) {
    std::string out;
    for (int i = first; i; i = laid.node(i).next) {
        const EqnNode& n = laid.node(i);
        if (!out.empty())
            out += " ";
        out += std::to_string(n.yOffset) + "/" + std::to_string(n.ascent) + "/" + std::to_string(n.descent) + " " +
               std::to_string(n.xOffset) + "+" + std::to_string(n.width);
        if (n.child)
            out += " (" + show(laid, n.child) + ")";
        if (n.upper)
            out += " ^[" + show(laid, n.upper) + "]";
        if (n.lower)
            out += " _[" + show(laid, n.lower) + "]";
    }
    return out;
}

TEST(EqnLayoutTest, NodesGetTheirOffsetsAndExtents) {
    struct Case {
        const char* script;
        const char* layout;
        int ascent, descent, width;
    };
    const Case cases[] = {
        // The numerator is raised 55 % less its depth, the denominator lowered to 41 % less its
        // height; both are centred, the wider moved right by an eighth of the size.
        {"{a+b} over c", "0/155/-59 80+2320 ^[55/100/0 285+1660 (0/100/0 80+1580)] _[-59/100/0 825+500]", 155, -59,
         2400},
        // x^2_i raises 2_i; x_i^2 gives x both scripts.
        {"x^2_i", "0/126/0 80+1103 ^[62/64/-12 551+552 _[-12/40/0 352+200]]", 126, 0, 1183},
        {"x_i^2", "0/114/-20 80+871 ^[50/64/0 551+320] _[-20/64/0 551+320]", 114, -20, 951},
        {"sqrt x", "0/110/0 80+1080 (0/100/0 580+500)", 110, 0, 1160},
        // The integral's limits start after its glyph, less half an "i" above and a "z" below.
        {"int from 0 to 1", "0/164/-64 80+621 ^[100/64/0 301+320] _[-64/64/0 51+320]", 164, -64, 701},
        // A big operator's limits go above and below it, centred.
        {"sum from i=1 to n", "0/164/-70 80+1150 ^[100/64/0 440+320] _[-70/64/0 51+1099]", 164, -70, 1230},
        {"SCALE 50 x", "0/50/0 160+0 0/50/0 80+250", 50, 0, 490},
        // Two rows: the first baseline half a size above the pile's.
        {"pile{a#b}", "0/150/-70 80+580 (50/100/0 0+580 (0/100/0 80+500) -70/100/0 0+580 (0/100/0 80+500))", 150, -70,
         660},
        // CASES moves its rows so that the middle of their baselines lies on the baseline; the rows
        // start after the brace.
        {"cases{a#b}", "0/160/-60 80+1080 (60/100/0 500+580 (0/100/0 80+500) -60/100/0 500+580 (0/100/0 80+500))", 160,
         -60, 1160},
        // A matrix by rows: a column after the first starts a blank further on, at its "&".
        {"matrix{a&b#c&d}",
         "0/150/-70 80+1520 (50/100/0 0+1520 (0/100/0 80+500 0/100/0 0+360 0/100/0 80+500) -70/100/0 0+1520 "
         "(0/100/0 80+500 0/100/0 0+360 0/100/0 80+500))",
         150, -70, 1600},
        // LEFT is widened to what it encloses and RIGHT takes LEFT's extent.
        {"LEFT ( pile{a#b} RIGHT )",
         "0/150/-70 160+500 0/150/-70 80+580 (50/100/0 0+580 (0/100/0 80+500) -70/100/0 0+580 (0/100/0 80+500)) "
         "0/150/-70 40+500",
         150, -70, 1860},
    };
    for (const Case& c : cases) {
        const auto laid = lay(c.script);
        ASSERT_EQ(laid->error, 0) << c.script;
        EXPECT_EQ(show(*laid, laid->root().next), c.layout) << c.script;
        EXPECT_EQ(laid->root().ascent, c.ascent) << c.script;
        EXPECT_EQ(laid->root().descent, c.descent) << c.script;
        EXPECT_EQ(laid->root().width, c.width) << c.script;
    }
}

TEST(EqnLayoutTest, WordsAreMeasuredInTheirFontKindsWithSpacing) {
    struct Case {
        const char* script;
        int width; // of the first node
    };
    const Case cases[] = {
        {"x", 400},
        // A function name: a quarter blank, the name upright, a quarter blank, the rest italic.
        {"sinx", 90 + 3 * 600 + 90 + 400},
        // Primes are italic apostrophes.
        {"x''", 400 + 2 * 400},
        // Only ASCII letters are italic; "+" gets 4/18 of a blank after a letter, none before one.
        {"a+1", 400 + 80 + 600 + 600},
        {"``", 2 * 90},
        // RM sets the rest of the list upright; IT back to italic.
        {"rm x", 0},
        {"\"a b\"", 400 + 360 + 400},
    };
    for (const Case& c : cases) {
        const auto laid = lay(c.script, kindWidth);
        ASSERT_EQ(laid->error, 0) << c.script;
        EXPECT_EQ(laid->top().width, c.width) << c.script;
    }
    const auto upright = lay("rm x it y", kindWidth);
    const EqnNode& x = upright->node(upright->top().next);
    EXPECT_EQ(x.width, 600);
    EXPECT_EQ(upright->node(upright->node(x.next).next).width, 400);
}

} // namespace
} // namespace qel
