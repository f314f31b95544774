/*
 * Supplies elapsed milliseconds and local date and time, each from the system or from a manual
 * value held in global state. Setting or resetting one clock leaves the other's state alone. The
 * time of day follows the manual switch of the millisecond clock, not that of the wall clock, so
 * fixing the date does not change it.
 */
#include "base/clock.h"

#include <ctime>
#include <sys/time.h>

namespace qel {

ClockState g_clock;

int64_t monotonicMillis() {
    return g_clock.manual ? g_clock.manualMillis : systemMonotonicMillis();
}

int64_t systemMonotonicMillis() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void setClockMillis(int64_t ms) {
    g_clock.manual = true;
    g_clock.manualMillis = ms;
}

void advanceClock(int64_t ms) {
    // The switch to manual happens even when ms is zero or negative, though such a step does not
    // move the clock.
    if (!g_clock.manual)
        setClockMillis(0);
    if (ms > 0)
        g_clock.manualMillis += ms;
}

void resetClock() {
    g_clock = ClockState{};
}

WallClockState g_wallClock;

WallTime currentTime() {
    if (g_wallClock.manual)
        return g_wallClock.manualTime;
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    WallTime result;
    // The C library counts years from 1900 and months from 0.
    result.year = local.tm_year + 1900;
    result.month = local.tm_mon + 1;
    result.day = local.tm_mday;
    result.weekday = local.tm_wday;
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    result.second = local.tm_sec;
    return result;
}

void setWallTime(const WallTime& time) {
    g_wallClock.manual = true;
    g_wallClock.manualTime = time;
}

void resetWallClock() {
    g_wallClock = WallClockState{};
}

TimeOfDay readTimeOfDay() {
    TimeOfDay t;
    if (g_clock.manual) {
        // Whole days drop out: 90,061,001 ms leaves 3,661,001, which reads as 01:01:01 and 1 ms.
        int64_t ms = monotonicMillis() % 86'400'000;
        t.hour = static_cast<int>(ms / 3'600'000);
        t.minute = static_cast<int>(ms / 60'000 % 60);
        t.second = static_cast<int>(ms / 1000 % 60);
        t.millis = static_cast<int>(ms % 1000);
        return t;
    }
    timeval now{};
    gettimeofday(&now, nullptr);
    tm local{};
    // Seconds and milliseconds come from one reading, so they cannot straddle a second's change.
    const time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    t.millis = static_cast<int>(now.tv_usec / 1000);
    return t;
}

} // namespace qel
