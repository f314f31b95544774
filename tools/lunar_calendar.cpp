// The Korean lunisolar calendar of the lunar years 1900 to 2100, the 60-year cycle and the solar
// terms of 1990 to 2000. The year table is data/calendar/lunar.txt, which the build turns into
// lunar_table.inc.
#include "base/johab_literal.h"
#include "tools/calendar.h"

#include <array>
#include <cstdlib>

namespace qel {

using namespace literals;

namespace {

// One row of the year table. The day total repeats what the month bits give, and the build checks
// that the two agree.
struct LunarYear {
    int year;
    int days;
    int leapMonth;       // 0: none
    unsigned longMonths; // bit m - 1: month m has 30 days; bit 12: the leap month has
};

constexpr LunarYear kLunarYears[] = {
#include "lunar_table.inc"
};

constexpr int kLeapBit = 12;

// With longMonths 0x1005, months 1 and 3 and the leap month have 30 days and the others 29. Any
// negative month reads bit 12, so the caller must first check that the year has that leap month.
constexpr int monthDaysOf(const LunarYear& y, int month) {
    const int bit = month < 0 ? kLeapBit : month - 1;
    return (y.longMonths >> bit & 1) ? 30 : 29;
}

// The table holds every year once, in order, and each year's days are its months' days.
constexpr bool lunarTableIsWhole() {
    int expected = kFirstLunarYear;
    for (const LunarYear& y : kLunarYears) {
        // A year that is missing, repeated or out of order breaks the count here.
        if (y.year != expected++ || y.leapMonth < 0 || y.leapMonth > 12)
            return false;
        int days = 0;
        for (int month = 1; month <= 12; ++month)
            days += monthDaysOf(y, month);
        if (y.leapMonth != 0)
            days += monthDaysOf(y, -y.leapMonth);
        else if (y.longMonths >> kLeapBit)
            return false;
        if (days != y.days)
            return false;
    }
    // Catches a table that stops early or runs on too long.
    return expected == kLastLunarYear + 1;
}
static_assert(lunarTableIsWhole(), "data/calendar/lunar.txt must hold the lunar years 1900 to 2100");

const LunarYear* findLunarYear(int year) {
    if (year < kFirstLunarYear || year > kLastLunarYear)
        return nullptr;
    // Indexing by year is sound because the build check proves the rows are consecutive from the
    // first year.
    return &kLunarYears[year - kFirstLunarYear];
}

// The place of a month in its year's order: -m right after m.
int monthOrder(int month) {
    // Month 4 gives 8, its leap month -4 gives 9 and month 5 gives 10.
    return month < 0 ? -2 * month + 1 : 2 * month;
}

// Day of the month of each solar term 1 to 24 in 1990 to 2000.
constexpr std::array<std::array<uint8_t, kSolarTermCount>, kLastTermYear - kFirstTermYear + 1> kSolarTermDays = {{
    {6, 20, 4, 19, 6, 21, 5, 20, 6, 21, 6, 22, 7, 23, 8, 23, 8, 23, 8, 24, 9, 22, 7, 22},
    {6, 20, 4, 19, 6, 21, 5, 20, 6, 21, 6, 22, 7, 23, 8, 24, 8, 23, 9, 24, 8, 23, 7, 22},
    {6, 21, 4, 19, 5, 20, 4, 20, 5, 21, 5, 21, 7, 22, 7, 23, 7, 23, 8, 23, 7, 22, 7, 21},
    {5, 20, 4, 19, 5, 20, 5, 20, 5, 21, 6, 21, 7, 23, 7, 23, 8, 23, 8, 23, 7, 22, 7, 22},
    {5, 20, 4, 19, 6, 21, 5, 20, 6, 21, 6, 21, 7, 23, 8, 23, 8, 23, 8, 24, 8, 22, 7, 22},
    {6, 20, 4, 19, 6, 22, 5, 20, 6, 21, 6, 22, 7, 23, 8, 23, 8, 23, 9, 24, 8, 23, 7, 22},
    {6, 21, 4, 19, 5, 20, 4, 20, 5, 21, 5, 21, 7, 22, 7, 23, 7, 23, 8, 23, 7, 22, 7, 21},
    {5, 20, 4, 18, 5, 20, 5, 20, 5, 21, 6, 21, 7, 23, 7, 23, 7, 23, 8, 23, 7, 22, 7, 22},
    {5, 20, 4, 19, 6, 21, 5, 20, 6, 21, 6, 21, 7, 23, 8, 23, 8, 23, 8, 23, 7, 22, 7, 22},
    {5, 20, 4, 19, 6, 21, 5, 20, 6, 21, 6, 22, 7, 23, 8, 23, 8, 23, 9, 24, 8, 23, 7, 22},
    {6, 21, 4, 19, 5, 20, 4, 20, 5, 21, 5, 21, 7, 22, 7, 23, 7, 23, 8, 23, 7, 22, 7, 21},
}};

} // namespace

// Gives 0 outside the table, so loops that subtract year lengths need their own stop.
int lunarYearDays(int year) {
    const LunarYear* y = findLunarYear(year);
    return y ? y->days : 0;
}

// 0 means no leap month, and also a year outside the table.
int lunarLeapMonth(int year) {
    const LunarYear* y = findLunarYear(year);
    return y ? y->leapMonth : 0;
}

// 0 marks a month that does not exist. In a year with leap month 4, -4 has a length but -5 gives
// 0.
int lunarMonthDays(int year, int month) {
    const LunarYear* y = findLunarYear(year);
    if (!y || month == 0 || month > 12 || month < -12 || (month < 0 && -month != y->leapMonth))
        return 0;
    return monthDaysOf(*y, month);
}

// In a year with leap month 4 the order is 4, -4, 5. A year without one gives 0, which matches no
// month. The day is carried over unchecked, and may not exist in the new month.
CalDate nextLunarMonth(const CalDate& date) {
    CalDate next = date;
    if (date.month < 0) {
        next.month = -date.month + 1;
    } else if (date.month == lunarLeapMonth(date.year)) {
        next.month = -date.month;
    } else if (date.month >= 12) {
        next.month = 1;
        ++next.year;
    } else {
        next.month = date.month + 1;
    }
    return next;
}

std::optional<CalDate> dayNumToLunar(long dayNumber) {
    if (dayNumber < kFirstLunarDayNum)
        return std::nullopt;
    // Counted from 1, so the first day of the table leaves 1, which is already the day of the
    // month.
    long rest = dayNumber - (kFirstLunarDayNum - 1);
    CalDate date{kFirstLunarYear, 1, 1};
    // Strictly greater, so the last day of a year stays in that year.
    while (rest > lunarYearDays(date.year)) {
        // Must come before the step: past the table a year has 0 days, and the loop would no
        // longer shrink rest.
        if (date.year == kLastLunarYear)
            return std::nullopt;
        rest -= lunarYearDays(date.year);
        ++date.year;
    }
    // Ends within the year, since rest is at most the year's days and the build check makes those
    // the sum of its months. With a first month of 29 days, rest 30 becomes month 2, day 1.
    while (rest > lunarMonthDays(date.year, date.month)) {
        rest -= lunarMonthDays(date.year, date.month);
        date = nextLunarMonth(date);
    }
    date.day = static_cast<int>(rest);
    return date;
}

// The reverse of dayNumToLunar: whole years, then whole months, then the day.
std::optional<long> lunarToDayNum(const CalDate& date) {
    const int monthDays = lunarMonthDays(date.year, date.month);
    // Checking the month first also ensures that the month walk below reaches it.
    if (monthDays == 0 || date.day < 1 || date.day > monthDays)
        return std::nullopt;
    long dayNumber = date.day + (kFirstLunarDayNum - 1);
    for (int year = kFirstLunarYear; year < date.year; ++year)
        dayNumber += lunarYearDays(year);
    for (CalDate month{date.year, 1, 1}; month.month != date.month; month = nextLunarMonth(month))
        dayNumber += lunarMonthDays(month.year, month.month);
    return dayNumber;
}

// Empty when the day falls outside the lunar table.
std::optional<CalDate> solarToLunar(const CalDate& date) {
    return dayNumToLunar(solarToDayNum(date));
}

std::optional<CalDate> lunarToSolar(const CalDate& date) {
    const std::optional<long> dayNumber = lunarToDayNum(date);
    if (!dayNumber)
        return std::nullopt;
    return dayNumToSolar(*dayNumber);
}

int compareDates(const CalDate& a, const CalDate& b) {
    if (a.year != b.year)
        return a.year < b.year ? -1 : 1;
    // Signed months cannot be compared directly: -4 would sort before 1 instead of between 4 and
    // 5.
    if (a.month != b.month)
        return monthOrder(a.month) < monthOrder(b.month) ? -1 : 1;
    if (a.day != b.day)
        return a.day < b.day ? -1 : 1;
    return 0;
}

// Both ends are included. A range reaching outside the table gives false even for a date inside
// the table.
bool isLunarInRange(const CalDate& from, const CalDate& to, const CalDate& date) {
    return to.year <= kLastLunarYear && from.year >= kFirstLunarYear && date.year >= kFirstLunarYear &&
           date.year <= kLastLunarYear && compareDates(from, date) <= 0 && compareDates(date, to) <= 0;
}

std::string getGanjiName(int year) {
    static const char* const kStems[10] = {"갑"_jh, "을"_jh, "병"_jh, "정"_jh, "무"_jh,
                                           "기"_jh, "경"_jh, "신"_jh, "임"_jh, "계"_jh};
    static const char* const kBranches[12] = {"자"_jh, "축"_jh, "인"_jh, "묘"_jh, "진"_jh, "사"_jh,
                                              "오"_jh, "미"_jh, "신"_jh, "유"_jh, "술"_jh, "해"_jh};
    // Year 4 starts a cycle, so 1984 gives stem 0 and branch 0. The second remainder keeps earlier
    // years in range: year 3 gives -1, then 9.
    const int stem = ((year - 4) % 10 + 10) % 10;
    const int branch = ((year - 4) % 12 + 12) % 12;
    return std::string(kStems[stem]) + kBranches[branch];
}

std::string getSolarTermName(int term) {
    static const char* const kNames[kSolarTermCount] = {
        "소한"_jh, "대한"_jh, "입춘"_jh, "우수"_jh, "경칩"_jh, "춘분"_jh, "청명"_jh, "곡우"_jh,
        "입하"_jh, "소만"_jh, "망종"_jh, "하지"_jh, "소서"_jh, "대서"_jh, "입추"_jh, "처서"_jh,
        "백로"_jh, "추분"_jh, "한로"_jh, "상강"_jh, "입동"_jh, "소설"_jh, "대설"_jh, "동지"_jh,
    };
    // Terms count from 1; outside 1 to 24 the name is empty.
    if (term < 1 || term > kSolarTermCount)
        return {};
    return kNames[term - 1];
}

// Gives the day alone; the month follows from the term, two to a month. Term 5 of 1990 gives 6, a
// day in March. 0 means the year or term is not covered.
int getSolarTermDay(int year, int term) {
    if (year < kFirstTermYear || year > kLastTermYear || term < 1 || term > kSolarTermCount)
        return 0;
    return kSolarTermDays[static_cast<std::size_t>(year - kFirstTermYear)][static_cast<std::size_t>(term - 1)];
}

int getMonthFirstTerm(int year, int month) {
    if (year < kFirstTermYear || year > kLastTermYear || month < 1 || month > 12)
        return 0;
    // March gives 5, and its second term is the next number, 6.
    return 2 * month - 1;
}

} // namespace qel
