/*
 * Turns X events into keyboard words, queued mouse events and pending flags for the main loop. A
 * table with one entry per keycode is filled at opening and refilled when the keyboard mapping
 * changes. A caller asks xKeyWaiting first, which leaves a real key press at the head of the queue
 * and dispatches anything else, and then xReadKey, which translates that press. Resizes and
 * exposures are merely recorded in g_xFrontEnd for a later turn. Signal handlers set flags and
 * write to a pipe, and serviceInterrupt does the real work outside signal context.
 */
#include "base/child_process.h"
#include "base/fd_io.h"
#include "gfx/input_queue.h"
#include "gfx/null_drivers.h"
#include "ui/x11/x_eps.h"
#include "ui/x11/x_front_end.h"
#include "ui/x11/x_selection_internal.h"
#include "ui/x11/x_settings.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qel {

namespace {

// XSelectInput replaces a window's whole mask rather than adding to it, so a kind of event left
// out here stops arriving once this mask is selected.
constexpr long kWindowEventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                                  PointerMotionMask | PointerMotionHintMask | ExposureMask | StructureNotifyMask |
                                  FocusChangeMask;

// Null for a keycode outside the table, which includes every keycode once closeXKeyboard has
// emptied it. The pointer goes stale when openXKeyboard reassigns the table.
const KeyTransEntry* entryOfKeycode(unsigned keycode) {
    XFrontEndState& s = g_xFrontEnd;
    int index = static_cast<int>(keycode) - s.minKeycode;
    if (index < 0 || index >= static_cast<int>(s.keys.size()))
        return nullptr;
    return &s.keys[static_cast<std::size_t>(index)];
}

// The keymap holds one bit per keycode, lowest bit first: keycode 50 is bit 2 of byte 6. Keycode 0
// means that the keysym has no key, and counts as up.
bool keyIsDown(const char (&keymap)[32], ::KeyCode keycode) {
    return keycode && (keymap[keycode / 8] >> (keycode % 8) & 1);
}

// The event state tells that Shift is held but not which one, so the server is asked for the keys
// now down. That costs a round trip, made only when ShiftMask is set. If Shift was released in the
// meantime, neither shift bit is set.
void refreshShiftByte(const XKeyEvent& key) {
    XFrontEndState& s = g_xFrontEnd;
    uint8_t shift = 0;
    if (key.state & ControlMask)
        shift |= kPcCtrl;
    if (key.state & (Mod1Mask | Mod4Mask))
        shift |= kPcAlt;
    if (key.state & ShiftMask) {
        char keymap[32] = {};
        XQueryKeymap(s.display, keymap);
        if (keyIsDown(keymap, XKeysymToKeycode(s.display, XK_Shift_R)))
            shift |= kPcRightShift;
        if (keyIsDown(keymap, XKeysymToKeycode(s.display, XK_Shift_L)))
            shift |= kPcLeftShift;
    }
    if (key.state & LockMask)
        shift |= kPcCapsLock;
    g_input.pcShiftByte = shift;
}

int closeXKeyboard(void*) {
    g_xFrontEnd.keys.clear();
    return 0;
}

// The position goes into g_input, not into the event, so a later mouse event overwrites it even
// while an earlier one is still queued.
void queueMouse(int kind, int x, int y) {
    g_input.pointerX = x;
    g_input.pointerY = y;
    InputEvent event;
    event.kind = kind;
    queueInputEvent(event);
}

// Runs inside signal handlers, so it does no more than set a flag and call write. The pipe does
// not block: when it is full the byte is lost, but those already there wake the loop just as well.
void wakeLoop() {
    XFrontEndState& s = g_xFrontEnd;
    s.interruptPending = 1;
    if (s.interruptPipe[1] >= 0) {
        ssize_t ignored = write(s.interruptPipe[1], "i", 1);
        (void)ignored;
    }
}

// The signal number is stored before the flag is raised, so a loop that sees the flag finds the
// number too. errno is restored because write may change it under the interrupted code.
void onTerminateSignal(int signal) {
    int savedErrno = errno;
    g_xFrontEnd.terminateSignal = signal;
    wakeLoop();
    errno = savedErrno;
}

// Stays true from the signal's arrival until serviceInterrupt hands it to the hook, so waits and
// writes begun in between give up as well.
bool terminationPending() {
    return g_xFrontEnd.terminateSignal != 0;
}

void onInterruptSignal(int) {
    int savedErrno = errno;
    XFrontEndState& s = g_xFrontEnd;
    if (!s.display) {
        signal(SIGINT, SIG_DFL); // a window-less run keeps the usual meaning of the next interrupt
    } else {
        wakeLoop();
    }
    errno = savedErrno;
}

} // namespace

