// The X display side against independent X clients: xprop reads the window's properties, xwd
// dumps what the server shows, and the memory driver is the reference for every drawing slot.
#include "tests/support/x_fixture.h"

#include "gfx/memory_video.h"

#include <X11/Xatom.h>

#include <fstream>
#include <iterator>
#include <random>
#include <sys/socket.h>

namespace qel {
namespace {

using test::XFrontEndTest;

TEST_F(XFrontEndTest, XpropSeesClassTitleAndProtocols) {
    test::ProgramResult props = run({"xprop", "-id", windowId(), "WM_CLASS", "WM_NAME", "WM_PROTOCOLS"});
    ASSERT_EQ(props.exitCode, 0);
    EXPECT_NE(props.output.find("WM_CLASS(STRING) = \"qel\", \"QEL\""), std::string::npos) << props.output;
    EXPECT_NE(props.output.find("WM_NAME(STRING) = \"QEL/X 3.0.5\""), std::string::npos) << props.output;
    // The three protocols are sought as one string, so their order in the property matters as well
    // as their presence.
    EXPECT_NE(props.output.find("WM_DELETE_WINDOW, WM_SAVE_YOURSELF, WM_TAKE_FOCUS"), std::string::npos)
        << props.output;
}

// Plain centring would give x = (1024 - 900) / 2 = 62 and y = (768 - 636) / 2 = 66; the frame
// offsets take 10 and 15 off these, which leaves 52 and 51.
TEST_F(XFrontEndTest, WindowIsPlacedAndSizedByDefault) {
    // Xvfb's screen is 1024 x 768: 900 x 636 centred with the offsets of the window frame.
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display(), window(), &attributes));
    EXPECT_EQ(attributes.width, 900);
    EXPECT_EQ(attributes.height, 636);
    EXPECT_EQ(attributes.x, 52);
    EXPECT_EQ(attributes.y, 51);
    EXPECT_EQ(g_graphics.screen.width, 900);
    EXPECT_EQ(g_graphics.screen.planes, 4);
}

// One drawing request, applied through a video table with a drawing state.
struct DrawOp {
    const char* name;
    // Called once for each video table, so it must draw the same thing both times and keep nothing
    // between calls.
    std::function<void(VideoDriverOps&, const DrawState&)> draw;
    DrawState state;
};

// Builds a state from its nine values by position. They are all ints, so the compiler does not
// notice two that are swapped.
DrawState state(int originX, int originY, int clipX, int clipY, int clipW, int clipH, int fg, int bg, int mode) {
    return DrawState{originX, originY, clipX, clipY, clipW, clipH, fg, bg, mode};
}

