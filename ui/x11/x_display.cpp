/*
 * Opens the X connection and main window, and hands the rest of the program its drawing, keyboard
 * and mouse entry points as tables of functions over one shared state, g_xFrontEnd. openXDisplay
 * reads the settings, creates the window and a backing pixmap of the same size, allocates the
 * palette and fills the video slots; xShow maps the window later and xClose releases what was
 * made. Event handling elsewhere leaves pending flags for resizes and exposures, which
 * xCopyBackExposed works off one per call, repainting from the pixmap. waitXInput is where the
 * program sleeps, on the X connection and the interrupt pipe together. A null display means
 * closed, and many functions here test it before they touch X.
 */
#include "base/error_state.h"
#include "gfx/graphics.h"
#include "gfx/input_queue.h"
#include "gfx/null_drivers.h"
#include "gfx/palette.h"
#include "ui/help/program_info.h"
#include "ui/x11/x_front_end.h"

#include "ui/x11/x_eps.h"
#include "ui/x11/x_settings.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace qel {

XFrontEndState g_xFrontEnd;

// The pipe's descriptors are carried over the reset because the fresh state would forget them
// while they are still open. Nothing here closes a display; that is the work of xClose.
void resetXFrontEnd() {
    int pipeRead = g_xFrontEnd.interruptPipe[0];
    int pipeWrite = g_xFrontEnd.interruptPipe[1];
    g_xFrontEnd = XFrontEndState{};
    g_xFrontEnd.interruptPipe[0] = pipeRead;
    g_xFrontEnd.interruptPipe[1] = pipeWrite;
    resetEpsScreen();
}