// The null operations go in first and remain when there is no display; that case also returns
// nullptr and so is not reported as an error.
const char* openXKeyboard(KbdDriverOps* ops) {
    XFrontEndState& s = g_xFrontEnd;
    fillNullKbdOps(ops);
    if (!s.display)
        return nullptr;
    XDisplayKeycodes(s.display, &s.minKeycode, &s.maxKeycode);
    // Both ends of the range count: keycodes 8 to 255 give 248 entries. The table must have its
    // size before the loop, because buildXKeyEntry ignores indexes outside it.
    s.keys.assign(static_cast<std::size_t>(s.maxKeycode - s.minKeycode + 1), KeyTransEntry{});
    for (int keycode = s.minKeycode; keycode <= s.maxKeycode; ++keycode)
        buildXKeyEntry(keycode, 0);
    fixBackspaceKey();
    ops->ctx = &g_xFrontEnd;
    ops->kdClose = closeXKeyboard;
    ops->kdReadKey = [](void*) { return xReadKey(); };
    ops->kdKeyWaiting = [](void*) { return xKeyWaiting(); };
    return nullptr;
}

// A keysym of 0 takes the unshifted symbol from the server's mapping; another value replaces it,
// while the shifted symbol still comes from the mapping. Keycodes outside the table are ignored.
void buildXKeyEntry(int keycode, KeySym keysym) {
    XFrontEndState& s = g_xFrontEnd;
    int index = keycode - s.minKeycode;
    if (index < 0 || index >= static_cast<int>(s.keys.size()))
        return;
    int count = 0;
    KeySym* syms = XGetKeyboardMapping(s.display, static_cast<::KeyCode>(keycode), 1, &count);
    KeySym shifted = syms && count > 1 ? syms[1] : NoSymbol;
    if (keysym == 0)
        keysym = syms && count > 0 ? syms[0] : NoSymbol;
    if (syms)
        XFree(syms);
    s.keys[static_cast<std::size_t>(index)] =
        buildKeyEntry(static_cast<uint32_t>(keysym), static_cast<uint32_t>(shifted));
}

// Needed when no key yields BackSpace: the Delete key then takes its place in the table. It must
// follow the filling of the table, which would otherwise overwrite the replacement.
void fixBackspaceKey() {
    XFrontEndState& s = g_xFrontEnd;
    if (XKeysymToKeycode(s.display, XK_BackSpace) != 0)
        return;
    if (::KeyCode del = XKeysymToKeycode(s.display, XK_Delete))
        buildXKeyEntry(del, XK_BackSpace);
}

// Returns 1 with the key press still queued for xReadKey. Otherwise it handles at most one event
// per call and returns 0, even if a key stands behind that event, so callers have to ask
// repeatedly. A modifier pressed alone updates the shift byte and is consumed.
int xKeyWaiting() {
    XFrontEndState& s = g_xFrontEnd;
    serviceInterrupt();
    if (!s.display || XPending(s.display) == 0)
        return 0;
    XEvent event;
    XPeekEvent(s.display, &event);
    if (event.type == KeyPress) {
        refreshShiftByte(event.xkey);
        KeySym keysym = XLookupKeysym(&event.xkey, 0);
        if (!isModifierKeysym(static_cast<uint32_t>(keysym)))
            return 1;
    }
    XNextEvent(s.display, &event);
    dispatchXEvent(event);
    return 0;
}

