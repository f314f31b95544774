// The memory video driver's pixel rules: the ones the X driver follows (its equality with the X
// driver itself is checked under Xvfb in tests/ui/x11).
#include <gtest/gtest.h>

#include "tests/support/headless_ui.h"
#include "tests/support/palette_colours.h"

namespace qel {
namespace {

using test::HeadlessUi;

using namespace test::palette;

// The 100 x 100 default clip is larger than the screens used below, so a clip only matters where a
// test passes its own size. The origin and the clip's corner keep the defaults of DrawState.
DrawState stateWith(int fg, int bg, int mode, int clipW = 100, int clipH = 100) {
    DrawState s;
    s.clipW = clipW;
    s.clipH = clipH;
    s.fg = fg;
    s.bg = bg;
    s.mode = mode;
    return s;
}

// Hands the given state straight to the driver's table, so a test can choose colours and mode
// without touching g_graphics.current. Each row of bits starts on a new byte: a row of 10 pixels
// takes two.
int putBits(const DrawState& s, const uint8_t* bits, int x, int y, int w, int h) {
    VideoDriverOps& v = g_graphics.video;
    return v.vdPutBits(v.ctx, &s, bits, x, y, w, h);
}

TEST(MemoryVideoTest, PutBitsModes) {
    struct Case {
        int mode;
        int oneBit, zeroBit; // colour numbers after drawing on red
    };
    // The red ground tells the modes apart: a zero bit is painted in the background colour by copy
    // and grey, and left red by transparent.
    const Case cases[] = {
        {kDrawCopy, kYellow, kBlue}, {kDrawTransparent, kYellow, kLightRed}, {kDrawGrey, kYellow, kBlue}};
    for (const Case& c : cases) {
        HeadlessUi ui(20, 4);
        vdFillRect(0, 0, 20, 4, kLightRed);
        // The top bit of a byte is its leftmost pixel, so bit 9 is 0x40 of the second byte. Drawn
        // from x 2, the set bits land on columns 2 and 11; column 12 lies past the width and must
        // stay red although the byte has more bits.
        const uint8_t bits[] = {0x80, 0x40}; // 10 wide: bit 0 and bit 9 set
        putBits(stateWith(kYellow, kBlue, c.mode), bits, 2, 1, 10, 1);
        EXPECT_EQ(ui.screen.colourAt(2, 1), c.oneBit) << "mode " << c.mode;
        EXPECT_EQ(ui.screen.colourAt(3, 1), c.zeroBit) << "mode " << c.mode;
        EXPECT_EQ(ui.screen.colourAt(11, 1), c.oneBit) << "mode " << c.mode;
        EXPECT_EQ(ui.screen.colourAt(12, 1), kLightRed) << "mode " << c.mode;
    }
}

TEST(MemoryVideoTest, ClipOfTheLastCopyModeOperationStaysInOtherModes) {
    HeadlessUi ui(20, 20);
    DrawState narrow = stateWith(kWhite, kBlack, kDrawCopy, 5, 5);
    VideoDriverOps& v = g_graphics.video;
    v.vdPoint(v.ctx, &narrow, 0, 0, kWhite); // sends the 5 x 5 clip
    DrawState wide = stateWith(kWhite, kBlack, kDrawTransparent, 20, 20);
    const uint8_t bits[] = {0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0};
    // The transparent state asks for 20 x 20, but the driver still applies the 5 x 5 clip of the
    // point before it. Of the 10 x 6 set bits only columns and rows 0 to 4 arrive, so swapping the
    // two calls would change the result.
    putBits(wide, bits, 0, 0, 10, 6);
    EXPECT_EQ(ui.screen.colourAt(4, 4), kWhite);
    EXPECT_EQ(ui.screen.colourAt(5, 4), kBlack);
    EXPECT_EQ(ui.screen.colourAt(4, 5), kBlack);
    // A clip of size 0 still lets one pixel through, as X is sent size 1.
    DrawState zero = stateWith(kLightRed, kBlack, kDrawCopy, 0, 0);
    v.vdFillRect(v.ctx, &zero, 0, 0, 10, 10, kLightRed);
    EXPECT_EQ(ui.screen.colourAt(0, 0), kLightRed);
    EXPECT_EQ(ui.screen.colourAt(1, 0), kWhite);
}

TEST(MemoryVideoTest, XorRectSwapsForegroundAndBackgroundAndUndoesItself) {
    HeadlessUi ui(10, 10);
    vdFillRect(0, 0, 5, 10, kBlue);
    vdFillRect(5, 0, 5, 10, kYellow);
    g_graphics.current.fg = kBlue;
    g_graphics.current.bg = kYellow;
    // The colours come from g_graphics.current, so both must be set first. XOR with blue ^ yellow
    // turns either colour into the other, and a second pass cancels the first.
    vdXorRect(0, 0, 10, 10);
    EXPECT_EQ(ui.screen.colourAt(0, 0), kYellow);
    EXPECT_EQ(ui.screen.colourAt(9, 9), kBlue);
    vdXorRect(0, 0, 10, 10);
    EXPECT_EQ(ui.screen.colourAt(0, 0), kBlue);
    EXPECT_EQ(ui.screen.colourAt(9, 9), kYellow);
}

TEST(MemoryVideoTest, CopyAreaOverlapsLikeAScroll) {
    HeadlessUi ui(10, 10);
    for (int x = 0; x < 10; ++x)
        vdFillRect(x, 0, 1, 10, x);
    // Source columns 0 to 7 go to 2 to 9 and overlap them. Copying in place from the left would
    // read columns already overwritten, and column 9 would end as 1 and not 7.
    vdCopyArea(2, 0, 0, 0, 8, 10); // right by 2
    EXPECT_EQ(ui.screen.colourAt(2, 5), 0);
    EXPECT_EQ(ui.screen.colourAt(9, 5), 7);
    EXPECT_EQ(ui.screen.colourAt(1, 5), 1);
}

TEST(MemoryVideoTest, PutImageTakesColoursFromThePlanes) {
    HeadlessUi ui(10, 10);
    Bitmap* b = newBitmap(kBitmapSeparatePlanes, 4, 2, 4);
    ASSERT_NE(b, nullptr);
    // The top row gets colours 8 to 11 and the bottom row 12 to 15, so each colour names its
    // source pixel: (1, 0) is 9 and (3, 1) is 15.
    for (int i = 0; i < 8; ++i)
        setBitmapPixel(b, i % 4, i / 4, i + 8);
    vdPutImage(b, 3, 3, 1, 0, 3, 2); // source columns 1..3
    EXPECT_EQ(ui.screen.colourAt(3, 3), 9);
    EXPECT_EQ(ui.screen.colourAt(5, 4), 15);
    EXPECT_EQ(ui.screen.colourAt(6, 3), kBlack);
    vdPutImage(b, 0, 0, 3, 1, 5, 5); // reaches past the bitmap: only its own pixel
    EXPECT_EQ(ui.screen.colourAt(0, 0), 15);
    EXPECT_EQ(ui.screen.colourAt(1, 0), kBlack);
    freeBitmap(b);
}

TEST(MemoryVideoTest, LinesIncludeBothEnds) {
    HeadlessUi ui(20, 20);
    vdLine(2, 3, 8, 3, kWhite);
    EXPECT_EQ(ui.screen.colourAt(2, 3), kWhite);
    EXPECT_EQ(ui.screen.colourAt(8, 3), kWhite);
    EXPECT_EQ(ui.screen.colourAt(9, 3), kBlack);
}

TEST(MemoryVideoTest, TwoColourScreen) {
    HeadlessUi ui(16, 4, 1);
    EXPECT_EQ(g_graphics.screen.planes, 1);
    EXPECT_EQ(ui.screen.paletteRgb(0), 0xFFFFFFu);
    EXPECT_EQ(ui.screen.paletteRgb(15), 0x000000u);
    EXPECT_EQ(ui.screen.paletteRgb(2), 0xFFFFFFu);
    vdFillRect(0, 0, 16, 4, 0); // white
    const uint8_t bits[] = {0xF0};
    // The bits 0xF0 paint pixels 0 to 3 and leave 4 to 7 as they were.
    putBits(stateWith(1, 0, kDrawTransparent), bits, 0, 0, 8, 1); // black 1-bits, white 0-bits kept
    EXPECT_EQ(ui.screen.pixel(0, 0), 0x000000u);
    EXPECT_EQ(ui.screen.pixel(4, 0), 0xFFFFFFu);
    vdFillRect(0, 1, 16, 1, 1);                                   // black
    // Foreground 0 is a real colour here and must be painted, not taken as nothing to draw.
    putBits(stateWith(0, 1, kDrawTransparent), bits, 0, 1, 8, 1); // white 1-bits on black
    EXPECT_EQ(ui.screen.pixel(0, 1), 0xFFFFFFu);
    EXPECT_EQ(ui.screen.pixel(4, 1), 0x000000u);
}

TEST(MemoryVideoTest, FullScreenWindowTakesTheDrawing) {
    HeadlessUi ui(10, 10);
    VideoDriverOps& v = g_graphics.video;
    EXPECT_EQ(v.vdOpenFullScreen(v.ctx), 1);
    vdFillRect(0, 0, 3, 3, kLightRed);
    EXPECT_EQ(ui.screen.fullScreenImage().width, 1024);
    // While the full screen is open, drawing goes to its own image, which holds RGB values and not
    // colour numbers. The ordinary screen stays black until the close sends drawing back to it.
    EXPECT_EQ(ui.screen.fullScreenImage().at(1, 1), MemoryVideo::kPcColours[kLightRed]);
    EXPECT_EQ(ui.screen.colourAt(1, 1), kBlack);
    v.vdCloseFullScreen(v.ctx);
    vdFillRect(0, 0, 3, 3, kBlue);
    EXPECT_EQ(ui.screen.colourAt(1, 1), kBlue);
}

} // namespace
} // namespace qel
