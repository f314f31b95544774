// Word-wrapped text: justification of full lines, hanging closing punctuation, dropped blanks at
// breaks, colour escapes, and the integer scanner of the escapes.
#include "tests/support/toolkit_fixture.h"

#include "ui/toolkit/wrapped_text.h"

namespace qel::test {
namespace {

class WrappedTextTest : public ToolkitTest {
protected:
    // The interface size: every ASCII character 8 pixels wide.
    static GlyphShape uiShape() {
        GlyphShape shape;
        shape.size = kUiCharSize;
        return shape;
    }
    WrappedLines measure(const char* text, int right) {
        WrappedLines lines;
        lastY = layoutWrappedText(0, right, 0, text, uiShape(), 0, 20, lines, false);
        return lines;
    }
    int lastY = 0;
};

TEST_F(WrappedTextTest, FullLinesAreJustifiedAndTheLastIsNot) {
    // "aa bb cc dd" is 88 pixels; in 80 pixels the first line holds "aa bb cc" (64) and "dd"
    // goes to the next: the blank after "cc" is dropped.
    WrappedLines lines = measure("aa bb cc dd", 79);
    EXPECT_EQ(lines.blanks[0], 2);
    EXPECT_EQ(lines.freePixels[0], 80 - 64);
    EXPECT_EQ(lines.freePixels[1], 0) << "the last line is not widened";
    EXPECT_EQ(lastY, 40) << "the y after the second line";
}

TEST_F(WrappedTextTest, ClosingPunctuationHangs) {
    // "abc." with the last letter exactly at the edge: the full stop hangs.
    measure("ab abc.", 47);
    EXPECT_EQ(lastY, 20) << "one line";
    // A second mark in the same line breaks the line.
    measure("ab abc..", 47);
    EXPECT_EQ(lastY, 40);
    // A line without blanks lets every mark hang.
    measure("abcdef..", 47);
    EXPECT_EQ(lastY, 20);
}

TEST_F(WrappedTextTest, BlanksAtABreakAreDropped) {
    WrappedLines lines = measure("aaaa  bbbb", 39);
    EXPECT_EQ(lastY, 40);
    EXPECT_EQ(lines.blanks[1], 0) << "the second line starts with bbbb";
}

TEST_F(WrappedTextTest, DrawingWidensBlanksByTheRemainderFirst) {
    // Three blanks and eight free pixels: 3, 3 and 2 pixels more, the remainder going to the
    // first blanks. Compare with the words drawn where the widened blanks put them.
    const char* text = "a b c d e"; // "e" goes to the second line
    const int right = 56 + 8 - 1;
    drawWrappedText(0, right, 100, text, uiShape(), 0, 20);
    const PixelImage drawn = image().crop(0, 100, 80, 20);
    resetScreen(true);
    g_graphics.current = g_graphics.defaultState;
    vdFillRect(0, 100, right + 1, kUiCharSize, g_graphics.current.bg);
    const int xs[] = {0, 8 + 8 + 3, 19 + 16 + 3, 38 + 16 + 2};
    const char* words[] = {"a", "b", "c", "d"};
    WrappedLines unused;
    g_devScale = DevScale{1, 1, 1, 1, true, kPrintNone}; // what drawWrappedText sets around its passes
    for (int i = 0; i < 4; ++i)
        layoutWrappedText(xs[i], xs[i] + 7, 100, words[i], uiShape(), 0, 20, unused, true);
    EXPECT_EQ(describeDifference(image().crop(0, 100, 80, 20), drawn), "");
}

TEST_F(WrappedTextTest, ColourEscapes) {
    drawWrappedText(0, 300, 10, "\\c4 red\\c0  black", uiShape(), 0, 20);
    int red = 0, black = 0;
    for (int y = 10; y < 30; ++y)
        for (int x = 0; x < 300; ++x) {
            red += screen().colourAt(x, y) == 4;
            black += screen().colourAt(x, y) == 0;
        }
    EXPECT_GT(red, 0);
    EXPECT_GT(black, 0);
    // On a one-plane screen everything is in the foreground colour.
    start(640, 400, 1);
    g_graphics.defaultState.fg = 1;
    drawWrappedText(0, 300, 10, "\\c4 red", uiShape(), 0, 20);
    for (int y = 10; y < 30; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_NE(screen().colourAt(x, y), 4);
}

TEST(ScanInt, Cases) {
    int value = 0;
    const char* text = "  -12x";
    EXPECT_EQ(scanInt(text, &value), text + 5);
    EXPECT_EQ(value, -12);
    EXPECT_EQ(scanInt("x12", &value), nullptr);
    EXPECT_NE(scanInt("\t+7", &value), nullptr);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(scanInt("+-3", &value) != nullptr, true);
    EXPECT_EQ(value, -3);
    EXPECT_TRUE(isClosingPunct('.'));
    EXPECT_TRUE(isClosingPunct(']'));
    EXPECT_FALSE(isClosingPunct('('));
}

} // namespace
} // namespace qel::test
