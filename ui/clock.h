// The program's one monotonic millisecond clock. Everything that measures time (double clicks,
// caret blink, idle seconds) reads it; tests switch it to a manual time they set and advance.
#pragma once

#include <cstdint>

namespace qel {

struct ClockState {
    bool manual = false;
    int64_t manualMillis = 0;
};

extern ClockState g_clock;

// Milliseconds since an arbitrary fixed point; never goes backwards.
int64_t monotonicMillis();
// Switches to the manual clock standing at ms.
void setClockMillis(int64_t ms);
// Moves the manual clock forward (switching to it at 0 when it was not in use).
void advanceClock(int64_t ms);
// Back to the system's monotonic clock.
void resetClock();

} // namespace qel
