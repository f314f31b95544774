#include "base/johab_literal.h"
#include "tests/support/oracle.h"
#include "tests/support/python_oracle.h"
#include "tests/support/subprocess.h"
#include "tools/calendar.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qel::test {
namespace {

using namespace literals;

std::vector<std::string> outputLines(const ProgramResult& result) {
    std::vector<std::string> lines;
    std::istringstream out(result.output);
    for (std::string line; std::getline(out, line);)
        lines.push_back(line);
    return lines;
}

std::string isoDate(const CalDate& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

const long kLastDayNum = solarToDayNum({kLastCalYear, 12, 31});

TEST(SerialDate, PatternsWriteTheirRunsAndCopyTheRest) {
    struct Case {
        const char* pattern;
        long day;
        const char* text;
    };
    const Case cases[] = {
        {"M-D", 32, "02-01"},           {"M-D", 1, "01-01"},           {"YYYY.MM.DD", 1, "1900.01.01"},
        {"D/M/Y", 59, "28/02/1900"},    {"D/M/Y", 60, "01/03/1900"},   {"Y-M-D", 36525, "2000-01-01"},
        {"Y-M-D", 36584, "2000-02-29"}, {"[Y] x", 73414, "[2100] x"},  {"", 5, ""},
        {"Y-M-D", 0, "1899-12-31"},     {"Y-M-D", -365, "1898-12-31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern + std::string(" ") + std::to_string(c.day));
        EXPECT_EQ(fmtSerialDate(c.pattern, c.day), c.text);
    }
}

// Every day from 1900 to 2099 (and samples beyond, which the worksheet import formats) against
// python3's calendar: the date of each day number, the way back, and the weekday.
TEST(SerialDate, EveryDayAgreesWithPythonsCalendar) {
    std::vector<long> days;
    for (long day = -400; day < 0; day += 97)
        days.push_back(day);
    for (long day = 0; day <= kLastDayNum + 400; ++day)
        days.push_back(day);
    const std::string program = "import datetime,sys\n"
                                "for n in sys.stdin.read().split():\n"
                                "    d = datetime.date(1899,12,31)+datetime.timedelta(days=int(n))\n"
                                "    print(d.isoformat(), d.isoweekday() % 7)\n";
    std::string input;
    for (long day : days)
        input += std::to_string(day) + "\n";
    const std::vector<std::string> lines = outputLines(runProgram({"python3", "-c", program}, input));
    ASSERT_EQ(lines.size(), days.size());
    for (std::size_t i = 0; i < days.size(); ++i) {
        const long day = days[i];
        const CalDate date = dayNumToSolar(day);
        ASSERT_EQ(isoDate(date) + " " + std::to_string(getWeekday(date)), lines[i]) << day;
        ASSERT_EQ(fmtSerialDate("Y-M-D", day), lines[i].substr(0, 10)) << day;
        ASSERT_EQ(solarToDayNum(date), day);
    }
}

TEST(SerialDate, LeapYearsAndMonthLengths) {
    EXPECT_TRUE(isLeapYear(2000));
    EXPECT_TRUE(isLeapYear(1996));
    EXPECT_FALSE(isLeapYear(1900));
    EXPECT_FALSE(isLeapYear(1999));
    EXPECT_EQ(daysInMonth(2000, 2), 29);
    EXPECT_EQ(daysInMonth(1900, 2), 28);
    EXPECT_EQ(daysInYear(1900), 365);
    EXPECT_EQ(daysInYear(2000), 366);
    EXPECT_EQ(getWeekday({1900, 1, 1}), 1) << "a Monday";
    EXPECT_EQ(getWeekday({2000, 1, 1}), 6) << "a Saturday";
}

TEST(CalendarSteps, MonthsAndYearsClampTheDayAndStopAtTheRangesEnds) {
    struct Case {
        const char* what;
        CalDate from;
        char unit; // 'd', 'm' or 'y'
        int n;
        CalDate to;
    };
    const Case cases[] = {
        {"31 January + 1 month", {1999, 1, 31}, 'm', 1, {1999, 2, 28}},
        {"in a leap year", {2000, 1, 31}, 'm', 1, {2000, 2, 29}},
        {"29 February + 1 year", {2000, 2, 29}, 'y', 1, {2001, 2, 28}},
        {"back one day from 1 March", {1999, 3, 1}, 'd', -1, {1999, 2, 28}},
        {"a month back over the year", {2000, 1, 15}, 'm', -1, {1999, 12, 15}},
        {"31 May - 1 month", {2000, 5, 31}, 'm', -1, {2000, 4, 30}},
        {"30 days forward", {1999, 12, 15}, 'd', 30, {2000, 1, 14}},
        {"a month past 2099", {2099, 12, 31}, 'm', 1, {2099, 12, 31}},
        {"a year before 1900", {1900, 6, 1}, 'y', -1, {1900, 6, 1}},
        {"a day before 1900", {1900, 1, 1}, 'd', -1, {1900, 1, 1}},
        {"seven days past 2099", {2099, 12, 28}, 'd', 7, {2099, 12, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CalDate got = c.unit == 'd'   ? addDays(c.from, c.n)
                            : c.unit == 'm' ? addMonths(c.from, c.n)
                                            : addYears(c.from, c.n);
        EXPECT_EQ(isoDate(got), isoDate(c.to));
    }
}

TEST(LunarCalendar, TheTablesFirstAndLastYears) {
    EXPECT_EQ(lunarYearDays(1900), 384);
    EXPECT_EQ(lunarLeapMonth(1900), 8);
    EXPECT_EQ(lunarYearDays(2000), 354);
    EXPECT_EQ(lunarYearDays(2100), 354);
    EXPECT_EQ(lunarYearDays(2101), 0);
    EXPECT_EQ(lunarMonthDays(1900, -8), 29);
    EXPECT_EQ(lunarMonthDays(1900, -7), 0) << "1900 has no leap seventh month";
    // After month 8 of 1900 comes its leap month, then 9; after 12 the next year.
    EXPECT_EQ(nextLunarMonth({1900, 8, 3}), (CalDate{1900, -8, 3}));
    EXPECT_EQ(nextLunarMonth({1900, -8, 3}), (CalDate{1900, 9, 3}));
    EXPECT_EQ(nextLunarMonth({1950, 12, 1}), (CalDate{1951, 1, 1}));

    EXPECT_EQ(dayNumToLunar(31), (CalDate{1900, 1, 1}));
    EXPECT_FALSE(dayNumToLunar(30)) << "before the table";
    EXPECT_EQ(solarToLunar({2000, 2, 5}), (CalDate{2000, 1, 1}));
    EXPECT_EQ(lunarToSolar({2000, 1, 1}), (CalDate{2000, 2, 5}));
    EXPECT_EQ(solarToLunar({2026, 12, 17}), (CalDate{2026, 11, 9}));
    // Lunar 2100 holds the last day of 2100; its last day is 28 January 2101.
    EXPECT_EQ(solarToLunar({2100, 12, 31}), (CalDate{2100, 12, 1}));
    const std::optional<long> lastLunarDay = lunarToDayNum({2100, 12, lunarMonthDays(2100, 12)});
    ASSERT_TRUE(lastLunarDay);
    EXPECT_EQ(dayNumToSolar(*lastLunarDay), (CalDate{2101, 1, 28}));
    EXPECT_FALSE(dayNumToLunar(*lastLunarDay + 1)) << "after the table";
    EXPECT_FALSE(lunarToDayNum({1950, 2, 31}));
    EXPECT_FALSE(lunarToDayNum({2101, 1, 1}));

    EXPECT_LT(compareDates({1900, 8, 30}, {1900, -8, 1}), 0);
    EXPECT_LT(compareDates({1900, -8, 29}, {1900, 9, 1}), 0);
    EXPECT_EQ(compareDates({1900, -8, 29}, {1900, -8, 29}), 0);
    EXPECT_TRUE(isLunarInRange({1999, 1, 1}, {1999, 2, 1}, {1999, 1, 15}));
    EXPECT_FALSE(isLunarInRange({1999, 1, 1}, {1999, 2, 1}, {1999, 2, 2}));
    EXPECT_TRUE(isLunarInRange({2000, 12, 1}, {2001, 1, 1}, {2000, 12, 2}));
    EXPECT_FALSE(isLunarInRange({2100, 12, 1}, {2101, 1, 1}, {2100, 12, 2})) << "a bound past the table";

    // Where ICU's calendar puts the new moon of 2017-02-26 23:58 (UTC+9) a day late, the days of
    // the calendar Korea publishes (korean-lunar-calendar).
    const std::pair<CalDate, CalDate> published[] = {
        {{2017, 2, 25}, {2017, 1, 29}}, {{2017, 2, 26}, {2017, 2, 1}}, {{2017, 3, 1}, {2017, 2, 4}},
        {{2017, 3, 27}, {2017, 2, 30}}, {{2017, 3, 28}, {2017, 3, 1}},
    };
    for (const auto& [solar, lunar] : published) {
        EXPECT_EQ(solarToLunar(solar), lunar) << isoDate(solar);
        EXPECT_EQ(lunarToSolar(lunar), solar) << isoDate(solar);
    }
    EXPECT_EQ(lunarMonthDays(2017, 1), 29);
    EXPECT_EQ(lunarMonthDays(2017, 2), 30);

    EXPECT_EQ(getGanjiName(1984), "갑자"_jh);
    EXPECT_EQ(getGanjiName(1997), "정축"_jh);
    EXPECT_EQ(getGanjiName(1900), "경자"_jh);
}

// Runs of days on which ICU's Korean (dangi) calendar and the sky (python3-ephem's new moons and
// solar terms in UTC+9) give different lunar dates, and the one the table follows there: ICU's
// before 1912, as published (the new moon falls just before midnight in UTC+8, those years' clock);
// the sky's where ICU puts a new moon a few minutes from midnight on the other side (2017 as
// published: 2017-02-26 is lunar 2 February; after 2050 nothing is published).
struct DifferingDays {
    const char* first;
    const char* last;
    bool followsIcu;
};
constexpr DifferingDays kDifferingDays[] = {
    {"1903-10-20", "1903-11-18", true},  {"1904-01-17", "1904-02-15", true},  {"1904-11-07", "1904-12-06", true},
    {"1905-05-04", "1905-06-02", true},  {"1907-07-10", "1907-08-08", true},  {"1908-04-30", "1908-05-29", true},
    {"1909-09-14", "1909-10-13", true},  {"1911-12-20", "1912-01-18", true},  {"2017-02-26", "2017-03-27", false},
    {"2051-08-06", "2051-09-04", false}, {"2051-11-03", "2051-12-02", false}, {"2097-01-13", "2097-02-11", false},
};

// Every day from lunar 1 January 1900 to the last day of lunar 2100 both ways against ICU's
// calendar and against the sky, as devtools/gen_lunar.py works both out: the table gives the
// date both give, and on the days where they differ, the one named above; no other day differs.
TEST(LunarCalendar, EveryDayAgreesWithIcuAndTheSkyButWhereTheyDiffer) {
    const std::string python = findPythonWith("icu,ephem");
    if (python.empty())
        QEL_SKIP_WITHOUT_ORACLE("python3-icu or python3-ephem is not installed");
    const long first = kFirstLunarDayNum;
    const std::optional<long> last = lunarToDayNum({2100, 12, lunarMonthDays(2100, 12)});
    ASSERT_TRUE(last);
    const std::vector<std::string> lines =
        outputLines(runProgram({python, std::string(QEL_SOURCE_DIR) + "/devtools/gen_lunar.py", "--days",
                                isoDate(dayNumToSolar(first)), isoDate(dayNumToSolar(*last))}));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(*last - first + 1));
    std::vector<std::string> unlisted;
    long listedDays = 0;
    for (long n = first; n <= *last; ++n) {
        const std::string day = isoDate(dayNumToSolar(n));
        CalDate icu{}, sky{};
        ASSERT_EQ(std::sscanf(lines[static_cast<std::size_t>(n - first)].c_str(), "%d %d %d %d %d %d", &icu.year,
                              &icu.month, &icu.day, &sky.year, &sky.month, &sky.day),
                  6)
            << day;
        const DifferingDays* listed = nullptr;
        for (const DifferingDays& run : kDifferingDays)
            if (day >= run.first && day <= run.last)
                listed = &run;
        listedDays += listed ? 1 : 0;
        if ((icu == sky) != (listed == nullptr))
            unlisted.push_back(day);
        const CalDate wanted = listed && !listed->followsIcu ? sky : icu;
        const std::optional<CalDate> lunar = solarToLunar(dayNumToSolar(n));
        ASSERT_TRUE(lunar) << day;
        ASSERT_EQ(*lunar, wanted) << day << " ICU: " << icu.year << "/" << icu.month << "/" << icu.day
                                  << ", the sky: " << sky.year << "/" << sky.month << "/" << sky.day;
        ASSERT_EQ(lunarToSolar(wanted), dayNumToSolar(n)) << day;
    }
    EXPECT_EQ(unlisted, std::vector<std::string>{}) << "differing days not listed, or listed days that agree";
    EXPECT_EQ(listedDays, 12 * 30);
}

// The days of the solar terms against the sun's longitude that python3-ephem computes (the
// moment it reaches 285 degrees plus 15 for each term, in Korean time). Four days of the table
// lie a day off the computed ones; they are listed, so any other difference shows.
TEST(SolarTerms, TheTableAgreesWithTheSunButForFourKnownDays) {
    EXPECT_EQ(getSolarTermName(1), "소한"_jh);
    EXPECT_EQ(getSolarTermName(24), "동지"_jh);
    EXPECT_EQ(getMonthFirstTerm(1995, 7), 13);
    EXPECT_EQ(getMonthFirstTerm(1989, 7), 0);
    EXPECT_EQ(getSolarTermDay(2001, 1), 0);

    const std::string python = findPythonWith("ephem");
    if (python.empty())
        QEL_SKIP_WITHOUT_ORACLE("python3-ephem is not installed");
    const std::string program = R"(
import ephem, math
def longitude(t):
    return math.degrees(ephem.Ecliptic(ephem.Sun(ephem.Date(t)), epoch=ephem.Date(t)).lon)
for year in range(1990, 2001):
    days = []
    for term in range(1, 25):
        target = (285 + 15 * (term - 1)) % 360
        month = (term + 1) // 2
        lo = ephem.Date(ephem.Date((year, month, 1)) - 3)
        hi = ephem.Date(lo + 34)
        for _ in range(50):
            mid = (lo + hi) / 2
            if (longitude(mid) - target + 540) % 360 - 180 < 0:
                lo = mid
            else:
                hi = mid
        days.append(str(ephem.Date(hi + 9 * ephem.hour).tuple()[2]))
    print(year, ' '.join(days))
)";
    const std::vector<std::string> lines = outputLines(runProgram({python, "-c", program}));
    ASSERT_EQ(lines.size(), 11u);
    std::vector<std::string> differing;
    for (const std::string& line : lines) {
        std::istringstream fields(line);
        int year = 0;
        fields >> year;
        for (int term = 1; term <= kSolarTermCount; ++term) {
            int day = 0;
            fields >> day;
            if (day != getSolarTermDay(year, term))
                differing.push_back(std::to_string(year) + "/" + std::to_string(term));
        }
    }
    EXPECT_EQ(differing, (std::vector<std::string>{"1990/1", "1990/21", "1995/6", "1999/1"}));
}

} // namespace
} // namespace qel::test
