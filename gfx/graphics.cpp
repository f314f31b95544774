/*
 * Holds the one graphics state and passes drawing on to the table of driver operations.
 * Coordinates are relative to the origin in `current`, which the viewport functions set and the
 * push and pop functions save and restore; `docViewport` keeps the outer limit that setDocClip
 * cuts against. While the hit-test pass is active, the vd drawing calls and the viewport changes
 * do nothing. openVideo has to succeed before startVideo, which takes the full-screen state from
 * the size found there.
 */
#include "gfx/graphics.h"

#include "gfx/null_drivers.h"

#include <algorithm>

namespace qel {

namespace {

// The operation table is filled with no-ops from the start, so the vd calls can go through it
// without a null test before a display is opened.
GraphicsState makeInitialState() {
    GraphicsState state;
    state.frontEnd = windowlessFrontEnd();
    fillNullVideoOps(&state.video);
    return state;
}

// The hit-test pass walks the drawing code without drawing: the state must not move under it and
// nothing reaches the screen.
bool stateFrozen() {
    return g_graphics.hitTestActive;
}

VideoDriverOps& video() {
    return g_graphics.video;
}

} // namespace

GraphicsState g_graphics = makeInitialState();

void resetGraphicsState() {
    g_graphics = makeInitialState();
}

// Remembers whether this guard did the switching. One made while the line is already shown changes
// nothing, so its end does not hide the line under an outer guard.
StatusLineShown::StatusLineShown() : m_switched(!g_graphics.statusLineShown) {
    if (m_switched) {
        g_graphics.statusLineShown = true;
        // On a 480-row screen the shown line starts at row 465. The destructor puts the top at
        // 481, below the screen, where no row can reach it.
        g_graphics.statusLineTop = g_graphics.screen.height - 15;
    }
}

StatusLineShown::~StatusLineShown() {
    if (m_switched) {
        g_graphics.statusLineShown = false;
        g_graphics.statusLineTop = g_graphics.screen.height + 1;
    }
}

void setFrontEnd(const FrontEnd& frontEnd) {
    g_graphics.frontEnd = frontEnd;
}

const char* openVideo() {
    GraphicsState& g = g_graphics;
    if (!g.frontEnd.openVideo)
        return "no display driver";
    // On an error the function leaves before videoOpen is set, so closeVideo and the services that
    // test the flag stay inactive.
    if (const char* error = g.frontEnd.openVideo(g.frontEnd.videoCtx, &g.screen, &g.video))
        return error;
    g.videoOpen = true;
    // Worked out only now because the height is known once the front end has filled the screen
    // description.
    g.statusLineTop = g.statusLineShown ? g.screen.height - 15 : g.screen.height + 1;
    return nullptr;
}

void closeVideo() {
    GraphicsState& g = g_graphics;
    if (!g.videoOpen)
        return;
    // The driver is closed while its table and context are still in place. The no-ops that replace
    // them then take later drawing calls.
    g.video.vdClose(g.video.ctx);
    fillNullVideoOps(&g.video);
    g.videoOpen = false;
}

void startVideo() {
    GraphicsState& g = g_graphics;
    DrawState& d = g.defaultState;
    d.originX = d.originY = 0;
    d.clipX = d.clipY = 0;
    d.clipW = g.screen.width;
    d.clipH = g.screen.height;
    d.mode = kDrawCopy;
    g.video.vdShow(g.video.ctx);
    resetScreen(true);
}

int stopVideo() {
    return g_graphics.video.vdEndOutput(g_graphics.video.ctx);
}

void resetScreen(bool clear) {
    GraphicsState& g = g_graphics;
    // The default state becomes current before the fill, so that the clearing covers the whole
    // screen and not the last viewport.
    g.current = g.defaultState;
    if (clear)
        vdFillRect(0, 0, g.screen.width, g.screen.height, g.current.bg);
    setWindowBg(g.current.bg);
}

void setDrawClip(int x, int y, int w, int h) {
    DrawState& c = g_graphics.current;
    c.clipX = x;
    c.clipY = y;
    c.clipW = w;
    c.clipH = h;
}

void setViewport(int x, int y, int w, int h) {
    if (stateFrozen())
        return;
    DrawState& c = g_graphics.current;
    c.originX = x;
    c.originY = y;
    setDrawClip(0, 0, w, h);
}

void setDocViewport(int x, int y, int w, int h) {
    if (stateFrozen())
        return;
    GraphicsState& g = g_graphics;
    // The corner is moved onto the screen first because the size limits below are measured from
    // it: at x 100 on a 640-pixel screen the width is at most 540. Output modes other than screen
    // and preview keep the size asked for.
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (g.outputMode == kOutputScreen || g.outputMode == kOutputPreview) {
        w = std::min(w, g.screen.width - x);
        h = std::min(h, g.screen.height - y);
        if (g.outputMode == kOutputPreview)
            h -= 17; // the preview's bottom line
    }
    setViewport(x, y, w, h);
    // Recorded with its origin and clip as the limit for later setDocClip calls.
    g.docViewport = g.current;
}

void setDocClip(int x, int y, int w, int h) {
    if (stateFrozen())
        return;
    DrawState& c = g_graphics.current;
    const DrawState& v = g_graphics.docViewport;
    // The edges are compared in screen coordinates and turned back afterwards. With the origin at
    // 100, a request of x -30 and width 100 covers 70 to 170; a document viewport from 80 to 280
    // cuts it to 80 to 170, stored as clip x -20 and width 90. Where the two do not overlap, the
    // size becomes 0.
    int left = std::max(c.originX + x, v.originX + v.clipX);
    int top = std::max(c.originY + y, v.originY + v.clipY);
    int right = std::min(c.originX + x + w, v.originX + v.clipX + v.clipW);
    int bottom = std::min(c.originY + y + h, v.originY + v.clipY + v.clipH);
    setDrawClip(left - c.originX, top - c.originY, std::max(right - left, 0), std::max(bottom - top, 0));
}

void shiftViewport(int dx, int dy, int w, int h) {
    if (stateFrozen())
        return;
    // The origin has to move before setDocClip, which reads it. The new clip is cut against the
    // document viewport and not the previous clip, so repeated shifts do not narrow it step by
    // step.
    g_graphics.current.originX += dx;
    g_graphics.current.originY += dy;
    setDocClip(0, 0, w, h);
}

void narrowClipRows(int top, int height) {
    DrawState& c = g_graphics.current;
    int newTop = std::max(top, c.clipY);
    int newBottom = std::min(top + height - 1, c.clipY + c.clipH);
    c.clipY = newTop;
    c.clipH = std::max(newBottom - newTop + 1, 0);
}

// Callers pair every push with one pop and never nest deeper than the stack; a push beyond it is
// dropped rather than written past the end, and its pop then restores the deepest saved state.
void pushDrawCtx() {
    if (stateFrozen())
        return;
    GraphicsState& g = g_graphics;
    if (g.depth < kDrawStackDepth)
        g.stack[g.depth++] = g.current;
}

void pushScreenCtx() {
    if (stateFrozen())
        return;
    // The caller's state is saved before it is replaced, so popDrawCtx brings it back.
    pushDrawCtx();
    g_graphics.current = g_graphics.defaultState;
}

// Hands v back unchanged, so a caller can restore the state and return its result in one
// expression. Push and pop both do nothing while the state is frozen, which keeps pairs balanced
// as long as the hit-test flag does not change between them.
int popDrawCtx(int v) {
    if (stateFrozen())
        return v;
    GraphicsState& g = g_graphics;
    if (g.depth > 0)
        g.current = g.stack[--g.depth];
    return v;
}

void saveDocViewport(DrawState* out) {
    if (out)
        *out = g_graphics.docViewport;
}

void restoreDocViewport(const DrawState* in) {
    if (in)
        g_graphics.docViewport = *in;
}

// The caller owns the result and frees it with freeBitmap; it is null when no bitmap could be
// made. x and y are relative to the current origin.
Bitmap* grabScreenImage(int x, int y, int w, int h) {
    Bitmap* bitmap = newBitmap(kBitmapSeparatePlanes, w, h, g_graphics.screen.planes);
    if (bitmap)
        video().vdGetImage(video().ctx, &g_graphics.current, bitmap, 0, 0, x, y, w, h);
    return bitmap;
}

namespace {
void putPlaneThrough(const DrawState& state, int x, int y, int w, int h, const uint8_t* bits) {
    Bitmap plane = onePlaneView(bits, w, h);
    video().vdPutPlane(video().ctx, &state, &plane, 0, 0, x, y, w, h);
}
} // namespace

void putPlaneImage(int x, int y, int w, int h, const uint8_t* bits) {
    putPlaneThrough(g_graphics.current, x, y, w, h, bits);
}

void putMaskedPlaneImage(int x, int y, int w, int h, const uint8_t* bits) {
    // The colours are changed in a copy, so the current state keeps its background.
    DrawState state = g_graphics.current;
    state.bg = state.fg;
    putPlaneThrough(state, x, y, w, h, bits);
}

void drawRect(int x, int y, int w, int h, int colour) {
    // The outline stays inside w x h: x 10 and width 5 cover columns 10 to 14.
    vdLine(x, y, x + w - 1, y, colour);
    vdLine(x, y, x, y + h - 1, colour);
    vdLine(x + w - 1, y, x + w - 1, y + h - 1, colour);
    vdLine(x, y + h - 1, x + w - 1, y + h - 1, colour);
}

void drawShadowRect(int x, int y, int w, int h, int colour) {
    drawRect(x, y, w, h, colour);
    // The shadow lies one row below and one column right of the box, so the whole figure takes (w
    // + 1) x (h + 1) pixels; anyone saving or clearing the area has to count them.
    vdLine(x + 1, y + h, x + w, y + h, colour);
    vdLine(x + w, y + 1, x + w, y + h, colour);
}

void scrollViewRows(int fromY, int toY) {
    GraphicsState& g = g_graphics;
    if (g.macroRepeating)
        return;
    // Raised to at least 1 because it is used as a divisor.
    int units = std::max(g.unitsPerPixel, 1);
    int from = fromY / units;
    int to = toY / units;
    // The larger of the two rows limits the copy, so neither source nor target runs past the clip:
    // with a clip height of 400, moving row 40 to 0 copies 360 rows. The rows uncovered by the
    // move are not repainted here.
    int height = g.current.clipH - std::max(from, to);
    if (height <= 0)
        return;
    vdCopyArea(0, to, 0, from, g.current.clipW, height);
}

void fillDocRect(int x, int y, int w, int h, int colour) {
    GraphicsState& g = g_graphics;
    if (g.lineBandOpen)
        return;
    int units = std::max(g.unitsPerPixel, 1);
    int left = x / units;
    int top = y / units;
    // Both edges are divided, not the size, so that neighbours meet. At 4 units per pixel, x 5
    // with width 6 fills column 1 and the next, x 11 with width 6, fills columns 2 and 3; dividing
    // the width 6 alone would give 1 and leave a gap.
    vdFillRect(left, top, (x + w) / units - left, (y + h) / units - top, colour);
}

int vdPoint(int x, int y, int colour) {
    if (stateFrozen())
        return 0;
    return video().vdPoint(video().ctx, &g_graphics.current, x, y, colour);
}

int vdLine(int x1, int y1, int x2, int y2, int colour) {
    if (stateFrozen())
        return 0;
    return video().vdLine(video().ctx, &g_graphics.current, x1, y1, x2, y2, colour);
}

int vdFillRect(int x, int y, int w, int h, int colour) {
    if (stateFrozen())
        return 0;
    return video().vdFillRect(video().ctx, &g_graphics.current, x, y, w, h, colour);
}

int vdXorRect(int x, int y, int w, int h) {
    if (stateFrozen())
        return 0;
    return video().vdXorRect(video().ctx, &g_graphics.current, x, y, w, h);
}

int vdCopyArea(int dstX, int dstY, int srcX, int srcY, int w, int h) {
    if (stateFrozen())
        return 0;
    return video().vdCopyArea(video().ctx, &g_graphics.current, dstX, dstY, srcX, srcY, w, h);
}

int vdPutImage(const Bitmap* bitmap, int dstX, int dstY, int srcX, int srcY, int w, int h) {
    if (stateFrozen())
        return 0;
    return video().vdPutImage(video().ctx, &g_graphics.current, bitmap, dstX, dstY, srcX, srcY, w, h);
}

int vdPutBits(const uint8_t* bits, int x, int y, int w, int h) {
    if (stateFrozen())
        return 0;
    return video().vdPutBits(video().ctx, &g_graphics.current, bits, x, y, w, h);
}

// The pointer calls take no drawing state and skip the frozen test, so they reach the driver
// during a hit-test pass as well.
int vdSetPointer(int shape) {
    return video().vdSetPointer(video().ctx, shape);
}

int vdMovePointer(int x, int y) {
    return video().vdMovePointer(video().ctx, x, y);
}

int vdHidePointer() {
    return video().vdHidePointer(video().ctx);
}

int vdShowPointer() {
    return video().vdShowPointer(video().ctx);
}

void setWindowBg(int colour) {
    const FrontEnd& f = g_graphics.frontEnd;
    if (g_graphics.videoOpen && f.setWindowBg)
        f.setWindowBg(f.videoCtx, colour);
}

void ringBell(int volume) {
    const FrontEnd& f = g_graphics.frontEnd;
    if (g_graphics.videoOpen && f.ringBell)
        f.ringBell(f.videoCtx, volume);
}

bool showEpsPicture(const EpsShowRequest& request) {
    const FrontEnd& f = g_graphics.frontEnd;
    return g_graphics.videoOpen && f.showEps && f.showEps(f.videoCtx, request) != 0;
}

bool windowManagerCompatible() {
    const FrontEnd& f = g_graphics.frontEnd;
    return !f.windowManagerCompatible || f.windowManagerCompatible(f.videoCtx) != 0;
}

ScreenSave saveScreenRect(int x, int y, int w, int h) {
    const FrontEnd& f = g_graphics.frontEnd;
    // The 0 returned without a display or hook means no saved area, and restoreScreenRect and
    // freeScreenRect both ignore it.
    return g_graphics.videoOpen && f.saveScreenRect ? f.saveScreenRect(f.videoCtx, x, y, w, h) : 0;
}

void restoreScreenRect(ScreenSave save, int x, int y, int w, int h) {
    const FrontEnd& f = g_graphics.frontEnd;
    if (save && g_graphics.videoOpen && f.restoreScreenRect)
        f.restoreScreenRect(f.videoCtx, save, x, y, w, h);
}

void freeScreenRect(ScreenSave save) {
    const FrontEnd& f = g_graphics.frontEnd;
    // Unlike saving and restoring, this does not ask for an open display, so an area can still be
    // given back after closeVideo.
    if (save && f.freeScreenRect)
        f.freeScreenRect(f.videoCtx, save);
}

int copyBackExposed() {
    const FrontEnd& f = g_graphics.frontEnd;
    return g_graphics.videoOpen && f.copyBackExposed ? f.copyBackExposed(f.videoCtx) : 0;
}

void resizeScreen(int width, int height) {
    ScreenInfo& screen = g_graphics.screen;
    // The description is updated before the hook runs, because the front end expects to find the
    // new size there.
    screen.width = width;
    screen.height = height;
    screen.bytesPerRow = (width + 7) / 8;
    const FrontEnd& f = g_graphics.frontEnd;
    if (f.resizeScreen)
        f.resizeScreen(f.videoCtx, width, height);
}

} // namespace qel
