/*
 * Carries out the drawing operations of the video driver with Xlib, sending each to the current
 * target window and again to the backing pixmap, so that exposed parts can later be restored by a
 * copy. Coordinates come in relative to the origin in DrawState and are shifted here, except in
 * saving and restoring a screen rectangle. The operations share drawGC, so one that changes its
 * raster function sets it back to GXcopy. Saved rectangles travel through copyGC, which gets no
 * clip here.
 */
#include "base/error_state.h"
#include "ui/x11/x_front_end.h"
#include "ui/x11/x_settings.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>

namespace qel {

namespace {

// The X pixel value of colour number 0-15.
unsigned long palettePixel(int colour) {
    // The mask keeps the index inside the table for any int: 17 gives colour 1 and -1 gives 15.
    return g_xFrontEnd.palette[static_cast<std::size_t>(colour & 15)];
}

// Every drawing slot sends its clip first, in copy mode only: in the other modes the clip of the
// last copy-mode operation stays in force.
void setGcClip(const DrawState* st, GC gc) {
    if (st->mode != kDrawCopy)
        return;
    XRectangle rect;
    rect.x = static_cast<short>(st->originX + st->clipX);
    rect.y = static_cast<short>(st->originY + st->clipY);
    // An empty clip still leaves one pixel open. Without the lower bound a width of -1 would turn
    // into 65535 in the unsigned field and open the clip wide.
    rect.width = static_cast<unsigned short>(std::max(st->clipW, 1));
    rect.height = static_cast<unsigned short>(std::max(st->clipH, 1));
    XSetClipRectangles(g_xFrontEnd.display, gc, 0, 0, &rect, 1, Unsorted);
}

// Drawing must not leave an X error behind: the state found on entry is put back on exit.
class ErrorStateKeeper {
public:
    ErrorStateKeeper() : m_code(g_errorState.code) {}
    ~ErrorStateKeeper() { g_errorState.code = m_code; }
    ErrorStateKeeper(const ErrorStateKeeper&) = delete;
    ErrorStateKeeper& operator=(const ErrorStateKeeper&) = delete;
    // An operation that wants to report an error must go through here: a code written straight to
    // g_errorState would be undone by the destructor.
    void fail(int code) { m_code = code; }

private:
    int m_code;
};

// The pixmap is 0 when none exists, and drawing then goes to the window alone. Colours, clip and
// function are set once in the GC before the call and serve both drawables.
template <typename Draw>
void onBothDrawables(Draw draw) {
    draw(g_xFrontEnd.targetWindow);
    if (g_xFrontEnd.backingPixmap)
        draw(g_xFrontEnd.backingPixmap);
}

int xPoint(void*, const DrawState* st, int x, int y, int colour) {
    ErrorStateKeeper keep;
    setGcClip(st, g_xFrontEnd.drawGC);
    XSetForeground(g_xFrontEnd.display, g_xFrontEnd.drawGC, palettePixel(colour));
    onBothDrawables(
        [&](Drawable d) { XDrawPoint(g_xFrontEnd.display, d, g_xFrontEnd.drawGC, st->originX + x, st->originY + y); });
    return 0;
}

int xLine(void*, const DrawState* st, int x1, int y1, int x2, int y2, int colour) {
    ErrorStateKeeper keep;
    setGcClip(st, g_xFrontEnd.drawGC);
    XSetForeground(g_xFrontEnd.display, g_xFrontEnd.drawGC, palettePixel(colour));
    onBothDrawables([&](Drawable d) {
        XDrawLine(g_xFrontEnd.display, d, g_xFrontEnd.drawGC, st->originX + x1, st->originY + y1, st->originX + x2,
                  st->originY + y2);
    });
    return 0;
}

// Sizes of 0 or less are empty rectangles; X would read them as huge unsigned sizes.
int xFillRect(void*, const DrawState* st, int x, int y, int w, int h, int colour) {
    ErrorStateKeeper keep;
    // The clip is sent before the test for an empty rectangle, because later operations in other
    // modes rely on it even when this one draws nothing.
    setGcClip(st, g_xFrontEnd.drawGC);
    if (w <= 0 || h <= 0)
        return 0;
    XSetForeground(g_xFrontEnd.display, g_xFrontEnd.drawGC, palettePixel(colour));
    onBothDrawables([&](Drawable d) {
        XFillRectangle(g_xFrontEnd.display, d, g_xFrontEnd.drawGC, st->originX + x, st->originY + y,
                       static_cast<unsigned>(w), static_cast<unsigned>(h));
    });
    return 0;
}

// Swaps foreground and background inside the rectangle, and a second call restores it. With pixels
// 7 and 1 the xor value is 6: 7 ^ 6 = 1 and 1 ^ 6 = 7. Other pixels change too, but also come back
// the second time.
int xXorRect(void*, const DrawState* st, int x, int y, int w, int h) {
    ErrorStateKeeper keep;
    setGcClip(st, g_xFrontEnd.drawGC);
    if (w <= 0 || h <= 0)
        return 0;
    XSetFunction(g_xFrontEnd.display, g_xFrontEnd.drawGC, GXxor);
    XSetForeground(g_xFrontEnd.display, g_xFrontEnd.drawGC, palettePixel(st->fg) ^ palettePixel(st->bg));
    onBothDrawables([&](Drawable d) {
        XFillRectangle(g_xFrontEnd.display, d, g_xFrontEnd.drawGC, st->originX + x, st->originY + y,
                       static_cast<unsigned>(w), static_cast<unsigned>(h));
    });
    // Left at GXxor, the shared GC would make the next fill or line invert instead of paint.
    XSetFunction(g_xFrontEnd.display, g_xFrontEnd.drawGC, GXcopy);
    return 0;
}

int xCopyArea(void*, const DrawState* st, int dstX, int dstY, int srcX, int srcY, int w, int h) {
    ErrorStateKeeper keep;
    setGcClip(st, g_xFrontEnd.drawGC);
    if (w <= 0 || h <= 0)
        return 0;
    // Each drawable copies from itself. The pixmap therefore stays right even where the source is
    // covered in the window. X handles overlapping source and destination, so no order of copying
    // has to be chosen.
    onBothDrawables([&](Drawable d) {
        XCopyArea(g_xFrontEnd.display, d, d, g_xFrontEnd.drawGC, st->originX + srcX, st->originY + srcY,
                  static_cast<unsigned>(w), static_cast<unsigned>(h), st->originX + dstX, st->originY + dstY);
    });
    return 0;
}

int xPutImage(void*, const DrawState* st, const Bitmap* bitmap, int dstX, int dstY, int srcX, int srcY, int w, int h) {
    ErrorStateKeeper keep;
    setGcClip(st, g_xFrontEnd.drawGC);
    // A negative source position is refused outright, not trimmed. At the other end the size is
    // cut: from a bitmap 100 wide, srcX = 90 and w = 20 leave w = 10, and a srcX beyond the edge
    // leaves nothing.
    if (!bitmap || srcX < 0 || srcY < 0)
        return 0;
    // Only the part the bitmap holds is read.
    w = std::min(w, bitmap->width - srcX);
    h = std::min(h, bitmap->height - srcY);
    if (w <= 0 || h <= 0)
        return 0;
    XFrontEndState& s = g_xFrontEnd;
    // The image is created without data and with 0 bytes per line, so that Xlib works out the row
    // length for this depth; the buffer is then sized from that.
    XImage* image = XCreateImage(s.display, s.visual, static_cast<unsigned>(s.depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(w), static_cast<unsigned>(h), 8, 0);
    if (!image) {
        keep.fail(kErrOutOfMemory);
        return 0;
    }
    image->data =
        static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(h)));
    if (!image->data) {
        XDestroyImage(image);
        keep.fail(kErrOutOfMemory);
        return 0;
    }
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            XPutPixel(image, i, j, palettePixel(bitmapPixel(bitmap, srcX + i, srcY + j)));
    // The pixels are converted once and sent twice. XPutImage has taken its copy by the time it
    // returns, so the image can be destroyed right after.
    onBothDrawables([&](Drawable d) {
        XPutImage(s.display, d, s.drawGC, image, 0, 0, st->originX + dstX, st->originY + dstY, static_cast<unsigned>(w),
                  static_cast<unsigned>(h));
    });
    XDestroyImage(image);
    return 0;
}

// Wraps the caller's bits without copying them, so they must outlive the image. Rows are padded to
// whole bytes: a width of 10 takes 2 bytes.
XImage* bitsImage(const uint8_t* bits, int w, int h) {
    XImage* image = XCreateImage(g_xFrontEnd.display, g_xFrontEnd.visual, 1, XYBitmap, 0,
                                 reinterpret_cast<char*>(const_cast<uint8_t*>(bits)), static_cast<unsigned>(w),
                                 static_cast<unsigned>(h), 8, (w + 7) / 8);
    if (image) {
        // XCreateImage takes the bit order from the display; these bits always have the leftmost
        // pixel in the high bit (0x80), so the order is set by hand.
        image->byte_order = MSBFirst;
        image->bitmap_bit_order = MSBFirst;
    }
    return image;
}

void putBitsImage(const DrawState* st, XImage* image, int x, int y, int w, int h) {
    onBothDrawables([&](Drawable d) {
        XPutImage(g_xFrontEnd.display, d, g_xFrontEnd.drawGC, image, 0, 0, st->originX + x, st->originY + y,
                  static_cast<unsigned>(w), static_cast<unsigned>(h));
    });
}

// Takes the place of XDestroyImage, which would free the bits as well.
void freeBitsImage(XImage* image) {
    image->data = nullptr; // the bits stay the caller's
    XFree(image);
}

// On a colour screen: the 1-bits in the foreground colour and, unless transparent, the 0-bits in
// the background colour.
void putColourBits(const DrawState* st, XImage* image, int x, int y, int w, int h) {
    Display* d = g_xFrontEnd.display;
    GC gc = g_xFrontEnd.drawGC;
    XSetForeground(d, gc, palettePixel(st->fg));
    XSetBackground(d, gc, palettePixel(st->bg));
    if (st->mode == kDrawTransparent) {
        // Transparent drawing takes two passes. Or-ing with all ones turns the pixels under 1-bits
        // into all ones and leaves those under 0-bits alone (or with 0). And-ing then brings the
        // former to the foreground, while and with all ones again spares the latter. Pixel
        // 0x123456 under a 1-bit becomes all ones, then the foreground value.
        XSetState(d, gc, ~0ul, 0, GXor, AllPlanes);
        putBitsImage(st, image, x, y, w, h);
        XSetState(d, gc, palettePixel(st->fg), ~0ul, GXand, AllPlanes);
        putBitsImage(st, image, x, y, w, h);
        // Brings the GC back to copy mode with the real colours after the artificial values of the
        // two passes.
        XSetState(d, gc, palettePixel(st->fg), palettePixel(st->bg), GXcopy, AllPlanes);
    } else {
        putBitsImage(st, image, x, y, w, h);
    }
}

// On a two-colour screen a transparent image is or-ed in over a foreground pixel other than 0,
// and-ed in over 0.
void putTwoColourBits(const DrawState* st, XImage* image, int x, int y, int w, int h) {
    int function = GXcopy;
    if (st->mode == kDrawTransparent)
        function = palettePixel(st->fg) != 0 ? GXor : GXand;
    XSetState(g_xFrontEnd.display, g_xFrontEnd.drawGC, palettePixel(st->fg), palettePixel(st->bg), function, AllPlanes);
    putBitsImage(st, image, x, y, w, h);
    XSetFunction(g_xFrontEnd.display, g_xFrontEnd.drawGC, GXcopy);
}

int xPutBits(void*, const DrawState* st, const uint8_t* bits, int x, int y, int w, int h) {
    ErrorStateKeeper keep;
    setGcClip(st, g_xFrontEnd.drawGC);
    if (!bits || w <= 0 || h <= 0)
        return 0;
    XImage* image = bitsImage(bits, w, h);
    if (!image) {
        keep.fail(kErrOutOfMemory);
        return 0;
    }
    // The same limit as in initPalette: below a depth of 4 the palette holds nothing but the black
    // and white pixels.
    if (g_xFrontEnd.depth >= 4)
        putColourBits(st, image, x, y, w, h);
    else
        putTwoColourBits(st, image, x, y, w, h);
    freeBitsImage(image);
    return 0;
}

} // namespace

