/*
 * Gives the time from CLOCK_MONOTONIC or, once setClockMillis or advanceClock has switched g_clock
 * to manual, from the value stored there until resetClock.
 */
#include "ui/clock.h"

#include <ctime>

namespace qel {

ClockState g_clock;

int64_t monotonicMillis() {
    if (g_clock.manual)
        return g_clock.manualMillis;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void setClockMillis(int64_t ms) {
    g_clock.manual = true;
    g_clock.manualMillis = ms;
}

void advanceClock(int64_t ms) {
    if (!g_clock.manual)
        setClockMillis(0);
    // Zero and negative steps are ignored, so the manual time cannot run backwards here.
    if (ms > 0)
        g_clock.manualMillis += ms;
}

void resetClock() {
    g_clock = ClockState{};
}

} // namespace qel
