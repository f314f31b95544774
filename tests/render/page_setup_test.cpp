// Page set-up geometry, the device scale, the shade patterns, the key poll of drawing and
// printing, roman page numbers, and a page printed at 300 dpi into a raster against the same page
// on the screen at the same scale.
#include "gfx/scripted_keyboard.h"
#include "render/shade_patterns.h"
#include "render/text_line_draw.h"
#include "tests/support/render_fixture.h"
#include "ui/input/key_input.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace qel::test {
namespace {

// Checks page layout and output mostly through shared global state: tests fill in the current
// document's page setup or g_devScaleSource, call loadPageSetup or setDevScale, and read
// g_pageGeom or g_devScale back. The scale source has to be filled before setDevScale, because
// drawing and printing then work from the derived scale. Shades are counted pixel by pixel on the
// emulated screen, key polls are fed from scripted keys, and the last test swaps in a raster
// output device to compare paper with screen.
class PageSetupTest : public RenderTest {};

TEST_F(PageSetupTest, GeometryOfPaperKindsMarginsAndViews) {
    struct Case {
        const char* name;
        uint8_t kind;
        uint8_t landscape;
        std::array<int16_t, 7> margins;
        bool pageView;
        bool ok;
        int width, length, textTop, textBottom;
    };
    // Text runs from margins[0] + margins[4] down to the page length less margins[1] + margins[5]:
    // for default A4, 900 + 900 = 1800 and 21047 - 1800 = 19247. A text height of 1800 is still
    // accepted (9623 to 11423), and one unit less is refused. Normal view keeps the same height of
    // 17447 but puts 120 units above and below it, so the length becomes 17687.
    const Case cases[] = {
        {"A4 with the default margins",
         3,
         0,
         {900, 900, 2700, 2700, 900, 900, 0},
         true,
         true,
         14882,
         21047,
         1800,
         19247},
        {"landscape Letter", 4, 1, {900, 900, 2700, 2700, 900, 900, 0}, true, true, 19800, 15300, 1800, 13500},
        {"A4 leaving 1800", 3, 0, {9000, 9000, 0, 0, 623, 624, 0}, true, true, 14882, 21047, 9623, 11423},
        {"A4 leaving 1799", 3, 0, {9000, 9000, 0, 0, 624, 624, 0}, true, false, 0, 0, 0, 0},
        {"normal view", 3, 0, {900, 900, 2700, 2700, 900, 900, 0}, false, true, 14882, 17687, 120, 17567},
    };
    for (const Case& c : cases) {
        // The refused case is followed by a good one, so the error code must not carry over.
        resetErrorState();
        g_config.set(cfg::kPageOutline, c.pageView ? 1 : 0);
        PageSetup& setup = curDocSlot().pageSetup;
        setup.paperKind = c.kind;
        setup.landscape = c.landscape;
        setup.margins = c.margins;
        EXPECT_EQ(loadPageSetup(), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(g_errorState.code, kErrUnsuitablePaper) << c.name;
            continue;
        }
        EXPECT_EQ(g_pageGeom.pageWidth, c.width) << c.name;
        EXPECT_EQ(g_pageGeom.pageLength, c.length) << c.name;
        EXPECT_EQ(g_pageGeom.textTop, c.textTop) << c.name;
        EXPECT_EQ(g_pageGeom.textBottom, c.textBottom) << c.name;
    }
}

// The setup is a reference into the document slot, so the first width check shows that loading
// repairs the record itself, not just the geometry derived from it.
TEST_F(PageSetupTest, ARecordWithoutASizeFallsBackToTheDefault) {
    PageSetup& setup = curDocSlot().pageSetup;
    setup.paperKind = 0;
    setup.paperWidth = 0;
    EXPECT_TRUE(loadPageSetup());
    EXPECT_EQ(setup.paperWidth, makeBuiltinPageSetup().paperWidth);
    EXPECT_EQ(g_pageGeom.pageWidth, paperSizes[kPaperKindA4].width);
}

TEST_F(PageSetupTest, DeviceScalesAreReducedFractions) {
    struct Case {
        int mode, dpi, percent, zoom;
        int xNum, xDen;
    };
    // Printing scales are dpi * percent / 100 over 1800 units an inch, in lowest terms: 204 / 1800
    // = 17/150, and 360 * 97 % = 349.2, over 1800 = 97/500. The zoom of 15 has no effect on them;
    // with kPrintNone the zoom alone decides, giving 1/10.
    const Case cases[] = {
        {kPrintPrinter, 300, 100, 15, 1, 6}, {kPrintPrinter, 600, 100, 15, 1, 3},   {kPrintPrinter, 300, 150, 15, 1, 4},
        {kPrintFax, 204, 100, 15, 17, 150},  {kPrintPrinter, 360, 97, 15, 97, 500}, {kPrintNone, 0, 100, 10, 1, 10},
    };
    for (const Case& c : cases) {
        g_graphics.unitsPerPixel = c.zoom;
        g_devScaleSource.mode = c.mode;
        g_devScaleSource.dpiX = g_devScaleSource.dpiY = c.dpi;
        g_devScaleSource.scaleX = g_devScaleSource.scaleY = c.percent;
        EXPECT_TRUE(setDevScale());
        EXPECT_EQ(g_devScale.xNum, c.xNum) << c.dpi << " dpi " << c.percent << " %";
        EXPECT_EQ(g_devScale.xDen, c.xDen) << c.dpi << " dpi " << c.percent << " %";
    }
    // Uses the scale left by the last case, 1/10, so the order of the table matters here.
    int x = 1800, y = 1800;
    docToDevXY(&x, &y);
    EXPECT_EQ(x, 180);
    EXPECT_EQ(y, 180);

    // These two share no common factor, so making them smaller has to lose precision: 0.06173
    // becomes 124/2000 = 0.062.
    int32_t num = 123457, den = 2000003;
    reduceScale(num, den);
    EXPECT_EQ(num, 124);
    EXPECT_EQ(den, 2000);
    num = 0;
    den = 7;
    reduceScale(num, den);
    EXPECT_EQ(num, 0);
}

// Zero gives an empty string; 444 and 1994 cover the subtractive pairs, and 3888 has every symbol
// at its greatest repetition.
TEST_F(PageSetupTest, RomanPageNumbersIncludeThousands) {
    const std::pair<int, const char*> cases[] = {
        {0, ""},      {1, "i"},        {4, "iv"},         {14, "xiv"},
        {49, "xlix"}, {444, "cdxliv"}, {1994, "mcmxciv"}, {3888, "mmmdccclxxxviii"},
    };
    for (const auto& [n, text] : cases)
        EXPECT_EQ(formatRoman(n), text) << n;
}

// Shaded boxes on the screen: pixels set in a 64 x 64 box per density.
TEST_F(PageSetupTest, ShadesFollowTheirPatterns) {
    setZoom(1);
    struct Case {
        int percent;
        int set;
    };
    // Width and height arguments are the distance to the last pixel, so 63 covers 64 pixels. At 5
    // % 8 of every 64 are set, 512 in all; 95 % is already solid.
    const Case cases[] = {{5, 64 * 64 * 8 / 64}, {45, 64 * 64 * 32 / 64}, {95, 64 * 64}, {100, 64 * 64}};
    for (const Case& c : cases) {
        ui->screen.clear(15);
        fillDocShade(0, 0, 63, 63, c.percent, 0);
        int set = 0;
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 70; ++x)
                set += ui->screen.colourAt(x, y) == 0;
        EXPECT_EQ(set, c.set) << c.percent << " %";
    }
    // A value above 100 selects a line pattern instead of a density: of the 11 rows in the box
    // just two carry ink, with 64 of their 128 pixels set.
    ui->screen.clear(15);
    fillDocShade(0, 0, 63, 10, 110, 0);
    int dashed = 0, rows = 0;
    for (int y = 0; y < 20; ++y) {
        int inRow = 0;
        for (int x = 0; x < 70; ++x)
            inRow += ui->screen.colourAt(x, y) == 0;
        dashed += inRow;
        rows += inRow > 0;
    }
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(dashed, 64);
    // Every density of every output sets more dots than the one before.
    for (int dpi : {0, 200, 300, 600, 1200}) {
        // Starting at -1 lets the first density pass with any count. Counts are scaled to dots per
        // 64 so that they do not depend on the pattern size.
        int last = -1;
        for (int percent = 5; percent <= 85; percent += 10) {
            const ShadePattern pattern = getShadePattern(percent, dpi == 0, dpi);
            int dots = 0;
            for (int y = 0; y < pattern.size; ++y)
                for (int x = 0; x < pattern.size; ++x)
                    dots += pattern.isSet(x, y);
            EXPECT_GE(dots * 64 / (pattern.size * pattern.size), last) << dpi << " dpi " << percent << " %";
            last = dots * 64 / (pattern.size * pattern.size);
        }
    }
}

