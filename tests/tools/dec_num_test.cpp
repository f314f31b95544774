/*
 * Checks reading, writing, adding and dividing of decimal numbers against fixed tables, python3's
 * decimal module and bc. Text becomes paragraph units, is parsed into a number, goes through an
 * operation that changes its left operand in place, and is written back as text for the
 * comparison. Results from the three sources are matched by index, so each source has to give one
 * line for each case, in the order of the cases. Trailing zeros and signs of zero are levelled
 * first, since the sources write them differently.
 */
#include "core/ctrl_codes.h"
#include "core/dec_num.h"
#include "tests/support/oracle.h"
#include "tests/support/subprocess.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace qel::test {
namespace {

// ASCII text as a paragraph's units, ended by the paragraph end.
std::vector<TextCode> decText(const std::string& text) {
    std::vector<TextCode> units(text.begin(), text.end());
    units.push_back(kCodeParaEnd);
    return units;
}

DecNum readDec(const std::string& text) {
    const std::vector<TextCode> units = decText(text);
    const TextCode* pos = units.data();
    DecNum number;
    // The limit is far above the length of the texts used here, so the number's own end or the
    // paragraph end stops the reading.
    parseDecNum(pos, number, 10000);
    return number;
}

std::string decString(const DecNum& number) {
    std::string out;
    fmtDecNum(number, out);
    return out;
}

// The value written without trailing fraction zeros, so that 0.1250 and .125 compare equal.
std::string normalised(std::string text) {
    // Only a text with a point is trimmed, or 200 would shrink to 2. The point also stops the
    // loop: "5.000" goes to "5." and then to "5".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    if (text.starts_with("-."))
        text.insert(1, "0");
    else if (text.starts_with("."))
        text.insert(0, "0");
    // This comes after the trimming, so that "-0.00", by now "-0", also loses its sign; the python
    // program prints plain 0 for any zero.
    if (text == "-0")
        text = "0";
    return text;
}

struct DecCase {
    char op; // '+' or '/'
    std::string a;
    std::string b;
};

// Our result of each case: "overflow" where the operation refused, else the normalised value.
std::vector<std::string> ourResults(const std::vector<DecCase>& cases) {
    std::vector<std::string> results;
    for (const DecCase& c : cases) {
        DecNum a = readDec(c.a);
        const DecNum b = readDec(c.b);
        const bool done = c.op == '+' ? addDecNum(a, b) : divDecNum(a, b);
        // divDecNum returns false for a zero divisor as well as for an overflow. Telling them
        // apart here lets 5/0 give "5", the untouched dividend, as the python program does.
        const bool zeroDivisor = c.op == '/' && normalised(decString(b)) == "0";
        results.push_back(done || zeroDivisor ? normalised(decString(a)) : "overflow");
    }
    return results;
}

// python3's decimal module: sums exact, quotients cut (not rounded) after four places, a zero
// divisor leaving the dividend, and quotients of more than 40 integer digits refused.
std::vector<std::string> pythonResults(const std::vector<DecCase>& cases) {
    // The default precision of 28 digits would round operands of 38 digits, hence 200. The 'f'
    // format undoes the exponent that normalize() brings in, as 20 becomes 2E+1.
    const std::string program = R"(
import sys
from decimal import Decimal, getcontext, ROUND_DOWN
getcontext().prec = 200
for line in sys.stdin:
    op, a, b = line.split()
    a = Decimal(a.replace(',', ''))
    b = Decimal(b.replace(',', ''))
    if op == '+':
        r = a + b
    elif b == 0:
        r = a
    else:
        r = (a / b).quantize(Decimal('0.0001'), rounding=ROUND_DOWN)
    if abs(r) >= Decimal(10) ** 40:
        print('overflow')
    else:
        print('0' if r == 0 else format(r.normalize(), 'f'))
)";
    // Blanks separate the three fields for split(), so an operand must not contain any.
    std::string input;
    for (const DecCase& c : cases)
        input += std::string(1, c.op) + " " + c.a + " " + c.b + "\n";
    const ProgramResult result = runProgram({"python3", "-c", program}, input);
    EXPECT_EQ(result.exitCode, 0);
    std::vector<std::string> lines;
    std::istringstream out(result.output);
    for (std::string line; std::getline(out, line);)
        lines.push_back(line);
    return lines;
}