// Builds the requests in the order they must run: they all draw on one picture, and the xor and
// the scroll work on pixels left by earlier entries. The full-window fill comes first so that both
// drivers start from equal pixels.
std::vector<DrawOp> drawingTable() {
    // Ten rows of nine pixels, two bytes to a row. It is static because the lambdas use it without
    // capturing it and run after this function has returned.
    static const uint8_t glyph[] = {0x18, 0x00, 0x3C, 0x00, 0x66, 0x00, 0xC3, 0x80, 0xFF, 0x80,
                                    0xC3, 0x80, 0xC3, 0x80, 0x00, 0x00, 0xAA, 0x80, 0x55, 0x00};
    const DrawState full = state(0, 0, 0, 0, 900, 636, 15, 1, kDrawCopy);
    std::vector<DrawOp> ops = {
        {"fill", [](VideoDriverOps& v, const DrawState& s) { v.vdFillRect(v.ctx, &s, 0, 0, 900, 636, 7); }, full},
        {"clipped fill", [](VideoDriverOps& v, const DrawState& s) { v.vdFillRect(v.ctx, &s, -10, -10, 500, 500, 12); },
         state(20, 30, 5, 5, 100, 60, 0, 0, kDrawCopy)},
        {"points",
         [](VideoDriverOps& v, const DrawState& s) {
             for (int i = 0; i < 16; ++i)
                 v.vdPoint(v.ctx, &s, 300 + i * 3, 10, i);
         },
         full},
        {"rect lines",
         [](VideoDriverOps& v, const DrawState& s) {
             // The lines meet at corners in different colours, and the last runs from right to
             // left, so a driver that leaves out an end point shows the wrong colour at (10, 300).
             v.vdLine(v.ctx, &s, 10, 200, 200, 200, 0);
             v.vdLine(v.ctx, &s, 10, 200, 10, 300, 4);
             v.vdLine(v.ctx, &s, 200, 300, 10, 300, 2);
         },
         state(5, 5, 0, 0, 800, 600, 0, 0, kDrawCopy)},
        {"xor", [](VideoDriverOps& v, const DrawState& s) { v.vdXorRect(v.ctx, &s, 15, 25, 120, 50); },
         state(0, 0, 0, 0, 900, 636, 12, 7, kDrawCopy)},
        {"glyph copy", [](VideoDriverOps& v, const DrawState& s) { v.vdPutBits(v.ctx, &s, glyph, 400, 100, 9, 10); },
         state(0, 0, 0, 0, 900, 636, 14, 1, kDrawCopy)},
        {"glyph clip set", [](VideoDriverOps& v, const DrawState& s) { v.vdPoint(v.ctx, &s, 0, 0, 7); },
         state(420, 100, 0, 0, 5, 6, 0, 0, kDrawCopy)},
        {"glyph transparent under the old clip",
         [](VideoDriverOps& v, const DrawState& s) { v.vdPutBits(v.ctx, &s, glyph, 420, 100, 9, 10); },
         state(0, 0, 0, 0, 900, 636, 10, 1, kDrawTransparent)},
        {"glyph grey", [](VideoDriverOps& v, const DrawState& s) { v.vdPutBits(v.ctx, &s, glyph, 440, 100, 9, 10); },
         state(0, 0, 0, 0, 900, 636, 8, 3, kDrawGrey)},
        {"scroll", [](VideoDriverOps& v, const DrawState& s) { v.vdCopyArea(v.ctx, &s, 10, 0, 0, 20, 600, 300); },
         state(0, 100, 0, 0, 700, 400, 0, 0, kDrawCopy)},
        {"image",
         [](VideoDriverOps& v, const DrawState& s) {
             // Stripes three pixels wide move with each row, so a copy that is off by a row shows.
             // The width of 37 is no multiple of 8, which leaves a partly used byte in a row of
             // each plane.
             Bitmap* b = newBitmap(kBitmapContiguousPlanes, 37, 9, 4);
             for (int y = 0; y < 9; ++y)
                 for (int x = 0; x < 37; ++x)
                     setBitmapPixel(b, x, y, (x / 3 + y) % 16);
             v.vdPutImage(v.ctx, &s, b, 600, 500, 2, 1, 30, 7);
             // Each call makes and frees its own bitmap, so a driver must be done with it when
             // vdPutImage returns.
             freeBitmap(b);
         },
         state(0, 0, 0, 0, 900, 636, 0, 0, kDrawCopy)},
    };
    // Lines in every direction and slope, some partly outside the window.
    std::mt19937 random(20240607);
    // The ranges reach 40 pixels past each edge of the 900 x 636 window. The fixed seed repeats
    // the same lines on each run.
    std::uniform_int_distribution<int> x(-40, 940), y(-40, 676), colour(0, 15);
    for (int i = 0; i < 300; ++i) {
        int x1 = x(random), y1 = y(random), x2 = x(random), y2 = y(random), c = colour(random);
        if (i % 3 == 0) { // short lines, where the tie-breaking rule shows most
            // The offsets are -3 to 3 across and -2 to 2 down. For i = 87 both are 0 (87 % 7 = 3,
            // 87 % 5 = 2), a line of a single point.
            x2 = x1 + (i % 7) - 3;
            y2 = y1 + (i % 5) - 2;
        }
        // The coordinates are captured by value, so both drivers get the same line although the
        // random numbers are drawn only once.
        ops.push_back(
            {"line", [=](VideoDriverOps& v, const DrawState& s) { v.vdLine(v.ctx, &s, x1, y1, x2, y2, c); }, full});
    }
    return ops;
}

TEST_F(XFrontEndTest, DrawingMatchesTheMemoryDriver) {
    MemoryVideo memory(900, 636);
    ScreenInfo info;
    VideoDriverOps memoryOps;
    memory.open(&info, &memoryOps);
    VideoDriverOps& xOps = g_graphics.video;
    for (const DrawOp& op : drawingTable()) {
        op.draw(memoryOps, op.state);
        op.draw(xOps, op.state);
    }
    EXPECT_EQ(g_errorState.code, 0);
    // The window as the server shows it and the backing pixmap are checked separately, since a
    // request could reach one and miss the other.
    PixelImage shown = captureWithXwd();
    EXPECT_EQ(describeDifference(memory.image(), shown), "");
    EXPECT_EQ(describeDifference(memory.image(), captureBackingPixmap()), "");
    if (!::testing::Test::HasFailure())
        return;
    // Both pictures go where the golden tests put theirs, to be compared by eye.
    const std::string dir = std::string(QEL_BUILD_DIR) + "/golden-diff";
    std::filesystem::create_directories(dir);
    writePng(memory.image(), dir + "/x-drawing.memory.png");
    writePng(shown, dir + "/x-drawing.xwd.png");
    ADD_FAILURE() << "pictures: " << dir << "/x-drawing.memory.png and " << dir << "/x-drawing.xwd.png";
}

