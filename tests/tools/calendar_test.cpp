#include "tools/calendar.h"

#include "tests/support/subprocess.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qel::test {
namespace {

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

TEST(SerialDate, DayNumbersAgreeWithPythonsCalendar) {
    // Every 97th day from 1900 to beyond 2100, and the days around each 1 March.
    std::vector<long> days;
    for (long day = -400; day < 80000; day += 97)
        days.push_back(day);
    for (int year = 1900; year <= 2100; year += 4)
        for (long shift : {-1L, 0L, 1L})
            days.push_back((year - 1900) * 36525L / 100 + 60 + shift);
    std::string program = "import datetime,sys\nfor n in sys.stdin.read().split():\n"
                          "    print((datetime.date(1899,12,31)+datetime.timedelta(days=int(n))).isoformat())\n";
    std::string input;
    for (long day : days)
        input += std::to_string(day) + "\n";
    const ProgramResult result = runProgram({"python3", "-c", program}, input);
    ASSERT_EQ(result.exitCode, 0);
    std::istringstream lines(result.output);
    std::string expected;
    for (long day : days) {
        ASSERT_TRUE(std::getline(lines, expected));
        EXPECT_EQ(fmtSerialDate("Y-M-D", day), expected) << day;
    }
}

TEST(SerialDate, LeapYearsFollowTheGregorianRule) {
    EXPECT_TRUE(isLeapYear(2000));
    EXPECT_TRUE(isLeapYear(1996));
    EXPECT_FALSE(isLeapYear(1900));
    EXPECT_FALSE(isLeapYear(1999));
}

} // namespace
} // namespace qel::test