// bc at scale 4, which cuts quotients as we do.
std::vector<std::string> bcQuotients(const std::vector<DecCase>& cases) {
    std::string input = "scale=4\n";
    for (const DecCase& c : cases) {
        std::string a = c.a, b = c.b;
        std::erase(a, ',');
        std::erase(b, ',');
        input += a + "/" + b + "\n";
    }
    // BC_LINE_LENGTH=0 stops bc from wrapping long values; a wrapped one would count as two
    // results and shift those after it.
    const ProgramResult result = runProgram({"env", "BC_LINE_LENGTH=0", "bc", "-q"}, input);
    std::vector<std::string> lines;
    std::istringstream out(result.output);
    // bc writes 1/8 as ".1250"; normalising makes it "0.125", the form our results have.
    for (std::string line; std::getline(out, line);)
        lines.push_back(normalised(line));
    return lines;
}

TEST(DecNum, ReadingKeepsDigitsSignAndFractionAndStopsWhereTheNumberEnds) {
    struct Case {
        std::vector<TextCode> text;
        const char* written;
        int digits;
        int rest; // units of the text still ahead of the position afterwards
    };
    // A tab takes several units, all filled with its code here, and the reader has to pass it as
    // one blank before the sign.
    std::vector<TextCode> tabbed = {' ', ' '};
    for (int i = 0; i < CtrlCodeLengths[kCodeTab]; ++i)
        tabbed.push_back(kCodeTab);
    for (TextCode c : decText("-12.5x9"))
        tabbed.push_back(c);
    // The code that ends a number is consumed, but the paragraph end is not. "3-2" makes four
    // units with its end; after the 3 and the '-' two are left. "1,234.50" counts six digits,
    // without comma and point, and leaves one unit.
    const Case cases[] = {
        {decText("1,234.50"), "1234.50", 6, 1},
        {decText("  +7"), "7", 1, 1},
        {tabbed, "-12.5", 3, 2},
        {decText("3-2"), "3", 1, 2},
        {decText("abc"), "0", 0, 3},
        {decText(".5"), "0.5", 1, 1},
        {decText("1.2.3"), "1.2", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const TextCode* pos = c.text.data();
        DecNum number;
        EXPECT_EQ(parseDecNum(pos, number, 10000), c.digits);
        EXPECT_EQ(decString(number), c.written);
        EXPECT_EQ(c.text.data() + c.text.size() - pos, c.rest);
    }
    // The paragraph end stays unread; the limit counts codes.
    const std::vector<TextCode> end = decText("42");
    const TextCode* pos = end.data();
    DecNum number;
    EXPECT_EQ(parseDecNum(pos, number, 1), 1);
    EXPECT_EQ(decString(number), "4");
    pos = end.data();
    parseDecNum(pos, number, 10);
    EXPECT_EQ(*pos, kCodeParaEnd);
    // Of each part the first 38 digits are kept.
    const std::string forty(40, '9');
    // Digits past the 38th are dropped but still read over, otherwise the point and the fraction
    // would not be reached.
    number = readDec(forty + "." + forty);
    EXPECT_EQ(decString(number), std::string(38, '9') + "." + std::string(38, '9'));
}

TEST(DecNum, SumsAndQuotientsAgreeWithPythonAndBc) {
    // The longest part the reader keeps whole. Doubled it has 39 digits and fits; divided by
    // 0.0000001 it has 45 and must be refused.
    const std::string big38(38, '9');
    std::vector<DecCase> cases = {
        {'/', "200", "10"},
        {'/', "1", "8"},
        {'/', "7", "7"},
        {'/', "10", "3"},
        {'/', "-1", "3"},
        {'/', "2", "-0.5"},
        {'/', "1", "100000"},
        {'/', "1,234.50", "2"},
        {'/', "5", "0"},
        {'+', "-0.5", "2"},
        {'+', "1,234.50", "0"},
        {'+', "0.5", "-0.5"},
        {'+', "-3", "1.25"},
        {'/', big38, "7"},
        {'+', big38, big38},
        {'/', big38, "0.0000001"},
        {'+', "1." + big38, "-0." + big38},
    };
    std::mt19937 random(66);
    auto digits = [&](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += static_cast<char>('0' + random() % 10);
        return text;
    };
    // At most 38 integer and 12 fraction digits, so the reader drops none and python works on the
    // same values.
    auto number = [&] {
        std::string text = random() % 2 ? "-" : "";
        text += digits(1 + static_cast<int>(random() % 38));
        if (random() % 2)
            text += "." + digits(1 + static_cast<int>(random() % 12));
        return text;
    };
    // Braces evaluate their elements from left to right, so the fixed seed yields the same
    // operands with every compiler.
    for (int i = 0; i < 300; ++i)
        cases.push_back({i % 2 ? '+' : '/', number(), number()});

    const std::vector<std::string> ours = ourResults(cases);
    const std::vector<std::string> python = pythonResults(cases);
    // The loop below indexes both lists, so a failed or missing python has to end the test here.
    ASSERT_EQ(python.size(), cases.size());
    std::vector<DecCase> quotients;
    std::vector<std::string> ourQuotients;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(ours[i], python[i]) << cases[i].a << " " << cases[i].op << " " << cases[i].b;
        // bc has no limit of 40 digits and would print a value where we refuse, and it prints none
        // for 5/0, so such cases stay out.
        if (cases[i].op == '/' && ours[i] != "overflow" && normalised(cases[i].b) != "0") {
            quotients.push_back(cases[i]);
            ourQuotients.push_back(ours[i]);
        }
    }
    const std::vector<std::string> bc = bcQuotients(quotients);
    // A missing bc shows up as too few lines. The comparison with python is already done by then.
    if (bc.size() != quotients.size())
        QEL_SKIP_WITHOUT_ORACLE("bc is not installed");
    for (std::size_t i = 0; i < quotients.size(); ++i)
        EXPECT_EQ(ourQuotients[i], bc[i]) << quotients[i].a << " / " << quotients[i].b;
}

