// Outline labels and the numbering step. Every user format from 1 to 100 is checked by python3:
// roman numerals by the roman module when installed (else a roman writer of the script's own),
// the circled and Hanja forms by unicodedata's names and numeric values of the characters our
// labels map to; the legal and predefined styles and the numbering step by table.
#include "core/outline_num.h"

#include "base/unicode_map.h"
#include "core/ctrl_codes.h"
#include "tests/support/subprocess.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace qel {
namespace {

std::string utf8Of(const OutlineLabel& label, int length) {
    EXPECT_EQ(label[static_cast<std::size_t>(length)], 0) << "the label is terminated at its length";
    return textToUtf8(label.data(), static_cast<std::size_t>(length));
}

std::string labelOf(const OutlineCodeRec& record) {
    OutlineLabel label;
    const int length = fmtOutlineNum(record, label);
    return utf8Of(label, length);
}

OutlineCodeRec itemAt(int style, int level, std::vector<uint16_t> counters) {
    OutlineCodeRec record;
    record.kind = kOutlineItem;
    record.style = static_cast<uint8_t>(style);
    record.level = static_cast<uint8_t>(level);
    for (std::size_t i = 0; i < counters.size(); ++i)
        record.counters[i] = counters[i];
    return record;
}

// Reads lines "format n level label" and prints every line whose label is not what the format
// gives for n (format 12: the counters n, n + 1, ... of levels 0 to level joined by dots).
const char* const kFormatOracle = R"PY(
import sys, unicodedata
try:
    import roman
    def to_roman(n): return roman.toRoman(n)
except ImportError:
    def to_roman(n):
        out = ""
        for value, letters in ((1000, "M"), (900, "CM"), (500, "D"), (400, "CD"), (100, "C"), (90, "XC"),
                               (50, "L"), (40, "XL"), (10, "X"), (9, "IX"), (5, "V"), (4, "IV"), (1, "I")):
            while n >= value:
                out += letters
                n -= value
        return out

syllables = ["GA", "NA", "DA", "RA", "MA", "BA", "SA", "A", "JA", "CA", "KA", "TA", "PA", "HA"]
consonants = ["KIYEOK", "NIEUN", "TIKEUT", "RIEUL", "MIEUM", "PIEUP", "SIOS", "IEUNG", "CIEUC",
              "CHIEUCH", "KHIEUKH", "THIEUTH", "PHIEUPH", "HIEUH"]

def check(fmt, n, level, label):
    if fmt == 0:
        return label == str(n)
    if fmt in (1, 2):
        return label == (to_roman(n) if fmt == 1 else to_roman(n).lower())
    if fmt in (3, 4):
        return label == chr((ord("A") if fmt == 3 else ord("a")) + (n - 1) % 26)
    if fmt == 12:
        return label == ".".join(str(n + i) for i in range(level + 1))
    if len(label) != 1:
        return False
    name = unicodedata.name(label, "")
    if fmt == 5:
        return name == "HANGUL SYLLABLE " + syllables[(n - 1) % 14]
    if fmt == 6:
        return name == "HANGUL LETTER " + consonants[(n - 1) % 14]
    if fmt == 7:
        return name.startswith("CJK UNIFIED IDEOGRAPH") and unicodedata.numeric(label) == (n - 1) % 10 + 1
    if fmt == 8:
        return name.startswith("CIRCLED ") and unicodedata.numeric(label) == (n - 1) % 15 + 1
    if fmt == 9:
        return name == "CIRCLED LATIN SMALL LETTER " + chr(ord("A") + (n - 1) % 26)
    if fmt == 10:
        return name == "CIRCLED HANGUL " + consonants[(n - 1) % 14] + " A"
    if fmt == 11:
        return name == "CIRCLED HANGUL " + consonants[(n - 1) % 14]
    return False

count = 0
for line in sys.stdin.buffer.read().decode("utf-8").splitlines():
    fmt, n, level, label = line.split(" ", 3)
    count += 1
    if not check(int(fmt), int(n), int(level), label):
        print(line)
print("checked", count)
)PY";

