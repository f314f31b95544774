/*
 * Turns a column-based text file into dated entries and picks out those that fall in one shown
 * month. loadAnniversaries hands the file's bytes to parseAnniversaries, which lays each entry
 * line out on fixed columns for readEntry to take the fields from. markMonthAnniversaries works
 * later on the resulting list, bringing solar and lunar entries alike down to a day of that month
 * before marking it. Nothing is cached between calls, and the global error code is put back after
 * loading.
 */
#include "tools/anniversaries.h"

#include "base/byte_text.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "base/install_dirs.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace qel {

namespace {

constexpr std::size_t kCountedBytes = 26;
constexpr std::size_t kShortestLine = 12; // a line of 11 bytes or fewer ends the file
constexpr int kTabStep = 4;
constexpr int kLeapMonthBase = 80; // 81 to 92: leap months 1 to 12 of a lunar date
// The most the file is read of: far more than 149 entries and their comments take.
constexpr std::size_t kMostFileBytes = 1 << 20;

// The first 26 columns of a line, its tabs expanded.
std::string countedColumns(std::string_view line) {
    std::string columns;
    for (char c : line) {
        if (columns.size() >= kCountedBytes)
            break;
        if (c == '\r' || c == '\n')
            continue;
        // A tab at column 5 adds 4 - 5 % 4 = 3 spaces and so reaches column 8.
        if (c == '\t')
            columns.append(kTabStep - columns.size() % kTabStep, ' ');
        else
            columns += c;
    }
    // Pads a short line, so that readEntry can index every column unchecked, and cuts a tab that
    // ran past column 26.
    columns.resize(kCountedBytes, ' ');
    return columns;
}

// A blank counts as no digit, so month 3 has to stand in the file as "03".
std::optional<int> digitsAt(const std::string& columns, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(columns[i])))
            return std::nullopt;
        value = value * 10 + (columns[i] - '0');
    }
    return value;
}

std::optional<Anniversary> readEntry(const std::string& columns) {
    Anniversary entry;
    const bool lunar = columns[0] == '-';
    if (lunar) {
        entry.date.year = kLunarEveryYear;
    } else if (std::optional<int> year = digitsAt(columns, 0, 4)) {
        entry.date.year = *year;
    } else {
        return std::nullopt;
    }
    if (columns[4] == '#') {
        entry.date.month = std::toupper(static_cast<unsigned char>(columns[5]));
    } else {
        std::optional<int> month = digitsAt(columns, 4, 2);
        if (!month)
            return std::nullopt;
        // Month 83 of a lunar date becomes -3. The other spelling, '-' in column 3 with month 03,
        // gives the same -3 in the next branch.
        if (lunar && *month > kLeapMonthBase && *month <= kLeapMonthBase + 12)
            entry.date.month = -(*month - kLeapMonthBase);
        else if (*month >= 1 && *month <= 12)
            entry.date.month = lunar && columns[3] == '-' ? -*month : *month;
        else
            return std::nullopt;
    }
    std::optional<int> day = digitsAt(columns, 6, 2);
    if (!day || *day < 1 || *day > 31)
        return std::nullopt;
    entry.date.day = *day;
    // Anything but '0' to '3' counts as 0, which does not reject the entry: markDays still marks
    // the day itself.
    entry.days = columns[9] >= '0' && columns[9] <= '3' ? columns[9] - '0' : 0;
    std::string name = columns.substr(11, kAnniversaryNameBytes);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    entry.name = cutBytes(name, kAnniversaryNameBytes);
    return entry;
}

