// A paragraph's shading and border as the renderer draws them with every line band: on the memory
// screen and on a printed page through the band device. Each picture is compared with the same
// document drawn without them: what changed is the shaded paragraph's box alone, with a solid
// border row at its top and bottom and shading in every few rows between (the gaps between its
// lines included).
#include "tests/support/print_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qel::test {
namespace {

constexpr int kShade = 30;
// Shading patterns leave at most this many rows blank in a row.
constexpr int kMaxBlankRows = 3;

struct Box {
    int left = -1, top = -1, right = -1, bottom = -1; // inclusive; left -1: nothing
};

class ParaShadingTest : public PrintTest {
protected:
    // Paragraph 1 of a three-paragraph document gets shading and a thin border.
    void shadeSecondParagraph(uint8_t borderLine) {
        ParaNode* para = paraAt(1);
        ParaShape shape = getParaShapeOf(para);
        shape.shadeRatio = kShade;
        shape.borderLine = borderLine;
        ASSERT_TRUE(replaceParaShape(para->paraShape, shape));
        ASSERT_GT(para->lineCount, 1) << "the test needs gaps between lines";
    }

    template <class Image, class Differs>
    static Box changedBox(const Image& a, const Differs& differs, int width, int height) {
        Box box;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (differs(a, x, y)) {
                    if (box.left < 0 || x < box.left)
                        box.left = x;
                    box.right = std::max(box.right, x);
                    if (box.top < 0)
                        box.top = y;
                    box.bottom = y;
                }
        return box;
    }
};

TEST_F(ParaShadingTest, ShadingAndBorderOnTheScreen) {
    buildPrintDoc(false, 3);
    const PixelImage plain = renderView();
    shadeSecondParagraph(1);
    const PixelImage shaded = renderView();
    auto differs = [&](const PixelImage& image, int x, int y) { return image.at(x, y) != plain.at(x, y); };
    Box box = changedBox(shaded, differs, shaded.width, shaded.height);
    ASSERT_GE(box.left, 0) << "nothing was drawn";
    const auto acrossBox = [&](int y) {
        int run = 0;
        for (int x = box.left; x <= box.right; ++x)
            run += differs(shaded, x, y) ? 1 : 0;
        return run > (box.right - box.left + 1) * 9 / 10;
    };
    // Glyphs of the last line hang below its bottom border into the gap, as on paper: the border
    // is the lowest row that runs across the box.
    while (box.bottom > box.top && !acrossBox(box.bottom))
        --box.bottom;

    // The border rows run across the whole box.
    for (int y : {box.top, box.bottom})
        EXPECT_TRUE(acrossBox(y)) << "row " << y;
    // Shading in every few rows between them, across the gaps between the lines too.
    int blank = 0;
    for (int y = box.top + 1; y < box.bottom; ++y) {
        bool any = false;
        for (int x = box.left; x <= box.right && !any; ++x)
            any = differs(shaded, x, y);
        blank = any ? 0 : blank + 1;
        EXPECT_LE(blank, kMaxBlankRows) << "no shading at row " << y;
    }
    // The box is the second paragraph's: its first line's top with the page view's offsets.
    const int u = g_graphics.unitsPerPixel;
    const int lines = paraAt(1)->lineCount;
    const int height =
        (getLineRec(paraAt(1), lines - 1)->y + getLineHeight(paraAt(1), lines - 1) - getLineRec(paraAt(1), 0)->y) / u;
    EXPECT_NEAR(box.bottom - box.top + 1, height, 2);
}

TEST_F(ParaShadingTest, ShadingAndBorderOnAPrintedPage) {
    buildPrintDoc(false, 3);
    const std::vector<PageRaster> plain = renderThroughBands(false);
    shadeSecondParagraph(1);
    const std::vector<PageRaster> shaded = renderThroughBands(false);
    ASSERT_EQ(plain.size(), shaded.size());
    ASSERT_FALSE(shaded.empty());
    const PageRaster& before = plain[0];
    const PageRaster& page = shaded[0];
    auto differs = [&](const PageRaster& image, int x, int y) { return image.at(x, y) != before.at(x, y); };
    const Box box = changedBox(page, differs, page.width, page.height);
    ASSERT_GE(box.left, 0) << "nothing was printed";
    EXPECT_GT(page.blackCount(), before.blackCount());

    // A border row with black across the box at its top and at its bottom.
    auto solidRow = [&](int y) {
        int run = 0;
        for (int x = box.left; x <= box.right; ++x)
            run += page.at(x, y);
        return run > (box.right - box.left + 1) * 9 / 10;
    };
    EXPECT_TRUE(solidRow(box.top) || solidRow(box.top + 1));
    EXPECT_TRUE(solidRow(box.bottom) || solidRow(box.bottom - 1));
    int blank = 0;
    for (int y = box.top + 2; y < box.bottom - 1; ++y) {
        bool any = false;
        for (int x = box.left; x <= box.right && !any; ++x)
            any = differs(page, x, y);
        blank = any ? 0 : blank + 1;
        EXPECT_LE(blank, kMaxBlankRows) << "no shading at row " << y;
    }
    // The other pages print as before.
    for (std::size_t p = 1; p < plain.size(); ++p)
        EXPECT_EQ(plain[p].pixels, shaded[p].pixels) << "page " << p;
}

} // namespace
} // namespace qel::test