// XNextEvent blocks on an empty queue, so this is meant to follow an xKeyWaiting that returned 1.
// It returns 0 for an event that is not a key press or a keycode without an entry.
int xReadKey() {
    XFrontEndState& s = g_xFrontEnd;
    if (!s.display)
        return 0;
    XEvent event;
    XNextEvent(s.display, &event);
    dispatchXEvent(event);
    if (event.type != KeyPress)
        return 0;
    const KeyTransEntry* entry = entryOfKeycode(event.xkey.keycode);
    return entry ? chooseKeyWord(*entry, event.xkey.state) : 0;
}

void dispatchXEvent(XEvent& event) {
    XFrontEndState& s = g_xFrontEnd;
    // Cleared by the cases that skip the closing XSync, such as the middle button's paste.
    bool sync = true;
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        // Keys made by sendKeyPress carry time 0; the last real server time is kept instead.
        s.lastEventTime = event.xkey.time ? event.xkey.time : s.lastEventTime;
        break;
    case ButtonPress:
        s.lastEventTime = event.xbutton.time;
        if (event.xbutton.button == Button1)
            queueMouse(kEvButton1Press, event.xbutton.x, event.xbutton.y);
        else if (event.xbutton.button == Button3)
            queueMouse(kEvButton3Press, event.xbutton.x, event.xbutton.y);
        else if (event.xbutton.button == Button2)
            sync = false;
        break;
    case ButtonRelease:
        s.lastEventTime = event.xbutton.time;
        if (event.xbutton.button == Button1) {
            // The block is offered before the release is queued, so the offer is made before the
            // program can react to the release.
            offerBlockOnRelease(event.xbutton.window, event.xbutton.time);
            queueMouse(kEvButton1Release, event.xbutton.x, event.xbutton.y);
        } else if (event.xbutton.button == Button2) {
            requestPaste(s.atoms.primary, event.xbutton.time);
            sync = false;
        } else {
            queueMouse(kEvButton3Release, event.xbutton.x, event.xbutton.y);
        }
        break;
    case MotionNotify: {
        s.lastEventTime = event.xmotion.time;
        XEvent dropped;
        // Collapses a run of queued motions into one. The position is then asked of the server,
        // which also lets further motion hints come, since the server holds them back until the
        // pointer is queried.
        while (XCheckMaskEvent(s.display, ButtonMotionMask, &dropped)) {
        }
        Window rootReturn, childReturn;
        int rootX, rootY, x, y;
        unsigned buttons = 0;
        if (!XQueryPointer(s.display, s.targetWindow, &rootReturn, &childReturn, &rootX, &rootY, &x, &y, &buttons))
            break;
        if (buttons & Button2Mask) {
            sync = false;
            break;
        }
        // Button 1 wins when both 1 and 3 are held.
        queueMouse(buttons & Button1Mask ? kEvDrag1 : buttons & Button3Mask ? kEvDrag3 : kEvMotion, x, y);
        break;
    }
    case Expose:
        if (!s.resizePending && !s.unmapped)
            s.exposePending = true;
        break;
    case UnmapNotify:
        s.unmapped = true;
        break;
    case MapNotify:
        s.unmapped = false;
        s.exposePending = true;
        break;
    case ConfigureNotify: {
        XConfigureEvent configure = event.xconfigure;
        discardXEvents();
        // The size is unchanged, as after a plain move: no resize is started and the stored
        // position stays as it was.
        if (configure.width == g_xSettings.width && configure.height == g_xSettings.height) {
            sync = false;
            break;
        }
        // The new size is only noted here, and Expose events are ignored while the resize is
        // pending.
        s.resizePending = true;
        s.newWidth = configure.width;
        s.newHeight = configure.height;
        XClearWindow(s.display, s.mainWindow);
        g_xSettings.x = static_cast<int16_t>(configure.x);
        g_xSettings.y = static_cast<int16_t>(configure.y);
        sendEscKey();
        break;
    }
    case SelectionClear:
        loseSelection(event.xselectionclear);
        break;
    case SelectionRequest:
        serveSelectionRequest(event.xselectionrequest);
        break;
    case SelectionNotify:
        receiveSelection(event.xselection);
        break;
    case ClientMessage:
        if (event.xclient.message_type == s.atoms.wmProtocols && event.xclient.format == 32) {
            Atom protocol = static_cast<Atom>(event.xclient.data.l[0]);
            if (protocol == s.atoms.wmDeleteWindow) {
                sendQuitKeys();
            } else if (protocol == s.atoms.wmSaveYourself) {
                // Setting WM_COMMAND is how a client answers WM_SAVE_YOURSELF.
                char* argv[] = {const_cast<char*>("qel")};
                XSetCommand(s.display, s.mainWindow, argv, 1);
            } else if (protocol == s.atoms.wmTakeFocus) {
                XSelectInput(s.display, s.targetWindow, kWindowEventMask);
                XGrabKey(s.display, AnyKey, AnyModifier, s.targetWindow, True, GrabModeAsync, GrabModeAsync);
            }
        } else if (event.xclient.message_type == s.atoms.idlePing && event.xclient.format == 32) {
            s.pingToken = event.xclient.data.l[0];
        } else {
            // While waitForPage polls for keys, the interpreter's message may be taken from the
            // queue here; the flag this sets is how pageArrived still learns of it.
            noteEpsClientMessage(event.xclient);
        }
        break;
    case MappingNotify:
        // Xlib's own cached mapping, which XLookupKeysym and XKeysymToKeycode use, is refreshed
        // apart from the table built here.
        XRefreshKeyboardMapping(&event.xmapping);
        if (event.xmapping.request == MappingKeyboard)
            for (int k = 0; k < event.xmapping.count; ++k)
                buildXKeyEntry(event.xmapping.first_keycode + k, 0);
        break;
    default:
        break;
    }
    // XSync can read new events into the queue, so callers that loop over the queue must expect it
    // to grow.
    if (sync && s.display)
        XSync(s.display, False);
}

