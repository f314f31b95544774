// A headless screen and keyboard for tests of anything that draws or reads keys: the memory video
// driver and the scripted keyboard installed as the front end, opened and started like the real
// ones, and taken out of the graphics layer again when they go.
#pragma once

#include "base/clock.h"
#include "base/error_state.h"
#include "gfx/graphics.h"
#include "gfx/headless_front_end.h"
#include "gfx/input_queue.h"
#include "gfx/memory_video.h"
#include "gfx/scripted_keyboard.h"
#include "ui/x11/key_table.h"

namespace qel::test {

class HeadlessUi {
public:
    explicit HeadlessUi(int width = 800, int height = 600, int planes = 4) : screen(width, height, planes) {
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
        setFrontEnd(FrontEnd{});
    }
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    MemoryVideo screen;
    ScriptedKeyboard keys{ScriptKeyboardLayout{usKeyWord, usKeyOfChar}}; // typed as on the X front end
};

} // namespace qel::test
