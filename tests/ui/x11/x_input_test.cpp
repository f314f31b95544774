// The X keyboard driver and event dispatch against keys typed with xdotool (XTest, as a user's
// keyboard would), the window manager's close request, the interrupt signal and real mouse clicks.
#include "render/print/idle_poll.h"
#include "tests/support/x_fixture.h"

#include <chrono>
#include <csignal>
#include <thread>

namespace qel {
namespace {

using test::BackgroundProgram;
using test::XFrontEndTest;

struct KeyCase {
    const char* keys; // as xdotool names them
    int word;         // the BIOS key word (scan code, character); 0 for a combination that gives no key
};

const KeyCase kKeyCases[] = {
    {"a", 0x1E61},
    {"shift+a", 0x1E41},
    {"ctrl+a", 0x1E01},
    {"alt+a", 0x1E00},
    {"alt+shift+a", 0x651E},
    {"ctrl+shift+a", 0x1E01},
    {"ctrl+alt+q", 0x1011},
    {"z", 0x2C7A},
    {"1", 0x0231},
    {"shift+1", 0x0221},
    {"ctrl+1", 0x6502},
    {"alt+1", 0x7800},
    {"alt+0", 0x8100},
    {"alt+minus", 0x8200},
    {"alt+equal", 0x8300},
    {"minus", 0x002D},
    {"shift+minus", 0x005F},
    {"bracketleft", 0x005B},
    {"shift+semicolon", 0x003A},
    {"grave", 0x0060},
    {"shift+grave", 0x007E},
    {"F1", 0x3B00},
    {"shift+F1", 0x5400},
    {"ctrl+F1", 0x5E00},
    {"alt+F1", 0x6800},
    {"F10", 0x4400},
    {"alt+shift+F10", 0},
    {"F11", 0x8500},
    {"shift+F12", 0x8800},
    {"ctrl+F11", 0x8900},
    {"alt+F12", 0x8C00},
    {"Escape", 0x011B},
    {"shift+Escape", 0x6401},
    {"space", 0x3920},
    {"ctrl+space", 0x6422},
    {"Return", 0x1C0D},
    {"ctrl+Return", 0x1C0A},
    {"BackSpace", 0x0E08},
    {"ctrl+BackSpace", 0x0E7F},
    {"Tab", 0x0F09},
    {"shift+Tab", 0x0F00},
    {"Up", 0x4800},
    {"shift+Up", 0x6404},
    {"ctrl+Left", 0x6427},
    {"alt+Right", 0x6449},
    {"alt+shift+Down", 0x644C},
    {"Home", 0x4700},
    {"End", 0x4F00},
    {"Prior", 0x4900},
    {"Next", 0x5100},
    {"Insert", 0x5200},
    {"Delete", 0x5300},
    {"ctrl+Delete", 0x642F},
    {"KP_Home", 0x4700},
    {"KP_Up", 0x4800},
    {"KP_Add", 0x4E2B},
    {"shift+KP_Add", 0x640A},
    {"KP_Subtract", 0x4A2D},
    {"KP_Multiply", 0x372A},
    {"KP_Divide", 0x002F},
    {"shift+KP_Divide", 0},
    {"KP_Enter", 0x1C0D},
    {"KP_Delete", 0x5300},
    {"Caps_Lock a Caps_Lock", 0x1E41},
    {"Caps_Lock shift+a Caps_Lock", 0x1E61},
    {"Caps_Lock 1 Caps_Lock", 0x0231},
    {"super+a", 0x1E00},
};

TEST_F(XFrontEndTest, TypedKeysArriveAsBiosKeyWords) {
    std::vector<std::string> argv = {"xdotool", "key", "--clearmodifiers", "--delay", "0"};
    for (const KeyCase& c : kKeyCases) {
        std::string keys = c.keys;
        for (std::size_t start = 0, end; start < keys.size(); start = end + 1) {
            end = keys.find(' ', start);
            if (end == std::string::npos)
                end = keys.size();
            argv.push_back(keys.substr(start, end - start));
        }
    }
    ASSERT_EQ(run(argv).exitCode, 0);
    const std::size_t count = std::size(kKeyCases);
    ASSERT_TRUE(waitForKeys(count)) << "only " << m_keys.size() << " keys arrived";
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ(m_keys[i], kKeyCases[i].word) << kKeyCases[i].keys << ": got 0x" << std::hex << m_keys[i];
    // Modifier keys alone gave nothing, and nothing else arrived.
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(m_keys.size(), count);
}

TEST_F(XFrontEndTest, ShiftByteFollowsTheModifiersOfTheWaitingKey) {
    ASSERT_EQ(run({"xdotool", "keydown", "shift", "keydown", "ctrl", "key", "a"}).exitCode, 0);
    ASSERT_TRUE(waitForKeys(1));
    EXPECT_EQ(m_keys[0], 0x1E01);
    EXPECT_EQ(g_input.pcShiftByte, kPcLeftShift | kPcCtrl);
    ASSERT_EQ(run({"xdotool", "keyup", "ctrl", "keyup", "shift", "key", "Caps_Lock", "alt+b"}).exitCode, 0);
    ASSERT_TRUE(waitForKeys(2));
    EXPECT_EQ(m_keys[1], 0x3000);
    EXPECT_EQ(g_input.pcShiftByte, kPcAlt | kPcCapsLock);
    // A modifier key's own press is consumed, but it is the key that was seen last.
    ASSERT_EQ(run({"xdotool", "key", "Caps_Lock"}).exitCode, 0);
    ASSERT_TRUE(pumpUntil([] { return g_input.pcShiftByte == kPcCapsLock; }));
    EXPECT_EQ(m_keys.size(), 2u);
}

const std::vector<int> kQuitKeys = {0x011B, 0x011B, 0x011B, 0x011B, 0x011B, 0x2D00};

// A client message of `type` to the window from another connection, as a window manager sends
// one; `protocol` names the protocol of a WM_PROTOCOLS message.
void sendClientMessage(Window window, const char* type, const char* protocol = nullptr) {
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(other, type, False);
    message.xclient.format = 32;
    if (protocol)
        message.xclient.data.l[0] = static_cast<long>(XInternAtom(other, protocol, False));
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(other, window, False, NoEventMask, &message);
    XSync(other, False);
    XCloseDisplay(other);
}

TEST_F(XFrontEndTest, WindowManagerCloseBecomesTheQuitKeys) {
    sendClientMessage(window(), "WM_PROTOCOLS", "WM_DELETE_WINDOW");
    ASSERT_TRUE(waitForKeys(6));
    EXPECT_EQ(m_keys, kQuitKeys);
}

TEST_F(XFrontEndTest, SaveYourselfStoresTheCommand) {
    sendClientMessage(window(), "WM_PROTOCOLS", "WM_SAVE_YOURSELF");
    ASSERT_TRUE(pumpUntil([this] {
        char** argv = nullptr;
        int argc = 0;
        bool stored = XGetCommand(display(), window(), &argv, &argc) && argc == 1 && std::string(argv[0]) == "qel";
        if (argv)
            XFreeStringList(argv);
        return stored;
    }));
}

TEST_F(XFrontEndTest, InterruptSendsTheQuitKeysOrMapsTheWindow) {
    installInterruptHandler();
    std::raise(SIGINT);
    ASSERT_TRUE(waitForKeys(6));
    EXPECT_EQ(m_keys, kQuitKeys);

    m_keys.clear();
    ASSERT_EQ(run({"xdotool", "windowunmap", "--sync", windowId()}).exitCode, 0);
    ASSERT_TRUE(pumpUntil([] { return g_xFrontEnd.unmapped; }));
    std::raise(SIGINT);
    ASSERT_TRUE(pumpUntil([] { return !g_xFrontEnd.unmapped; }));
    pumpUntil([] { return false; }, 100);
    EXPECT_TRUE(m_keys.empty());
    signal(SIGINT, SIG_DFL);
}

// The idle loop sleeps in this wait: with a limit it sleeps that long when nothing comes; with or
// without one it ends at once for an event Xlib already read from the connection (nothing more
// arrives on the socket for it) and as soon as a key is typed.
TEST_F(XFrontEndTest, TheWaitEndsForInputOrWhenItsTimeRunsOut) {
    using Clock = std::chrono::steady_clock;
    const auto millisSince = [](Clock::time_point start) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    pump();
    auto start = Clock::now();
    EXPECT_EQ(waitXInput(150), 0);
    EXPECT_GE(millisSince(start), 150);

    sendClientMessage(window(), "QEL_TEST_WAKE");
    // XSync reads what the server sent into Xlib's queue.
    for (int tries = 0; tries < 6000 && XEventsQueued(display(), QueuedAlready) == 0; ++tries) {
        XSync(display(), False);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GT(XEventsQueued(display(), QueuedAlready), 0);
    // Limits far apart, so that only a wait that sleeps over the event can reach the second.
    start = Clock::now();
    EXPECT_EQ(waitXInput(120000), 1);
    EXPECT_LT(millisSince(start), 60000) << "the wait slept over an event already read";
    pump();

    BackgroundProgram typist({"xdotool", "sleep", "0.3", "key", "a"}, {});
    start = Clock::now();
    EXPECT_EQ(waitXInput(120000), 1);
    EXPECT_LT(millisSince(start), 60000) << "the typed key did not end the wait";
    ASSERT_TRUE(waitForKeys(1));
    EXPECT_EQ(m_keys[0], 0x1E61);
}

// The flush at the end of a wait that drops input, with three keys (each a press and a release), a
// click and a client's idle ping waiting in Xlib's queue: every key and pointer event goes, those
// behind the first key's release too, and nothing of them reaches the input queue; the ping is
// handled as the event loop handles it. A key typed afterwards arrives.
TEST_F(XFrontEndTest, AFlushDropsEveryKeyAndPointerEventThatArrived) {
    pump();
    // Not pumped meanwhile: everything stays in the connection until the flush.
    ASSERT_EQ(test::runProgram({"xdotool", "key", "--delay", "0", "x", "z", "c"}).exitCode, 0);
    ASSERT_EQ(test::runProgram({"xdotool", "mousemove", "--window", windowId(), "30", "40", "click", "1"}).exitCode, 0);
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XEvent ping{};
    ping.xclient.type = ClientMessage;
    ping.xclient.window = window();
    ping.xclient.message_type = XInternAtom(other, "_QEL_PING", False);
    ping.xclient.format = 32;
    ping.xclient.data.l[0] = 77;
    XSendEvent(other, window(), False, NoEventMask, &ping);
    XSync(other, False);
    XCloseDisplay(other);
    // The round trip reads every event the server sent before its reply.
    XSync(display(), False);
    ASSERT_GE(XEventsQueued(display(), QueuedAlready), 9);
    flushInput();
    EXPECT_EQ(XEventsQueued(display(), QueuedAfterReading), 0);
    EXPECT_EQ(g_input.count, 0);
    EXPECT_EQ(g_xFrontEnd.pingToken, 77) << "the ping was dropped with the input";
    ASSERT_EQ(run({"xdotool", "key", "a"}).exitCode, 0);
    ASSERT_TRUE(waitForKeys(1));
    EXPECT_EQ(m_keys, std::vector<int>{0x1E61});
}

TEST_F(XFrontEndTest, MouseClicksReachTheQueueWithClickCounts) {
    ASSERT_EQ(run({"xdotool", "mousemove", "--window", windowId(), "40", "50", "click", "--repeat", "2", "--delay",
                   "10", "1"})
                  .exitCode,
              0);
    // Only the button events count here: on a loaded server the pointer's arrival can queue a
    // motion event before them.
    std::vector<InputEvent> events;
    ASSERT_TRUE(pumpUntil([&] {
        InputEvent event;
        while (getInputEvent(&event, ~0u, false))
            if (event.kind == kEvButton1Press || event.kind == kEvButton1Release)
                events.push_back(event);
        return events.size() >= 4;
    }));
    ASSERT_EQ(events.size(), 4u);
    const int kinds[] = {kEvButton1Press, kEvButton1Release, kEvButton1Press, kEvButton1Release};
    const int clicks[] = {1, 1, 2, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(events[static_cast<std::size_t>(i)].kind, kinds[i]);
        EXPECT_EQ(events[static_cast<std::size_t>(i)].clicks, clicks[i]);
        EXPECT_EQ(events[static_cast<std::size_t>(i)].x, 40);
        EXPECT_EQ(events[static_cast<std::size_t>(i)].y, 50);
    }
    // A right-button press, then a drag with button 1 held: the motion is read back from the
    // pointer, so the button stays down until the drag has arrived.
    ASSERT_EQ(
        run({"xdotool", "click", "3", "mousedown", "1", "mousemove", "--window", windowId(), "60", "70"}).exitCode, 0);
    events.clear();
    auto collectUntil = [&](int kind) {
        return pumpUntil([&] {
            InputEvent event;
            while (getInputEvent(&event, ~0u, false))
                events.push_back(event);
            return !events.empty() && events.back().kind == kind;
        });
    };
    ASSERT_TRUE(collectUntil(kEvDrag1));
    ASSERT_EQ(run({"xdotool", "mouseup", "1"}).exitCode, 0);
    ASSERT_TRUE(collectUntil(kEvButton1Release));
    std::vector<int> seen;
    for (const InputEvent& e : events)
        seen.push_back(e.kind);
    EXPECT_EQ(seen, (std::vector<int>{kEvButton3Press, kEvButton1Press, kEvDrag1, kEvButton1Release}));
    EXPECT_EQ(events[2].x, 60);
    EXPECT_EQ(events[2].y, 70);
    EXPECT_EQ(events.back().x, 60);
}

} // namespace
} // namespace qel
