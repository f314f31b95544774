// Drives another process's window on the test's X server the way a user does: key presses and
// pointer moves through XTest, which the server delivers exactly like a real keyboard and mouse.
// Every step ends with the idle handshake: a "_QEL_PING" client message with a fresh number, then a
// wait for the program to set its "_QEL_IDLE" property to that number, which it does once it has
// handled every event sent before and sleeps waiting for input. So nothing is timed: a step waits
// for the program, however slow the machine, and a wait that runs out says what it waited for.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <poll.h>
#include <string>
#include <vector>

namespace qel::test {

// The X errors the test's own connection received (a passing session has none).
inline std::vector<std::string>& programWindowErrors() {
    static std::vector<std::string> errors;
    return errors;
}

// While the window list is looked through, a window of another client may go away between the
// listing and the questions about it; and the program's own window goes away whenever the program
// ends, between any two of our requests about it. Those errors are expected and not kept.
inline bool& programWindowScanning() {
    static bool scanning = false;
    return scanning;
}
inline Window& programWindowWatched() {
    static Window watched = 0;
    return watched;
}

class ProgramWindow {
public:
    // How long one step may take before the test gives up: generous, since a sanitizer build on a
    // busy two-core machine is slow, and a step that works never waits for it.
    static constexpr int kStepTimeoutMs = 240000;

    enum class Outcome { Idle, Ended, TimedOut };

    ProgramWindow() {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
        XSetErrorHandler([](Display* display, XErrorEvent* error) {
            const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
            if (gone && (programWindowScanning() || error->resourceid == programWindowWatched()))
                return 0;
            char text[256] = {};
            XGetErrorText(display, error->error_code, text, sizeof text);
            programWindowErrors().push_back(std::string(text) + " (request " + std::to_string(error->request_code) +
                                            ")");
            return 0;
        });
        m_ping = XInternAtom(m_display, "_QEL_PING", False);
        m_idle = XInternAtom(m_display, "_QEL_IDLE", False);
        m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        int event = 0, error = 0, major = 0, minor = 0;
        m_hasXTest = XTestQueryExtension(m_display, &event, &error, &major, &minor);
    }
    ~ProgramWindow() { disconnect(); }
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    bool connected() const { return m_display != nullptr && m_hasXTest; }
    Window window() const { return m_window; }
    std::string windowId() const { return std::to_string(m_window); }

    // Closes the connection, for a test that is about to take the server away.
    void disconnect() {
        if (m_display)
            XCloseDisplay(m_display);
        m_display = nullptr;
        m_window = 0;
    }

    // Waits for the process's top-level window to be viewable (found by its _NET_WM_PID), then
    // gives it the keyboard focus and waits until the program is ready for input. `alive` tells
    // whether the process still runs.
    Outcome waitForWindow(long pid, const std::function<bool()>& alive) {
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepTimeoutMs);
        while ((m_window = findWindowOf(pid)) == 0) {
            if (!alive())
                return Outcome::Ended;
            if (std::chrono::steady_clock::now() > deadline)
                return Outcome::TimedOut;
            waitForEvents();
        }
        programWindowWatched() = m_window;
        XSelectInput(m_display, m_window, PropertyChangeMask | StructureNotifyMask);
        XSetInputFocus(m_display, m_window, RevertToPointerRoot, CurrentTime);
        return waitIdle(alive);
    }

