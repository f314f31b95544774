// The sort's ordering: every modern syllable in Unicode's order (Johab codes from python3), old
// syllables among them by their letters, and the line comparison's methods, keys and directions.
#include "base/old_hangul.h"
#include "base/unicode_map.h"
#include "core/ctrl_codes.h"
#include "tests/support/oracle.h"
#include "tests/support/python_oracle.h"
#include "tools/korean_collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace qel {
namespace {

// UTF-8 text as a paragraph's units, ended by the paragraph end; '\t' becomes a tab code (4 units).
std::vector<TextCode> sortLine(const std::string& utf8) {
    std::vector<TextCode> units;
    std::size_t from = 0;
    // The loop has no condition of its own, because the text after the last tab still has to be
    // added before it ends. "x\t2" gives x at unit 0, the tab at 1 to 4 and the 2 at unit 5, which
    // is why key 2 starts at 5 in many cases below.
    for (std::size_t tab = utf8.find('\t');; tab = utf8.find('\t', from)) {
        std::vector<TextCode> part = utf8ToText(utf8.substr(from, tab == std::string::npos ? tab : tab - from));
        units.insert(units.end(), part.begin(), part.end());
        if (tab == std::string::npos)
            break;
        units.insert(units.end(), {kCodeTab, 0, 0, kCodeTab});
        from = tab + 1;
    }
    units.push_back(kCodeParaEnd);
    return units;
}

TEST(KoreanCollation, ModernSyllablesSortInUnicodeOrder) {
    const std::string python = test::findPythonWith("codecs");
    if (python.empty())
        QEL_SKIP_WITHOUT_ORACLE("python3 is not installed");
    // Each line is the two-byte Johab code of one syllable as a big-endian number, the same value
    // as its text unit. The range stops before 0xD7A4, so it covers 0xAC00 to 0xD7A3, 11172
    // syllables.
    const test::ProgramResult result = test::runProgram(
        {python, "-c", "for c in range(0xAC00, 0xD7A4): print(int.from_bytes(chr(c).encode('johab'), 'big'))\n"});
    ASSERT_EQ(result.exitCode, 0);
    std::vector<TextCode> inUnicodeOrder;
    std::istringstream lines(result.output);
    for (unsigned code; lines >> code;)
        inUnicodeOrder.push_back(static_cast<TextCode>(code));
    ASSERT_EQ(inUnicodeOrder.size(), 11172u);
    // Shuffled with a fixed seed, so that the sort has to restore the order itself. The codes are
    // all different; if the comparison called two of them equal, they could stay swapped and the
    // lists would differ.
    std::vector<TextCode> sorted = inUnicodeOrder;
    std::shuffle(sorted.begin(), sorted.end(), std::mt19937(71));
    std::sort(sorted.begin(), sorted.end(), [](TextCode x, TextCode y) { return compareHangul(x, y) < 0; });
    EXPECT_EQ(sorted, inUnicodeOrder);
}

// Old syllables and lone letters fall among the modern syllables where their letters say.
TEST(KoreanCollation, OldSyllablesSortByTheirLetters) {
    using old_hangul::OldSyllable;
    // A code of 0 means that the letters could not be formed into a syllable. The check reports
    // them and the test goes on.
    auto code = [](OldSyllable t) {
        TextCode c = old_hangul::formHangulCode(t);
        EXPECT_NE(c, 0) << int(t.initial) << ' ' << int(t.vowel) << ' ' << int(t.final);
        return c;
    };
    const TextCode pansiosA = code({40, 1, 0}), lightPieupA = code({39, 1, 0}), yeorinhieuhAraeaN = code({134, 25, 4});
    const TextCode ssangnieunA = code({46, 1, 0});
    const struct {
        const char* before;
        TextCode old;
        const char* after;
    } cases[] = {
        {"싷", pansiosA, "아"},        // ㅿ between the ㅅ and ㅇ families
        {"빟", lightPieupA, "사"},     // ㅸ after every ㅂ cluster
        {"힣", yeorinhieuhAraeaN, ""}, // ㆆ after ㅎ
        {"낳", ssangnieunA, "다"},     // ㄴㄴ after ㄴ
        {"", code({0, 0, 1}), "ㄱ"},   // a lone final ㄱ before a lone initial
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        const std::vector<TextCode> before = utf8ToText(c.before), after = utf8ToText(c.after);
        // An empty neighbour means the row tests one side only; its vector has no first unit to
        // read.
        if (!before.empty()) {
            EXPECT_LT(compareHangul(before[0], c.old), 0);
        }
        if (!after.empty()) {
            EXPECT_LT(compareHangul(c.old, after[0]), 0);
        }
    }
}

// The defaults describe an ascending comparison by code with one text key over the whole line, so
// a row names only what differs.
struct SortCase {
    const char* what;
    std::string a, b;
    int expected; // sign of compareSortItems(a, b)
    int direction = 1;
    uint8_t method = 0;
    // Unit positions where keys 1 to 3 start in the line, -1 for a key that is not set. Each line
    // has its own, since their tabs can stand at different places.
    std::array<int, kSortKeyCount> keysA{0, -1, -1};
    std::array<int, kSortKeyCount> keysB{0, -1, -1};
    std::array<uint8_t, kSortKeyCount> kinds{};
};

TEST(KoreanCollation, SortItemEdgeCases) {
    // dict | rtl has type int. The braces below take it as a uint8_t only because both are
    // constants and the value fits.
    const uint8_t dict = kSortDictionary, rtl = kSortRightToLeft;
    // Direction does not reverse everything: "ab" comes before "abc" in descending order too,
    // while the tie between Apple and apple does turn round. In "x\t2" against "x\t10" a numeric
    // key 2 puts 2 before 10; without key 2 the rest is text, and '2' comes after '1'. In "xb"
    // against "x\ta" key 2 of the first line points at its paragraph end, so key 1 compares "xb"
    // with "x".
    const SortCase cases[] = {
        {"가 before 각", "가", "각", -1},
        {"각 before 까", "각", "까", -1},
        {"descending reverses", "가", "나", 1, -1},
        {"code: capitals first", "Apricot", "apple", -1},
        {"dictionary: case ignored", "Apricot", "apple", 1, 1, dict},
        {"dictionary: Apple before apple", "Apple", "apple", -1, 1, dict},
        {"dictionary: apple after Apple", "apple", "Apple", 1, 1, dict},
        {"dictionary descending: Apple after apple", "Apple", "apple", 1, -1, dict},
        {"code: Hanja before Hangul", "韓", "가", -1},
        {"dictionary: Hanja by reading", "韓", "가", 1, 1, dict},
        {"dictionary: Hanja after an earlier reading", "韓", "하", 1, 1, dict},
        {"dictionary: Hanja before a later reading", "韓", "할", -1, 1, dict},
        {"dictionary: Hanja after its own reading", "韓", "한", 1, 1, dict},
        {"code: hyphen counts", "a-c", "ab", -1},
        {"dictionary: hyphen stepped over", "a-c", "ab", 1, 1, dict},
        {"dictionary: hyphen breaks a tie", "a-b", "ab", 1, 1, dict},
        {"number: 10 > 9.5", "10", "9.5", 1, 1, 0, {0, -1, -1}, {0, -1, -1}, {kSortKeyNumber}},
        {"number: the sign counts", "-5", "3", -1, 1, 0, {0, -1, -1}, {0, -1, -1}, {kSortKeyNumber}},
        {"number descending", "10", "9.5", -1, -1, 0, {0, -1, -1}, {0, -1, -1}, {kSortKeyNumber}},
        {"head first", "ab", "abc", -1},
        {"head first descending", "ab", "abc", -1, -1},
        {"right to left: tail first", "bc", "abc", -1, 1, rtl},
        {"right to left: tail first descending", "bc", "abc", -1, -1, rtl},
        {"right to left: final first", "갇", "낙", 1, 1, rtl},
        {"left to right: initial first", "갇", "낙", -1},
        {"right to left dictionary: case ignored", "xA", "ya", -1, 1, dict | rtl},
        {"right to left dictionary: Hanja by reading", "韓", "함", -1, 1, dict | rtl},
        {"tab ends key 1 when key 2 is set", "x\t2", "x\t10", -1, 1, 0, {0, 5, -1}, {0, 5, -1}, {0, kSortKeyNumber}},
        {"without key 2 the tab is text", "x\t2", "x\t10", 1},
        {"a line without a tab compares its whole rest", "xb", "x\ta", 1, 1, 0, {0, 2, -1}, {0, 5, -1}},
        {"key 2 decides after equal key 1", "b\tb", "b\ta", 1, 1, 0, {0, 5, -1}, {0, 5, -1}},
        {"key 3 skipped when unset in both", "a\tz", "a\tz", 0, 1, 0, {0, 5, -1}, {0, 5, -1}},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The sort items take pointers into these vectors, so both must live through the two
        // comparisons.
        const std::vector<TextCode> a = sortLine(c.a), b = sortLine(c.b);
        SortOptions options{c.direction, c.method, c.kinds};
        const int order = compareSortItems({a.data(), c.keysA}, {b.data(), c.keysB}, options);
        // Only the sign of the result is compared, reduced to -1, 0 or 1.
        EXPECT_EQ((order > 0) - (order < 0), c.expected);
        // Lines and key positions are swapped together. A sort needs the opposite answer here, or
        // its result would depend on which line it happens to pass first.
        const int reverse = compareSortItems({b.data(), c.keysB}, {a.data(), c.keysA}, options);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.expected) << "not antisymmetric";
    }
}

