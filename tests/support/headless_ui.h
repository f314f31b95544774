// A headless screen and keyboard for tests of anything that draws or reads keys: the memory video
// driver and the scripted keyboard installed as the front end, opened and started like the real
// ones, and the graphics, input and clock state reset on both ends so each test starts clean.
#pragma once

#include "base/clock.h"
#include "base/error_state.h"
#include "gfx/graphics.h"
#include "gfx/headless_front_end.h"
#include "gfx/input_queue.h"
#include "gfx/memory_video.h"
#include "gfx/scripted_keyboard.h"

namespace qel::test {

class HeadlessUi {
public:
    explicit HeadlessUi(int width = 800, int height = 600, int planes = 4) : screen(width, height, planes) {
        resetAll();
        setClockMillis(1'000'000);
        setFrontEnd(headlessFrontEnd(screen, keys));
        openVideo();
        g_input.queuedKinds = kStartupQueuedKinds;
        openInput();
        startVideo();
        startInput();
    }
    ~HeadlessUi() {
        stopInput();
        closeInput();
        stopVideo();
        closeVideo();
        resetAll();
    }
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    MemoryVideo screen;
    ScriptedKeyboard keys;

private:
    static void resetAll() {
        resetGraphicsState();
        resetInputState();
        resetClock();
        resetErrorState();
    }
};

} // namespace qel::test
