// Gregorian calendar arithmetic: dates and serial day numbers (day 1 is 1 January 1900), stepping
// by days, months and years inside 1900..2099, and the formatting of a day number through a date
// pattern.
#pragma once

#include <string>
#include <string_view>

namespace qel {

// A date of either calendar. In a lunar date a negative month -m is the leap month that follows
// month m; a lunar year runs 1, 2, ..., m, -m, m + 1, ..., 12.
struct CalDate {
    int year = 1900;
    int month = 1;
    int day = 1;

    bool operator==(const CalDate&) const = default;
};

inline constexpr int kFirstCalYear = 1900;
inline constexpr int kLastCalYear = 2099;

bool isLeapYear(int year);
int daysInMonth(int year, int month);
int daysInYear(int year);
// 0 Sunday .. 6 Saturday.
int getWeekday(const CalDate& date);

// The serial day number of a Gregorian date, and back. dayNumToSolar takes any day number: day 0
// is 31 December 1899 and earlier days count on backwards.
long solarToDayNum(const CalDate& date);
CalDate dayNumToSolar(long dayNumber);

// Steps inside 1 January 1900 .. 31 December 2099; a step past either end stops there. A day the
// month reached does not have becomes its last day (31 January + 1 month is 28 or 29 February).
CalDate addYears(const CalDate& date, int years);
CalDate addMonths(const CalDate& date, int months);
CalDate addDays(const CalDate& date, int days);

// Writes the date of a serial day number through `pattern`: a run of 'D' is the day as two digits,
// a run of 'M' the month as two digits, a run of 'Y' the year as four; other characters are copied.
std::string fmtSerialDate(std::string_view pattern, long dayNumber);

} // namespace qel
