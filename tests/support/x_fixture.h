// A fixture that starts the X front end on the test's Xvfb the way start-up does (settings from a
// private user directory, display and keyboard drivers opened and started, window mapped and
// focused) and pumps its events, collecting the key words that arrive.
#pragma once

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/error_state.h"
#include "gfx/graphics.h"
#include "gfx/input_queue.h"
#include "tests/support/private_dir.h"
#include "tests/support/subprocess.h"
#include "tests/support/xwd_image.h"
#include "ui/x11/x_front_end.h"
#include "ui/x11/x_settings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace qel::test {

// The X front end started the way start-up starts it (settings from a private user directory,
// display and keyboard drivers opened and started, window mapped), with the event pump the
// tests drive it by.
class XFrontEndSession {
public:
    // How long a wait for a state may last before the test gives up: generous, since a sanitizer
    // build on a busy machine is slow, and a wait that is answered never takes it.
    static constexpr int kWaitMs = 120000;

    // False when a driver did not open or the window was never mapped.
    bool start() {
        userDir = makePrivateDir("x11");
        if (userDir.empty())
            return false;
        loadXSettings(userDir);
        setDisplayName(nullptr);
        setFrontEnd(xFrontEnd());
        if (openVideo() != nullptr)
            return false;
        g_input.queuedKinds = kStartupQueuedKinds;
        if (openInput() != nullptr)
            return false;
        startVideo();
        startInput();
        return pumpUntil([] { return !g_xFrontEnd.unmapped; });
    }

    void stop() {
        if (g_xFrontEnd.display) {
            stopInput();
            closeInput();
            stopVideo();
            closeVideo();
        }
        removePrivateDir(userDir);
        userDir.clear();
    }

    // Handles every event that is there, keeping the key words that arrive in `keys` (when given).
    void pump(std::vector<int>* keys = nullptr) {
        for (;;) {
            if (xKeyWaiting()) {
                const int key = xReadKey();
                if (keys)
                    keys->push_back(key);
            } else if (XPending(g_xFrontEnd.display) == 0) {
                break;
            }
        }
    }

    bool pumpUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs, std::vector<int>* keys = nullptr) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            pump(keys);
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            waitXInput(20);
        }
    }

    std::string userDir;
};

class XFrontEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_session.start()) << "the front end did not start or the window was never mapped";
        m_userDir = m_session.userDir;
        XSetInputFocus(display(), window(), RevertToParent, CurrentTime);
        XSync(display(), False);
        m_keys.clear();
    }

    void TearDown() override { m_session.stop(); }

    Display* display() const { return g_xFrontEnd.display; }
    Window window() const { return g_xFrontEnd.mainWindow; }
    std::string windowId() const { return std::to_string(window()); }

    void pump() { m_session.pump(&m_keys); }
    bool pumpUntil(const std::function<bool()>& done, int timeoutMs = XFrontEndSession::kWaitMs) {
        return m_session.pumpUntil(done, timeoutMs, &m_keys);
    }

    bool waitForKeys(std::size_t count, int timeoutMs = XFrontEndSession::kWaitMs) {
        return pumpUntil([&] { return m_keys.size() >= count; }, timeoutMs);
    }

    ProgramResult run(const std::vector<std::string>& argv, const std::string& input = {}) {
        return runProgram(argv, input, [this] { pump(); });
    }

    PixelImage captureWithXwd() {
        XSync(display(), False);
        ProgramResult shot = run({"xwd", "-silent", "-id", windowId()});
        EXPECT_EQ(shot.exitCode, 0);
        return readXwd(shot.output);
    }

    XFrontEndSession m_session;
    std::string m_userDir;
    std::vector<int> m_keys;
};

} // namespace qel::test