// A shaded box at any place and of any width shows the pattern as laid over the whole screen from
// its corner, and nothing outside the box.
TEST_F(PageSetupTest, ShadedBoxesAnywhereShowThePatternAlignedToTheScreen) {
    setZoom(1);
    struct Box {
        int x, y, w, h, percent;
    };
    // Includes a box two pixels wide, one a single row high, and ones starting off any multiple of
    // 8; all end by column 91, so the 100 x 100 scan also sees spill past the edges.
    const Box boxes[] = {
        {0, 0, 63, 63, 25}, {3, 5, 17, 9, 45}, {13, 2, 1, 40, 65}, {9, 30, 70, 0, 15}, {1, 1, 90, 33, 85}};
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.percent);
        ui->screen.clear(15);
        fillDocShade(b.x, b.y, b.w, b.h, b.percent, 0);
        const ShadePattern pattern = getShadePattern(b.percent, true, 0);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                // The pattern is asked with screen coordinates, not offsets from the box, which is
                // what pins its alignment.
                const bool inside = x >= b.x && x <= b.x + b.w && y >= b.y && y <= b.y + b.h;
                ASSERT_EQ(ui->screen.colourAt(x, y) == 0, inside && pattern.isSet(x, y)) << x << ", " << y;
            }
    }
}

