// EPS pictures in the window: the PostScript interpreter renders a picture into an X pixmap through
// the GHOSTVIEW property protocol, the pixmap is copied into the view and kept in a small cache of
// renders, so that a repaint of the same picture at the same size costs a copy.
#pragma once

#include "gfx/driver_ops.h"

#include <X11/Xlib.h>

#include <array>
#include <string>

namespace qel {

inline constexpr int kEpsCacheEntries = 8;
// How long the interpreter may take for one picture by default; it is then stopped.
inline constexpr int kEpsTimeLimitMs = 30000;

struct EpsCacheEntry {
    std::string fileName;
    Pixmap pixmap = 0;
    int width = 0; // pixels
    int height = 0;
};

struct EpsScreenState {
    std::array<EpsCacheEntry, kEpsCacheEntries> entries;
    int used = 0;
    bool interpreterUsable = true; // cleared for the run once the interpreter ends without a page
    int timeLimitMs = kEpsTimeLimitMs;
    long interpreterRuns = 0; // interpreters started
    // Set by the event dispatch when the interpreter's PAGE or DONE message arrived while the
    // front end handled the queue.
    bool pageMessage = false;
    Atom page = 0;
    Atom done = 0;
};

// One per program: the X display's picture cache and interpreter serve every window that shows pictures.
extern EpsScreenState g_epsScreen;

// Empties the table and makes the interpreter usable again: when the display opens.
void clearEpsCache();
// Frees the pixmaps of the entries in use and empties the table: when the display closes.
void freeEpsCache();
// Forgets the state without touching the display (program state reset).
void resetEpsScreen();

// Shows the picture from the cache, or renders it with "gs" (looked up along PATH) into a new
// pixmap of the window's depth, waiting for the interpreter's PAGE or DONE message while other
// events flow. A key in screen mode, a draw abort, the time limit, or an interpreter that ends
// without a page stop the wait: nothing is shown then. 1 when it was shown.
int showEpsOnScreen(const EpsShowRequest& request);

// Whether the client message is the interpreter's PAGE or DONE; notes it when it is.
bool noteEpsClientMessage(const XClientMessageEvent& message);

} // namespace qel