void fillXDrawingOps(VideoDriverOps* ops) {
    ops->vdPoint = xPoint;
    ops->vdLine = xLine;
    ops->vdFillRect = xFillRect;
    ops->vdXorRect = xXorRect;
    ops->vdCopyArea = xCopyArea;
    ops->vdPutImage = xPutImage;
    ops->vdPutBits = xPutBits;
}

// The pixmap must have the depth of the window, or XCopyArea fails with BadMatch. Unlike the
// driver's operations it does not preserve the error state.
void blitPixmap(const DrawState* st, Pixmap pixmap, int dstX, int dstY, int srcX, int srcY, int w, int h) {
    XFrontEndState& s = g_xFrontEnd;
    if (!s.display || !pixmap || w <= 0 || h <= 0)
        return;
    setGcClip(st, s.drawGC);
    int x = st->originX + dstX, y = st->originY + dstY;
    // The test is on the destination's top left corner after the origin is added: outside the
    // screen, the whole copy is dropped; inside, X cuts off what sticks out to the right or below.
    if (x < 0 || y < 0 || x >= g_xSettings.width || y >= g_xSettings.height)
        return;
    onBothDrawables([&](Drawable d) {
        XCopyArea(s.display, pixmap, d, s.drawGC, srcX, srcY, static_cast<unsigned>(w), static_cast<unsigned>(h), x, y);
    });
}

