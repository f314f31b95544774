#include "tools/calendar.h"

#include <cstdio>

namespace qel {

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

SolarDate dayNumToSolar(long dayNumber) {
    // Days counted from 1 March of year 0 make every leap day the last day of its 400-year cycle;
    // 1 January 1900 lies 693901 days after that start.
    const long days = dayNumber - 1 + 693901;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long dayOfEra = days - era * 146097;
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long shiftedMonth = (5 * dayOfYear + 2) / 153; // 0 is March
    SolarDate date;
    date.day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    date.month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    date.year = static_cast<int>(yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0));
    return date;
}

std::string fmtSerialDate(std::string_view pattern, long dayNumber) {
    const SolarDate date = dayNumToSolar(dayNumber);
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        const char letter = pattern[i];
        if (letter != 'D' && letter != 'M' && letter != 'Y') {
            out += letter;
            ++i;
            continue;
        }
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
