/*
 * Builds a front end whose display and keyboard accept every call and do nothing.
 * windowlessFrontEnd supplies the two open functions; once called, they fill the tables through
 * the fill functions and return a null pointer. The tables need no object behind them, since
 * doNothing ignores its context.
 */
#include "gfx/null_drivers.h"

namespace qel {

namespace {

// Args are the slot's parameters after the context pointer and must match the slot's type, or the
// assignment does not compile.
template <typename... Args>
int doNothing(void*, Args...) {
    return 0;
}

// A row of 300 one-bit pixels takes (300 + 7) / 8 = 38 whole bytes.
const char* openNullVideo(void*, ScreenInfo* info, VideoDriverOps* ops) {
    *info = ScreenInfo{300, 400, 38, 1};
    fillNullVideoOps(ops);
    return nullptr;
}

const char* openNullKeyboard(void*, KbdDriverOps* ops) {
    fillNullKbdOps(ops);
    return nullptr;
}

} // namespace

void fillNullVideoOps(VideoDriverOps* ops) {
    *ops = VideoDriverOps{};
    ops->vdClose = doNothing<>;
    ops->vdShow = doNothing<>;
    ops->vdEndOutput = doNothing<>;
    ops->vdPoint = doNothing<const DrawState*, int, int, int>;
    ops->vdLine = doNothing<const DrawState*, int, int, int, int, int>;
    ops->vdFillRect = doNothing<const DrawState*, int, int, int, int, int>;
    ops->vdXorRect = doNothing<const DrawState*, int, int, int, int>;
    ops->vdCopyArea = doNothing<const DrawState*, int, int, int, int, int, int>;
    ops->vdGetImage = doNothing<const DrawState*, Bitmap*, int, int, int, int, int, int>;
    ops->vdPutImage = doNothing<const DrawState*, const Bitmap*, int, int, int, int, int, int>;
    ops->vdPutPlane = doNothing<const DrawState*, const Bitmap*, int, int, int, int, int, int>;
    ops->vdReserved = doNothing<>;
    ops->vdPutBits = doNothing<const DrawState*, const uint8_t*, int, int, int, int>;
    ops->vdSetPointer = doNothing<int>;
    ops->vdMovePointer = doNothing<int, int>;
    ops->vdHidePointer = doNothing<>;
    ops->vdShowPointer = doNothing<>;
    ops->vdOpenFullScreen = doNothing<>;
    ops->vdCloseFullScreen = doNothing<>;
}

void fillNullKbdOps(KbdDriverOps* ops) {
    *ops = KbdDriverOps{};
    ops->kdClose = doNothing<>;
    ops->kdStart = doNothing<>;
    ops->kdStop = doNothing<>;
    ops->kdReadKey = doNothing<>;
    ops->kdKeyWaiting = doNothing<>;
}

// Nothing is opened here; the tables are filled only when the caller runs these hooks.
FrontEnd windowlessFrontEnd() {
    FrontEnd frontEnd;
    frontEnd.noInput = true;
    frontEnd.openVideo = openNullVideo;
    frontEnd.openKeyboard = openNullKeyboard;
    return frontEnd;
}

} // namespace qel
