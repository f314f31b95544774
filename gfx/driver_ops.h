// The seams between the program and its display and keyboard: the screen description, the
// drawing state every operation is drawn through, the two tables of driver operations that a
// front end (X Window, memory framebuffer, scripted keyboard or the window-less no-ops) fills, and
// the front end's other services: pop-up areas, resizing, selections and discarding input.
#pragma once

#include "base/text_code.h"
#include "gfx/bitmap.h"

#include <cstdint>
#include <vector>

namespace qel {

struct ScreenInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerRow = 0; // (width + 7) / 8
    int32_t planes = 1;      // 1 on a two-colour screen, else 4
};

enum DrawMode : int32_t {
    kDrawCopy = 0,        // 1-bits in fg, 0-bits in bg
    kDrawTransparent = 1, // 1-bits only
    kDrawGrey = 2         // disabled look; the image is put as in copy mode
};

// Loadable modules see this record, so its fields and their order never change. In copy mode an
// operation sends its clip to the display; in the other modes the last clip sent stays in force.
struct DrawState {
    int32_t originX = 0; // added to every coordinate of an operation
    int32_t originY = 0;
    int32_t clipX = 0; // clip rectangle, relative to the origin
    int32_t clipY = 0;
    int32_t clipW = 0; // a size of 0 or less is sent to the display as 1
    int32_t clipH = 0;
    int32_t fg = 0; // colour numbers 0-15
    int32_t bg = 0;
    int32_t mode = kDrawCopy;
};
static_assert(sizeof(DrawState) == 36);

// The 19 display operations in slot order. Every slot receives the driver's context first; the
// drawing slots then receive the state they draw through. No slot is ever null once a table has
// been filled: drivers put no-ops returning 0 where they have nothing to do.
struct VideoDriverOps {
    void* ctx = nullptr;
    int (*vdClose)(void* ctx) = nullptr;                                                                 // 0
    int (*vdShow)(void* ctx) = nullptr;                                                                  // 1
    int (*vdEndOutput)(void* ctx) = nullptr;                                                             // 2
    int (*vdPoint)(void* ctx, const DrawState* st, int x, int y, int colour) = nullptr;                  // 3
    int (*vdLine)(void* ctx, const DrawState* st, int x1, int y1, int x2, int y2, int colour) = nullptr; // 4
    int (*vdFillRect)(void* ctx, const DrawState* st, int x, int y, int w, int h, int colour) = nullptr; // 5
    int (*vdXorRect)(void* ctx, const DrawState* st, int x, int y, int w, int h) = nullptr;              // 6
    int (*vdCopyArea)(void* ctx, const DrawState* st, int dstX, int dstY, int srcX, int srcY, int w,
                      int h) = nullptr; // 7
    int (*vdGetImage)(void* ctx, const DrawState* st, Bitmap* bitmap, int bx, int by, int x, int y, int w,
                      int h) = nullptr; // 8
    int (*vdPutImage)(void* ctx, const DrawState* st, const Bitmap* bitmap, int dstX, int dstY, int srcX, int srcY,
                      int w, int h) = nullptr; // 9
    int (*vdPutPlane)(void* ctx, const DrawState* st, const Bitmap* bitmap, int bx, int by, int x, int y, int w,
                      int h) = nullptr;     // 10
    int (*vdReserved)(void* ctx) = nullptr; // 11
    int (*vdPutBits)(void* ctx, const DrawState* st, const uint8_t* bits, int x, int y, int w,
                     int h) = nullptr;                       // 12
    int (*vdSetPointer)(void* ctx, int shape) = nullptr;     // 13
    int (*vdMovePointer)(void* ctx, int x, int y) = nullptr; // 14
    int (*vdHidePointer)(void* ctx) = nullptr;               // 15
    int (*vdShowPointer)(void* ctx) = nullptr;               // 16
    int (*vdOpenFullScreen)(void* ctx) = nullptr;            // 17
    int (*vdCloseFullScreen)(void* ctx) = nullptr;           // 18
};

inline constexpr int kVideoSlotCount = 19;

// The 5 keyboard operations in slot order. kdReadKey gives a BIOS word (scan code x 256 +
// character); kdKeyWaiting is non-zero when a key can be read at once and refreshes the PC shift
// byte as a side effect.
struct KbdDriverOps {
    void* ctx = nullptr;
    int (*kdClose)(void* ctx) = nullptr;      // 0
    int (*kdStart)(void* ctx) = nullptr;      // 1
    int (*kdStop)(void* ctx) = nullptr;       // 2
    int (*kdReadKey)(void* ctx) = nullptr;    // 3
    int (*kdKeyWaiting)(void* ctx) = nullptr; // 4
};

inline constexpr int kKbdSlotCount = 5;

