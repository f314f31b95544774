// Short length texts: cut to the columns, then a trailing "." or ".0" dropped, never both.
#include "objects/length_text.h"

#include <gtest/gtest.h>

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
        {14882, kUnitMillimetre, 4, "210"}, // 210.0... cut to "210."
        {21047, kUnitMillimetre, 4, "296"}, // 296.9 cut to "296.": never rounded up
        {31950, kUnitMillimetre, 4, "450"}, // 450.8 cut to "450."
        {1420, kUnitMillimetre, 4, "20"},   // 20.0... cut to "20.0"
        {1800, kUnitInch, 4, "1"},          // "1.0"
        {2700, kUnitInch, 4, "1.5"},        // nothing to drop
        {2700, kUnitInch, 1, "1"},          // cut before the point
        {0, kUnitMillimetre, 4, "0"},       // "0.0"
        {1800, kUnitDocUnit, 4, "1800"},    // an integer stays whole
        {18000, kUnitDocUnit, 4, "1800"},   // and is cut like any text
        {1800, kUnitInch, 0, ""},           // no room at all
    };
    for (const Case& c : cases) {
        char whole[kLenTextSize];
        formatLen(c.length, c.unit, whole, sizeof whole);
        EXPECT_EQ(formatLenTrim(c.length, c.unit, c.columns), c.expected)
            << c.length << " in unit " << int(c.unit) << " (" << whole << ") to " << c.columns;
    }
}

} // namespace
} // namespace qel::test
