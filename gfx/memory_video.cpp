/*
 * Plays the part of a display driver in memory: open hands out a table whose slots, by way of
 * MemoryVideoSlots, call back into the object that the table's ctx points to. Drawing slots first
 * pass their DrawState to setGcClip, then add its origin to their coordinates and write 0xRRGGBB
 * values into target(), which is the window or, between openFullScreen and closeFullScreen, the
 * full-screen image. The clip outlives each call, so what a non-copy operation may touch depends
 * on the last copy-mode one before it. Screen saves live in a map beside the images and bypass the
 * clip.
 */
#include "gfx/memory_video.h"

#include "gfx/bitmap.h"
#include "gfx/palette.h"

#include <algorithm>
#include <cstdlib>

namespace qel {

namespace {
constexpr uint32_t kDepthMask = 0xFFFFFF; // all planes of a 24-bit display
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
} // namespace

const std::array<uint32_t, 16> MemoryVideo::kPcColours = kPaletteRgb;

// The table's slots: trampolines from the C-style table into the object in ctx.
struct MemoryVideoSlots {
    static MemoryVideo* self(void* ctx) { return static_cast<MemoryVideo*>(ctx); }
    static int close(void* ctx) { return self(ctx)->close(); }
    static int show(void* ctx) { return self(ctx)->show(); }
    static int endOutput(void*) { return 1; }
    static int point(void* ctx, const DrawState* st, int x, int y, int c) { return self(ctx)->point(st, x, y, c); }
    static int line(void* ctx, const DrawState* st, int x1, int y1, int x2, int y2, int c) {
        return self(ctx)->line(st, x1, y1, x2, y2, c);
    }
    static int fillRect(void* ctx, const DrawState* st, int x, int y, int w, int h, int c) {
        return self(ctx)->fillRect(st, x, y, w, h, c);
    }
    static int xorRect(void* ctx, const DrawState* st, int x, int y, int w, int h) {
        return self(ctx)->xorRect(st, x, y, w, h);
    }
    static int copyArea(void* ctx, const DrawState* st, int dx, int dy, int sx, int sy, int w, int h) {
        return self(ctx)->copyArea(st, dx, dy, sx, sy, w, h);
    }
    static int getImage(void*, const DrawState*, Bitmap*, int, int, int, int, int, int) { return 0; }
    static int putImage(void* ctx, const DrawState* st, const Bitmap* b, int dx, int dy, int sx, int sy, int w, int h) {
        return self(ctx)->putImage(st, b, dx, dy, sx, sy, w, h);
    }
    static int putPlane(void*, const DrawState*, const Bitmap*, int, int, int, int, int, int) { return 0; }
    static int reserved(void*) { return 0; }
    static int putBits(void* ctx, const DrawState* st, const uint8_t* bits, int x, int y, int w, int h) {
        return self(ctx)->putBits(st, bits, x, y, w, h);
    }
    static int setPointer(void*, int) { return 0; }
    static int movePointer(void* ctx, int x, int y) {
        self(ctx)->m_pointerX = x;
        self(ctx)->m_pointerY = y;
        return 0;
    }
    static int noPointer(void*) { return 0; }
    static int openFullScreen(void* ctx) { return self(ctx)->openFullScreen(); }
    static int closeFullScreen(void* ctx) { return self(ctx)->closeFullScreen(); }
};

// Only two depths exist: a planes value below 4 becomes 1 and anything from 4 up becomes 4, so 2
// gives the two-colour palette and 8 the sixteen-colour one.
MemoryVideo::MemoryVideo(int width, int height, int planes, int displayWidth, int displayHeight)
    : m_window(width, height, kBlack), m_planes(planes < 4 ? 1 : 4), m_displayWidth(displayWidth),
      m_displayHeight(displayHeight) {
    for (std::size_t c = 0; c < m_palette.size(); ++c)
        m_palette[c] = m_planes == 1 ? (c % 2 ? kBlack : kWhite) : kPcColours[c];
}

// The table keeps a bare pointer to this object, so the object must outlive the table's use. The
// row size in info is rounded up to whole bytes, 100 for a width of 800. The clip is reset, so
// drawing is unclipped until the first copy-mode operation.
const char* MemoryVideo::open(ScreenInfo* info, VideoDriverOps* ops) {
    *info = ScreenInfo{m_window.width, m_window.height, (m_window.width + 7) / 8, m_planes};
    using S = MemoryVideoSlots;
    *ops = VideoDriverOps{};
    ops->ctx = this;
    ops->vdClose = S::close;
    ops->vdShow = S::show;
    ops->vdEndOutput = S::endOutput;
    ops->vdPoint = S::point;
    ops->vdLine = S::line;
    ops->vdFillRect = S::fillRect;
    ops->vdXorRect = S::xorRect;
    ops->vdCopyArea = S::copyArea;
    ops->vdGetImage = S::getImage;
    ops->vdPutImage = S::putImage;
    ops->vdPutPlane = S::putPlane;
    ops->vdReserved = S::reserved;
    ops->vdPutBits = S::putBits;
    ops->vdSetPointer = S::setPointer;
    ops->vdMovePointer = S::movePointer;
    ops->vdHidePointer = S::noPointer;
    ops->vdShowPointer = S::noPointer;
    ops->vdOpenFullScreen = S::openFullScreen;
    ops->vdCloseFullScreen = S::closeFullScreen;
    m_open = true;
    m_clip = Clip{};
    return nullptr;
}

// A pixel made by xorRect need not be a palette entry, which gives -1. With one plane the answer
// is 0 for white and 1 for black, whichever number drew it.
int MemoryVideo::colourAt(int x, int y) const {
    if (!m_window.contains(x, y))
        return -1;
    uint32_t value = m_window.at(x, y);
    for (std::size_t c = 0; c < m_palette.size(); ++c)
        if (m_palette[c] == value)
            return static_cast<int>(c);
    return -1;
}

void MemoryVideo::clear(int colour) {
    std::fill(m_window.pixels.begin(), m_window.pixels.end(), pix(colour));
}

// Only the window changes: the full-screen image, the saved areas and the ScreenInfo already
// filled by open keep their old sizes.
void MemoryVideo::resize(int width, int height) {
    PixelImage resized(width, height, kBlack);
    for (int y = 0; y < std::min(height, m_window.height); ++y)
        for (int x = 0; x < std::min(width, m_window.width); ++x)
            resized.at(x, y) = m_window.at(x, y);
    m_window = std::move(resized);
}

// Pixels of the area that lie outside the target stay black in the copy, and a negative size gives
// an empty one. Ids count up from 1, which leaves 0 free for PopupEntry to mean that nothing was
// saved.
ScreenSave MemoryVideo::saveRect(int x, int y, int w, int h) {
    ScreenSave id = m_nextSave++;
    PixelImage area(w, h, kBlack);
    for (int row = 0; row < area.height; ++row)
        for (int col = 0; col < area.width; ++col)
            if (target().contains(x + col, y + row))
                area.at(col, row) = target().at(x + col, y + row);
    m_saved[id] = std::move(area);
    return id;
}

// Writes straight to the current target without the clip, so the area comes back whole whatever
// was drawn last. The save remains until freeRect or close and can be restored again; an unknown
// id does nothing.
void MemoryVideo::restoreRect(ScreenSave save, int x, int y, int w, int h) {
    auto found = m_saved.find(save);
    if (found == m_saved.end())
        return;
    const PixelImage& area = found->second;
    for (int row = 0; row < std::min(h, area.height); ++row)
        for (int col = 0; col < std::min(w, area.width); ++col)
            if (target().contains(x + col, y + row))
                target().at(x + col, y + row) = area.at(col, row);
}

void MemoryVideo::freeRect(ScreenSave save) {
    m_saved.erase(save);
}

// Like the X driver's one graphics context: a copy-mode operation sends its clip, the other
// modes draw under the clip last sent.
void MemoryVideo::setGcClip(const DrawState* st) {
    if (st->mode != kDrawCopy)
        return;
    m_clip.active = true;
    m_clip.x = st->originX + st->clipX;
    m_clip.y = st->originY + st->clipY;
    // A clip of zero or negative width or height still lets one column or row through: clipW 0 at
    // x 10 admits exactly x 10.
    m_clip.w = std::max(st->clipW, 1);
    m_clip.h = std::max(st->clipH, 1);
}

bool MemoryVideo::inClip(int x, int y) const {
    if (!m_clip.active)
        return true;
    return x >= m_clip.x && y >= m_clip.y && x < m_clip.x + m_clip.w && y < m_clip.y + m_clip.h;
}

void MemoryVideo::plot(int x, int y, uint32_t value) {
    PixelImage& image = target();
    if (image.contains(x, y) && inClip(x, y))
        image.at(x, y) = value & kDepthMask;
}

// The saved areas go, but the window's pixels stay readable through image(). m_nextSave is not
// reset, so an id from before cannot match a later save.
int MemoryVideo::close() {
    m_open = false;
    m_saved.clear();
    return 0;
}

int MemoryVideo::show() {
    m_shown = true;
    return 0;
}

int MemoryVideo::point(const DrawState* st, int x, int y, int colour) {
    setGcClip(st);
    plot(st->originX + x, st->originY + y, pix(colour));
    return 0;
}

// The zero-width line of the X server: Bresenham steps along the major axis, both end points
// drawn; where the ideal line passes exactly half-way between two pixels the minor step is taken
// early, in every direction (what Xvfb's frame buffer does).
int MemoryVideo::line(const DrawState* st, int x1, int y1, int x2, int y2, int colour) {
    setGcClip(st);
    x1 += st->originX;
    x2 += st->originX;
    y1 += st->originY;
    y2 += st->originY;
    int sx = x2 < x1 ? -1 : 1;
    int sy = y2 < y1 ? -1 : 1;
    int adx = std::abs(x2 - x1), ady = std::abs(y2 - y1);
    bool xMajor = adx > ady;
    int major = xMajor ? adx : ady;
    int minor = xMajor ? ady : adx;
    // From (0,0) to (4,2) e1 is 4, e2 is -4 and e starts at 0, so the tie takes a minor step at
    // once: (0,0), (1,1), (2,1), (3,2), (4,2). Drawn from the other end it gives (4,2), (3,1),
    // (2,1), (1,0), (0,0), so the order of the end points matters.
    int e1 = minor * 2;
    int e2 = e1 - major * 2;
    int e = e1 - major;
    uint32_t value = pix(colour);
    int x = x1, y = y1;
    for (int i = 0; i <= major; ++i) {
        plot(x, y, value);
        if (xMajor)
            x += sx;
        else
            y += sy;
        if (e >= 0) {
            if (xMajor)
                y += sy;
            else
                x += sx;
            e += e2;
        } else {
            e += e1;
        }
    }
    return 0;
}

int MemoryVideo::fillRect(const DrawState* st, int x, int y, int w, int h, int colour) {
    setGcClip(st);
    uint32_t value = pix(colour);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            plot(st->originX + x + col, st->originY + y + row, value);
    return 0;
}

int MemoryVideo::xorRect(const DrawState* st, int x, int y, int w, int h) {
    setGcClip(st);
    // Applying the same flip twice restores the area, as long as fg, bg and the clip are the same
    // both times. With colours 15 and 0 it is 0xFFFFFF and swaps black and white.
    uint32_t flip = pix(st->fg) ^ pix(st->bg);
    PixelImage& image = target();
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            int px = st->originX + x + col, py = st->originY + y + row;
            if (image.contains(px, py) && inClip(px, py))
                image.at(px, py) = (image.at(px, py) ^ flip) & kDepthMask;
        }
    return 0;
}

