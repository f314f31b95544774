// Waiting in a test for a state the program under test reaches, never for a time: the condition
// is looked at every few milliseconds until it holds, or a generous limit passes on a machine too
// busy to get there.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace qel::test {

// True once `done` holds; false when `seconds` passed first.
inline bool waitUntil(const std::function<bool()>& done, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace qel::test
