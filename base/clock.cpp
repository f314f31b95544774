#include "base/clock.h"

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

} // namespace qel
