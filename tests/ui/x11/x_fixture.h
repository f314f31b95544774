// A fixture that starts the X front end on the test's Xvfb the way start-up does (settings from a
// private user directory, display and keyboard drivers opened and started, window mapped and
// focused) and pumps its events, collecting the key words that arrive.
#pragma once

#include <gtest/gtest.h>

#include "core/error_state.h"
#include "tests/support/subprocess.h"
#include "tests/support/xwd_image.h"
#include "ui/clock.h"
#include "ui/graphics.h"
#include "ui/input_queue.h"
#include "ui/x11/x_front_end.h"
#include "ui/x11/x_settings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace qel::testing {

// Each test gets a fresh front end: SetUp resets the global state, opens and starts the drivers
// and waits for a mapped window, and TearDown undoes this. In between, waiting goes through
// pumpUntil, which calls pump to handle events and gather key words in m_keys.
class XFrontEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        // mkdtemp writes the final name over the X characters, so this must be a writable array.
        char dir[] = "/tmp/qel-x11-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_userDir = dir;
        loadXSettings(m_userDir);
        setDisplayName(nullptr);
        setFrontEnd(xFrontEnd());
        ASSERT_EQ(openVideo(), nullptr);
        g_input.queuedKinds = kStartupQueuedKinds;
        ASSERT_EQ(openInput(), nullptr);
        startVideo();
        startInput();
        ASSERT_TRUE(pumpUntil([] { return !g_xFrontEnd.unmapped; })) << "the window was never mapped";
        // X rejects focus on a window that is not viewable, hence the wait for mapping above.
        XSetInputFocus(display(), window(), RevertToParent, CurrentTime);
        XSync(display(), False);
        m_keys.clear();
    }

    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when the display may not be open.
        if (g_xFrontEnd.display) {
            stopInput();
            closeInput();
            stopVideo();
            closeVideo();
        }
        std::string ini = m_userDir + "/qelx.ini";
        std::remove(ini.c_str());
        // A directory can be removed only when empty, so the settings file goes first.
        std::remove(m_userDir.c_str());
        resetAll();
    }

    static void resetAll() {
        resetGraphicsState();
        resetInputState();
        resetXFrontEnd();
        resetXSettings();
        resetErrorState();
        resetClock();
    }

    Display* display() const { return g_xFrontEnd.display; }
    Window window() const { return g_xFrontEnd.mainWindow; }
    std::string windowId() const { return std::to_string(window()); }

    // Handles every event that is there, keeping the key words that arrive.
    void pump() {
        for (;;) {
            // Keys are taken before the pending check, so the loop ends only with neither left.
            if (xKeyWaiting())
                m_keys.push_back(xReadKey());
            else if (XPending(display()) == 0)
                break;
        }
    }

    bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            pump();
            // Tested before the deadline, so a condition met by the last pump still counts.
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // The short limit rechecks conditions that no X event announces.
            waitXInput(20);
        }
    }

    // The count is the total since m_keys was last cleared: after one key, waiting for the next
    // takes 2.
    bool waitForKeys(std::size_t count, int timeoutMs = 10000) {
        return pumpUntil([&] { return m_keys.size() >= count; }, timeoutMs);
    }

    ProgramResult run(const std::vector<std::string>& argv, const std::string& input = {}) {
        return runProgram(argv, input, [this] { pump(); });
    }

    PixelImage captureWithXwd() {
        // xwd is a separate client, so our drawing must reach the server first.
        XSync(display(), False);
        ProgramResult shot = run({"xwd", "-silent", "-id", windowId()});
        EXPECT_EQ(shot.exitCode, 0);
        return readXwd(shot.output);
    }

    std::string m_userDir;
    std::vector<int> m_keys;
};

} // namespace qel::testing