// Takes pointer events of the target window alone, leaving keys and the rest in place. 1 means an
// event was dispatched, not that a mouse event was queued.
int pollXMouseEvent() {
    XFrontEndState& s = g_xFrontEnd;
    if (!s.display)
        return 0;
    XEvent event;
    if (!XCheckWindowEvent(s.display, s.targetWindow,
                           ButtonPressMask | ButtonReleaseMask | PointerMotionMask | PointerMotionHintMask, &event))
        return 0;
    dispatchXEvent(event);
    return 1;
}

// Unlike discardXInput, this also drops exposures, selection events and other client messages, and
// goes on until nothing more can be read.
void discardXEvents() {
    XFrontEndState& s = g_xFrontEnd;
    if (!s.display)
        return;
    XEvent event;
    while (XEventsQueued(s.display, QueuedAfterReading) > 0) {
        XNextEvent(s.display, &event);
        // Input is dropped; a waiting client's ping is not, or it would wait for ever.
        if (event.type == ClientMessage && event.xclient.message_type == s.atoms.idlePing)
            s.pingToken = event.xclient.data.l[0];
    }
}

void discardXInput() {
    XFrontEndState& s = g_xFrontEnd;
    if (!s.display)
        return;
    // Only the events held when the discard began: handling one of the others may read more from
    // the connection (a sync), and what the user typed after that moment is not dropped. A
    // resize's own discard may empty the queue before the count is used up.
    for (int held = XEventsQueued(s.display, QueuedAfterReading);
         held > 0 && XEventsQueued(s.display, QueuedAlready) > 0; --held) {
        // With a key, an exposure and a key held, both keys are dropped and the exposure is
        // dispatched; a key read in by its sync stays, as the count of three is used up.
        XEvent event;
        XNextEvent(s.display, &event);
        switch (event.type) {
        case KeyPress:
        case KeyRelease:
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify:
            break;
        default:
            dispatchXEvent(event);
            break;
        }
    }
}