// A saved screen area of a front end (0 = none).
using ScreenSave = uintptr_t;

// What the program offers other programs through the selections; every hook may be null (nothing
// to offer). Texts are plain text codes with code 10 between lines, made on each request.
// An EPS picture to show in the window: its file, its bounding box in points, where it goes (x, y,
// width, height in pixels from the drawing origin) and the part of that that may be drawn on.
struct EpsShowRequest {
    const char* path = nullptr;
    double llx = 0, lly = 0, urx = 0, ury = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int clipX = 0, clipY = 0, clipW = 0, clipH = 0;
};

struct SelectionSource {
    bool (*blockSelected)() = nullptr;
    std::vector<TextCode> (*blockText)() = nullptr; // the marked block, while blockSelected
    std::vector<TextCode> (*scrapText)() = nullptr; // the last copied text
};

// What start-up chooses once: the display and the input side of one front end. openVideo and
// openKeyboard fill the tables and return null, or an error text that ends the program. The other
// hooks are the front end's services beside the tables; any of them may be null (nothing to do):
// - setWindowBg, ringBell: window background colour and the bell;
// - saveScreenRect, restoreScreenRect, freeScreenRect: the areas pop-up boxes draw over;
// - copyBackExposed: run on every idle turn, repairs exposed parts of the window; non-zero when it
//   did something;
// - resizeScreen: the window took a new size (the screen description already has it): the front
//   end's own record of the size and its backing store follow;
// - pollMouseEvent: moves at most one pending mouse event into the input queue, non-zero when it did;
// - waitForInput: sleeps until input may have arrived or timeoutMs passed (a negative timeoutMs:
//   until input, however long), non-zero when something arrived;
// - discardInput: drops every key press and release and pointer event that arrived and was not
//   read yet, and handles the other events among them as the event loop does; it never waits,
//   and what arrives meanwhile stays;
// - noteKeyWait: the program is about to sleep until a key comes (start-up is over); from the
//   first such wait on, the front end may tell other clients that ask when the program is idle;
// - offerSelections: what the front end hands other programs that ask for the selections; the
//   block is offered when a drag marks one;
// - ownClipboard: makes the program the owner of the clipboard, non-zero when it is;
// - takePastedText: the text of another program whose arrival a kEvSelectionReady event announced,
//   lines ending in 13, or nothing; the front end forgets it;
// - showEps: renders an EPS picture through the PostScript interpreter and shows it; non-zero when
//   it was shown;
// - sendKeyPress: a key press (keysym and KeyModifier bits) sent to the program's own window, read
//   back like a typed key;
// - windowManagerCompatible: whether the window follows the window manager's conventions (the
//   front end's setting shown as a check mark of the screen options); without the hook it does.
// A front end with noInput has no keyboard and no pointer at all (batch printing without a window,
// or the X connection lost), or nobody to answer (batch printing with a window): nothing can ever
// answer a question, so a wait for a key ends at once with Esc and messages go to the standard
// error output. Keys that did arrive are still read.
struct FrontEnd {
    bool noInput = false;

    void* videoCtx = nullptr;
    const char* (*openVideo)(void* videoCtx, ScreenInfo* info, VideoDriverOps* ops) = nullptr;
    void (*setWindowBg)(void* videoCtx, int colour) = nullptr;
    void (*ringBell)(void* videoCtx, int volume) = nullptr;
    ScreenSave (*saveScreenRect)(void* videoCtx, int x, int y, int w, int h) = nullptr;
    void (*restoreScreenRect)(void* videoCtx, ScreenSave save, int x, int y, int w, int h) = nullptr;
    void (*freeScreenRect)(void* videoCtx, ScreenSave save) = nullptr;
    int (*copyBackExposed)(void* videoCtx) = nullptr;
    void (*resizeScreen)(void* videoCtx, int width, int height) = nullptr;
    int (*showEps)(void* videoCtx, const EpsShowRequest& request) = nullptr;
    int (*windowManagerCompatible)(void* videoCtx) = nullptr;

    void* inputCtx = nullptr;
    const char* (*openKeyboard)(void* inputCtx, KbdDriverOps* ops) = nullptr;
    int (*pollMouseEvent)(void* inputCtx) = nullptr;
    int (*waitForInput)(void* inputCtx, int timeoutMs) = nullptr;
    void (*discardInput)(void* inputCtx) = nullptr;
    void (*noteKeyWait)(void* inputCtx) = nullptr;
    void (*offerSelections)(void* inputCtx, const SelectionSource& source) = nullptr;
    int (*ownClipboard)(void* inputCtx) = nullptr;
    std::vector<TextCode> (*takePastedText)(void* inputCtx) = nullptr;
    void (*sendKeyPress)(void* inputCtx, uint32_t keysym, unsigned modifiers) = nullptr;
};

} // namespace qel
