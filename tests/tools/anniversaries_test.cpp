/*
 * Feeds short anniversary texts to the parser and checks the entries, then hands parsed entries to
 * the month marker and checks the marked days and listed lines of one solar month. The texts are
 * built in place, so no file is read and no state passes between the tests. One test calls the
 * lunar conversion itself to work out the days it expects.
 */
#include "base/johab_literal.h"
#include "tools/anniversaries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel::test {
namespace {

using namespace literals;

// The marks are indexed by day of the month, so slot 0 is passed over and the days come back in
// rising order.
std::vector<int> markedDays(const MonthMarks& marks) {
    std::vector<int> days;
    for (int d = 1; d < 32; ++d)
        if (marks.marked[static_cast<std::size_t>(d)])
            days.push_back(d);
    return days;
}

TEST(Anniversaries, LinesAreReadByTheirColumns) {
    const std::string text = "heading line is skipped\n"
                             "* a comment line\n"
                             "19990101 1 new year\r\n"
                             "00001225 2 christmas\n"
                             "-\t0815 3 harvest\n" // the tab reaches column 4
                             "-  -0401 1 leap four\n"
                             "-   8506 1 leap six\n"
                             "0000#x01 1 lettered\n"
                             "2000xx01 1 not a date\n"
                             "20000140 1 day 40\n"
                             "20000301 7 odd days\n";
    const std::vector<Anniversary> entries = parseAnniversaries(text);
    struct Expected {
        const char* name;
        CalDate date;
        int days;
    };
    // Nine dated lines give seven entries: month xx and day 40 drop their lines, while a day count
    // of 7 keeps its entry with 0 days. A dash in column 1 reads as year -1. A leap month is
    // negative, written with a dash in column 4 (-04 gives -4) or as 80 plus the month (85 gives
    // -5).
    const Expected expected[] = {
        {"new year", {1999, 1, 1}, 1}, {"christmas", {0, 12, 25}, 2}, {"harvest", {-1, 8, 15}, 3},
        {"leap four", {-1, -4, 1}, 1}, {"leap six", {-1, -5, 6}, 1},  {"lettered", {0, 'X', 1}, 1},
        {"odd days", {2000, 3, 1}, 0},
    };
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].date, expected[i].date);
        EXPECT_EQ(entries[i].days, expected[i].days);
    }
}

TEST(Anniversaries, ReadingStopsAtAShortLineADashLineOr149Entries) {
    // A valid line follows each stop, so a count of 1 shows that reading ended there and did not
    // just skip a line.
    EXPECT_EQ(parseAnniversaries("head\n20000101 1 first\nshort line\n20000102 1 after\n").size(), 1u);
    EXPECT_EQ(parseAnniversaries("head\n20000101 1 first\n--- the end\n20000102 1 after\n").size(), 1u);
    std::string many = "head\n";
    for (int i = 0; i < 200; ++i)
        many += "00000101 1 entry\n";
    EXPECT_EQ(parseAnniversaries(many).size(), static_cast<std::size_t>(kMaxAnniversaries));
    EXPECT_TRUE(parseAnniversaries("").empty());
}

// A lunar 15 August of three days marks the day before, of and after it in the solar month that
// holds it; a leap-month entry is found in the year that has the leap month; more than nine
// entries in a month list the first nine and no solar terms.
TEST(Anniversaries, TheShownMonthMarksAndListsItsEntries) {
    const std::vector<Anniversary> entries =
        parseAnniversaries("head\n-   0815 3 harvest\n-   8505 2 leap five\n00000912 1 yearly\n");
    // Lunar 15 August 2000 is 12 September, the yearly entry's day too, so that day is marked once
    // but listed twice; the two solar terms follow the entries.
    const MonthMarks september = markMonthAnniversaries(entries, 2000, 9);
    EXPECT_EQ(markedDays(september), (std::vector<int>{11, 12, 13}));
    ASSERT_EQ(september.lines.size(), 4u);
    EXPECT_EQ(september.lines[0].day, 12);
    EXPECT_EQ(september.lines[0].name, "harvest");
    EXPECT_EQ(september.lines[2].name, "백로"_jh);
    EXPECT_EQ(september.lines[3].name, "추분"_jh);
    EXPECT_EQ(september.lines[3].day, 23);

    const CalDate leapFive = *lunarToSolar({1998, -5, 5});
    const MonthMarks leap = markMonthAnniversaries(entries, leapFive.year, leapFive.month);
    // A two-day entry starts on its own date, unlike the three-day one, which starts the day
    // before.
    EXPECT_EQ(markedDays(leap), (std::vector<int>{leapFive.day, leapFive.day + 1}));
    // 1999 has no leap fifth month, so the leap entry finds no date in it.
    EXPECT_TRUE(markMonthAnniversaries(entries, 1999, leapFive.month).lines.size() == 2u) << "only the terms";

    std::string ten = "head\n";
    for (int day = 1; day <= 10; ++day)
        ten += "000003" + std::string(day < 10 ? "0" : "") + std::to_string(day) + " 1 entry\n";
    const MonthMarks crowded = markMonthAnniversaries(parseAnniversaries(ten), 1995, 3);
    ASSERT_EQ(crowded.lines.size(), static_cast<std::size_t>(kMonthListLines));
    EXPECT_EQ(crowded.lines.back().name, "entry");
    EXPECT_TRUE(markMonthAnniversaries({}, 2050, 3).lines.empty()) << "no terms after 2000";
}

} // namespace
} // namespace qel::test