// The press travels through the server and comes back as an ordinary event, behind those already
// queued. With an empty event mask it goes to the client that created the window.
void sendKeyPress(Window window, unsigned state, KeySym keysym) {
    XFrontEndState& s = g_xFrontEnd;
    if (!s.display)
        return;
    XEvent event{};
    XKeyEvent& key = event.xkey;
    key.type = KeyPress;
    key.send_event = True;
    key.display = s.display;
    key.window = window;
    key.root = s.root;
    key.subwindow = 0;
    key.time = 0;
    key.state = state;
    key.keycode = XKeysymToKeycode(s.display, keysym);
    key.same_screen = True;
    XSendEvent(s.display, window, False, 0, &event);
}

void sendQuitKeys() {
    for (int i = 0; i < 5; ++i)
        sendKeyPress(g_xFrontEnd.mainWindow, 0, XK_Escape);
    sendKeyPress(g_xFrontEnd.mainWindow, Mod1Mask, XK_x);
    if (g_xFrontEnd.display)
        XFlush(g_xFrontEnd.display);
}

void sendEscKey() {
    sendKeyPress(g_xFrontEnd.mainWindow, 0, XK_Escape);
    if (g_xFrontEnd.display)
        XFlush(g_xFrontEnd.display);
}

// Either installer may run first; the one that finds no pipe creates it. If that fails, both ends
// stay -1 and the flag alone carries the signal, without waking a sleeping loop.
void installInterruptHandler() {
    XFrontEndState& s = g_xFrontEnd;
    if (s.interruptPipe[0] < 0) {
        if (pipe2(s.interruptPipe, O_NONBLOCK | O_CLOEXEC) != 0)
            s.interruptPipe[0] = s.interruptPipe[1] = -1;
    }
    struct sigaction action {};
    action.sa_handler = onInterruptSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

void installTerminateHandler(void (*hook)(int signal)) {
    XFrontEndState& s = g_xFrontEnd;
    if (s.interruptPipe[0] < 0 && pipe2(s.interruptPipe, O_NONBLOCK | O_CLOEXEC) != 0)
        s.interruptPipe[0] = s.interruptPipe[1] = -1;
    // The hook and both checks are in place before the handlers, so a signal arriving at once
    // already finds them.
    s.terminateHook = hook;
    setChildWaitInterruptCheck(terminationPending);
    setWriteInterruptCheck(terminationPending);
    // No SA_RESTART: a call that waits (an open, a write, a wait for a child) comes back.
    struct sigaction action {};
    action.sa_handler = onTerminateSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void serviceInterrupt() {
    XFrontEndState& s = g_xFrontEnd;
    if (!s.interruptPending)
        return;
    // Cleared before the pipe is drained: a signal arriving during the drain may lose its byte,
    // but it raises the flag again for the next call.
    s.interruptPending = 0;
    if (s.interruptPipe[0] >= 0) {
        char drain[64];
        // Ends when the empty pipe makes read return -1 instead of blocking; 100 waiting bytes
        // take reads of 64 and 36 first.
        while (read(s.interruptPipe[0], drain, sizeof drain) > 0) {
        }
    }
    // Termination goes ahead of the interrupt's action. Without a hook the signal number is kept
    // and the call goes on as for an interrupt.
    if (const int signal = s.terminateSignal; signal != 0 && s.terminateHook) {
        s.terminateSignal = 0;
        s.terminateHook(signal);
        return;
    }
    if (!s.display)
        return;
    if (s.unmapped) {
        XMapRaised(s.display, s.mainWindow);
        XFlush(s.display);
    } else {
        sendQuitKeys();
    }
}

} // namespace qel