TEST_F(PageSetupTest, EscStopsPrintingAfterTheFormFeed) {
    g_docUiHooks.keyWaiting = [] { return true; };
    ui->keys.key(XK_Escape);
    g_devScaleSource.mode = kPrintPrinter;
    setDevScale();
    putPrnStr("page");
    EXPECT_EQ(checkDrawAbort(), kErrCancelled);
    // After the cancel the form feed is already out; this single byte is dropped, while the string
    // after it still arrives.
    putPrnByte('x');
    putPrnStr("!");
    EXPECT_EQ(std::string(g_outDevice.kept.begin(), g_outDevice.kept.end()), "page\f!");
}

TEST_F(PageSetupTest, PreviewNavigationKeysStopThePreview) {
    g_docUiHooks.keyWaiting = [] { return true; };
    ui->keys.key(XK_Next); // PgDn, 337
    g_devScaleSource.mode = kPrintPreview;
    setDevScale();
    EXPECT_EQ(checkDrawAbort(), kErrPreviewNav);
    EXPECT_TRUE(g_outDevice.kept.empty());
    // Clears the navigation code so that the second poll's result comes from its own key. An
    // ordinary key does not stop the preview and is kept in lastKey.
    resetErrorState();
    ui->keys.key('a');
    EXPECT_EQ(checkDrawAbort(), 0);
    EXPECT_EQ(g_drawAbort.lastKey, 'a');
}

// A 1-bit page raster behind the output device: glyphs rendered at the device scale, bits and
// lines set in black.
struct RasterDevice {
    PixelImage image;

