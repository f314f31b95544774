// The program's one monotonic millisecond clock and its wall clock. Everything that measures time
// (double clicks, caret blink, idle seconds) reads the monotonic one; dates shown in documents read
// the wall clock. Tests switch either to a manual value they set.
#pragma once

#include <cstdint>

namespace qel {

struct ClockState {
    bool manual = false;
    int64_t manualMillis = 0;
};

// One per program: every timer reads the same clock, which tests can set by hand.
extern ClockState g_clock;

// Milliseconds since an arbitrary fixed point; never goes backwards.
int64_t monotonicMillis();
// Switches to the manual clock standing at ms.
void setClockMillis(int64_t ms);
// Moves the manual clock forward (switching to it at 0 when it was not in use).
void advanceClock(int64_t ms);
// Back to the system's monotonic clock.
void resetClock();
// The system's monotonic clock whatever the manual one says; for timeouts on real processes.
int64_t systemMonotonicMillis();

// A local date and time as documents show it.
struct WallTime {
    int year = 0;    // four digits
    int month = 0;   // 1..12
    int day = 0;     // 1..31
    int weekday = 0; // 0 Sunday .. 6 Saturday
    int hour = 0;    // 0..23
    int minute = 0;
    int second = 0;
};

struct WallClockState {
    bool manual = false;
    WallTime manualTime;
};

// One per program: every date and time of day comes from the same clock, which tests can set by hand.
extern WallClockState g_wallClock;

// The local time now, or the manual time while one is set.
WallTime currentTime();
// Fixes the wall clock at the given time; the weekday is taken as given.
void setWallTime(const WallTime& time);
// Back to the system's local time.
void resetWallClock();

// The time of day the idle loop reads: the system's local time to the millisecond, or the
// monotonic clock modulo one day while that clock is manual (tests set it).
struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millis = 0; // within the second, 0..999
};
TimeOfDay readTimeOfDay();

} // namespace qel