TEST_F(XFrontEndTest, ExposedWindowIsCopiedBackFromTheBackingPixmap) {
    vdFillRect(0, 0, 900, 636, 3);
    vdFillRect(100, 100, 300, 200, 14);
    XSync(display(), False);
    pump();
    // Uses up an exposure that may still be pending, so that the one awaited below comes from the
    // other client.
    xCopyBackExposed();
    PixelImage backing = captureBackingPixmap();
    ASSERT_EQ(describeDifference(backing, captureWithXwd()), "");

    // Another client clears the window: the server shows the background and sends an exposure.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    // A width and height of 0 clear to the window's edges, and True asks for the exposure event.
    XClearArea(other, window(), 0, 0, 0, 0, True);
    XSync(other, False);
    XCloseDisplay(other);
    ASSERT_TRUE(pumpUntil([] { return g_xFrontEnd.exposePending; }));
    // The damage must still be visible here, which shows that pumping events only notes the
    // exposure and that the call below does the repair.
    EXPECT_NE(describeDifference(backing, captureWithXwd()), "");
    EXPECT_EQ(xCopyBackExposed(), 1);
    EXPECT_EQ(describeDifference(backing, captureWithXwd()), "");
    EXPECT_EQ(xCopyBackExposed(), 0);
}

TEST_F(XFrontEndTest, ResizeIsHandledFromTheIdleTurn) {
    ASSERT_EQ(run({"xdotool", "windowsize", windowId(), "700", "500"}).exitCode, 0);
    ASSERT_TRUE(pumpUntil([] { return g_xFrontEnd.resizePending; }));
    EXPECT_EQ(g_graphics.screen.width, 900); // nothing changes before the idle turn
    EXPECT_EQ(xCopyBackExposed(), 1);
    EXPECT_EQ(g_graphics.screen.width, 700);
    EXPECT_EQ(g_graphics.screen.height, 500);
    // 700 pixels at one bit each take 87.5 bytes, rounded up to 88.
    EXPECT_EQ(g_graphics.screen.bytesPerRow, 88);
    vdFillRect(0, 0, 700, 500, 9);
    EXPECT_EQ(captureBackingPixmap().width, 700);
    // The last pixel of the new size shows that the pixmap grew or shrank with the window.
    EXPECT_EQ(captureBackingPixmap().at(699, 499), MemoryVideo::kPcColours[9]);
    // The resize woke the loop with an Esc key.
    ASSERT_TRUE(waitForKeys(1));
    EXPECT_EQ(m_keys[0], 0x011B);
}

TEST_F(XFrontEndTest, ClosingSavesTheWindowGeometry) {
    stopInput();
    closeInput();
    closeVideo();
    std::ifstream in(m_userDir + "/qelx.ini");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Everything before the faxcmd entry is compared exactly; the position and size are the
    // defaults the window opened with.
    EXPECT_EQ(text.substr(0, text.find("faxcmd")), "; QEL/X Configuration V1.00\nx = 52\ny = 51\nwidth = 900\n"
                                                   "height = 636\n");
    EXPECT_NE(text.find("tipslevel = \n"), std::string::npos);
}

TEST_F(XFrontEndTest, ProtocolErrorsSet105ExceptTheIgnoredOnes) {
    XMapWindow(display(), 0x1FFFFF); // no such window
    // X errors arrive asynchronously; XSync waits until the server has answered, so the error
    // handler has run before the check.
    XSync(display(), False);
    EXPECT_EQ(g_errorState.code, kErrXWindow);
    // BadMatch: copying between drawables of different depths leaves the error state alone.
    setError(kErrDamagedFile);
    // A pixmap of depth 1 differs from the window's depth. The error code set beforehand is a
    // marker that would be overwritten if the BadMatch were recorded.
    Pixmap deep = XCreatePixmap(display(), window(), 4, 4, 1);
    GC gc = XCreateGC(display(), deep, 0, nullptr);
    XCopyArea(display(), deep, window(), gc, 0, 0, 4, 4, 0, 0);
    XSync(display(), False);
    EXPECT_EQ(g_errorState.code, kErrDamagedFile);
    XFreeGC(display(), gc);
    XFreePixmap(display(), deep);
    // Drawing slots leave the error state as they found it.
    setError(0);
    vdFillRect(0, 0, 10, 10, 1);
    EXPECT_EQ(g_errorState.code, 0);
}

// Writes to stderr because that is the stream a death test matches its pattern against.
void announceEmergencySave() {
    std::fputs("emergency save ran\n", stderr);
}

TEST_F(XFrontEndTest, LostConnectionRunsTheEmergencyHookAndExits) {
    // The threadsafe style runs the test program anew for the child, so it has its own X
    // connection and the parent's stays open.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setXConnectionLostHook(announceEmergencySave);
    EXPECT_EXIT(
        {
            // The child ends here without a TearDown, so it removes its own user directory first.
            test::removePrivateDir(m_userDir);
            shutdown(ConnectionNumber(display()), SHUT_RDWR);
            XSync(display(), False);
        },
        ::testing::ExitedWithCode(1), "emergency save ran");
}

} // namespace
} // namespace qel
