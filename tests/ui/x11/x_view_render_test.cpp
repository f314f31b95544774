// The fixture document's view drawn through the X front end on the test's Xvfb, captured with
// xwd, against the same view drawn by the memory video driver.
#include "base/johab_literal.h"
#include "tests/support/headless_editor.h"
#include "tests/support/render_fixture.h"
#include "tests/support/x_fixture.h"
#include "ui/screen/ui_screen.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

class XViewRenderTest : public XFrontEndTest {
protected:
    void SetUp() override {
        XFrontEndTest::SetUp();
        g_keepX = g_graphics;
    }
    static inline GraphicsState g_keepX;
};

// The document half of the render fixture, on whatever display the graphics layer has.
class DocOnDisplay : public RenderTest {
public:
    void TestBody() override {}
    void start() { SetUp(); }
    void stop() { TearDown(); }
    PixelImage draw() {
        buildFixtureDoc();
        markBlock(paraAt(0), 8, paraAt(0), 20);
        return renderView();
    }
};

TEST_F(XViewRenderTest, TheViewOnTheXDisplayEqualsTheMemoryDriversImage) {
    DocOnDisplay doc;
    doc.start();
    const PixelImage memory = doc.draw();

    // The same repaint through the X window's drivers.
    const GraphicsState memoryState = g_graphics;
    g_graphics = g_keepX;
    g_graphics.unitsPerPixel = memoryState.unitsPerPixel;
    g_docView.width = std::min(kViewWidth, g_graphics.screen.width);
    g_docView.height = std::min(kViewHeight, g_graphics.screen.height);
    invalidateView(kRepaintViewBackground, nullptr, 0);
    repaintView(false);
    PixelImage shown = captureWithXwd();
    const int width = g_docView.width, height = g_docView.height;
    g_graphics = memoryState;
    doc.stop();
    g_graphics = g_keepX; // the X drivers close with the fixture

    ASSERT_GE(shown.width, width);
    ASSERT_GE(shown.height, height);
    PixelImage part(width, height);
    PixelImage expected(width, height);
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x) {
            part.at(x, y) = shown.at(x, y);
            expected.at(x, y) = memory.at(x, y);
        }
    int ink = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ink += expected.at(x, y) != MemoryVideo::kPcColours[kBackgroundColour];
    EXPECT_GT(ink, 2000) << "the view came out empty";
    EXPECT_GE(width, 400);
    EXPECT_EQ(describeDifference(expected, part), "");
}

// Interface text in the installed fonts between lines, the way the menu bar's titles sit on its
// bottom line: a title's glyph box is taller than its 16-row cell, and its copy-mode background
// must leave the lines next to the cell alone on the X display as in the memory driver.
void drawTextOverLines(int width) {
    using namespace literals;
    GraphicsState& g = g_graphics;
    pushScreenCtx();
    g.current.fg = 0;
    g.current.bg = 15;
    vdFillRect(0, 0, width, 48, 15);
    vdLine(0, 16, width - 1, 16, 0); // under the first row of text
    vdLine(0, 23, width - 1, 23, 0); // just above the second
    vdLine(0, 40, width - 1, 40, 0); // under the second
    drawStrAt(8, width - 1, 0, 0, "파일 편집 보기 F1 도움말"_jh, 0);
    drawStrAt(8, width - 1, 24, 0, "Print 인쇄 (Q)"_jh, kStrFillRow);
    popDrawCtx(0);
}

TEST_F(XViewRenderTest, InterfaceTextOverALineIsTheSameOnTheXDisplayAndInMemory) {
    useInstalledFonts();
    const int width = std::min(320, g_graphics.screen.width);
    drawTextOverLines(width);
    const PixelImage shown = captureWithXwd();

    MemoryVideo memory(g_graphics.screen.width, g_graphics.screen.height);
    const GraphicsState keptX = g_graphics;
    ASSERT_EQ(memory.open(&g_graphics.screen, &g_graphics.video), nullptr);
    drawTextOverLines(width);
    g_graphics = keptX;

    ASSERT_GE(shown.width, width);
    ASSERT_GE(shown.height, 48);
    const PixelImage expected = memory.image().crop(0, 0, width, 48);
    const PixelImage part = shown.crop(0, 0, width, 48);
    // The text is there, and the lines touching its cells stay whole on both displays: a glyph is
    // kept to its cell's 16 rows.
    int ink = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < width; ++x)
            ink += expected.at(x, y) != MemoryVideo::kPcColours[15];
    EXPECT_GT(ink, 200);
    for (const int row : {16, 23, 40}) {
        int cleared = 0, clearedOnX = 0;
        for (int x = 0; x < width; ++x) {
            cleared += expected.at(x, row) != MemoryVideo::kPcColours[0];
            clearedOnX += part.at(x, row) != MemoryVideo::kPcColours[0];
        }
        EXPECT_EQ(cleared, 0) << "pixels of the line at row " << row << " painted over in memory";
        EXPECT_EQ(clearedOnX, 0) << "pixels of the line at row " << row << " painted over on the X display";
    }
    EXPECT_EQ(describeDifference(expected, part), "");
}

} // namespace
} // namespace qel::test
