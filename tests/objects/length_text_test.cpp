// Short length texts: cut to the columns but never inside the whole number, then a trailing "."
// or ".0" dropped, never both; and lists of four such lengths within a width.
#include "objects/length_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qel::test {
namespace {

TEST(FormatLenTrim, CutsToTheColumnsAndDropsADanglingPointOrZero) {
    struct Case {
        DocUnit length;
        LengthUnit unit;
        int columns;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {14882, kUnitMillimetre, 4, "210"},   // 210.0... cut to "210."
        {21047, kUnitMillimetre, 4, "296"},   // 296.9 cut to "296.": never rounded up
        {31950, kUnitMillimetre, 4, "450"},   // 450.8 cut to "450."
        {1420, kUnitMillimetre, 4, "20"},     // 20.0... cut to "20.0"
        {1800, kUnitInch, 4, "1"},            // "1.0"
        {2700, kUnitInch, 4, "1.5"},          // nothing to drop
        {2700, kUnitInch, 1, "1"},            // cut before the point
        {0, kUnitMillimetre, 4, "0"},         // "0.0"
        {1800, kUnitDocUnit, 4, "1800"},      // an integer stays whole
        {18000, kUnitDocUnit, 4, "18000"},    // a wider whole number is never cut to a wrong one
        {331200, kUnitMillimetre, 3, "4673"}, // 4673.6 mm keeps its whole digits
        {1800, kUnitInch, 0, "1"},            // no room at all: the whole number still
    };
    for (const Case& c : cases) {
        char whole[kLenTextSize];
        formatLen(c.length, c.unit, whole, sizeof whole);
        EXPECT_EQ(formatLenTrim(c.length, c.unit, c.columns), c.expected)
            << c.length << " in unit " << int(c.unit) << " (" << whole << ") to " << c.columns;
    }
}

TEST(FormatLenList, TwoValuesThenMoreWhileTheyFit) {
    struct Case {
        std::array<int16_t, 4> values;
        LengthUnit unit;
        int maxLen;
        int columns;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {{1800, 3600, 900, 2700}, kUnitInch, 13, 3, "1,2,0.5,1.5"},
        {{1800, 3600, 900, 2700}, kUnitInch, 11, 3, "1,2,0.5,1.5"}, // exactly full
        {{1800, 3600, 900, 2700}, kUnitInch, 10, 3, "1,2,0.5"},     // the fourth left out
        {{1800, 3600, 900, 2700}, kUnitInch, 7, 3, "1,2,0.5"},
        {{1800, 3600, 900, 2700}, kUnitInch, 6, 3, "1,2"},
        {{0, 0, 2700, 0}, kUnitInch, 5, 3, "0,0"}, // once one does not fit, none after it
        // 709 units are 10.0 mm, 900 12.7, 1800 25.4: each cut to 3 columns first.
        {{709, 900, 0, 1800}, kUnitMillimetre, 13, 3, "10,12,0,25"},
        {{213, 213, 213, 213}, kUnitMillimetre, 13, 3, "3,3,3,3"},
        {{1800, 18000, 360, 71}, kUnitDocUnit, 15, 4, "1800,18000,360"},
        {{1800, 18000, 360, 71}, kUnitDocUnit, 13, 4, "1800,18000"},
        // The first two stay whole even past the room: the field shows them cut with its mark.
        {{1800, 18000, 360, 71}, kUnitDocUnit, 3, 4, "1800,18000"},
        {{1800, 18000, 360, 71}, kUnitDocUnit, 0, 4, "1800,18000"},
    };
    for (const Case& c : cases) {
        const std::string list = formatLenList(c.maxLen, c.values.data(), c.unit, c.columns);
        EXPECT_EQ(list, c.expected) << c.values[0] << "," << c.values[1] << "," << c.values[2] << "," << c.values[3]
                                    << " in unit " << int(c.unit) << " within " << c.maxLen;
        // A third or fourth value is there only within the room.
        if (std::count(list.begin(), list.end(), ',') >= 2) {
            EXPECT_LE(list.size(), static_cast<std::size_t>(c.maxLen));
        }
    }
}

} // namespace
} // namespace qel::test
