// Screen primitives: pop-up boxes (placement, the screen restored byte for byte, the refused
// eighth box), strings in 8- and 16-pixel cells, icons and the nesting of interface colours.
#include "core/char_metrics.h"
#include "tests/support/toolkit_fixture.h"

#include "base/johab_literal.h"
#include "ui/toolkit/icon_font.h"

#include <vector>

namespace qel::test {
namespace {

using namespace qel::literals;

// Drives the drawing and pop-up calls against an in-memory screen and reads single pixels or whole
// snapshots back to judge the result. The drawing calls take their colours and mode from the
// shared g_graphics, so tests that check text or icons set the foreground and background before
// drawing. Pop-ups live on the shared g_popups stack, where opens and closes must pair up, refused
// opens included. Snapshots from image() are compared with describeDifference, which yields an
// empty string when they agree.
class ScreenTest : public ToolkitTest {};

// The colour number of every pixel of a rectangle in a row-major vector.
std::vector<int> colours(const MemoryVideo& screen, int x, int y, int w, int h) {
    // A pixel lands at index (j - y) * w + (i - x), so rectangles of equal size taken from
    // different places can be compared pixel for pixel.
    std::vector<int> out;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            out.push_back(screen.colourAt(i, j));
    return out;
}

TEST_F(ScreenTest, CentredBoxOnAnEightHundredPixelScreen) {
    start(800, 600, 4);
    // With a zero corner the other two numbers act as a size: x = (800 - 410) / 2 = 195 and y =
    // (600 - 258) / 2 = 171, which puts the far corner at (605, 429).
    EXPECT_EQ(openPopup(0, 0, 410, 258), 0);
    const PopupEntry& e = g_popups.entries[0];
    EXPECT_EQ(e.x, 195);
    EXPECT_EQ(e.y, 171);
    // The extra 2 is one for the inclusive right edge and one for the shadow column, so the entry
    // covers 195 to 606. The height works the same way and covers 171 to 430.
    EXPECT_EQ(e.width, 605 - 195 + 2);
    EXPECT_EQ(e.height, 429 - 171 + 2);
    // Frame in the dialog foreground, inside in the dialog background, shadow right and below.
    EXPECT_EQ(screen().colourAt(195, 171), kDialogFg);
    EXPECT_EQ(screen().colourAt(300, 300), kDialogBg);
    EXPECT_EQ(screen().colourAt(606, 300), kDialogFg);
    EXPECT_EQ(screen().colourAt(300, 430), kDialogFg);
    closePopup();
}

TEST_F(ScreenTest, BoxesReachingPastTheScreenMoveBack) {
    struct Case {
        const char* what;
        int x1, y1, x2, y2;
        // Expected return value of openPopup: how far the top edge moved up. A sideways move is
        // not reported, which is why the box pushed 21 pixels left expects 0.
        int shift;
        int left, top, right, bottom;
    };
    const int w = kTestScreenWidth, h = kTestScreenHeight;
    // The last usable row is h - 1, so a bottom at h + 30 moves up 31 and takes the top from h -
    // 50 to h - 81. A box too large to move back is pinned at 0 and cut instead: the tall one ends
    // at h - 1, the wide one at w - 5.
    const Case cases[] = {
        {"below the bottom", 100, h - 50, 300, h + 30, 31, 100, h - 81, 300, h - 1},
        {"past the right", w - 100, 50, w + 20, 150, 0, w - 121, 50, w - 1, 150},
        {"wider than the screen", 30, 50, w + 100, 150, 0, 0, 50, w - 5, 150},
        {"taller than the screen", 100, 20, 300, h + 50, 20, 100, 0, 300, h - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(openPopup(c.x1, c.y1, c.x2, c.y2), c.shift) << c.what;
        const PopupEntry& e = g_popups.entries[0];
        EXPECT_EQ(e.x, c.left) << c.what;
        EXPECT_EQ(e.y, c.top) << c.what;
        // Undoes the 2 that the stored width holds for the inclusive edge and the shadow, giving
        // back the frame's right column.
        EXPECT_EQ(e.x + e.width - 2, c.right) << c.what;
        EXPECT_EQ(e.y + e.height - 2, c.bottom) << c.what;
        closePopup();
    }
}

TEST_F(ScreenTest, SevenBoxesRestoreTheScreenByteForByte) {
    // Something to restore: stripes of every colour.
    for (int i = 0; i < 16; ++i)
        vdFillRect(i * 40, 0, 40, kTestScreenHeight, i);
    // The diagonal breaks up the vertical stripes, so an area put back at the wrong height would
    // show as well as one put back at the wrong column.
    vdLine(0, 0, kTestScreenWidth - 1, kTestScreenHeight - 1, 15);
    const PixelImage before = image();
    std::vector<PixelImage> afterOpening;
    for (int i = 0; i < kMaxPopups; ++i) {
        // Each box is 220 by 130 and starts 40 right of and 30 below the last one, so neighbours
        // overlap and the area saved for a box contains part of the box beneath it.
        openPopup(30 + 40 * i, 20 + 30 * i, 250 + 40 * i, 150 + 30 * i);
        // The position counts from the inside of the newest box. At screen position (4, 4) the
        // text would lie outside the first box, which starts at (30, 20), and closing that box
        // could not remove it.
        drawStrAt(4, 200, 4, 0, "box", 0);
        afterOpening.push_back(image());
    }
    EXPECT_EQ(openPopupCount(), kMaxPopups);
    EXPECT_EQ(screen().savedAreaCount(), kMaxPopups);
    for (int i = kMaxPopups - 1; i >= 0; --i) {
        closePopup();
        // Closing box i must bring back the picture taken once box i - 1 was open and had its
        // text; closing box 0 must bring back the bare stripes.
        const PixelImage& expected = i > 0 ? afterOpening[static_cast<std::size_t>(i - 1)] : before;
        EXPECT_EQ(describeDifference(expected, image()), "") << "after closing box " << i;
    }
    EXPECT_EQ(openPopupCount(), 0);
    EXPECT_EQ(screen().savedAreaCount(), 0);
    EXPECT_EQ(g_graphics.depth, 0) << "every drawing state pushed was popped";
}

TEST_F(ScreenTest, AnEighthBoxIsRefusedAndItsCloseAbsorbed) {
    for (int i = 0; i < kMaxPopups; ++i)
        openPopup(10 + 10 * i, 10 + 10 * i, 200 + 10 * i, 100 + 10 * i);
    const PixelImage withSeven = image();
    // Refusal returns 0, the same as a box opened without a shift, so a caller can't tell the two
    // apart and closes in both cases. The refused open therefore has to be remembered, or its
    // close would take away the seventh box.
    EXPECT_EQ(openPopup(300, 200, 500, 300), 0);
    EXPECT_EQ(openPopupCount(), kMaxPopups);
    EXPECT_EQ(describeDifference(withSeven, image()), "") << "the eighth box draws nothing";
    closePopup(); // the eighth box's close
    EXPECT_EQ(openPopupCount(), kMaxPopups) << "the seventh box stays open";
    EXPECT_EQ(describeDifference(withSeven, image()), "");
    for (int i = 0; i < kMaxPopups; ++i)
        closePopup();
    EXPECT_EQ(openPopupCount(), 0);
}

TEST_F(ScreenTest, ClosingWithNothingOpenIsHarmless) {
    const PixelImage before = image();
    // closePopup hands its argument back even when there is no box to close.
    EXPECT_EQ(closePopup(42), 42);
    EXPECT_EQ(openPopupCount(), 0);
    EXPECT_EQ(describeDifference(before, image()), "");
}

TEST_F(ScreenTest, HitTestPassesDrawNothing) {
    const PixelImage before = image();
    // While the flag is up, both open and close leave the stack and the screen alone, so a pair
    // run during a hit test stays balanced.
    g_graphics.hitTestActive = true;
    EXPECT_EQ(openPopup(0, 0, 200, 100), 0);
    EXPECT_EQ(closePopup(7), 7);
    g_graphics.hitTestActive = false;
    EXPECT_EQ(openPopupCount(), 0);
    EXPECT_EQ(describeDifference(before, image()), "");
}

// Columns of a row where anything but the background was drawn.
int inkRight(const MemoryVideo& screen, int top, int left, int right, int bg) {
    // The outer loop runs left to right, so the last assignment is the rightmost column with ink.
    // The value stays -1 when all 16 rows hold only the background.
    int last = -1;
    for (int x = left; x <= right; ++x)
        for (int y = top; y < top + 16; ++y)
            if (screen.colourAt(x, y) != bg)
                last = x;
    return last;
}

TEST_F(ScreenTest, StringsSitInHalfAndFullWidthCells) {
    g_graphics.current.fg = 0;
    g_graphics.current.bg = 7;
    // "Ab" is two half-width cells, "한" one full-width cell: the third glyph starts at x + 16.
    drawStrAt(100, 300, 50, 0, "Ab한"_jh, 0);
    EXPECT_EQ(getScreenCharWidth('A'), 8);
    EXPECT_EQ(getScreenCharWidth(johabOfCodePoint(U'한')), 16);
    // The cells are 100 to 107 for A, 108 to 115 for b and 116 to 131 for the syllable, so blank
    // background is expected from 132 on.
    EXPECT_NE(inkRight(screen(), 50, 116, 131, 7), -1) << "the syllable is drawn at 116";
    // The rest of the row up to the right edge is background.
    for (int x = 132; x <= 300; ++x)
        ASSERT_EQ(screen().colourAt(x, 58), 7) << x;
}

TEST_F(ScreenTest, StringEdgeCases) {
    struct Case {
        const char* what;
        std::string text;
        int right;
        int lastInk; // rightmost drawn column, -1 for none
    };
    const std::string syllable = "한"_jh;
    // In the third case A and B take 100 to 115 and the syllable would need 116 to 131, but the
    // right edge is 126, so it is left out whole and not clipped.
    const Case cases[] = {
        {"a lead byte at the end draws nothing for it", std::string("A") + '\xB0', 300, 108},
        {"a lead byte before a blank ends the string", std::string("A") + '\xB0' + " B", 300, 108},
        {"a full-width character that does not fit stops the row", "AB" + syllable, 100 + 16 + 10, 116},
    };
    for (const Case& c : cases) {
        g_graphics.current.fg = 0;
        g_graphics.current.bg = 7;
        // Colour 3 is neither the text colour nor the background. A pixel the string call failed
        // to fill would count as ink, and one filled past the right edge would no longer be 3.
        vdFillRect(0, 50, kTestScreenWidth, 16, 3);
        drawStrAt(100, c.right, 50, 0, c.text.c_str(), 0);
        int last = inkRight(screen(), 50, 100, c.right, 7);
        EXPECT_LE(last, c.lastInk) << c.what;
        // A glyph need not touch the edge of its 8-pixel cell, so the last ink may fall up to 7
        // columns short of the limit: 101 to 108 for a lone A.
        EXPECT_GE(last, c.lastInk - 7) << c.what;
        // Up to the right edge the row is filled with the background, not a pixel further.
        EXPECT_EQ(screen().colourAt(c.right, 60), last == c.right ? 0 : 7) << c.what;
        EXPECT_EQ(screen().colourAt(c.right + 1, 60), 3) << c.what;
    }
}

TEST_F(ScreenTest, EllipsisFlagDrawsTheThreeDots) {
    g_graphics.current.fg = 0;
    g_graphics.current.bg = 7;
    // Three syllables fill 3 * 16 = 48 columns, and the two bytes added next form one full-width
    // code in the cell at 48.
    std::string text = "설명서"_jh;
    text += '\x84';
    text += '\x51';
    drawStrAt(0, 200, 100, 0, text.c_str(), kStrEllipsis);
    // The dots of the glyph after the three syllables: columns 2-3, 7-8, 12-13 of rows 13-14.
    const int x = 48;
    for (int col = 0; col < 16; ++col) {
        const bool dot = col == 2 || col == 3 || col == 7 || col == 8 || col == 12 || col == 13;
        EXPECT_EQ(screen().colourAt(x + col, 113), dot ? 0 : 7) << col;
        // The row just above the dots must be empty, which an ordinary character in this cell
        // could fail.
        EXPECT_EQ(screen().colourAt(x + col, 100 + 12), 7) << col;
    }
    // Without the flag the code is an ordinary character: no three dots.
    drawStrAt(0, 200, 200, 0, text.c_str(), 0);
    EXPECT_NE(colours(screen(), x, 200, 16, 16), colours(screen(), x, 100, 16, 16));
}

TEST_F(ScreenTest, IconsComeFromTheCompiledFont) {
    g_graphics.current.fg = 0;
    g_graphics.current.bg = 7;
    for (int code : {int(kIconMoreAbove), int(kIconMoreBelow), int(kIconCheckMark), int(kIconProgramMenu)}) {
        drawUiChar(code, 0, 10, 15);
        const IconGlyph& glyph = *getIconGlyph(code);
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < 8; ++col) {
                // The top bit of a row's byte is the leftmost column: 0x80 >> 0 tests column 0 and
                // 0x80 >> 7 tests column 7.
                const bool set = glyph[static_cast<std::size_t>(row)] & (0x80 >> col);
                ASSERT_EQ(screen().colourAt(10 + col, row), set ? 0 : 7) << code << " " << row << " " << col;
            }
    }
    // Codes without a glyph give null, so the result may be dereferenced only for a code known to
    // have one, as in the loop above.
    EXPECT_EQ(getIconGlyph(0), nullptr);
    EXPECT_EQ(getIconGlyph(32), nullptr);
    // The triangles point the way they say.
    EXPECT_LT(__builtin_popcount((*getIconGlyph(kIconMoreAbove))[5]),
              __builtin_popcount((*getIconGlyph(kIconMoreAbove))[8]));
    // The bit count of a row is its width in pixels: a triangle pointing down is wider at row 6
    // than at row 9, and one pointing up widens downwards.
    EXPECT_GT(__builtin_popcount((*getIconGlyph(kIconMoreBelow))[6]),
              __builtin_popcount((*getIconGlyph(kIconMoreBelow))[9]));
}

TEST_F(ScreenTest, GreyIconsAreThinnedOrGreyed) {
    g_graphics.current.bg = 7;
    g_graphics.current.mode = kDrawGrey;
    g_graphics.current.fg = 0;
    drawUiChar(kIconMoreAbove, 0, 0, 15); // in the grey colour
    // Recolouring could not show a difference when the foreground is already the grey, so the icon
    // is thinned to half its pixels instead.
    g_graphics.current.fg = g_graphics.greyColour;
    drawUiChar(kIconMoreAbove, 0, 20, 15); // already grey: every other pixel
    int greyFull = 0, greyThinned = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            // The comparison adds 0 or 1. The counts work only while the grey differs from
            // background 7; otherwise the blank pixels of the 128-pixel cell would be counted too.
            greyFull += screen().colourAt(x, y) == g_graphics.greyColour;
            greyThinned += screen().colourAt(20 + x, y) == g_graphics.greyColour;
        }
    EXPECT_EQ(greyFull, 20); // the whole triangle: 2 + 4 + 6 + 8 pixels
    EXPECT_EQ(greyThinned, 10);
}

TEST_F(ScreenTest, HighlightAttributeXorsTheCell) {
    g_graphics.current.fg = 0;
    g_graphics.current.bg = 7;
    drawStrAt(0, 100, 0, 0, " ", 0);
    drawStrAt(0, 100, 20, kUiAttrHighlight, " ", 0);
    EXPECT_EQ(screen().colourAt(3, 5), 7);
    // Here 0 ^ 7 = 7 and 7 ^ 7 = 0, so the blank turns into the foreground colour. A foreground
    // pixel would become 0 ^ 7 = 7, so the attribute swaps the two colours.
    EXPECT_EQ(screen().colourAt(3, 25), 7 ^ (0 ^ 7)) << "the background XOR foreground XOR background";
    EXPECT_EQ(screen().colourAt(9, 25), 7) << "only the character's own cell";
}

TEST_F(ScreenTest, NestedColourPushesRestoreOnTheLastPop) {
    g_graphics.current.fg = 12;
    g_graphics.current.bg = 3;
    // The outer push saves 12 and 3 and switches to the dialog colours; the inner one only deepens
    // the nesting. Only the pop matching the outer push restores, whatever was set in between.
    pushUiColors();
    pushUiColors();
    EXPECT_EQ(g_graphics.current.fg, kDialogFg);
    EXPECT_EQ(g_graphics.current.bg, kDialogBg);
    g_graphics.current.fg = 5; // drawn over meanwhile
    popUiColors();
    EXPECT_EQ(g_graphics.current.fg, 5) << "an inner pop restores nothing";
    popUiColors();
    EXPECT_EQ(g_graphics.current.fg, 12);
    EXPECT_EQ(g_graphics.current.bg, 3);
    popUiColors(); // one too many does nothing
    EXPECT_EQ(g_graphics.current.fg, 12);

    // The title bar colours are saved and restored separately from the push and pop pair, so they
    // also work with no push open.
    setTitleBarColors(true);
    EXPECT_EQ(g_graphics.current.fg, kTitleBarFg);
    EXPECT_EQ(g_graphics.current.bg, kTitleBarBg);
    setTitleBarColors(false);
    EXPECT_EQ(g_graphics.current.fg, 12);
}

TEST_F(ScreenTest, OnePlaneScreensKeepTheirColours) {
    start(640, 400, 1);
    g_graphics.current.fg = 1;
    g_graphics.current.bg = 0;
    // With one plane there are only colours 0 and 1, so the push and the title bar call leave the
    // current pair alone. The calls are still balanced as on a colour screen.
    pushUiColors();
    setTitleBarColors(true);
    EXPECT_EQ(g_graphics.current.fg, 1);
    EXPECT_EQ(g_graphics.current.bg, 0);
    setTitleBarColors(false);
    popUiColors();
}

TEST_F(ScreenTest, TitledBoxHasTitleBarAndHelpLine) {
    openTitledPopup(100, 100, 300, 200, "Title", "help");
    // The inside starts one pixel in from the corner at (100, 100), past the frame. The box is 100
    // high, so the separators are expected at rows 101 + 18 = 119 and 101 + 100 - 18 = 183.
    const int originX = 101, originY = 101;
    EXPECT_EQ(screen().colourAt(originX + 2, originY + 2), kTitleBarBg);
    EXPECT_EQ(screen().colourAt(originX + 2, originY + 18), kDialogFg) << "separator under the title";
    EXPECT_EQ(screen().colourAt(originX + 2, originY + 100 - 18), kDialogFg) << "separator over the help line";
    EXPECT_EQ(screen().colourAt(originX + 2, originY + 40), kDialogBg);
    closePopup();
}

} // namespace
} // namespace qel::test