int MemoryVideo::copyArea(const DrawState* st, int dstX, int dstY, int srcX, int srcY, int w, int h) {
    setGcClip(st);
    PixelImage& image = target();
    const PixelImage source = image; // overlapping scrolls read the old pixels
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            int sx = st->originX + srcX + col, sy = st->originY + srcY + row;
            // Source pixels outside the image leave their destination as it was; the clip limits
            // only the destination.
            if (source.contains(sx, sy))
                plot(st->originX + dstX + col, st->originY + dstY + row, source.at(sx, sy));
        }
    return 0;
}

int MemoryVideo::putImage(const DrawState* st, const Bitmap* bitmap, int dstX, int dstY, int srcX, int srcY, int w,
                          int h) {
    // A null bitmap returns before setGcClip, so the clip last sent stays in force.
    if (!bitmap)
        return 0;
    setGcClip(st);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            int bx = srcX + col, by = srcY + row;
            if (bx < 0 || by < 0 || bx >= bitmap->width || by >= bitmap->height)
                continue;
            plot(st->originX + dstX + col, st->originY + dstY + row, pix(bitmapPixel(bitmap, bx, by)));
        }
    return 0;
}

int MemoryVideo::putBits(const DrawState* st, const uint8_t* bits, int x, int y, int w, int h) {
    if (!bits || w <= 0 || h <= 0)
        return 0;
    setGcClip(st);
    PixelImage& image = target();
    const uint32_t fg = pix(st->fg), bg = pix(st->bg);
    const bool transparent = st->mode == kDrawTransparent;
    const int bytesPerRow = (w + 7) / 8;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            int px = st->originX + x + col, py = st->originY + y + row;
            if (!image.contains(px, py) || !inClip(px, py))
                continue;
            // Rows start on byte boundaries with the leftmost pixel in the top bit: for w 12, row
            // 2, column 10 is in byte 2 * 2 + 1 = 5, shifted right by 5.
            bool set = bits[row * bytesPerRow + col / 8] >> (7 - col % 8) & 1;
            uint32_t& dst = image.at(px, py);
            uint32_t src = set ? fg : bg;
            // On two colours the transparent mode is a raster operation in which 0-bits take part
            // with bg: they leave the pixel alone when bg is the opposite of fg, but with both
            // white the whole box turns white.
            if (!transparent)
                dst = src;
            else if (m_planes >= 4)
                dst = set ? fg : dst; // the OR pass then the AND pass leave 0-bits alone
            else if (fg != 0)
                dst = (dst | src) & kDepthMask;
            else
                dst = dst & src;
        }
    return 0;
}

// Starts from a fresh black image each time and leaves m_window untouched, so the window is as it
// was when closeFullScreen switches the target back.
int MemoryVideo::openFullScreen() {
    m_fullScreen = PixelImage(m_displayWidth, m_displayHeight, kBlack);
    m_drawingFullScreen = true;
    return 1;
}

int MemoryVideo::closeFullScreen() {
    m_drawingFullScreen = false;
    return 0;
}

} // namespace qel