// Number keys order as their values do, sign, fraction and thousands separators included: every
// pair of the table against the comparison of the values themselves, both ways and descending.
TEST(KoreanCollation, NumberKeysOrderByValue) {
    // Twenty numbers give 400 pairs, each compared in two directions. "0" with "-0" and "+7" with
    // "007" are equal values in different spellings and must compare as 0.
    const std::vector<std::string> numbers = {"10",  "9.5", "3",          "-5",    "1,234",  "-1,234.5", "0",
                                              "-0",  "+7",  "-0.25",      "0.001", "-10",    "-9.5",     "1,000,000",
                                              "-.5", "007", "-1,000,000", "0.25",  "-0.001", "12.50"};
    // std::stod stops at a comma and would read "1,234" as 1, so the separators go first.
    const auto value = [](std::string text) {
        std::erase(text, ',');
        return std::stod(text);
    };
    SortOptions options;
    options.kinds[0] = kSortKeyNumber;
    for (const std::string& a : numbers) {
        for (const std::string& b : numbers) {
            SCOPED_TRACE(a + " against " + b);
            const std::vector<TextCode> lineA = sortLine(a), lineB = sortLine(b);
            const int expected = (value(a) > value(b)) - (value(a) < value(b));
            for (const int direction : {1, -1}) {
                options.direction = direction;
                const int order = compareSortItems({lineA.data()}, {lineB.data()}, options);
                // Multiplying by the direction turns the expected sign round for descending order
                // and leaves equal values at 0.
                EXPECT_EQ((order > 0) - (order < 0), expected * direction) << "direction " << direction;
            }
        }
    }
}

} // namespace
} // namespace qel
