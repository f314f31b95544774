/*
 * Converts Gregorian dates to serial day numbers and back, and builds weekdays, day steps and date
 * formatting on that pair of conversions. Month and year steps work on the date's fields instead
 * and then fit the day to the month reached. The two conversions must stay exact inverses, sharing
 * the same offset and March-based year.
 */
#include "base/solar_calendar.h"

#include <algorithm>
#include <cstdio>

namespace qel {

namespace {

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The dates the stepping stays between.
constexpr CalDate kFirstDate{kFirstCalYear, 1, 1};
constexpr CalDate kLastDate{kLastCalYear, 12, 31};

CalDate clampDay(CalDate date) {
    // The month must be 1 to 12: for others daysInMonth gives 0, an upper bound below the lower
    // one, which std::clamp does not allow.
    date.day = std::clamp(date.day, 1, daysInMonth(date.year, date.month));
    return date;
}

} // namespace

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && isLeapYear(year) ? 29 : kMonthDays[month - 1];
}

int daysInYear(int year) {
    return isLeapYear(year) ? 366 : 365;
}

int getWeekday(const CalDate& date) {
    // Day 1, 1 January 1900, was a Monday.
    const long weekday = solarToDayNum(date) % 7;
    // The remainder keeps the sign of the day number: day -1 gives -1, which becomes 6, Saturday.
    return static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
}

long solarToDayNum(const CalDate& date) {
    // Days counted from 1 March of year 0 make every leap day the last day of its 400-year cycle;
    // 1 January 1900 lies 693901 days after that start.
    const long year = date.month <= 2 ? date.year - 1L : date.year;
    // Division truncates towards zero, so 399 is taken off negative years first: year -1 falls in
    // era -1 as its year 399.
    const long era = (year >= 0 ? year : year - 399) / 400;
    const long yearOfEra = year - era * 400;
    const long shiftedMonth = date.month > 2 ? date.month - 3 : date.month + 9; // 0 is March
    // The fraction gives the days before each month counted from March: 0 for March, 31 for April,
    // 61 for May.
    const long dayOfYear = (153 * shiftedMonth + 2) / 5 + date.day - 1;
    const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 693901 + 1;
}

CalDate dayNumToSolar(long dayNumber) {
    const long days = dayNumber - 1 + 693901;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long dayOfEra = days - era * 146097;
    // The corrections take out leap days before dividing by 365: day 1460, a 29 February, gives
    // 1459 / 365 = 3 and stays in year 3.
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long shiftedMonth = (5 * dayOfYear + 2) / 153;
    CalDate date;
    date.day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    date.month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // January and February were counted with the year before, so they get the 1 back.
    date.year = static_cast<int>(yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0));
    return date;
}

CalDate addYears(const CalDate& date, int years) {
    CalDate moved = date;
    moved.year = std::clamp(date.year + years, kFirstCalYear, kLastCalYear);
    return clampDay(moved);
}

CalDate addMonths(const CalDate& date, int months) {
    const long first = kFirstCalYear * 12L;
    const long last = kLastCalYear * 12L + 11;
    // Months are counted from 0 in one number: January 2024 is 24288, and one more gives 24289,
    // which is February 2024. A step stopped at either end keeps its day where the month has it,
    // so 15 November 2099 plus 3 months is 15 December.
    const long index = std::clamp(date.year * 12L + (date.month - 1) + months, first, last);
    CalDate moved = date;
    moved.year = static_cast<int>(index / 12);
    moved.month = static_cast<int>(index % 12) + 1;
    return clampDay(moved);
}

CalDate addDays(const CalDate& date, int days) {
    const long day = std::clamp(solarToDayNum(date) + days, solarToDayNum(kFirstDate), solarToDayNum(kLastDate));
    return dayNumToSolar(day);
}

std::string fmtSerialDate(std::string_view pattern, long dayNumber) {
    const CalDate date = dayNumToSolar(dayNumber);
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        const char letter = pattern[i];
        if (letter != 'D' && letter != 'M' && letter != 'Y') {
            out += letter;
            ++i;
            continue;
        }
        // The length of a run does not matter: "Y" and "YYYY" both write the whole year.
        while (i < pattern.size() && pattern[i] == letter)
            ++i;
        char field[16];
        const int value = letter == 'D' ? date.day : letter == 'M' ? date.month : date.year;
        std::snprintf(field, sizeof field, letter == 'Y' ? "%4d" : "%02d", value);
        out += field;
    }
    return out;
}

} // namespace qel
