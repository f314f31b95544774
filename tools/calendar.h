// Calendar arithmetic: Gregorian dates and serial day numbers (day 1 is 1 January 1900), stepping
// by days, months and years inside 1900..2099, the formatting of a day number through a date
// pattern, and the Korean lunisolar calendar of the lunar years 1900 to 2100 with the names of the
// 60-year cycle and the 24 solar terms.
#pragma once

#include <optional>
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
inline constexpr int kFirstLunarYear = 1900;
inline constexpr int kLastLunarYear = 2100;
// Lunar 1 January 1900 fell on 31 January 1900.
inline constexpr long kFirstLunarDayNum = 31;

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

// --- The lunar calendar, lunar years 1900 to 2100 -------------------------------------------------

// 0 for a year outside the table.
int lunarYearDays(int year);
// The year's leap month, 0 for none (or a year outside the table).
int lunarLeapMonth(int year);
// 29 or 30; a negative month is the leap month. 0 for a month the year does not have.
int lunarMonthDays(int year, int month);
// After a leap month -m comes m + 1; after month m comes -m when m is the year's leap month; after
// 12 comes month 1 of the next year. The day is kept.
CalDate nextLunarMonth(const CalDate& date);

// The lunar date of a serial day number; none before lunar 1 January 1900 and after lunar 2100.
std::optional<CalDate> dayNumToLunar(long dayNumber);
// The serial day number of a lunar date; none for a date the table does not hold.
std::optional<long> lunarToDayNum(const CalDate& date);
std::optional<CalDate> solarToLunar(const CalDate& date);
std::optional<CalDate> lunarToSolar(const CalDate& date);

// Negative, 0 or positive as a lies before, on or after b; a leap month -m follows month m.
int compareDates(const CalDate& a, const CalDate& b);
// Whether the lunar date may be converted: both bounds and the date inside the table's years and
// the date inside [from, to].
bool isLunarInRange(const CalDate& from, const CalDate& to, const CalDate& date);

// The year's two-syllable name in the 60-year cycle (Johab bytes): 1984 is 갑자.
std::string getGanjiName(int year);

// --- The 24 solar terms, 1990 to 2000 -------------------------------------------------------------

inline constexpr int kSolarTermCount = 24;
inline constexpr int kFirstTermYear = 1990;
inline constexpr int kLastTermYear = 2000;

// The name of term 1 to 24 (Johab bytes); month m holds terms 2m - 1 and 2m.
std::string getSolarTermName(int term);
// The day of the month of the term in the year; 0 outside 1990..2000.
int getSolarTermDay(int year, int term);
// The month's first term (2 x month - 1) in 1990..2000, else 0 (no terms shown).
int getMonthFirstTerm(int year, int month);

} // namespace qel