    // Sends a ping and waits for its answer (Idle), the end of the process (Ended), or the step's
    // time limit (TimedOut).
    Outcome waitIdle(const std::function<bool()>& alive) {
        const long token = ++m_lastToken;
        XEvent ping{};
        ping.xclient.type = ClientMessage;
        ping.xclient.window = m_window;
        ping.xclient.message_type = m_ping;
        ping.xclient.format = 32;
        ping.xclient.data.l[0] = token;
        XSendEvent(m_display, m_window, False, NoEventMask, &ping);
        XFlush(m_display);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepTimeoutMs);
        for (;;) {
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
            }
            if (idleToken() == token)
                return Outcome::Idle;
            if (!alive())
                return Outcome::Ended;
            if (std::chrono::steady_clock::now() > deadline)
                return Outcome::TimedOut;
            waitForEvents();
        }
    }

    // Presses and releases one key given as xdotool names it ("alt+s", "ctrl+Prior", "F10",
    // "Return", "t"); false when the name is not a key of the server's keyboard.
    bool pressKey(const std::string& combo) {
        std::vector<KeyCode> held;
        std::size_t start = 0;
        for (;;) {
            const std::size_t plus = combo.find('+', start + 1);
            const std::string part = combo.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
            if (plus == std::string::npos) {
                const KeySym sym = keysymOf(part);
                return sym != NoSymbol && pressWith(held, sym);
            }
            const KeySym modifier = part == "alt" ? XK_Alt_L : part == "ctrl" ? XK_Control_L : XK_Shift_L;
            held.push_back(XKeysymToKeycode(m_display, modifier));
            start = plus + 1;
        }
    }

    // Presses and releases the keys one after another while the server is held: the program can
    // finish no request meanwhile, so by the time it has handled the first key's round trip every
    // key is in its queue, as keys typed quickly while it was busy are. False when a name is no key.
    bool pressKeysTogether(const std::vector<std::string>& names) {
        XGrabServer(m_display);
        bool all = true;
        for (const std::string& name : names)
            all = pressKey(name) && all;
        XUngrabServer(m_display);
        XFlush(m_display);
        return all;
    }

    // Types ASCII text key by key, with Shift where the character needs it.
    bool typeText(const std::string& text) {
        for (const char c : text) {
            const KeySym sym = c == ' ' ? XK_space : c == '\n' ? XK_Return : static_cast<KeySym>(c);
            if (!pressWith({}, sym))
                return false;
        }
        return true;
    }

    // The pointer to a position inside the window; buttons pressed and released where it is.
    void movePointer(int x, int y) {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(m_display, DefaultScreen(m_display), rootX, rootY, CurrentTime);
        XFlush(m_display);
    }
    void setButton(int button, bool down) {
        XTestFakeButtonEvent(m_display, static_cast<unsigned>(button), down, CurrentTime);
        XFlush(m_display);
    }

private:
    KeySym keysymOf(const std::string& name) const {
        if (name == "space")
            return XK_space;
        const KeySym sym = XStringToKeysym(name.c_str());
        if (sym != NoSymbol)
            return sym;
        return name.size() == 1 ? static_cast<KeySym>(name[0]) : NoSymbol;
    }

    // Presses the modifiers, the key (with Shift when the keysym sits on the shifted level of its
    // keycode) and lets them all go in reverse order.
    bool pressWith(std::vector<KeyCode> held, KeySym sym) {
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        if (code == 0)
            return false;
        int perCode = 0;
        KeySym* syms = XGetKeyboardMapping(m_display, code, 1, &perCode);
        const bool shifted = syms && perCode > 1 && syms[0] != sym && syms[1] == sym;
        if (syms)
            XFree(syms);
        if (shifted)
            held.push_back(XKeysymToKeycode(m_display, XK_Shift_L));
        for (const KeyCode modifier : held)
            XTestFakeKeyEvent(m_display, modifier, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            XTestFakeKeyEvent(m_display, *it, False, CurrentTime);
        XFlush(m_display);
        return true;
    }

    long idleToken() const {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long token = 0;
        if (XGetWindowProperty(m_display, m_window, m_idle, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data && format == 32 && count == 1)
            token = *reinterpret_cast<long*>(data);
        if (data)
            XFree(data);
        return token;
    }

    Window findWindowOf(long pid) const {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return 0;
        programWindowScanning() = true;
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(m_display, children[i], &attributes) && attributes.map_state == IsViewable &&
                pidOf(children[i]) == pid)
                found = children[i];
        }
        if (children)
            XFree(children);
        XSync(m_display, False);
        programWindowScanning() = false;
        return found;
    }

    long pidOf(Window window) const {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(m_display, window, m_pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data && format == 32 && count == 1)
            pid = *reinterpret_cast<long*>(data);
        if (data)
            XFree(data);
        return pid;
    }

    // Sleeps until the server sends something or a short while has passed, so that the callers
    // look at the process's state again (it may end without any event reaching us).
    void waitForEvents() const {
        if (XPending(m_display) > 0)
            return;
        pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
        poll(&fd, 1, 200);
    }

    Display* m_display = nullptr;
    bool m_hasXTest = false;
    Window m_window = 0;
    Atom m_ping = None;
    Atom m_idle = None;
    Atom m_pidAtom = None;
    long m_lastToken = 0;
};

} // namespace qel::test
