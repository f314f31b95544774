// A look at the program each time it waits idle for a key: the scripted keyboard's wait is
// wrapped so that a test can take the screen, or what a box lists, as the user sees it then.
#pragma once

#include "gfx/graphics.h"
#include "gfx/scripted_keyboard.h"

#include <functional>
#include <utility>

namespace qel::test {

struct IdleProbe {
    static inline std::function<void()> look;
    static inline ScriptedKeyboard* keys = nullptr;

    // From now on `atWait` runs at every wait for input, before the keyboard's own wait.
    static void arm(ScriptedKeyboard& keyboard, std::function<void()> atWait) {
        keys = &keyboard;
        look = std::move(atWait);
        g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
            if (look)
                look();
            return keys->wait(timeoutMs);
        };
    }
};

} // namespace qel::test