namespace {

// With PointerMotionHintMask the server may send a single hint instead of a stream of motion
// events until the pointer is queried again. StructureNotifyMask brings the size, map and unmap
// events of the window itself.
constexpr long kWindowEventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                                  PointerMotionMask | PointerMotionHintMask | ExposureMask | StructureNotifyMask |
                                  FocusChangeMask;

// A channel (0-255) of a palette colour as a 16-bit X channel value.
unsigned short xChannel(int colour, int shift) {
    // The shift picks the channel out of 0xRRGGBB: 16 red, 8 green, 0 blue. X channels are 16 bits
    // wide, so the byte moves to the upper half: 0xAA becomes 0xAA00 and 0xFF becomes 0xFF00.
    return static_cast<unsigned short>((kPaletteRgb[static_cast<std::size_t>(colour)] >> shift & 0xFF) << 8);
}

// The 32 x 32 icon: a page with a folded corner and the letter Q; the mask is the page's outline.
constexpr const char* kIconArt[32] = {
    "                                ",  "   ####################         ",  "   #                  ##        ",
    "   #                  # #       ",  "   #                  #  #      ",  "   #                  #   #     ",
    "   #                  #    #    ",  "   #                  ######    ",  "   #                       #    ",
    "   #        ######          #    ", "   #      ##      ##        #    ", "   #     ##        ##       #    ",
    "   #    ##          ##      #    ", "   #    ##          ##      #    ", "   #    ##          ##      #    ",
    "   #    ##          ##      #    ", "   #    ##          ##      #    ", "   #    ##      ##  ##      #    ",
    "   #     ##      ####       #    ", "   #      ##      ##        #    ", "   #        ########        #    ",
    "   #                ###     #    ", "   #                  ##    #    ", "   #                       #    ",
    "   #   ################    #    ",  "   #                       #    ",  "   #   ################    #    ",
    "   #                       #    ",  "   #                       #    ",  "   #########################    ",
    "                                ",  "                                ",
};

// Both arrays must arrive zeroed, since bits are only or-ed in. Rows take 4 bytes: the pixel at x
// = 10 is bit 2 (0x04) of the row's second byte.
void makeIconBits(unsigned char (&icon)[128], unsigned char (&mask)[128]) {
    for (int y = 0; y < 32; ++y) {
        const char* row = kIconArt[y];
        // The mask covers everything from the first to the last '#' of a row, so the inside of the
        // page is opaque too. A row without '#' keeps left = 32 and right = -1, which no x
        // satisfies, and its mask stays empty.
        int left = 32, right = -1;
        for (int x = 0; x < 32; ++x)
            if (row[x] == '#') {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        for (int x = 0; x < 32; ++x) {
            // XBM data: bit 0 of each byte is the leftmost pixel.
            unsigned char bit = static_cast<unsigned char>(1u << (x % 8));
            if (row[x] == '#')
                icon[y * 4 + x / 8] |= bit;
            if (x >= left && x <= right)
                mask[y * 4 + x / 8] |= bit;
        }
    }
}

// Fills the table from colour number to X pixel that the drawing code reads. paletteAllocated
// records which pixels hold an allocation, so that xClose gives back just those.
void initPalette() {
    XFrontEndState& s = g_xFrontEnd;
    unsigned long black = BlackPixel(s.display, s.screen);
    unsigned long white = WhitePixel(s.display, s.screen);
    for (int c = 0; c < 16; ++c) {
        s.paletteAllocated[static_cast<std::size_t>(c)] = false;
        // Below 4 bits of depth there are just two colours to share out: even numbers become white
        // and odd ones black, so 0 is white and 15 is black. Nothing is allocated for them.
        if (s.depth < 4) {
            s.palette[static_cast<std::size_t>(c)] = c % 2 ? black : white;
            continue;
        }
        XColor colour{};
        colour.red = xChannel(c, 16);
        colour.green = xChannel(c, 8);
        colour.blue = xChannel(c, 0);
        colour.flags = DoRed | DoGreen | DoBlue;
        bool found = false;
        unsigned long pixel = 0;
        if (XAllocColor(s.display, s.colormap, &colour)) {
            pixel = colour.pixel;
            found = true;
        } else {
            // XAllocColor fails when a colormap has no free cell; a close existing colour is then
            // accepted. If there is none, the entry falls back to black and is marked as not
            // allocated.
            pixel = findNearestColor(s.colormap, colour, &found);
        }
        s.palette[static_cast<std::size_t>(c)] = found ? pixel : black;
        s.paletteAllocated[static_cast<std::size_t>(c)] = found;
    }
}

// Releases the server resources while the connection still exists, then clears the handles. The
// null display makes a second call return at once.
int xClose(void*) {
    XFrontEndState& s = g_xFrontEnd;
    if (!s.display)
        return 0;
    saveXSettings();
    freeEpsCache();
    XFreeGC(s.display, s.drawGC);
    XFreeGC(s.display, s.copyGC);
    if (s.iconPixmap)
        XFreePixmap(s.display, s.iconPixmap);
    if (s.iconMask)
        XFreePixmap(s.display, s.iconMask);
    // The test on depth matches initPalette: on a two-colour screen the entries are the screen's
    // own black and white pixels, which were not allocated and must not be freed.
    if (s.depth >= 4)
        for (int c = 0; c < 16; ++c)
            if (s.paletteAllocated[static_cast<std::size_t>(c)])
                XFreeColors(s.display, s.colormap, &s.palette[static_cast<std::size_t>(c)], 1, 0);
    if (s.fullScreenWindow)
        XDestroyWindow(s.display, s.fullScreenWindow);
    XDestroyWindow(s.display, s.mainWindow);
    if (s.backingPixmap)
        XFreePixmap(s.display, s.backingPixmap);
    XCloseDisplay(s.display);
    s.display = nullptr;
    s.mainWindow = s.targetWindow = s.fullScreenWindow = 0;
    s.backingPixmap = 0;
    s.drawGC = s.copyGC = nullptr;
    s.iconPixmap = s.iconMask = 0;
    return 0;
}

int xShow(void*) {
    XMapRaised(g_xFrontEnd.display, g_xFrontEnd.mainWindow);
    XMapSubwindows(g_xFrontEnd.display, g_xFrontEnd.mainWindow);
    return 0;
}

int xEndOutput(void*) {
    return 1;
}

// Returns 1 on success and 0 without a window. From here until xCloseFullScreen, drawing goes to
// this window through targetWindow, and the backing pixmap goes on receiving it as well.
int xOpenFullScreen(void*) {
    XFrontEndState& s = g_xFrontEnd;
    XSetWindowAttributes attributes{};
    // The window manager leaves an override-redirect window alone, so it gets no frame and keeps
    // its place at 0, 0 over the whole screen.
    attributes.override_redirect = True;
    Window window = XCreateWindow(s.display, s.root, 0, 0, static_cast<unsigned>(XDisplayWidth(s.display, s.screen)),
                                  static_cast<unsigned>(XDisplayHeight(s.display, s.screen)), 0, s.depth, InputOutput,
                                  s.visual, CWOverrideRedirect, &attributes);
    if (!window)
        return 0;
    s.fullScreenWindow = window;
    XSetWindowBackground(s.display, window, BlackPixel(s.display, s.screen));
    // Exposures are not requested for this window; xCopyBackExposed repaints the main window only.
    XSelectInput(s.display, window, KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask);
    XMapRaised(s.display, window);
    s.targetWindow = window;
    return 1;
}

int xCloseFullScreen(void*) {
    XFrontEndState& s = g_xFrontEnd;
    // Drawing is pointed back at the main window before the other one is destroyed, so
    // targetWindow never names a dead window. Without a full-screen window the call only repeats
    // that assignment.
    s.targetWindow = s.mainWindow;
    if (s.fullScreenWindow) {
        XDestroyWindow(s.display, s.fullScreenWindow);
        s.fullScreenWindow = 0;
    }
    return 0;
}

void fillXVideoOps(VideoDriverOps* ops) {
    // This call has to come first: it fills the table with defaults, and the assignments after it
    // replace the slots that X implements. Run last, it would overwrite them.
    fillNullVideoOps(ops);
    ops->ctx = &g_xFrontEnd;
    ops->vdClose = xClose;
    ops->vdShow = xShow;
    ops->vdEndOutput = xEndOutput;
    fillXDrawingOps(ops);
    ops->vdOpenFullScreen = xOpenFullScreen;
    ops->vdCloseFullScreen = xCloseFullScreen;
}

// The caller owns the pixmap. Sizes below 1 are raised to 1, because X rejects a pixmap without
// width or height. As a side effect the foreground of copyGC is left black; copies between
// drawables do not use it.
Pixmap createBlackPixmap(int width, int height) {
    XFrontEndState& s = g_xFrontEnd;
    Pixmap pixmap = XCreatePixmap(s.display, s.root, static_cast<unsigned>(std::max(width, 1)),
                                  static_cast<unsigned>(std::max(height, 1)), static_cast<unsigned>(s.depth));
    // A new pixmap's contents are undefined; an exposure before the first drawing copies them.
    XSetForeground(s.display, s.copyGC, BlackPixel(s.display, s.screen));
    XFillRectangle(s.display, pixmap, s.copyGC, 0, 0, static_cast<unsigned>(std::max(width, 1)),
                   static_cast<unsigned>(std::max(height, 1)));
    return pixmap;
}

// Counts the zero bits below the mask: 0xFF00 gives 8. The test for a zero mask keeps the loop
// from running forever and gives 0.
int channelShift(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Scales a channel of any width to 0-255, and max / 2 makes the division round to nearest. With
// mask 0xF800 the shift is 11 and max is 31, so a channel value of 16 gives (4080 + 15) / 31 =
// 132, and 31 gives 255. An absent channel gives 0, which also avoids dividing by zero.
uint32_t channelTo8(unsigned long pixel, unsigned long mask) {
    if (!mask)
        return 0;
    int shift = channelShift(mask);
    unsigned long max = mask >> shift;
    unsigned long value = (pixel & mask) >> shift;
    return static_cast<uint32_t>((value * 255 + max / 2) / max);
}

} // namespace

// The context pointer goes unused in these functions because they work on the global state. A
// ScreenSave is simply the Pixmap id converted to another type, so a value from saveScreenRect has
// to come back through freeScreenRect to be released.
FrontEnd xFrontEnd() {
    FrontEnd f;
    f.openVideo = [](void*, ScreenInfo* info, VideoDriverOps* ops) { return openXDisplay(info, ops); };
    f.setWindowBg = [](void*, int colour) { xSetWindowBg(colour); };
    f.ringBell = [](void*, int volume) { xRingBell(volume); };
    f.saveScreenRect = [](void*, int x, int y, int w, int h) {
        return static_cast<ScreenSave>(xSaveScreenRect(x, y, w, h));
    };
    f.restoreScreenRect = [](void*, ScreenSave save, int x, int y, int w, int h) {
        xRestoreScreenRect(static_cast<Pixmap>(save), x, y, w, h);
    };
    f.freeScreenRect = [](void*, ScreenSave save) { xFreeScreenRect(static_cast<Pixmap>(save)); };
    f.copyBackExposed = [](void*) { return xCopyBackExposed(); };
    f.resizeScreen = [](void*, int width, int height) { resizeXBacking(width, height); };
    f.showEps = [](void*, const EpsShowRequest& request) { return showEpsOnScreen(request); };
    f.windowManagerCompatible = [](void*) { return g_xSettings.wmCompatible; };
    f.openKeyboard = [](void*, KbdDriverOps* ops) { return openXKeyboard(ops); };
    f.pollMouseEvent = [](void*) { return pollXMouseEvent(); };
    f.waitForInput = [](void*, int timeoutMs) { return waitXInput(timeoutMs); };
    f.noteKeyWait = [](void*) { g_xFrontEnd.waitedForKeys = true; };
    f.discardInput = [](void*) { discardXInput(); };
    f.offerSelections = [](void*, const SelectionSource& source) { setSelectionSource(source); };
    // Claiming a selection can fail, so the result is judged by the owner that claimClipboard
    // reports and not by the request having been made.
    f.ownClipboard = [](void*) { return claimClipboard() == g_xFrontEnd.mainWindow ? 1 : 0; };
    f.takePastedText = [](void*) { return takePastedXText(); };
    f.sendKeyPress = [](void*, uint32_t keysym, unsigned modifiers) {
        sendKeyPress(g_xFrontEnd.mainWindow, modifiers, keysym);
        // Xlib buffers its requests; the flush sends the key press out now instead of at the next
        // call that happens to empty the buffer.
        XFlush(g_xFrontEnd.display);
    };
    return f;
}

// Returns null on success, otherwise a message for the user. The display is null again after a
// failure, so the functions that test it do nothing. info and ops are filled only on success.
const char* openXDisplay(ScreenInfo* info, VideoDriverOps* ops) {
    XFrontEndState& s = g_xFrontEnd;
    XSettings& settings = g_xSettings;
    s.title = std::string(kProductName) + " " + kProductVersion;
    readXIni();
    if (!settings.displayName[0])
        setDisplayName(nullptr);
    s.display = XOpenDisplay(settings.displayName.data());
    if (!s.display) {
        // The buffer is static because the caller receives a pointer to it; the next failure
        // overwrites the text. snprintf cuts a long display name to fit.
        static char message[80];
        std::snprintf(message, sizeof message, "Can't open Display:%s.", settings.displayName.data());
        return message;
    }
    s.screen = DefaultScreen(s.display);
    s.root = RootWindow(s.display, s.screen);
    s.colormap = DefaultColormap(s.display, s.screen);
    s.visual = DefaultVisual(s.display, s.screen);
    s.depth = DefaultDepth(s.display, s.screen);
    s.drawGC = XCreateGC(s.display, s.root, 0, nullptr);
    s.copyGC = XCreateGC(s.display, s.root, 0, nullptr);
    int displayWidth = XDisplayWidth(s.display, s.screen);
    int displayHeight = XDisplayHeight(s.display, s.screen);
    // Undoes what exists at both places that use it: the two GCs and the connection. A resource
    // created before a new call of fail would have to be released here too.
    auto fail = [](const char* text) {
        XFreeGC(s.display, s.drawGC);
        XFreeGC(s.display, s.copyGC);
        XCloseDisplay(s.display);
        s.display = nullptr;
        return text;
    };
    // The screen must exceed the smallest window by a margin: at least kMinWindowWidth + 20 by
    // kMinWindowHeight + 40 pixels.
    if (displayWidth <= kMinWindowWidth + 19 || displayHeight <= kMinWindowHeight + 39)
        return fail("Screen Size must be at least 800x600");
    unsigned long black = BlackPixel(s.display, s.screen);
    unsigned long white = WhitePixel(s.display, s.screen);
    XSetState(s.display, s.drawGC, black, white, GXcopy, AllPlanes);
    XSetState(s.display, s.copyGC, black, white, GXcopy, AllPlanes);

    // A zero width or height means that no usable geometry has been set yet. All four numbers,
    // position included, are then taken from the text values; text that is not a number reads as 0
    // and goes on to placeWindow like any other value.
    if (settings.width == 0 || settings.height == 0) {
        auto number = [](const std::array<char, kXSettingValueSize>& v) {
            return static_cast<int16_t>(std::strtol(v.data(), nullptr, 10));
        };
        settings.x = number(settings.values[0]);
        settings.y = number(settings.values[1]);
        settings.width = number(settings.values[2]);
        settings.height = number(settings.values[3]);
    }
    WindowGeometry g =
        placeWindow(displayWidth, displayHeight, {settings.x, settings.y, settings.width, settings.height});
    // The placed geometry is written back because the rest of the front end takes the window size
    // from the settings, among others for the backing pixmap and for exposure copies.
    settings.x = static_cast<int16_t>(g.x);
    settings.y = static_cast<int16_t>(g.y);
    settings.width = static_cast<int16_t>(g.width);
    settings.height = static_cast<int16_t>(g.height);

    XSetWindowAttributes attributes{};
    attributes.border_pixel = black;
    // Static gravity lets the server keep the old picture in place when the window is resized,
    // where the default would discard it. Backing store is only a wish the server may ignore, so
    // exposures are still repaired from backingPixmap.
    attributes.bit_gravity = StaticGravity;
    attributes.backing_store = Always;
    attributes.colormap = s.colormap;
    s.mainWindow = XCreateWindow(s.display, s.root, g.x, g.y, static_cast<unsigned>(g.width),
                                 static_cast<unsigned>(g.height), 0, s.depth, InputOutput, s.visual,
                                 CWBorderPixel | CWBitGravity | CWBackingStore | CWColormap, &attributes);
    if (!s.mainWindow)
        return fail("Can't create window.\n");
    s.targetWindow = s.mainWindow;
    s.backingPixmap = createBlackPixmap(g.width, g.height);
    XSetWindowBackground(s.display, s.mainWindow, black);
    XSizeHints hints{};
    // PPosition and PSize mark the geometry as the program's choice, not the user's, which leaves
    // a window manager free to place the window elsewhere.
    hints.flags = PPosition | PSize | PMinSize;
    hints.x = g.x;
    hints.y = g.y;
    hints.width = g.width;
    hints.height = g.height;
    hints.min_width = kMinWindowWidth;
    hints.min_height = kMinWindowHeight;
    XSetWMNormalHints(s.display, s.mainWindow, &hints);

    unsigned char iconBits[128] = {}, maskBits[128] = {};
    makeIconBits(iconBits, maskBits);
    // The last three arguments make a pixmap of depth 1 with foreground 1 and background 0, the
    // form the window manager hints require of an icon mask.
    s.iconPixmap = XCreatePixmapFromBitmapData(s.display, s.root, reinterpret_cast<char*>(iconBits), 32, 32, 1, 0, 1);
    s.iconMask = XCreatePixmapFromBitmapData(s.display, s.root, reinterpret_cast<char*>(maskBits), 32, 32, 1, 0, 1);
    XWMHints wmHints{};
    wmHints.flags = InputHint | StateHint;
    wmHints.input = True;
    wmHints.initial_state = NormalState;
    if (s.iconPixmap && s.iconMask) {
        wmHints.flags |= IconPixmapHint | IconMaskHint;
        wmHints.icon_pixmap = s.iconPixmap;
        wmHints.icon_mask = s.iconMask;
    }
    XSetWMHints(s.display, s.mainWindow, &wmHints);

    XAtoms& a = s.atoms;
    a.wmProtocols = XInternAtom(s.display, "WM_PROTOCOLS", False);
    a.wmDeleteWindow = XInternAtom(s.display, "WM_DELETE_WINDOW", False);
    a.wmSaveYourself = XInternAtom(s.display, "WM_SAVE_YOURSELF", False);
    a.wmTakeFocus = XInternAtom(s.display, "WM_TAKE_FOCUS", False);
    // Listing WM_DELETE_WINDOW makes the window manager send a message when the user closes the
    // window; without it the connection could simply be cut.
    Atom protocols[3] = {a.wmDeleteWindow, a.wmSaveYourself, a.wmTakeFocus};
    XSetWMProtocols(s.display, s.mainWindow, protocols, 3);
    XClassHint classHint;
    classHint.res_name = const_cast<char*>("qel");
    classHint.res_class = const_cast<char*>("QEL");
    XSetClassHint(s.display, s.mainWindow, &classHint);
    XStoreName(s.display, s.mainWindow, s.title.c_str());
    XSelectInput(s.display, s.mainWindow, kWindowEventMask);
    // Xlib keeps these handlers for the whole process and not per display, so they apply to any
    // other connection as well.
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXIOError);
    a.selectProperty = XInternAtom(s.display, "Select_Property", False);
    a.clipboard = XInternAtom(s.display, "CLIPBOARD", False);
    a.primary = XInternAtom(s.display, "PRIMARY", False);
    a.targets = XInternAtom(s.display, "TARGETS", False);
    a.utf8String = XInternAtom(s.display, "UTF8_STRING", False);
    a.compoundText = XInternAtom(s.display, "COMPOUND_TEXT", False);
    a.incr = XInternAtom(s.display, "INCR", False);
    a.netWmPid = XInternAtom(s.display, "_NET_WM_PID", False);
    a.idlePing = XInternAtom(s.display, "_QEL_PING", False);
    a.idleReport = XInternAtom(s.display, "_QEL_IDLE", False);
    // Property data of format 32 is passed to Xlib as an array of long, even where long has 64
    // bits. A pid_t or int here would make it read past the variable.
    const long pid = getpid();
    XChangeProperty(s.display, s.mainWindow, a.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    // The window exists but is not mapped until xShow.
    s.unmapped = true;

    *info = ScreenInfo{g.width, g.height, (g.width + 7) / 8, s.depth < 4 ? 1 : 4};
    // This has to happen before anything draws, since the drawing code takes its pixel values from
    // this table.
    initPalette();
    fillXVideoOps(ops);
    clearEpsCache();
    return nullptr;
}

// Does at most one piece of pending work and returns 1 if there was any. A resize goes first; an
// exposure pending at the same time stays flagged for the next call.
int xCopyBackExposed() {
    XFrontEndState& s = g_xFrontEnd;
    if (!s.display)
        return 0;
    if (s.resizePending) {
        // The flag is cleared before the handler runs, so a further resize noted during the redraw
        // is kept and not lost.
        s.resizePending = false;
        if (s.resizeHandler)
            s.resizeHandler(s.newWidth, s.newHeight);
        else
            resizeScreen(s.newWidth, s.newHeight);
        // Waits until the server has carried out the redraw. False keeps the events that arrive
        // meanwhile in the queue.
        XSync(s.display, False);
        return 1;
    }
    if (s.exposePending) {
        // The whole window is copied, whatever part was exposed, so the rectangles of the single
        // exposures need not be kept.
        XCopyArea(s.display, s.backingPixmap, s.mainWindow, s.copyGC, 0, 0, static_cast<unsigned>(g_xSettings.width),
                  static_cast<unsigned>(g_xSettings.height), 0, 0);
        s.exposePending = false;
        return 1;
    }
    return 0;
}

// The old picture is not carried over: the new pixmap is black until something is drawn again. The
// size comes from the settings, so they must be up to date before the call.
void newBackingPixmap() {
    XFrontEndState& s = g_xFrontEnd;
    if (!s.display)
        return;
    if (s.backingPixmap)
        XFreePixmap(s.display, s.backingPixmap);
    s.backingPixmap = createBlackPixmap(g_xSettings.width, g_xSettings.height);
}

// The size is stored even when no display is open; the pixmap is replaced only when one is.
void resizeXBacking(int width, int height) {
    g_xSettings.width = static_cast<int16_t>(width);
    g_xSettings.height = static_cast<int16_t>(height);
    newBackingPixmap();
}

// A null handler brings back the default path through resizeScreen in xCopyBackExposed.
void setXResizeHandler(void (*handler)(int width, int height)) {
    g_xFrontEnd.resizeHandler = handler;
}

// XBell takes a percentage from -100 to 100 relative to the keyboard's base volume; 0 rings at the
// base volume.
void xRingBell(int volume) {
    if (g_xFrontEnd.display)
        XBell(g_xFrontEnd.display, volume);
}

// Returns the rectangle as 0xRRGGBB pixels, or an empty image without a display, for an empty
// rectangle or when the server refuses.
PixelImage captureXDrawable(Drawable drawable, int x, int y, int w, int h) {
    XFrontEndState& s = g_xFrontEnd;
    if (!s.display || w <= 0 || h <= 0)
        return {};
    // A rectangle that reaches outside the drawable yields null and a BadMatch, which onXError
    // lets pass.
    XImage* image =
        XGetImage(s.display, drawable, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image)
        return {};
    PixelImage out(w, h);
    // A visual with channel masks holds the colour in the pixel itself. Otherwise the pixel is an
    // index into the colormap, and the XQueryColor below costs a trip to the server for every
    // pixel.
    bool trueColour = s.visual->red_mask != 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            unsigned long pixel = XGetPixel(image, i, j);
            if (trueColour) {
                out.at(i, j) = channelTo8(pixel, s.visual->red_mask) << 16 |
                               channelTo8(pixel, s.visual->green_mask) << 8 | channelTo8(pixel, s.visual->blue_mask);
            } else {
                XColor colour{};
                colour.pixel = pixel;
                XQueryColor(s.display, s.colormap, &colour);
                out.at(i, j) = static_cast<uint32_t>(colour.red >> 8) << 16 |
                               static_cast<uint32_t>(colour.green >> 8) << 8 | (colour.blue >> 8);
            }
        }
    XDestroyImage(image);
    return out;
}

PixelImage captureBackingPixmap() {
    return captureXDrawable(g_xFrontEnd.backingPixmap, 0, 0, g_xSettings.width, g_xSettings.height);
}

// Callers must look at *found and not at the result, because 0 can be a valid pixel. A pixel that
// was found is a new allocation and is released with XFreeColors.
unsigned long findNearestColor(Colormap colormap, const XColor& wanted, bool* found) {
    XFrontEndState& s = g_xFrontEnd;
    *found = false;
    // A copy is used because XAllocColor writes the colour actually obtained into its argument,
    // while wanted is still needed for the comparison.
    XColor attempt = wanted;
    if (XAllocColor(s.display, colormap, &attempt)) {
        *found = true;
        return attempt.pixel;
    }
    // At most the first 256 cells are considered, with the cell number serving as pixel value.
    int count = std::min(s.visual->map_entries, 256);
    if (count <= 0)
        return 0;
    std::vector<XColor> colours(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        colours[static_cast<std::size_t>(i)].pixel = static_cast<unsigned long>(i);
    XQueryColors(s.display, colormap, colours.data(), count);
    // Channel differences count three times and the difference in total brightness once. Red and
    // green both 256 too high give 3 x 512 + 512 = 2048; one too high and the other too low gives
    // only 1536, since the sum is unchanged.
    auto distance = [&wanted](const XColor& c) {
        long dr = std::labs(static_cast<long>(c.red) - wanted.red);
        long dg = std::labs(static_cast<long>(c.green) - wanted.green);
        long db = std::labs(static_cast<long>(c.blue) - wanted.blue);
        long sum = static_cast<long>(c.red) + c.green + c.blue;
        long wantedSum = static_cast<long>(wanted.red) + wanted.green + wanted.blue;
        return 3 * (dr + dg + db) + std::labs(sum - wantedSum);
    };
    // The stable sort leaves equally distant colours in cell order, so the lower cell is tried
    // first.
    std::stable_sort(colours.begin(), colours.end(),
                     [&](const XColor& a, const XColor& b) { return distance(a) < distance(b); });
    for (XColor& c : colours) {
        // 1280 is 5 steps of an 8-bit channel (5 x 256). The search ends at the first colour
        // further off than that in any channel.
        if (std::labs(static_cast<long>(c.red) - wanted.red) > 1280 ||
            std::labs(static_cast<long>(c.green) - wanted.green) > 1280 ||
            std::labs(static_cast<long>(c.blue) - wanted.blue) > 1280)
            break;
        XColor exact = c;
        exact.flags = DoRed | DoGreen | DoBlue;
        // A listed cell is not yet ours to use: it may be another client's private cell. Asking
        // for its exact colour gives a shared allocation or fails, and then the next candidate is
        // tried.
        if (XAllocColor(s.display, colormap, &exact)) {
            *found = true;
            return exact.pixel;
        }
    }
    return 0;
}

// Three kinds of error are passed over and the program carries on; any other is recorded as
// kErrXWindow. Errors arrive some time after the request that caused them, so the code does not
// tell which call failed.
int onXError(Display*, XErrorEvent* error) {
    switch (error->error_code) {
    case BadMatch:
    case BadAccess:
    case BadAlloc:
        break;
    default:
        setError(kErrXWindow);
        break;
    }
    return 0;
}

// The connection is gone at this point, so the hook cannot use X calls. Xlib does not allow a
// return to normal work after this handler, hence the exit.
int onXIOError(Display*) {
    setError(kErrXWindow);
    if (g_xFrontEnd.connectionLostHook)
        g_xFrontEnd.connectionLostHook();
    std::exit(1);
}

void setXConnectionLostHook(void (*hook)()) {
    g_xFrontEnd.connectionLostHook = hook;
}

namespace {

// Another client (a test driving the window, an automation tool) may send a "_QEL_PING" client
// message with a number and wait for the "_QEL_IDLE" property to take that number: it does once
// every event sent before the ping has been handled and the program sleeps waiting for input.
void answerIdlePing() {
    XFrontEndState& s = g_xFrontEnd;
    // A paste asked of another program is not idle: its text is still to come.
    if (s.pingToken == s.answeredToken || s.pastesAsked > 0)
        return;
    // Remembering the token makes the answer go out once per ping; a repeated number counts as
    // answered already.
    s.answeredToken = s.pingToken;
    const long token = s.pingToken;
    XChangeProperty(s.display, s.mainWindow, s.atoms.idleReport, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&token), 1);
    // The program is about to sleep in poll(), so an unflushed answer would stay in the buffer and
    // the other client would go on waiting.
    XFlush(s.display);
}

} // namespace

// Returns 1 when there is something to handle and 0 on a timeout or with nothing to wait on.
// timeoutMs goes to poll() as it is: 0 only checks, a negative value waits without limit.
int waitXInput(int timeoutMs) {
    XFrontEndState& s = g_xFrontEnd;
    serviceInterrupt();
    // Events already read into Xlib's queue leave the socket silent, so they must be looked for
    // before poll(). XPending also flushes the output buffer.
    if (s.display && XPending(s.display) > 0)
        return 1;
    // A call with timeout 0 is a check and not a sleep, and before noteKeyWait has been called the
    // program has not yet begun to wait for keys; neither counts as idle.
    if (s.display && timeoutMs != 0 && s.waitedForKeys) {
        answerIdlePing();
        // Sending the answer may have read events into Xlib's queue, where poll() cannot see them.
        if (XPending(s.display) > 0)
            return 1;
    }
    pollfd fds[2];
    nfds_t count = 0;
    // The display must be entered first: the last line of the function reads its result from
    // fds[0].
    if (s.display)
        fds[count++] = pollfd{ConnectionNumber(s.display), POLLIN, 0};
    if (s.interruptPipe[0] >= 0)
        fds[count++] = pollfd{s.interruptPipe[0], POLLIN, 0};
    if (count == 0)
        return 0;
    int ready = poll(fds, count, timeoutMs);
    // A negative result, as when a signal cuts the wait short, counts as no input; the next call
    // begins by servicing the interrupt.
    if (ready <= 0)
        return 0;
    if (s.interruptPending) {
        serviceInterrupt();
        return 1;
    }
    return s.display && (fds[0].revents & POLLIN) ? 1 : 0;
}

} // namespace qel
