// The user's anniversaries ("date.txt" in the user directory) and what the calendar marks and
// lists of them in a shown month: the days marked and the lines beside the grid, with the month's
// two solar terms after the anniversaries.
#pragma once

#include "tools/calendar.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

inline constexpr int kMaxAnniversaries = 149;
inline constexpr int kAnniversaryNameBytes = 12;
inline constexpr const char* kAnniversaryFile = "date.txt";

// Year 0: every year; year kLunarEveryYear: a lunar date of every year (a negative month is the
// leap month). A month given as '#' and a letter is that capital letter's code and matches no date.
inline constexpr int kLunarEveryYear = -1;

struct Anniversary {
    std::string name; // at most 12 bytes (Johab)
    int days = 0;     // 0 to 3 days marked
    CalDate date;
};

// Reads the file's text: the first line is a heading; '*' starts a comment line; reading stops at
// a line of 11 bytes or fewer (its line feed counted), at a line beginning with "---", at the end
// or after 149 entries. A tab advances to the next multiple of 4 and only the first 26 bytes of a
// line count: columns 0-3 the year (or '-' in column 0 for a yearly lunar date, '-' in column 3
// then making it a leap month), 4-5 the month (81 to 92: leap months of a lunar date), 6-7 the day,
// 9 the days marked ('0' to '3') and 11-22 the name. Lines that do not read as a date are skipped.
std::vector<Anniversary> parseAnniversaries(std::string_view text);
// The user's file; none when it is missing or unreadable.
std::vector<Anniversary> loadAnniversaries();

// One line of the list beside the calendar: a day of the month (0: none) and a name.
struct MonthListLine {
    int day = 0;
    std::string name;
};

inline constexpr int kMonthListLines = 9;

struct MonthMarks {
    std::array<bool, 32> marked{};    // by day of the month
    std::vector<MonthListLine> lines; // at most kMonthListLines
};

// The anniversaries of the shown month in file order, each marked on its day (a second day after
// it when it lasts two, the days before and after when three; never outside the month), and the
// list: the anniversaries, then in 1990 to 2000 the month's two solar terms, cut to nine lines.
MonthMarks markMonthAnniversaries(const std::vector<Anniversary>& entries, int year, int month);

} // namespace qel