// Compared without normalising: a quotient carries no padding zeros, so 200/10 is "20" and not
// "20.0000".
TEST(DecNum, QuotientsShowThePlacesTheDivisionTook) {
    const char* const cases[][3] = {
        {"200", "10", "20"}, {"1", "8", "0.125"}, {"7", "7", "1"}, {"10", "3", "3.3333"}, {"-1", "-4", "0.25"},
    };
    for (const auto& c : cases) {
        DecNum a = readDec(c[0]);
        ASSERT_TRUE(divDecNum(a, readDec(c[1]))) << c[0] << "/" << c[1];
        EXPECT_EQ(decString(a), c[2]);
    }
    DecNum kept = readDec("-12.5");
    EXPECT_FALSE(divDecNum(kept, readDec("0.000")));
    EXPECT_EQ(decString(kept), "-12.5") << "a zero divisor leaves the dividend";
}

TEST(DecNum, ACarryOutOfTheFortiethDigitIsReported) {
    DecNum nines;
    // The digits are set directly because the reader keeps only 38 of them, too few for a carry
    // out of the top place.
    std::fill(nines.digits.begin(), nines.digits.begin() + kDecIntDigits, '9');
    DecNum sum = nines;
    EXPECT_FALSE(addDecNum(sum, readDec("1")));
    // The same forty digits with -1 added must succeed: the carry is refused, not the size of the
    // operand.
    EXPECT_TRUE(addDecNum(nines, readDec("-1")));
    EXPECT_EQ(decString(nines), std::string(39, '9') + "8");
}

} // namespace
} // namespace qel::test
