// Length units: worked examples of formatting and parsing as tables, and sweeps checked against
// exact rational arithmetic done here in the test (the size of each unit as a fraction of an inch).
#include "base/length_units.h"

#include "tests/support/iconv_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace qel {
namespace {

using Wide = __int128;

// One unit in 1/1800 inch, written down again from the unit definitions: 25.4 mm, 72 points,
// 101.6 geup (quarter millimetres), 14.4 characters per inch.
struct ExactUnit {
    // A fraction and not a double, so the sweeps can compare by cross-multiplying integers: a
    // millimetre is 18000/254 DocUnit, about 70.87.
    int64_t docUnitsNumerator;
    int64_t docUnitsDenominator;
};
// Indexed by unit kind, in the same order as kUnitLetters: m, i, p, g, c, b, %. The last two count
// as they are, one to one.
constexpr ExactUnit kExact[7] = {
    {1800 * 10, 254}, {1800, 1}, {1800, 72}, {1800 * 10, 1016}, {1800 * 10, 144}, {1, 1}, {1, 1},
};

class LengthUnitsTest : public ::testing::Test {
protected:
    // The flag is global and the conversions only ever set it, so each test starts and ends with
    // it clear.
    void SetUp() override { g_lenOverflow = false; }
    void TearDown() override { g_lenOverflow = false; }
};

std::string formatted(DocUnit value, LengthUnit kind) {
    char text[kLenTextSize];
    formatLen(value, kind, text, sizeof text);
    return text;
}

struct Parsed {
    DocUnit value;
    LengthUnit kind;
    bool overflow;
    std::string textAfter;
};

// Runs parseLen on a private copy, since it writes into the entry, and returns everything it may
// change: the value, the unit, the overflow flag and the text. `reference` is the length that an
// entry ending in "*" takes its percentage of.
Parsed parsed(const std::string& entry, LengthUnit kind, DocUnit reference = 0) {
    std::string text = entry;
    g_lenOverflow = false;
    DocUnit value = parseLen(text.data(), &kind, reference);
    return {value, kind, g_lenOverflow, text};
}

TEST_F(LengthUnitsTest, UnitNamesAreTheirJohabTexts) {
    const char* expected[] = {"mm", "인치", "포인트", "급", "글자", "bu", "%", ""};
    for (int kind = 0; kind < 8; ++kind) {
        EXPECT_EQ(kUnitNames[kind], test::johabFromUtf8(expected[kind])) << kind;
        // The longest name, three syllables, takes six bytes in Johab.
        EXPECT_LT(std::strlen(kUnitNames[kind]), 7u);
    }
    EXPECT_STREQ(kUnitLetters, "mipgcb%");
}

TEST_F(LengthUnitsTest, FormatLenExamples) {
    struct Case {
        DocUnit value;
        LengthUnit kind;
        const char* text;
    };
    // Sign and integer digits use up room for decimals: 709 DocUnit are 10.0047 mm and show as
    // "10.00", but the negative value keeps only one decimal. Decimals are cut, not rounded, as
    // 1193046.47 inches becoming "1193046.4" shows. At least one decimal may appear however long
    // the integer part is.
    const Case cases[] = {
        {1800, kUnitInch, "1"},
        {2700, kUnitInch, "1.5"},
        {100, kUnitMillimetre, "1.411"},
        {250, kUnitPoint, "10"},
        {-25, kUnitPoint, "-1"},
        {0, kUnitMillimetre, "0"},
        {125, kUnitCharacter, "1"},
        {709, kUnitMillimetre, "10.00"},
        {-709, kUnitMillimetre, "-10.0"},
        {30, kUnitPercent, "30"},
        {30, kUnitPercent | kUnitAcceptsPercent, "30"},
        {100, kUnitMillimetre | kUnitAcceptsPercent, "1.411"},
        {-17, kUnitPlain, "-17"},
        {12, 8, "12"},
        // Lengths beyond 16 bits are written as they are, not wrapped.
        {40000, kUnitDocUnit, "40000"},
        {40000, kUnitMillimetre, "564.4"},
        {-2147483647 - 1, kUnitDocUnit, "-2147483648"},
        {2147483647, kUnitInch, "1193046.4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatted(c.value, c.kind), c.text) << c.value << " kind " << int(c.kind);
}

TEST_F(LengthUnitsTest, FormattingStaysInsideTheBuffer) {
    char text[4] = {'x', 'x', 'x', 'x'};
    // The size counts the terminator, so 3 leaves room for two characters and the fourth byte must
    // stay as it was.
    formatLen(100, kUnitMillimetre, text, 3);
    EXPECT_STREQ(text, "1.");
    EXPECT_EQ(text[3], 'x');
    // The result is the number of characters written, without the terminator.
    EXPECT_EQ(fmtInt(-12345, text, 4), 3);
    EXPECT_STREQ(text, "-12");
    char untouched = 'u';
    // With size 0 not even a terminator is written.
    fmtFixed16(65536, &untouched, 0);
    EXPECT_EQ(untouched, 'u');
    char wide[kLenTextSize];
    // The one value whose magnitude does not fit in 32 bits; it is also written as a difference
    // because 2147483648 is no int literal.
    EXPECT_EQ(fmtInt(-2147483647 - 1, wide, sizeof wide), 11);
    EXPECT_STREQ(wide, "-2147483648");
}

TEST_F(LengthUnitsTest, ParseLenExamples) {
    constexpr LengthUnit mm = kUnitMillimetre;
    constexpr LengthUnit withPercent = kUnitAcceptsPercent;
    struct Case {
        const char* entry;
        LengthUnit kind;
        DocUnit reference;
        DocUnit value;
        LengthUnit kindAfter;
    };
    // 10 mm are 708.66 DocUnit and give 709. A unit letter replaces the kind but leaves the
    // accepts-percent flag alone; only the first letter counts, and an unknown one is ignored.
    // With "*" the decimals of the entry are dropped and the result is cut toward zero, so half of
    // -2001 is -1000. Without the flag "%" does not change the unit: "30%" stays 30 mm, or 2126. A
    // percent field without the flag likewise stays percent when given "7b".
    const Case cases[] = {
        {"10", mm, 0, 709, mm},
        {"1.5i", mm, 0, 2700, kUnitInch},
        {"12 P", mm, 0, 300, kUnitPoint},
        {"50*", mm, 2000, 1000, mm},
        {"50.9*", mm, 2000, 1000, mm},
        {"-50*", mm, 2000, -1000, mm},
        {"50*", mm, -2001, -1000, mm},
        {"30%", mm | withPercent, 0, 30, kUnitPercent | withPercent},
        {"30%", kUnitPercent, 0, 30, kUnitPercent},
        {"30%", mm, 0, 2126, mm},
        {"7b", kUnitPercent, 0, 7, kUnitPercent},
        {"7b", kUnitPercent | withPercent, 0, 7, kUnitDocUnit | withPercent},
        {"1.5i", mm | withPercent, 0, 2700, kUnitInch | withPercent},
        {"1.999999", kUnitInch, 0, 3600, kUnitInch},
        {"2 g", mm, 0, 35, kUnitGeup},
        {"3c", mm, 0, 375, kUnitCharacter},
        {"0.3c", mm, 0, 38, kUnitCharacter},
        {"+3p", mm, 0, 75, kUnitPoint},
        {"  7 b", mm, 0, 7, kUnitDocUnit},
        {"-1.5i", mm, 0, -2700, kUnitInch},
        {"-0.5i", mm, 0, -900, kUnitInch},
        {"1.5 x", kUnitInch, 0, 2700, kUnitInch},
        {"5mmm", kUnitInch, 0, 354, mm},
        {"1 2", kUnitDocUnit, 0, 1, kUnitDocUnit},
        // Halfway between two lengths the larger one wins.
        {"2.5b", mm, 0, 3, kUnitDocUnit},
        {"-2.5b", mm, 0, -3, kUnitDocUnit},
        {"7.5", kUnitPercent, 0, 8, kUnitPercent},
        {"", mm, 0, 0, mm},
        {"abc", mm, 0, 0, mm},
        {".5i", mm, 0, 900, kUnitInch},
        {"32767b", mm, 0, 32767, kUnitDocUnit},
        {"18.2i", mm, 0, 32760, kUnitInch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        Parsed p = parsed(c.entry, c.kind, c.reference);
        EXPECT_EQ(p.value, c.value);
        EXPECT_EQ(p.kind, c.kindAfter);
        EXPECT_FALSE(p.overflow);
    }
}

TEST_F(LengthUnitsTest, ParseLenLowersTheRestOfTheEntryInPlace) {
    // Callers have to pass writable text, as capitals are changed in the buffer itself.
    EXPECT_EQ(parsed("12 PT", kUnitMillimetre).textAfter, "12 pt");
    EXPECT_EQ(parsed("AB", kUnitMillimetre).textAfter, "ab");
}

TEST_F(LengthUnitsTest, EntriesThatDoNotFitAreRefused) {
    struct Case {
        const char* entry;
        LengthUnit kind;
        DocUnit reference;
    };
    // The limit is 32767 in both directions, so -32768 is refused too, and so is 32767.6, which
    // would round up to 32768. For "*" the typed number, the reference and the result must each
    // fit: 40000 percent of 1 would be only 400, and half of 40000 only 20000, yet both are
    // refused.
    const Case cases[] = {
        {"32768b", kUnitDocUnit, 0},       {"-32768b", kUnitDocUnit, 0},
        {"40000", kUnitDocUnit, 0},        {"19i", kUnitMillimetre, 0},
        {"500", kUnitMillimetre, 0},       {"99999999999999999999", kUnitMillimetre, 0},
        {"65536", kUnitDocUnit, 0}, // would wrap to 0 in 32-bit fixed point
        {"32767.99999b", kUnitDocUnit, 0}, {"32767.6b", kUnitDocUnit, 0},
        {"200*", kUnitMillimetre, 20000},  {"40000*", kUnitMillimetre, 1},
        {"50*", kUnitMillimetre, 40000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        Parsed p = parsed(c.entry, c.kind, c.reference);
        EXPECT_TRUE(p.overflow);
        EXPECT_EQ(p.value, 0);
    }
}

TEST_F(LengthUnitsTest, ConversionsNeverClearTheOverflowFlag) {
    // A caller can convert several lengths and look at the flag once, provided it clears the flag
    // beforehand.
    g_lenOverflow = true;
    std::string entry = "10";
    LengthUnit kind = kUnitMillimetre;
    EXPECT_EQ(parseLen(entry.data(), &kind, 0), 709);
    EXPECT_EQ(mulDivFixed(1, 1, 1), 1);
    EXPECT_TRUE(g_lenOverflow);
}

// parse(format(v)) is v wherever the decimals shown resolve half a DocUnit; elsewhere it is off by
// less than one unit of the last decimal place that may be shown.
TEST_F(LengthUnitsTest, FormattedLengthsReadBack) {
    for (int kind = 0; kind < 7; ++kind) {
        SCOPED_TRACE(kind);
        // Runs over the whole range that parseLen accepts.
        for (DocUnit v = -32767; v <= 32767; ++v) {
            std::string text = formatted(v, static_cast<LengthUnit>(kind));
            std::size_t dot = text.find('.');
            std::size_t before = dot == std::string::npos ? text.size() : dot;
            // `before` includes the minus sign: "1.411" may have three decimals, "-10.0" only one.
            int maxDecimals = before >= 3 ? 1 : 4 - static_cast<int>(before);
            if (dot != std::string::npos) {
                ASSERT_LE(static_cast<int>(text.size() - dot - 1), maxDecimals) << text;
            }
            // One unit of the last possible decimal place, in DocUnit.
            double step = double(kExact[kind].docUnitsNumerator) / double(kExact[kind].docUnitsDenominator) /
                          std::pow(10.0, maxDecimals);
            Parsed p = parsed(text, static_cast<LengthUnit>(kind));
            ASSERT_FALSE(p.overflow) << v << " as " << text;
            ASSERT_EQ(p.kind, kind);
            // For millimetres three decimals resolve 0.07 DocUnit, so the value must come back
            // exactly; two resolve only 0.71, and then a difference of 1 is allowed.
            if (step < 0.5) {
                ASSERT_EQ(p.value, v) << text;
            } else {
                ASSERT_LE(std::abs(p.value - v), std::ceil(step)) << v << " as " << text;
            }
        }
    }
}

TEST_F(LengthUnitsTest, ParsedLengthIsTheNearestDocUnit) {
    // Entries with up to three decimals against the exact value in DocUnit.
    for (int kind = 0; kind < 5; ++kind) {
        SCOPED_TRACE(kind);
        const ExactUnit unit = kExact[kind];
        // A step of 7 shares no factor with 10, so all final digits turn up.
        for (int64_t thousandths = 0; thousandths <= 30000; thousandths += 7) {
            char entry[32];
            std::snprintf(entry, sizeof entry, "%lld.%03lld", static_cast<long long>(thousandths / 1000),
                          static_cast<long long>(thousandths % 1000));
            // exact = thousandths * num / (1000 * den)
            Wide numerator = Wide(thousandths) * unit.docUnitsNumerator;
            Wide denominator = Wide(1000) * unit.docUnitsDenominator;
            // Entries only grow, so the rest would be out of range as well. Of these units only
            // inches get this far, just above 18.2.
            if (numerator > Wide(32767) * denominator)
                break;
            Parsed p = parsed(entry, static_cast<LengthUnit>(kind));
            ASSERT_FALSE(p.overflow) << entry;
            // |value - exact| <= 1/2, allowing the 1/65536 rounding of the typed fraction.
            Wide distance = Wide(p.value) * denominator - numerator;
            if (distance < 0)
                distance = -distance;
            // The typed fraction is off by at most 1/131072 of a unit, which for characters is
            // 125/131072 or about 0.00095 DocUnit. Inches would need more, but their exact values
            // are multiples of 0.2 and so stay at least 0.1 away from a halfway point.
            ASSERT_LE(double(distance) / double(denominator), 0.5 + 0.001) << entry << " gave " << p.value;
        }
    }
}

// The shown text is the value plus half a 1/65536 cut after its decimals; when it stops before the
// cap on decimals, it reads back to the same 1/65536 (it is the shortest such text).
TEST_F(LengthUnitsTest, FixedPointTextMatchesExactDecimals) {
    auto check = [](Fixed16 value) {
        char text[kLenTextSize];
        fmtFixed16(value, text, sizeof text);
        std::string s = text;
        bool negative = !s.empty() && s[0] == '-';
        std::string digits = negative ? s.substr(1) : s;
        std::size_t dot = digits.find('.');
        std::string integerPart = digits.substr(0, dot);
        std::string decimals = dot == std::string::npos ? "" : digits.substr(dot + 1);
        int k = static_cast<int>(decimals.size());
        // The same cap as in the read-back test, with the sign counted again: "-10" leaves one
        // decimal, "0" leaves three.
        int cap = std::max(1, 4 - static_cast<int>(integerPart.size() + negative));
        ASSERT_LE(k, cap) << s;
        // Widened before the sign is changed, since the magnitude of INT32_MIN does not fit in 32
        // bits.
        Wide magnitude = value < 0 ? -Wide(value) : Wide(value);
        // The sign appears even if all digits shown are zero: -1/65536 is written "-0.00".
        ASSERT_EQ(negative, value < 0) << s;
        Wide power = 1;
        for (int i = 0; i < k; ++i)
            power *= 10;
        // The digits read without their point, so "1.411" becomes 1411 with a power of 1000, and
        // the comparisons below need no division.
        Wide shown = Wide(std::stoll(integerPart)) * power + (k ? Wide(std::stoll(decimals)) : 0);
        // shown / 10^k <= (m + 1/2) / 65536 < (shown + 1) / 10^k
        ASSERT_LE(shown * 131072, (2 * magnitude + 1) * power) << s;
        ASSERT_LT((2 * magnitude + 1) * power, (shown + 1) * 131072) << s;
        if (k < cap) {
            Wide error = shown * 65536 - magnitude * power;
            if (error < 0)
                error = -error;
            // Stopping early is right only if the text is within half of 1/65536 of the value.
            ASSERT_LE(2 * error, power) << s << " does not read back to " << int64_t(value);
        }
        if (magnitude % 65536 == 0) {
            ASSERT_EQ(dot, std::string::npos) << s;
        }
    };
    // Integer parts of one to five digits, each with all 65536 fractions and both signs.
    for (int64_t whole : {0, 1, 7, 12, 123, 4567, 32767}) {
        for (int64_t fraction = 0; fraction < 65536; ++fraction) {
            int64_t magnitude = whole * 65536 + fraction;
            check(static_cast<Fixed16>(magnitude));
            check(static_cast<Fixed16>(-magnitude));
            // A failed ASSERT leaves only the lambda, so the loop has to ask for it or it would
            // report thousands of failures.
            if (HasFatalFailure())
                return;
        }
    }
    check(INT32_MIN);
}

TEST_F(LengthUnitsTest, ParseFractionRoundsToTheNearestSixtyFourThousandth) {
    const struct {
        const char* digits;
        Fixed16 value;
    } examples[] = {{"", 0}, {"5", 32768}, {"25", 16384}, {"999999", 65536}, {"0", 0}, {"5x9", 32768}};
    for (const auto& e : examples)
        EXPECT_EQ(parseFraction(e.digits), e.value) << e.digits;

    // floor(0.digits x 65536 + 1/2), exactly.
    std::mt19937 random(1234);
    for (int i = 0; i < 20000; ++i) {
        int count = 1 + static_cast<int>(random() % 18);
        std::string digits;
        Wide number = 0, power = 1;
        for (int d = 0; d < count; ++d) {
            char digit = static_cast<char>('0' + random() % 10);
            digits += digit;
            number = number * 10 + (digit - '0');
            power *= 10;
        }
        // Half is added by doubling both sides: for "5" this is (5 x 131072 + 10) / 20 = 32768
        // after the cut. With 18 digits the product needs more than 64 bits.
        Fixed16 expected = static_cast<Fixed16>((number * 131072 + power) / (2 * power));
        ASSERT_EQ(parseFraction(digits.c_str()), expected) << digits;
    }
}

TEST_F(LengthUnitsTest, MulDivFixedTruncatesTowardZeroAndFlagsWhatDoesNotFit) {
    struct Case {
        Fixed16 a;
        uint32_t b, c;
        Fixed16 result;
        bool overflow;
    };
    // The first row is 10 mm in 1/65536: 655360 x 9000 / 127 = 46442834.6, cut to 46442834. What
    // does not fit becomes 2147483647 with the sign of `a`, so -2147483648 is refused even when
    // multiplied by 1. A zero divisor is treated as overflow.
    const Case cases[] = {
        {10 * 65536, 9000, 127, 46442834, false},
        {-10 * 65536, 9000, 127, -46442834, false},
        {7, 1, 2, 3, false},
        {-7, 1, 2, -3, false},
        {0, 5, 3, 0, false},
        {2147483647, 1, 1, 2147483647, false},
        {2147483647, 2, 1, 2147483647, true},
        {-2147483647, 2, 1, -2147483647, true},
        {-2147483647 - 1, 1, 1, -2147483647, true},
        // The product's high half holding exactly 65536 x c used to wrap to a small value unnoticed.
        {1 << 30, 4, 1, 2147483647, true},
        {1 << 30, 0xFFFFFFFF, 0xFFFFFFFF, 1 << 30, false},
        {5, 1, 0, 2147483647, true},
    };
    for (const Case& c : cases) {
        // Cleared for each row, because the flag left by an overflowing row would make the next
        // one fail.
        g_lenOverflow = false;
        EXPECT_EQ(mulDivFixed(c.a, c.b, c.c), c.result) << c.a << " x " << c.b << " / " << c.c;
        EXPECT_EQ(g_lenOverflow, c.overflow) << c.a << " x " << c.b << " / " << c.c;
    }
}

TEST_F(LengthUnitsTest, MulDivRoundTakesHalvesAwayFromZero) {
    struct Case {
        int32_t a, b, c, result;
    };
    // 10 x 85 / 100 is 8.5 and becomes 9, while 24 x 16 / 25 is 15.36 and becomes 15. The sign may
    // come from either factor.
    const Case cases[] = {
        {7, 1, 2, 4},   {-7, 1, 2, -4}, {5, 1, 2, 3},           {-5, 1, 2, -3},   {1, 1, 3, 0},
        {2, 1, 3, 1},   {-2, 1, 3, -1}, {10, 85, 100, 9},       {24, 16, 25, 15}, {0, 7, 3, 0},
        {7, -1, 2, -4}, {100, 0, 7, 0}, {254, 1000, 18000, 14},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mulDivRound(c.a, c.b, c.c), c.result) << c.a << " x " << c.b << " / " << c.c;

    // Against rounding the exact quotient: q = sign x floor((2|p| + c) / 2c) for c > 0.
    std::mt19937 random(99);
    for (int i = 0; i < 100000; ++i) {
        // Factors up to 100000 and 10000 keep the product within 1,000,000,000, which fits in 32
        // bits.
        int32_t a = static_cast<int32_t>(random() % 200001) - 100000;
        int32_t b = static_cast<int32_t>(random() % 20001) - 10000;
        int32_t c = 1 + static_cast<int32_t>(random() % 5000);
        int64_t product = int64_t(a) * b;
        // Works on the magnitude and puts the sign back afterwards, so halves move away from zero:
        // for -5 / 2 it gives (10 + 2) / 4 = 3, hence -3.
        int64_t magnitude = (2 * std::llabs(product) + c) / (2 * int64_t(c));
        int64_t expected = product < 0 ? -magnitude : magnitude;
        if (expected < INT32_MIN || expected > INT32_MAX || product < INT32_MIN || product > INT32_MAX)
            continue;
        ASSERT_EQ(mulDivRound(a, b, c), expected) << a << " x " << b << " / " << c;
    }
}

} // namespace
} // namespace qel