// The caller owns the result and gives it back through xFreeScreenRect. x and y are window
// coordinates without origin; an empty rectangle gives 0, which restoring and freeing accept.
Pixmap xSaveScreenRect(int x, int y, int w, int h) {
    XFrontEndState& s = g_xFrontEnd;
    if (!s.display || w <= 0 || h <= 0)
        return 0;
    Pixmap pixmap = XCreatePixmap(s.display, s.root, static_cast<unsigned>(w), static_cast<unsigned>(h),
                                  static_cast<unsigned>(s.depth));
    XCopyArea(s.display, s.targetWindow, pixmap, s.copyGC, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
              0);
    return pixmap;
}

void xRestoreScreenRect(Pixmap pixmap, int x, int y, int w, int h) {
    XFrontEndState& s = g_xFrontEnd;
    if (!s.display || !pixmap || w <= 0 || h <= 0)
        return;
    // The picture goes back to the pixmap as well; otherwise the next exposure would bring back
    // what had covered it.
    onBothDrawables([&](Drawable d) {
        XCopyArea(s.display, pixmap, d, s.copyGC, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), x, y);
    });
}

void xFreeScreenRect(Pixmap pixmap) {
    if (g_xFrontEnd.display && pixmap)
        XFreePixmap(g_xFrontEnd.display, pixmap);
}

// Affects only what the server paints by itself from now on, in cleared or newly exposed areas;
// what is on the screen stays as it is.
void xSetWindowBg(int colour) {
    if (g_xFrontEnd.display)
        XSetWindowBackground(g_xFrontEnd.display, g_xFrontEnd.mainWindow, palettePixel(colour));
}

} // namespace qel
