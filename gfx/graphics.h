// The graphics layer over the video driver table: the chosen front end, the screen description,
// the current drawing state with its stack of saved states and the document viewport, and the
// drawing helpers the toolkit, the renderer and the mouse code share.
#pragma once

#include "gfx/bitmap.h"
#include "gfx/driver_ops.h"
#include "gfx/rect.h"

#include <array>

namespace qel {

inline constexpr int kDrawStackDepth = 15;
inline constexpr int kDefaultUnitsPerPixel = 15; // document units per pixel at 100 %

enum OutputMode : int { kOutputScreen = 0, kOutputPreview = 1 };

struct GraphicsState {
    FrontEnd frontEnd; // window-less until start-up chooses one
    ScreenInfo screen;
    VideoDriverOps video;
    bool videoOpen = false;
    DrawState defaultState; // full screen; fg and bg follow the colour settings
    DrawState current;      // what every caller draws through
    std::array<DrawState, kDrawStackDepth> stack{};
    int depth = 0;
    DrawState docViewport; // the state when the document area was last set
    int statusLineTop = 0;

    // Written by their owners, read here:
    bool statusLineShown = true;               // display option of the settings; read by openVideo
    int unitsPerPixel = kDefaultUnitsPerPixel; // zoom
    int outputMode = kOutputScreen;            // the renderer's output target
    bool hitTestActive = false;                // the mouse code's silent hit-test pass runs
    bool lineBandOpen = false;                 // the renderer draws one text line's band
    bool macroRepeating = false;               // key input replays a macro with a repeat count above 1
    // Screen colour numbers of the document colours 0-7 (black, blue, green, cyan, red, magenta,
    // yellow, white) and the colour that grey drawing uses.
    std::array<int, 8> docColours = {0, 1, 2, 3, 4, 5, 14, 15};
    int greyColour = 8;
};

// One per program: the screen is one display, and every drawing goes through its current state.
extern GraphicsState g_graphics;

// Back to the state at load: window-less front end, nothing open.
void resetGraphicsState();

// Shows the status line for the life of the object when the settings hide it, and hides it again.
class StatusLineShown {
public:
    StatusLineShown();
    ~StatusLineShown();
    StatusLineShown(const StatusLineShown&) = delete;
    StatusLineShown& operator=(const StatusLineShown&) = delete;
    // Whether the line was hidden and is shown for the time being.
    bool switchedOn() const { return m_switched; }

private:
    bool m_switched = false;
};
void setFrontEnd(const FrontEnd& frontEnd);

// Driver lifecycle, in the order open, start, ..., stop, close. openVideo returns null or the
// driver's error text, with which start-up ends the program.
const char* openVideo();
void closeVideo();
void startVideo();
int stopVideo();
// Makes the default state current; with clear fills the screen with its background colour; then
// gives the window that background.
void resetScreen(bool clear);

// Drawing state.
void setDrawClip(int x, int y, int w, int h);
void setViewport(int x, int y, int w, int h);
void setDocViewport(int x, int y, int w, int h);
void setDocClip(int x, int y, int w, int h);
void shiftViewport(int dx, int dy, int w, int h);
void narrowClipRows(int top, int height);
void pushDrawCtx();
void pushScreenCtx();
// Pops into the current state and returns v unchanged, so it can wrap a call's result.
int popDrawCtx(int v);
void saveDocViewport(DrawState* out);
void restoreDocViewport(const DrawState* in);

// Bitmaps through the driver.
Bitmap* grabScreenImage(int x, int y, int w, int h);
void putPlaneImage(int x, int y, int w, int h, const uint8_t* bits);
void putMaskedPlaneImage(int x, int y, int w, int h, const uint8_t* bits);

// Drawing helpers (pixels relative to the current origin unless said otherwise).
void drawRect(int x, int y, int w, int h, int colour);
void drawShadowRect(int x, int y, int w, int h, int colour);
// y positions in document units.
void scrollViewRows(int fromY, int toY);
// A rectangle in document units.
void fillDocRect(int x, int y, int w, int h, int colour);

// The slots of the video table drawn through the current state.
int vdPoint(int x, int y, int colour);
int vdLine(int x1, int y1, int x2, int y2, int colour);
int vdFillRect(int x, int y, int w, int h, int colour);
int vdXorRect(int x, int y, int w, int h);
int vdCopyArea(int dstX, int dstY, int srcX, int srcY, int w, int h);
int vdPutImage(const Bitmap* bitmap, int dstX, int dstY, int srcX, int srcY, int w, int h);
int vdPutBits(const uint8_t* bits, int x, int y, int w, int h);
int vdSetPointer(int shape);
int vdMovePointer(int x, int y);
int vdHidePointer();
int vdShowPointer();

// The front end's services beside the table.
void setWindowBg(int colour);
void ringBell(int volume);
ScreenSave saveScreenRect(int x, int y, int w, int h);
// Shows an EPS picture through the front end; false when it has no way to or did not.
bool showEpsPicture(const EpsShowRequest& request);
// The front end's window-manager setting; true for a front end without one.
bool windowManagerCompatible();
void restoreScreenRect(ScreenSave save, int x, int y, int w, int h);
void freeScreenRect(ScreenSave save);
// Called on every turn of the idle loop.
int copyBackExposed();
// The window has a new size: the screen description takes it, then the front end's backing store.
void resizeScreen(int width, int height);

} // namespace qel
