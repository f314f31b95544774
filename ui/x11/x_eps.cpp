#include "ui/x11/x_eps.h"

#include "base/child_process.h"
#include "base/clock.h"
#include "base/error_state.h"
#include "core/bridge/doc_ui_hooks.h"
#include "gfx/graphics.h"
#include "render/dev_scale.h"
#include "render/doc_draw.h"
#include "ui/x11/x_front_end.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <poll.h>

namespace qel {

EpsScreenState g_epsScreen;

namespace {

constexpr int kWaitStepMs = 20;

void internAtoms() {
    EpsScreenState& e = g_epsScreen;
    Display* display = g_xFrontEnd.display;
    if (display && !e.page) {
        e.page = XInternAtom(display, "PAGE", False);
        e.done = XInternAtom(display, "DONE", False);
    }
}

bool isInterpreterMessage(const XEvent& event) {
    return event.type == ClientMessage && event.xclient.window == g_xFrontEnd.mainWindow &&
           (event.xclient.message_type == g_epsScreen.page || event.xclient.message_type == g_epsScreen.done);
}

Bool interpreterMessagePredicate(Display*, XEvent* event, XPointer) {
    return isInterpreterMessage(*event) ? True : False;
}

// Takes the interpreter's message out of the queue, or finds that the dispatch saw it; other
// events stay where they are.
bool pageArrived() {
    XEvent event;
    if (XCheckIfEvent(g_xFrontEnd.display, &event, interpreterMessagePredicate, nullptr))
        return true;
    return g_epsScreen.pageMessage;
}

// Copies the visible part of a render into the view.
void putRender(Pixmap pixmap, const EpsShowRequest& r) {
    const int x1 = std::max(r.x, r.clipX), y1 = std::max(r.y, r.clipY);
    const int x2 = std::min(r.x + r.width, r.clipX + r.clipW), y2 = std::min(r.y + r.height, r.clipY + r.clipH);
    if (x2 <= x1 || y2 <= y1)
        return;
    blitPixmap(&g_graphics.current, pixmap, x1, y1, x1 - r.x, y1 - r.y, x2 - x1, y2 - y1);
    XFlush(g_xFrontEnd.display);
}

// "0 0 llx lly urx ury xdpi ydpi 0 0 0 0": no backing pixmap, upright, the box and the resolution
// that makes it fill the pixmap, no margins.
std::string ghostviewProperty(const EpsShowRequest& r) {
    char text[160];
    std::snprintf(text, sizeof text, "0 0 %d %d %d %d %f %f 0 0 0 0", static_cast<int>(std::lround(r.llx)),
                  static_cast<int>(std::lround(r.lly)), static_cast<int>(std::lround(r.urx)),
                  static_cast<int>(std::lround(r.ury)), r.width * 72.0 / (r.urx - r.llx),
                  r.height * 72.0 / (r.ury - r.lly));
    return text;
}

enum class Wait { Page, Stopped, Ended };

// Waits for the interpreter's page. A key (screen mode) or an abort stops the wait, and so does
// the time limit; an interpreter that ended by itself is judged only after its last message was
// looked for, so a page sent just before the end still counts.
Wait waitForPage(RunningChild& child) {
    const int64_t deadline = systemMonotonicMillis() + g_epsScreen.timeLimitMs;
    const int connection = ConnectionNumber(g_xFrontEnd.display);
    for (;;) {
        if (pageArrived())
            return Wait::Page;
        if ((g_devScale.mode == kPrintNone && isKeyWaiting()) || checkDrawAbort() != 0)
            return Wait::Stopped;
        if (pageArrived())
            return Wait::Page;
        ChildResult result;
        if (childEnded(child, result)) {
            XSync(g_xFrontEnd.display, False);
            if (pageArrived())
                return Wait::Page;
            return result.outcome == ChildOutcome::Exited ? Wait::Ended : Wait::Stopped;
        }
        if (systemMonotonicMillis() >= deadline)
            return Wait::Stopped;
        if (XEventsQueued(g_xFrontEnd.display, QueuedAfterFlush) == 0) {
            pollfd fd{connection, POLLIN, 0};
            poll(&fd, 1, kWaitStepMs);
        } else {
            // Events that are not ours wait for the front end; do not spin on them.
            poll(nullptr, 0, kWaitStepMs);
        }
    }
}

void addToCache(const EpsShowRequest& r, Pixmap pixmap) {
    EpsScreenState& e = g_epsScreen;
    if (e.used >= kEpsCacheEntries)
        freeEpsCache();
    EpsCacheEntry& entry = e.entries[static_cast<std::size_t>(e.used++)];
    entry.fileName = r.path;
    entry.pixmap = pixmap;
    entry.width = r.width;
    entry.height = r.height;
}

} // namespace

void clearEpsCache() {
    for (EpsCacheEntry& entry : g_epsScreen.entries)
        entry = EpsCacheEntry{};
    g_epsScreen.used = 0;
    g_epsScreen.interpreterUsable = true;
}

void freeEpsCache() {
    EpsScreenState& e = g_epsScreen;
    for (int i = 0; i < e.used; ++i) {
        EpsCacheEntry& entry = e.entries[static_cast<std::size_t>(i)];
        if (entry.pixmap && g_xFrontEnd.display)
            XFreePixmap(g_xFrontEnd.display, entry.pixmap);
        entry = EpsCacheEntry{};
    }
    e.used = 0;
}

void resetEpsScreen() {
    g_epsScreen = EpsScreenState{};
}

bool noteEpsClientMessage(const XClientMessageEvent& message) {
    internAtoms();
    if (message.message_type != g_epsScreen.page && message.message_type != g_epsScreen.done)
        return false;
    g_epsScreen.pageMessage = true;
    return true;
}

int showEpsOnScreen(const EpsShowRequest& r) {
    XFrontEndState& s = g_xFrontEnd;
    EpsScreenState& e = g_epsScreen;
    if (!s.display || !r.path || r.width <= 0 || r.height <= 0 || !(r.urx > r.llx) || !(r.ury > r.lly))
        return 0;
    for (int i = 0; i < e.used; ++i) {
        const EpsCacheEntry& entry = e.entries[static_cast<std::size_t>(i)];
        if (entry.fileName == r.path && entry.width == r.width && entry.height == r.height) {
            putRender(entry.pixmap, r);
            return 1;
        }
    }
    if (!e.interpreterUsable)
        return 0;
    internAtoms();
    Pixmap pixmap = XCreatePixmap(s.display, s.mainWindow, static_cast<unsigned>(r.width),
                                  static_cast<unsigned>(r.height), static_cast<unsigned>(s.depth));
    if (!pixmap)
        return 0;
    XSetForeground(s.display, s.copyGC, WhitePixel(s.display, s.screen));
    XFillRectangle(s.display, pixmap, s.copyGC, 0, 0, static_cast<unsigned>(r.width), static_cast<unsigned>(r.height));
    const std::string property = ghostviewProperty(r);
    XChangeProperty(s.display, s.mainWindow, XInternAtom(s.display, "GHOSTVIEW", False), XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(property.data()), static_cast<int>(property.size()));
    XSync(s.display, False);
    e.pageMessage = false;

    ChildSpec spec;
    spec.argv = {"gs", "-dSAFER", "-q", "-dNOPAUSE", "--", r.path};
    spec.extraEnv = {"GHOSTVIEW=" + std::to_string(s.mainWindow) + " " + std::to_string(pixmap)};
    RunningChild child;
    const ChildResult started = startChild(spec, child);
    if (started.outcome == ChildOutcome::FailedToStart) {
        XFreePixmap(s.display, pixmap);
        // A missing interpreter is not looked for again in this run; a failed fork is a lack of
        // memory.
        if (started.errorNumber == ENOENT || started.errorNumber == EACCES || started.errorNumber == ENOEXEC)
            e.interpreterUsable = false;
        else
            setError(kErrOutOfMemory);
        return 0;
    }
    ++e.interpreterRuns;
    const Wait outcome = waitForPage(child);
    stopChild(child, SIGTERM);
    e.pageMessage = false;
    if (outcome != Wait::Page) {
        XFreePixmap(s.display, pixmap);
        if (outcome == Wait::Ended)
            e.interpreterUsable = false;
        return 0;
    }
    addToCache(r, pixmap);
    putRender(pixmap, r);
    return 1;
}

} // namespace qel
