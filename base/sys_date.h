// The local date and time now, in the fields the office tools and file rows use.
#pragma once

#include <cstdint>

namespace qel {

struct SysDate {
    uint8_t day = 0;     // 1..31
    uint8_t month = 0;   // 1..12
    int32_t year = 0;    // four digits
    uint8_t weekday = 0; // 0 Sunday .. 6
};

struct SysTime {
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t hundredths = 0;
};

void getSysDate(SysDate& date);
void getSysTime(SysTime& time);

} // namespace qel
