// The fixture document's view drawn through the X front end on the test's Xvfb, captured with
// xwd, against the same view drawn by the memory video driver.
#include "tests/support/render_fixture.h"
#include "tests/support/x_fixture.h"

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

} // namespace
} // namespace qel::test