TEST(OutlineLabels, EveryUserFormatFromOneToAHundredAgreesWithPython) {
    std::ostringstream lines;
    for (int format = kFormatDecimal; format <= kFormatPath; ++format) {
        for (int n = 1; n <= 100; ++n) {
            // The item stands at a level of its own; format 12 shows the counters of the levels
            // up to it, which count on from n.
            const int level = n % kOutlineLevels;
            OutlineCodeRec record = itemAt(kOutlineUserStyle, level, {});
            for (int i = 0; i < kOutlineLevels; ++i)
                record.counters[static_cast<std::size_t>(i)] = static_cast<uint16_t>(i <= level ? n + i : 0);
            record.counters[static_cast<std::size_t>(level)] =
                static_cast<uint16_t>(format == kFormatPath ? n + level : n);
            record.formats[static_cast<std::size_t>(level)] = static_cast<uint16_t>(format);
            lines << format << ' ' << n << ' ' << level << ' ' << labelOf(record) << '\n';
        }
    }
    const test::ProgramResult result = test::runProgram({"python3", "-c", kFormatOracle}, lines.str());
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "checked 1300\n");
}

TEST(OutlineLabels, LevelFormatsWithTheirDecorations) {
    struct Case {
        uint16_t format;
        TextCode prefix, suffix;
        int n; // as fmtOutlineLevelNum takes it: the number less one
        const char* expected;
    };
    const Case cases[] = {
        {kFormatDecimal, '(', ')', 11, "(12)"},
        {kFormatUpperLatin, 0, '.', 26, "A."}, // 27 starts the letters again
        {kFormatLowerRoman, '[', 0, 3, "[iv"},
        {kFormatUpperRoman, 0, ')', 1993, "MCMXCIV)"},
        {kFormatDecimal, 0, 0, 65534, "65535"}, // no limit on digits
        {kFormatDecimal, 0, 0, -1, "1"},        // a counter not yet counted shows as the first
        {13, 0, '.', 6, "7."},                  // 13 and 14 name no sequence: decimal
        {14, 0, 0, 41, "42"},
        {0x3441, 0, 0, 5, "■"}, // from 15 on the format is the bullet itself
        {0x3441, '<', '>', 5, "<■>"},
        {kFormatDecimal, kCodeTab, 13, 2, "3"}, // control values from a damaged file show nothing
        {20, 0, 0, 2, ""},
    };
    for (const Case& c : cases) {
        OutlineCodeRec record;
        record.formats[3] = c.format;
        record.prefixes[3] = c.prefix;
        record.suffixes[3] = c.suffix;
        OutlineLabel label;
        const int length = fmtOutlineLevelNum(record, label, 3, c.n);
        EXPECT_EQ(utf8Of(label, length), c.expected) << c.format << " " << c.n;
    }
}

