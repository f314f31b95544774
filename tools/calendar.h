// Calendar arithmetic on serial day numbers: day 1 is 1 January 1900 of the Gregorian calendar,
// and the formatting of a day number through a date pattern.
#pragma once

#include <string>
#include <string_view>

namespace qel {

struct SolarDate {
    int year = 1900;
    int month = 1;
    int day = 1;
};

bool isLeapYear(int year);
// The date of a serial day number; day 0 is 31 December 1899 and earlier days count on backwards.
SolarDate dayNumToSolar(long dayNumber);

// Writes the date of a serial day number through `pattern`: a run of 'D' is the day as two digits,
// a run of 'M' the month as two digits, a run of 'Y' the year as four; other characters are copied.
std::string fmtSerialDate(std::string_view pattern, long dayNumber);

} // namespace qel
