/*
 * Reads the wall clock once per call and splits it into local calendar fields, so the fields of
 * one result belong to the same instant, while a date and a time fetched by two calls can fall on
 * either side of midnight.
 */
#include "base/sys_date.h"

#include <ctime>
#include <sys/time.h>

namespace qel {

namespace {
std::tm localNow(long* microseconds) {
    timeval now{};
    gettimeofday(&now, nullptr);
    if (microseconds)
        *microseconds = now.tv_usec;
    std::tm parts{};
    time_t seconds = now.tv_sec;
    localtime_r(&seconds, &parts);
    return parts;
}
} // namespace

void getSysDate(SysDate& date) {
    std::tm t = localNow(nullptr);
    date.day = static_cast<uint8_t>(t.tm_mday);
    date.month = static_cast<uint8_t>(t.tm_mon + 1);
    date.year = t.tm_year + 1900;
    date.weekday = static_cast<uint8_t>(t.tm_wday);
}

void getSysTime(SysTime& time) {
    long microseconds = 0;
    std::tm t = localNow(&microseconds);
    time.hour = static_cast<uint8_t>(t.tm_hour);
    time.minute = static_cast<uint8_t>(t.tm_min);
    time.second = static_cast<uint8_t>(t.tm_sec);
    // Microseconds stay below 1000000, so this gives 0 to 99: 987654 becomes 98.
    time.hundredths = static_cast<uint8_t>(microseconds / 10000);
}

} // namespace qel
