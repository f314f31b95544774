// The Korean lunisolar calendar of the lunar years 1900 to 2100 with the names of the 60-year cycle
// and the 24 solar terms, on the Gregorian dates and serial day numbers of base/solar_calendar.h.
#pragma once

#include "base/solar_calendar.h"

#include <optional>
#include <string>

namespace qel {

// --- The lunar calendar, lunar years 1900 to 2100 -------------------------------------------------

inline constexpr int kFirstLunarYear = 1900;
inline constexpr int kLastLunarYear = 2100;
// Lunar 1 January 1900 fell on 31 January 1900.
inline constexpr long kFirstLunarDayNum = 31;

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