    // Coordinates arrive relative to the viewport, so the origin is added here; dots outside the
    // image are dropped.
    void plot(int x, int y) {
        x += g_graphics.current.originX;
        y += g_graphics.current.originY;
        if (image.contains(x, y))
            image.at(x, y) = 0x000000;
    }

    // The callbacks capture nothing and reach the raster through ctx, so the device must outlive
    // every use of the returned table.
    static OutDeviceOps ops(RasterDevice& device) {
        OutDeviceOps o;
        o.ctx = &device;
        o.putGlyph = [](void* ctx, TextCode code, const CharShape* shape, int x, int y) {
            const GlyphShape glyph = glyphShapeOf(*shape);
            const GlyphImage* g = getShapeGlyph(code, &glyph);
            const int rowBytes = (g->width + 7) / 8;
            // Rows are padded to whole bytes with the leftmost dot in the top bit: column 9 is bit
            // 0x40 of the second byte. A glyph without bits draws nothing.
            for (int r = 0; g->bits && r < g->height; ++r)
                for (int c = 0; c < g->width; ++c)
                    if (g->bits[r * rowBytes + c / 8] & (0x80 >> (c % 8)))
                        static_cast<RasterDevice*>(ctx)->plot(x + g->xOffset + c, y - g->yOffset + r);
        };
        o.putBits = [](void* ctx, int x, int y, int w, int h, const uint8_t* bits, int) {
            const int rowBytes = (w + 7) / 8;
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c)
                    if (bits[r * rowBytes + c / 8] & (0x80 >> (c % 8)))
                        static_cast<RasterDevice*>(ctx)->plot(x + c, y + r);
        };
        o.drawLine = [](void* ctx, int x1, int y1, int x2, int y2, int) {
            // Steps along the longer axis and includes both ends: (0,0) to (4,2) gives y = 0, 0,
            // 1, 1, 2. Equal ends make steps 0, which plots one dot and must skip the division.
            const int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
            for (int i = 0; i <= steps; ++i)
                static_cast<RasterDevice*>(ctx)->plot(x1 + (steps ? (x2 - x1) * i / steps : 0),
                                                      y1 + (steps ? (y2 - y1) * i / steps : 0));
        };
        o.isRectVisible = [](void*, int, int, int, int) { return true; };
        return o;
    }
};

TEST_F(PageSetupTest, APagePrintedAt300DpiMatchesTheScreenAtTheSameScale) {
    buildFixtureDoc();
    setZoom(6); // 250 %: 6 units a pixel, as 300 dpi gives 6 units a dot
    // Taken before the output device and scale are switched, while drawing still goes to the
    // screen.
    const PixelImage screen = renderView();

    RasterDevice device;
    device.image = PixelImage(kViewWidth, kViewHeight, 0xFFFFFF);
    setOutDevice(RasterDevice::ops(device));
    g_devScaleSource.mode = kPrintPrinter;
    g_devScaleSource.dpiX = g_devScaleSource.dpiY = 300;
    setDevScale();
    pushScreenCtx();
    setViewport(0, 0, kViewWidth, kViewHeight);
    EXPECT_EQ(printPage(0), 1);
    popDrawCtx(0);

    // The two images have different background values, so each pixel is reduced to ink or no ink
    // before comparing.
    const uint32_t white = MemoryVideo::kPcColours[kBackgroundColour];
    int ink = 0, differing = 0;
    for (int y = 0; y < kViewHeight; ++y)
        for (int x = 0; x < kViewWidth; ++x) {
            const bool onScreen = screen.at(x, y) != white;
            const bool onPaper = device.image.at(x, y) != 0xFFFFFF;
            ink += onScreen;
            differing += onScreen != onPaper;
        }
    // Guards against two blank pages passing as equal. The limit below is one percent of the
    // screen's ink, counting both missing and extra dots: 20 for 2001 ink pixels.
    EXPECT_GT(ink, 2000);
    EXPECT_LE(differing, ink / 100) << differing << " of " << ink << " ink pixels differ";
}

} // namespace
} // namespace qel::test