std::string readWholeFile(const std::string& path) {
    std::string text;
    const int fd = openRegularFile(path);
    if (fd < 0)
        return text;
    char chunk[4096];
    long got;
    // The limit is tested before a read, so the text may pass it by less than one chunk. A failed
    // read ends the loop like the end of the file, keeping what came before.
    while (text.size() < kMostFileBytes && (got = readFd(fd, chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<std::size_t>(got));
    closeFd(fd);
    return text;
}

// The month order of a lunar month, a leap month counting as its month.
int plainMonth(int month) {
    return month < 0 ? -month : month;
}

// The range test drops neighbours outside the month and keeps the index within the array: three
// days around day 1 mark 1 and 2, and day 0 is left out.
void markDays(MonthMarks& marks, int day, int days, int monthDays) {
    auto mark = [&](int d) {
        if (d >= 1 && d <= monthDays)
            marks.marked[static_cast<std::size_t>(d)] = true;
    };
    mark(day);
    if (days >= 2)
        mark(day + 1);
    if (days >= 3)
        mark(day - 1);
}

} // namespace

std::vector<Anniversary> parseAnniversaries(std::string_view text) {
    std::vector<Anniversary> entries;
    bool heading = true;
    for (std::size_t at = 0; at < text.size() && entries.size() < kMaxAnniversaries;) {
        const std::size_t end = text.find('\n', at);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view line = text.substr(at, next - at);
        at = next;
        if (heading) {
            heading = false;
            continue;
        }
        // Tested before the '*' below, so a short comment such as "* note" also ends the reading.
        // The size includes the line feed.
        if (line.size() < kShortestLine || line.starts_with("---"))
            break;
        if (line[0] == '*')
            continue;
        if (std::optional<Anniversary> entry = readEntry(countedColumns(line)))
            entries.push_back(*entry);
    }
    return entries;
}

std::vector<Anniversary> loadAnniversaries() {
    // Reading the file may set the global error code; restoring it keeps a missing file from
    // showing up as an error to the caller.
    const int savedError = g_errorState.code;
    std::vector<Anniversary> entries = parseAnniversaries(readWholeFile(installDir(kDirUser) + kAnniversaryFile));
    g_errorState.code = savedError;
    return entries;
}

MonthMarks markMonthAnniversaries(const std::vector<Anniversary>& entries, int year, int month) {
    MonthMarks marks;
    const int monthDays = daysInMonth(year, month);
    // The lunar dates of the month's first and last day bound the search; if either cannot be
    // converted, lunar entries are passed over.
    const std::optional<CalDate> firstLunar = solarToLunar({year, month, 1});
    const std::optional<CalDate> lastLunar = solarToLunar({year, month, monthDays});
    for (const Anniversary& entry : entries) {
        int day = 0;
        if (entry.date.year == 0 || entry.date.year == year) {
            // The day test keeps a yearly 29 February out of the years that lack it.
            if (entry.date.month == month && entry.date.day <= monthDays)
                day = entry.date.day;
        } else if (entry.date.year == kLunarEveryYear && firstLunar && lastLunar) {
            CalDate lunar = entry.date;
            lunar.year = firstLunar->year;
            // A solar month can span the lunar new year. If it opens in month 12 of 1999 and
            // closes in month 1 of 2000, an entry of month 1 belongs to 2000, since 1 < 12, while
            // one of month 12 stays in 1999.
            if (lastLunar->year != firstLunar->year && plainMonth(lunar.month) < plainMonth(firstLunar->month))
                ++lunar.year;
            if (isLunarInRange(*firstLunar, *lastLunar, lunar))
                if (std::optional<CalDate> solar = lunarToSolar(lunar))
                    day = solar->day;
        }
        if (day == 0)
            continue;
        markDays(marks, day, entry.days, monthDays);
        marks.lines.push_back({day, entry.name});
    }
    if (const int term = getMonthFirstTerm(year, month))
        for (int t : {term, term + 1})
            marks.lines.push_back({getSolarTermDay(year, t), getSolarTermName(t)});
    // The terms come last and are therefore cut first: eight anniversaries leave room for one
    // term. Days already marked stay marked even when their line is cut.
    if (marks.lines.size() > kMonthListLines)
        marks.lines.resize(kMonthListLines);
    return marks;
}

} // namespace qel
