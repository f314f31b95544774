// The X Window front end: the connection, the program's window and its backing pixmap, the video
// slots drawn with Xlib, the keyboard driver that turns key events into BIOS words, the dispatch
// of every other X event, the PRIMARY and CLIPBOARD selections and the window-manager protocols.
#pragma once

#include "base/text_code.h"
#include "gfx/driver_ops.h"
#include "gfx/pixel_image.h"
#include "ui/x11/key_table.h"

#include <X11/Xlib.h>

#include <array>
#include <csignal>
#include <string>
#include <vector>

namespace qel {

inline constexpr int kSelectionBufferSize = 10240; // serve and paste buffers, terminator included

struct XAtoms {
    Atom wmProtocols = 0;
    Atom wmDeleteWindow = 0;
    Atom wmSaveYourself = 0;
    Atom wmTakeFocus = 0;
    Atom selectProperty = 0; // where pasted text is delivered
    Atom clipboard = 0;
    Atom primary = 0;
    Atom targets = 0;
    Atom utf8String = 0;
    Atom compoundText = 0;
    Atom incr = 0;
    Atom netWmPid = 0;
    Atom idlePing = 0;   // a client's question: tell me when you have handled my events
    Atom idleReport = 0; // the answer: the ping's number, once the program waits for input
};

struct XFrontEndState {
    Display* display = nullptr;
    int screen = 0;
    Window root = 0;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    Window mainWindow = 0;
    Window targetWindow = 0; // the main window, or the full-screen one while it is open
    Window fullScreenWindow = 0;
    Pixmap backingPixmap = 0; // receives every drawing request as the window does
    GC drawGC = nullptr;
    GC copyGC = nullptr;
    Pixmap iconPixmap = 0;
    Pixmap iconMask = 0;
    std::array<unsigned long, 16> palette{};
    std::array<bool, 16> paletteAllocated{};
    bool exposePending = false;
    bool resizePending = false;
    int newWidth = 0;
    int newHeight = 0;
    bool unmapped = true;
    XAtoms atoms;
    std::string title;

    // Keyboard.
    int minKeycode = 0;
    int maxKeycode = 0;
    std::vector<KeyTransEntry> keys; // one per keycode from minKeycode
    Time lastEventTime = CurrentTime;

    // Selections: the block is offered as PRIMARY, the scrap as CLIPBOARD.
    Window selectionOwner = 0;
    SelectionSource selectionSource;
    std::string pasteBytes; // the last received text, as received
    Atom pasteType = 0;     // its type: UTF8_STRING, COMPOUND_TEXT or STRING
    int pastesAsked = 0;    // conversions asked of other programs and not answered yet

    // The idle handshake: the number of the last ping read and of the last one answered.
    long pingToken = 0;
    long answeredToken = 0;
    bool waitedForKeys = false; // start-up is over: waits for input answer pings

    // Hooks of other modules.
    void (*resizeHandler)(int width, int height) = nullptr; // the editor's; default resizeScreen
    void (*connectionLostHook)() = nullptr;                 // saves what can be saved before exit

    // The interrupt signal's self-pipe; kept across resets.
    int interruptPipe[2] = {-1, -1};
    volatile std::sig_atomic_t interruptPending = 0;
    // A termination signal (SIGTERM, SIGHUP) that arrived, for the loop to hand to the hook.
    volatile std::sig_atomic_t terminateSignal = 0;
    void (*terminateHook)(int signal) = nullptr; // saves what can be saved and ends the program
};

// One per program: the program opens one X display connection and one main window.
extern XFrontEndState g_xFrontEnd;

// Back to the state at load, keeping the interrupt pipe. Does not close a display.
void resetXFrontEnd();

// The front end start-up installs when the program runs in a window.
FrontEnd xFrontEnd();

// Display side.
const char* openXDisplay(ScreenInfo* info, VideoDriverOps* ops);
// What the idle loop calls on every turn: handles a pending resize, or copies the whole backing
// pixmap back after an exposure. 1 when it did either.
int xCopyBackExposed();
void newBackingPixmap();
// The front end's part of a resize: the settings take the new size and the backing pixmap is made
// anew. Without a resize handler the idle turn resizes the screen with nothing more.
void resizeXBacking(int width, int height);
void setXResizeHandler(void (*handler)(int width, int height));
// The drawing slots of the video table: points, lines, rectangles, area copies, images and 1-bit
// images, each drawn into the window and the backing pixmap alike.
void fillXDrawingOps(VideoDriverOps* ops);
void blitPixmap(const DrawState* st, Pixmap pixmap, int dstX, int dstY, int srcX, int srcY, int w, int h);
Pixmap xSaveScreenRect(int x, int y, int w, int h);
void xRestoreScreenRect(Pixmap pixmap, int x, int y, int w, int h);
void xFreeScreenRect(Pixmap pixmap);
void xSetWindowBg(int colour);
void xRingBell(int volume);
// Sleeps until X input or the interrupt signal arrives, or timeoutMs passes; 1 when input waits.
int waitXInput(int timeoutMs);
// The pixels of a drawable area as 0xRRGGBB (the backing pixmap: what the window should show).
PixelImage captureXDrawable(Drawable drawable, int x, int y, int w, int h);
PixelImage captureBackingPixmap();
unsigned long findNearestColor(Colormap colormap, const XColor& wanted, bool* found);

// X errors: 105, except BadMatch, BadAccess and BadAlloc, which are ignored.
int onXError(Display* display, XErrorEvent* error);
// A lost connection: error 105, the connection-lost hook, then exit status 1.
int onXIOError(Display* display);
void setXConnectionLostHook(void (*hook)());

// Keyboard and events.
const char* openXKeyboard(KbdDriverOps* ops);
void buildXKeyEntry(int keycode, KeySym keysym);
void fixBackspaceKey();
int xKeyWaiting();
int xReadKey();
void dispatchXEvent(XEvent& event);
int pollXMouseEvent();
void discardXEvents();
// Drops the key and pointer events the connection holds and handles the others (exposures,
// selection requests, client messages); what arrives meanwhile stays.
void discardXInput();
void sendKeyPress(Window window, unsigned state, KeySym keysym);
void sendQuitKeys();
void sendEscKey();
// SIGINT sets a flag and wakes the loop through the self-pipe; serviceInterrupt, run by the loop,
// maps the window when it is unmapped and sends the quit keys otherwise.
void installInterruptHandler();
void serviceInterrupt();
// SIGTERM and SIGHUP: the same flag and self-pipe, and the next turn of the loop hands the signal
// to the hook, which saves what it can and ends the program (it does not return). The signal
// interrupts whatever system call waits meanwhile (it is not restarted): a wait for an outside
// program and a write that cannot go on give up, so the loop's next turn comes.
void installTerminateHandler(void (*hook)(int signal));

// Selections.
void setSelectionSource(const SelectionSource& source);
void claimPrimary(Window window, Time time);
Window claimClipboard();
// Asks the owner of selection (PRIMARY or CLIPBOARD) for its text; kind 13 is queued on arrival.
void requestPaste(Atom selection, Time time);
// The received text as text codes, lines ending in 13; empty when nothing was received.
std::vector<TextCode> getPastedText();
// The same, and the received text is forgotten.
std::vector<TextCode> takePastedXText();

} // namespace qel