TEST(OutlineLabels, LegalPresetAndBulletStylesByTable) {
    struct Case {
        int style;
        int level;
        std::vector<uint16_t> counters;
        const char* expected;
    };
    const Case cases[] = {
        {kOutlineLegal, 0, {1}, "1."},
        {kOutlineLegal, 2, {1, 2, 3}, "1.2.3."},
        {kOutlineLegal, 2, {0, 0, 4}, "1.1.4."}, // 0 counts as 1 in a path
        {kOutlineLegalShort, 0, {1}, "1."},      // the first level keeps its dot
        {kOutlineLegalShort, 1, {1, 2}, "1.2"},
        {kOutlineLegalShort, 2, {1, 2, 3}, "1.2.3"},
        {kOutlineLegalShort, 6, {9, 8, 7, 6, 5, 4, 3}, "9.8.7.6.5.4.3"},
        // Style 3: I. 가. 1. 가) (1) (가) i)
        {3, 0, {4}, "IV."},
        {3, 1, {0, 2}, "나."},
        {3, 2, {0, 0, 12}, "12."},
        {3, 3, {0, 0, 0, 15}, "가)"}, // the syllables repeat after 14
        {3, 4, {0, 0, 0, 0, 3}, "(3)"},
        {3, 5, {0, 0, 0, 0, 0, 14}, "(하)"},
        {3, 6, {0, 0, 0, 0, 0, 0, 9}, "ix)"},
        // Style 4: I. A. 1. a) (1) (a) i)
        {4, 1, {0, 27}, "A."},
        {4, 3, {0, 0, 0, 2}, "b)"},
        {4, 5, {0, 0, 0, 0, 0, 26}, "(z)"},
        // Style 5: 1. 가. (1) (가) 1) 가) a.
        {5, 0, {7}, "7."},
        {5, 2, {0, 0, 1}, "(1)"},
        {5, 3, {0, 0, 0, 3}, "(다)"},
        {5, 4, {0, 0, 0, 0, 10}, "10)"},
        {5, 5, {0, 0, 0, 0, 0, 2}, "나)"},
        {5, 6, {0, 0, 0, 0, 0, 0, 3}, "c."},
        {5, 0, {0}, "1."},  // a number below 1 counts as 1
        {6, 0, {2}, "II."}, // other styles up to 127 number as style 3
        {127, 1, {0, 1}, "가."},
        {kOutlineFirstBullets, 4, {}, "■"},
        {131, 0, {}, "◆"},
        {132, 3, {}, "○"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(labelOf(itemAt(c.style, c.level, c.counters)), c.expected) << c.style << " level " << c.level;
}

TEST(OutlineLabels, DefinitionsShowNoLabelAndLongLabelsStayInTheirBuffer) {
    OutlineCodeRec definition = itemAt(kOutlineLegal, 0, {5});
    definition.kind = kOutlineShape;
    EXPECT_EQ(labelOf(definition), "");

    // Seven levels of five digits fit whole.
    EXPECT_EQ(labelOf(itemAt(kOutlineLegal, 6, {65535, 65535, 65535, 65535, 65535, 65535, 65535})),
              "65535.65535.65535.65535.65535.65535.65535.");
    // A roman numeral of 65 thousands does not: it is cut at the room and terminated.
    OutlineCodeRec roman = itemAt(kOutlineUserStyle, 0, {65535});
    roman.formats[0] = kFormatUpperRoman;
    roman.prefixes[0] = '(';
    EXPECT_EQ(labelOf(roman), "(" + std::string(kOutlineLabelRoom - 1, 'M'));
    // A level beyond 6 from a file is read as level 6.
    EXPECT_EQ(labelOf(itemAt(kOutlineLegalShort, 200, {1, 1, 1, 1, 1, 1, 2})), "1.1.1.1.1.1.2");
}

TEST(OutlineCode, UnitsRoundTripThroughTheRecord) {
    std::vector<TextCode> units(kOutlineCodeUnits);
    for (int i = 0; i < kOutlineCodeUnits; ++i)
        units[static_cast<std::size_t>(i)] = static_cast<TextCode>(0x1111 * (i % 15) + i);
    units.front() = units.back() = kCodeOutline;
    const OutlineCodeRec record = readOutlineCode(units.data());
    EXPECT_EQ(record.kind, units[1]);
    EXPECT_EQ(record.style, units[2] & 0xFF);
    EXPECT_EQ(record.level, units[2] >> 8);
    EXPECT_EQ(record.counters[6], units[9]);
    EXPECT_EQ(record.formats[0], units[10]);
    EXPECT_EQ(record.prefixes[0], units[17]);
    EXPECT_EQ(record.suffixes[6], units[30]);
    std::vector<TextCode> written(kOutlineCodeUnits);
    writeOutlineCode(record, written.data());
    EXPECT_EQ(written, units);
}

// --- The numbering step over a run of codes, as the code pass meets them.

struct Step {
    bool definition;
    int level;
    int style = kOutlineLegal;
    uint16_t start = 0; // a definition's level-0 counter
};

// The labels of the items after one pass over the codes (a definition shows as "-"), and whether
// each step reported a change.
std::vector<std::string> numberCodes(std::vector<std::vector<TextCode>>& codes, std::vector<bool>* changed = nullptr) {
    OutlineRunState running;
    std::vector<std::string> labels;
    for (std::vector<TextCode>& code : codes) {
        const bool stepChanged = stepOutlineNum(running, code.data());
        if (changed)
            changed->push_back(stepChanged);
        const OutlineCodeRec record = readOutlineCode(code.data());
        labels.push_back(record.kind == kOutlineShape ? "-" : labelOf(record));
    }
    return labels;
}

std::vector<std::vector<TextCode>> makeCodes(const std::vector<Step>& steps) {
    std::vector<std::vector<TextCode>> codes;
    for (const Step& s : steps) {
        OutlineCodeRec record;
        record.kind = s.definition ? kOutlineShape : kOutlineItem;
        record.style = static_cast<uint8_t>(s.style);
        record.level = static_cast<uint8_t>(s.level);
        record.counters[0] = s.start;
        std::vector<TextCode> units(kOutlineCodeUnits);
        writeOutlineCode(record, units.data());
        codes.push_back(units);
    }
    return codes;
}

TEST(OutlineStep, NumbersFollowLevelChangesAndDefinitions) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"items without a definition",
         {{false, 0}, {false, 0}, {false, 1}, {false, 1}, {false, 2}, {false, 0}, {false, 1}},
         {"1.", "2.", "2.1.", "2.2.", "2.2.1.", "3.", "3.1."}},
        {"going back restarts the deeper levels only",
         {{false, 0}, {false, 1}, {false, 2}, {false, 2}, {false, 1}, {false, 2}},
         {"1.", "1.1.", "1.1.1.", "1.1.2.", "1.2.", "1.2.1."}},
        {"a definition starts the numbers again and sets the style",
         {{false, 0}, {false, 0}, {true, 0, kOutlineLegalShort, 9}, {false, 0}, {false, 1}},
         {"1.", "2.", "-", "10.", "10.1"}},
        {"an item after a definition at another level counts level 0 on",
         {{true, 0, kOutlineLegal, 4}, {false, 2}, {false, 2}, {false, 0}},
         {"-", "5.1.1.", "5.1.2.", "6."}},
        {"a bullet style still counts",
         {{true, 0, 131}, {false, 0}, {false, 1}, {true, 0, kOutlineLegal}, {false, 0}},
         {"-", "◆", "◇", "-", "1."}},
        {"items before any definition keep their own style",
         {{false, 0, kOutlineLegalShort}, {false, 1, kOutlineLegal}, {true, 0, 5}, {false, 0, kOutlineLegal}},
         {"1.", "1.1", "-", "1."}},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<TextCode>> codes = makeCodes(c.steps);
        EXPECT_EQ(numberCodes(codes), c.expected) << c.name;
    }
}

