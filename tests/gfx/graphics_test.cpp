// The graphics layer over the video table: viewports, clipping, the state stack and the drawing
// helpers, checked on the pixels of the memory driver.
#include <gtest/gtest.h>

#include "tests/support/headless_ui.h"
#include "tests/support/palette_colours.h"

namespace qel {
namespace {

using test::HeadlessUi;

using namespace test::palette;

// Sets up its own memory screen and front end instead of HeadlessUi, so that opening, starting,
// stopping and closing can each be checked in turn.
TEST(GraphicsTest, OpenPlacesStatusLineAndStartClearsToBackground) {
    // Set before startVideo, which clears the screen to this colour.
    g_graphics.defaultState.bg = kLightGrey;
    MemoryVideo screen(640, 480);
    ScriptedKeyboard keys;
    setFrontEnd(headlessFrontEnd(screen, keys));
    g_graphics.statusLineShown = false;
    ASSERT_EQ(openVideo(), nullptr);
    // With the status line hidden its top lies past the last row: 480 rows end at 479, and the top
    // is 481.
    EXPECT_EQ(g_graphics.statusLineTop, 481);
    // One bit per pixel in each plane: 640 / 8 = 80 bytes.
    EXPECT_EQ(g_graphics.screen.bytesPerRow, 80);
    EXPECT_EQ(g_graphics.screen.planes, 4);
    startVideo();
    EXPECT_TRUE(screen.isShown());
    EXPECT_EQ(screen.colourAt(0, 0), kLightGrey);
    EXPECT_EQ(screen.colourAt(639, 479), kLightGrey);
    EXPECT_EQ(screen.windowBackground(), kLightGrey);
    EXPECT_EQ(stopVideo(), 1);
    closeVideo();
    EXPECT_FALSE(screen.isOpen());
}

// Installs no front end of its own and expects drawing, stopping and saving to return 0 rather
// than fail. A save handle of 0 means that nothing was saved.
TEST(GraphicsTest, WindowlessDriverDoesNothing) {
    ASSERT_EQ(openVideo(), nullptr);
    EXPECT_EQ(g_graphics.screen.width, 300);
    EXPECT_EQ(g_graphics.screen.height, 400);
    // Rows are rounded up to whole bytes: 300 / 8 = 37.5 gives 38.
    EXPECT_EQ(g_graphics.screen.bytesPerRow, 38);
    startVideo();
    EXPECT_EQ(vdFillRect(0, 0, 10, 10, 1), 0);
    EXPECT_EQ(stopVideo(), 0);
    EXPECT_EQ(saveScreenRect(0, 0, 5, 5), 0u);
    closeVideo();
}

struct DocViewportCase {
    int outputMode;
    int x, y, w, h;
    // Filled by position in the order origin x, origin y, clip x, clip y, clip width, clip height.
    DrawState expected; // origin and clip only
};

// On an 800 by 600 screen a negative x becomes 0 and the height is cut to what lies below y: 600 -
// 10 = 590. Preview keeps 17 rows fewer, 573. A viewport that already fits is unchanged.
TEST(GraphicsTest, DocViewportStaysOnScreen) {
    HeadlessUi ui(800, 600);
    const DocViewportCase cases[] = {
        {kOutputScreen, -5, 10, 2000, 2000, {0, 10, 0, 0, 800, 590}},
        {kOutputPreview, -5, 10, 2000, 2000, {0, 10, 0, 0, 800, 573}},
        {kOutputScreen, 100, 50, 200, 100, {100, 50, 0, 0, 200, 100}},
        {2, 700, 500, 2000, 2000, {700, 500, 0, 0, 2000, 2000}}, // printing: not cut to the screen
    };
    for (const DocViewportCase& c : cases) {
        g_graphics.outputMode = c.outputMode;
        setDocViewport(c.x, c.y, c.w, c.h);
        const DrawState& s = g_graphics.current;
        EXPECT_EQ(s.originX, c.expected.originX);
        EXPECT_EQ(s.originY, c.expected.originY);
        EXPECT_EQ(s.clipX, 0);
        EXPECT_EQ(s.clipY, 0);
        EXPECT_EQ(s.clipW, c.expected.clipW);
        EXPECT_EQ(s.clipH, c.expected.clipH);
        EXPECT_EQ(g_graphics.docViewport.clipH, c.expected.clipH);
    }
}

// The clip is stored relative to the origin, so moving the origin changes its numbers even where
// the visible area stays put. The shift adds (50, -20) to the origin (100, 100), giving (150, 80).
TEST(GraphicsTest, DocClipIntersectsWithTheViewportInScreenPixels) {
    HeadlessUi ui;
    setDocViewport(100, 100, 200, 100);
    shiftViewport(50, -20, 400, 400);
    const DrawState& s = g_graphics.current;
    EXPECT_EQ(s.originX, 150);
    EXPECT_EQ(s.originY, 80);
    // The viewport spans x 100..299, y 100..199 on the screen.
    EXPECT_EQ(s.clipX, 0);
    // The viewport starts at y 100 and the origin is at 80, so the clip begins 20 rows down. Its
    // width runs from the origin at 150 to the right edge at 300, which is 150.
    EXPECT_EQ(s.clipY, 20);
    EXPECT_EQ(s.clipW, 150);
    EXPECT_EQ(s.clipH, 100);
    setDocClip(500, 0, 10, 10); // wholly outside
    EXPECT_EQ(g_graphics.current.clipW, 0);
}

// The first call cuts rows 10..59 to 20..29. The second asks for rows 0..4, which lie above the
// clip: the start stays at 10 and the height becomes 0, not negative.
TEST(GraphicsTest, NarrowClipRows) {
    HeadlessUi ui;
    setDrawClip(0, 10, 100, 50);
    narrowClipRows(20, 10);
    EXPECT_EQ(g_graphics.current.clipY, 20);
    EXPECT_EQ(g_graphics.current.clipH, 10);
    setDrawClip(0, 10, 100, 50);
    narrowClipRows(0, 5);
    EXPECT_EQ(g_graphics.current.clipY, 10);
    EXPECT_EQ(g_graphics.current.clipH, 0);
}

// Each push keeps the state that its matching pop brings back, so viewports set in between do not
// leak out.
TEST(GraphicsTest, StackRestoresAndScreenContextIsTheDefault) {
    HeadlessUi ui;
    setViewport(10, 20, 30, 40);
    pushScreenCtx();
    EXPECT_EQ(g_graphics.current.originX, 0);
    EXPECT_EQ(g_graphics.current.clipW, 800);
    pushDrawCtx();
    setViewport(1, 2, 3, 4);
    // popDrawCtx hands its argument back, so a caller can restore the state and return a result in
    // one expression.
    EXPECT_EQ(popDrawCtx(42), 42);
    EXPECT_EQ(g_graphics.current.originX, 0);
    popDrawCtx(0);
    EXPECT_EQ(g_graphics.current.originX, 10);
    EXPECT_EQ(g_graphics.current.clipH, 40);
    // More pushes than the stack holds never write past it; the pops still end balanced.
    for (int i = 0; i < kDrawStackDepth + 3; ++i)
        pushDrawCtx();
    EXPECT_EQ(g_graphics.depth, kDrawStackDepth);
    // The state does not change between these pushes, so every saved level is the same and the
    // origin must end at 10 whichever levels the surplus pops meet.
    for (int i = 0; i < kDrawStackDepth + 3; ++i)
        popDrawCtx(0);
    EXPECT_EQ(g_graphics.depth, 0);
    EXPECT_EQ(g_graphics.current.originX, 10);
}

// While hitTestActive is set, the viewport calls and the push and pop must leave the current state
// and the stack depth as they were.
TEST(GraphicsTest, HitTestPassFreezesTheState) {
    HeadlessUi ui;
    setViewport(10, 20, 30, 40);
    g_graphics.hitTestActive = true;
    setViewport(0, 0, 1, 1);
    setDocViewport(0, 0, 1, 1);
    pushDrawCtx();
    shiftViewport(5, 5, 1, 1);
    popDrawCtx(0);
    g_graphics.hitTestActive = false;
    EXPECT_EQ(g_graphics.current.originX, 10);
    EXPECT_EQ(g_graphics.current.clipW, 30);
    EXPECT_EQ(g_graphics.depth, 0);
}

TEST(GraphicsTest, RectAndShadowPixels) {
    HeadlessUi ui(100, 100);
    drawRect(10, 10, 1, 1, kLightRed);
    EXPECT_EQ(ui.screen.colourAt(10, 10), kLightRed);
    EXPECT_EQ(ui.screen.colourAt(11, 10), kBlack);
    // Drawing calls take coordinates relative to this origin, while colourAt reads screen pixels,
    // so the frame drawn at (0, 0) covers x 20..29 and y 20..24.
    setViewport(20, 20, 80, 80);
    drawShadowRect(0, 0, 10, 5, kWhite);
    // Frame corners, the shadow under it (x 21..30, y 25) and to its right (x 30, y 21..25).
    for (auto [x, y] : {std::pair{20, 20}, {29, 20}, {20, 24}, {29, 24}, {21, 25}, {30, 25}, {30, 21}})
        EXPECT_EQ(ui.screen.colourAt(x, y), kWhite) << x << "," << y;
    // The shadow is shifted by one pixel both ways, which leaves these two outer corners
    // unpainted. The last check shows that the frame's inside is not filled.
    EXPECT_EQ(ui.screen.colourAt(20, 25), kBlack);
    EXPECT_EQ(ui.screen.colourAt(30, 20), kBlack);
    EXPECT_EQ(ui.screen.colourAt(25, 22), kBlack);
}

// Document units are 15 to a pixel. Left and top round down, 14 / 15 = 0 and 29 / 15 = 1, and the
// right and bottom edges are exclusive, so column 3 and row 3 stay black.
TEST(GraphicsTest, FillDocRectRoundsEdgesAndSkipsInsideALineBand) {
    HeadlessUi ui(100, 100);
    fillDocRect(14, 29, 31, 16, kLightBlue); // pixels x 0..2 (45/15 = 3), y 1..2 (45/15 = 3)
    EXPECT_EQ(ui.screen.colourAt(0, 1), kLightBlue);
    EXPECT_EQ(ui.screen.colourAt(2, 2), kLightBlue);
    EXPECT_EQ(ui.screen.colourAt(3, 2), kBlack);
    EXPECT_EQ(ui.screen.colourAt(0, 0), kBlack);
    EXPECT_EQ(ui.screen.colourAt(0, 3), kBlack);
    // An open line band makes fillDocRect paint nothing. The rectangle would cover pixels 0..9, so
    // (5, 5) would otherwise turn red.
    g_graphics.lineBandOpen = true;
    fillDocRect(0, 0, 150, 150, kLightRed);
    EXPECT_EQ(ui.screen.colourAt(5, 5), kBlack);
}

TEST(GraphicsTest, ScrollViewRowsMovesTheViewBody) {
    HeadlessUi ui(40, 40);
    setViewport(0, 0, 40, 40);
    // Gives neighbouring rows different colours, so a row's colour tells where it came from: row
    // 29 must show 39 % 16 = 7 after the scroll.
    for (int y = 0; y < 40; ++y)
        vdFillRect(0, y, 40, 1, y % 16);
    scrollViewRows(10 * 15, 0); // up by 10 rows: rows 10..39 to 0..29
    EXPECT_EQ(ui.screen.colourAt(0, 0), 10);
    EXPECT_EQ(ui.screen.colourAt(0, 29), 39 % 16);
    EXPECT_EQ(ui.screen.colourAt(0, 30), 30 % 16); // not copied over
    g_graphics.macroRepeating = true;
    scrollViewRows(0, 5 * 15);
    EXPECT_EQ(ui.screen.colourAt(0, 0), 10);
}

TEST(GraphicsTest, SavedScreenAreasComeBack) {
    HeadlessUi ui(50, 50);
    vdFillRect(0, 0, 50, 50, kLightBlue);
    ScreenSave save = saveScreenRect(10, 10, 20, 20);
    ASSERT_NE(save, 0u);
    // Overpaints more than the saved area, pixels 5..34 against 10..29, so that (9, 9) staying red
    // shows the restore keeps to its rectangle.
    vdFillRect(5, 5, 30, 30, kLightRed);
    restoreScreenRect(save, 10, 10, 20, 20);
    // The handle must be released by hand; the count of 0 at the end shows that the driver holds
    // no area any longer.
    freeScreenRect(save);
    EXPECT_EQ(ui.screen.colourAt(10, 10), kLightBlue);
    EXPECT_EQ(ui.screen.colourAt(29, 29), kLightBlue);
    EXPECT_EQ(ui.screen.colourAt(9, 9), kLightRed);
    EXPECT_EQ(ui.screen.savedAreaCount(), 0);
}

TEST(GraphicsTest, MaskedPlaneImageUsesForegroundForBoth) {
    HeadlessUi ui;
    // The memory driver, like the X driver, has no plane slot: nothing is drawn and nothing fails.
    const uint8_t bits[2] = {0xAA, 0x55};
    putMaskedPlaneImage(0, 0, 8, 2, bits);
    putPlaneImage(0, 0, 8, 2, bits);
    EXPECT_EQ(ui.screen.colourAt(0, 0), kBlack);
    // The grabbed bitmap belongs to the caller, which releases it with freeBitmap.
    Bitmap* grabbed = grabScreenImage(0, 0, 8, 8);
    ASSERT_NE(grabbed, nullptr);
    EXPECT_EQ(grabbed->planes, 4);
    freeBitmap(grabbed);
}

} // namespace
} // namespace qel