TEST(OutlineStep, ASecondPassChangesNothing) {
    std::vector<std::vector<TextCode>> codes =
        makeCodes({{true, 0, 3, 0}, {false, 0}, {false, 1}, {false, 1}, {false, 4}, {false, 0}});
    std::vector<bool> first, second;
    const std::vector<std::string> labels = numberCodes(codes, &first);
    EXPECT_EQ(labels, (std::vector<std::string>{"-", "I.", "가.", "나.", "(1)", "II."}));
    EXPECT_EQ(first, (std::vector<bool>{false, true, true, true, true, true}));
    EXPECT_EQ(numberCodes(codes, &second), labels);
    EXPECT_EQ(second, std::vector<bool>(6, false));
}

} // namespace
} // namespace qel

namespace qel {
namespace {

std::string numCodeText(const OutlineCodeRec& record) {
    std::array<TextCode, kOutlineCodeUnits> units{};
    writeOutlineCode(record, units.data());
    OutlineLabel label{};
    const int length = getNumCodeText(units.data(), label);
    return utf8Of(label, length);
}

TEST(NumCodeText, NumbersAsTheirLabelsBulletsAsPlainCharacters) {
    OutlineCodeRec userBullet = itemAt(kOutlineUserBullets, 1, {1, 1});
    userBullet.formats[1] = 0x2219;
    OutlineCodeRec userNumber = itemAt(kOutlineUserBullets, 0, {3});
    OutlineCodeRec definition = itemAt(kOutlineLegal, 0, {1});
    definition.kind = kOutlineShape;
    const std::vector<std::pair<OutlineCodeRec, std::string>> cases = {
        {itemAt(kOutlineLegal, 1, {2, 3}), "2.3."},
        {itemAt(kOutlineFirstBullets, 0, {1}), "="},
        {itemAt(kOutlineFirstBullets + 2, 3, {1, 1, 1, 1}), "+"},
        {itemAt(kOutlineLastBullets, 6, {1, 1, 1, 1, 1, 1, 1}), "^"},
        {userBullet, "-"},
        {userNumber, labelOf(userNumber)},
        {definition, ""},
    };
    for (const auto& [record, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(numCodeText(record), text);
    }
}

} // namespace
} // namespace qel
