// The old-Hangul letters and syllable table: the table's frozen checksum and order, the extended
// index of every entry and every lone letter both ways, and the letters against Unicode's own
// compatibility decompositions (python3's unicodedata), and old syllables as conjoining jamo in
// UTF-8 both ways.
#include "base/crc32.h"
#include "base/old_hangul.h"
#include "base/unicode_map.h"
#include "tests/support/oracle.h"
#include "tests/support/python_oracle.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <vector>

namespace qel::old_hangul {
namespace {

TEST(OldHangulTable, IsFrozenAndAscending) {
    std::vector<uint8_t> bytes;
    for (const OldSyllable& s : kSyllables)
        bytes.insert(bytes.end(), {s.initial, s.vowel, s.final});
    uint32_t reg = kCrc32Start;
    // Documents store entry numbers: a changed table would change what they show.
    EXPECT_EQ(updateCrc32At(reg, bytes.data(), bytes.size()), 0x87B18E94u);
    for (std::size_t i = 1; i < kSyllableCount; ++i) {
        const OldSyllable &a = kSyllables[i - 1], &b = kSyllables[i];
        ASSERT_TRUE(std::tie(a.initial, a.vowel, a.final) < std::tie(b.initial, b.vowel, b.final)) << i;
    }
    EXPECT_LE(kFirstSyllableIndex + kSyllableCount, 2048u);
}

TEST(OldHangulTable, EveryEntryAndLoneLetterRoundTrips) {
    for (int n = 0; n < static_cast<int>(kSyllableCount); ++n) {
        OldSyllable t;
        ASSERT_TRUE(getOldSyllJamo(n, t));
        ASSERT_EQ(findOldSyllIndex(t), kFirstSyllableIndex + n);
        OldSyllable back;
        ASSERT_TRUE(splitExtendedIndex(kFirstSyllableIndex + n, back));
        EXPECT_EQ(back, t);
    }
    struct Lone {
        const char* what;
        OldSyllable triple;
        int index;
    };
    std::vector<Lone> lones;
    for (int c = 1; c <= kConsonantCount; ++c) {
        lones.push_back({"initial", {static_cast<uint8_t>(c), 0, 0}, c - 1});
        lones.push_back({"final", {0, 0, static_cast<uint8_t>(c)}, kLoneFinalBase + c});
    }
    for (int v = kFirstLoneVowel; v <= kVowelCount; ++v)
        lones.push_back({"vowel", {0, static_cast<uint8_t>(v), 0}, kLoneVowelBase + v});
    std::set<int> seen;
    for (const Lone& lone : lones) {
        SCOPED_TRACE(lone.what);
        ASSERT_EQ(findOldSyllIndex(lone.triple), lone.index);
        OldSyllable back;
        ASSERT_TRUE(splitExtendedIndex(lone.index, back));
        EXPECT_EQ(back, lone.triple);
        EXPECT_TRUE(seen.insert(lone.index).second) << lone.index;
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kFirstSyllableIndex));
}

TEST(OldHangulTable, TriplesWithoutCode) {
    const struct {
        OldSyllable triple;
        const char* why;
    } cases[] = {
        {{0, 0, 0}, "empty"},
        {{135, 1, 0}, "consonant beyond 134"},
        {{1, 67, 0}, "vowel beyond 66"},
        {{0, 1, 0}, "lone modern vowel: it has a medial field, 107 + 1 would read as an initial"},
        {{1, 1, 1}, "modern syllable: field-coded, not in the table"},
        {{43, 1, 0}, "a letter with no initial form"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findOldSyllIndex(c.triple), -1) << c.why;
    OldSyllable out;
    EXPECT_FALSE(getOldSyllJamo(-1, out));
    EXPECT_FALSE(getOldSyllJamo(static_cast<int>(kSyllableCount), out));
    EXPECT_FALSE(splitExtendedIndex(kFirstSyllableIndex + static_cast<int>(kSyllableCount), out));
}

// Every letter of KS X 1001's jamo row (U+3131-318E) decomposes to a conjoining jamo that one of our
// numbers carries; the modern letters are numbered in the row's order (consonants 1-30, vowels 1-21).
TEST(OldHangulLetters, MatchUnicodeCompatibilityDecompositions) {
    const std::string python = test::findPythonWith("unicodedata");
    if (python.empty())
        QEL_SKIP_WITHOUT_ORACLE("python3 is not installed");
    const test::ProgramResult result =
        test::runProgram({python, "-c",
                          "import unicodedata\n"
                          "for c in range(0x3131, 0x318F):\n"
                          "    if c != 0x3164: print(c, ord(unicodedata.normalize('NFKD', chr(c))[0]))\n"});
    ASSERT_EQ(result.exitCode, 0);
    std::istringstream lines(result.output);
    int compat = 0, jamo = 0, count = 0;
    while (lines >> compat >> jamo) {
        ++count;
        SCOPED_TRACE(compat);
        int number = 0;
        bool vowel = jamo >= 0x1161 && jamo <= 0x11A7;
        for (int n = 1; n <= (vowel ? kVowelCount : kConsonantCount) && !number; ++n)
            if ((vowel ? kMedialJamo[n] : jamo < 0x1160 ? kInitialJamo[n] : kFinalJamo[n]) == jamo)
                number = n;
        ASSERT_NE(number, 0) << "no letter has the jamo " << jamo;
        if (compat <= 0x314E) {
            EXPECT_EQ(number, compat - 0x3130);
        } else if (compat <= 0x3163) {
            EXPECT_EQ(number, compat - 0x314E);
        }
    }
    EXPECT_EQ(count, 93);
}

// Every entry and every lone letter that no single character shows becomes conjoining jamo in
// UTF-8, and the jamo read back give the code again. (A lone modern final shows as a compatibility
// jamo, which reads back as the initial: the map's own rule.)
TEST(OldHangulText, ConjoiningJamoRoundTrip) {
    std::vector<TextCode> codes;
    for (const OldSyllable& s : kSyllables)
        codes.push_back(formHangulCode(s));
    for (int c = 1; c <= kConsonantCount; ++c) {
        if (kInitialJamo[static_cast<std::size_t>(c)])
            codes.push_back(formHangulCode({static_cast<uint8_t>(c), 0, 0}));
        if (kFinalJamo[static_cast<std::size_t>(c)])
            codes.push_back(formHangulCode({0, 0, static_cast<uint8_t>(c)}));
    }
    for (int v = 1; v <= kVowelCount; ++v)
        codes.push_back(formHangulCode({0, static_cast<uint8_t>(v), 0}));
    for (TextCode code : codes) {
        ASSERT_NE(code, 0);
        if (textCodeToUnicode(code) != kReplacementChar)
            continue;
        const std::string utf8 = textToUtf8(&code, 1);
        EXPECT_EQ(utf8ToText(utf8), std::vector<TextCode>{code}) << std::hex << code << " " << utf8;
    }
    // The field-coded syllable hieuh, arae-a, nieun has no precomposed character either.
    const TextCode araeA = 0xD3C5;
    EXPECT_EQ(textToUtf8(&araeA, 1), "\u1112\u119E\u11AB");
}

// Modern syllables pasted decomposed (Unicode's canonical decomposition by its arithmetic) read as
// the precomposed ones; a pasted syllable outside the table gives the codes of its letters.
TEST(OldHangulText, PastedSequences) {
    for (char32_t s = 0; s < 11172; ++s) {
        std::string decomposed;
        appendUtf8(decomposed, 0x1100 + s / 588);
        appendUtf8(decomposed, 0x1161 + s % 588 / 28);
        if (s % 28)
            appendUtf8(decomposed, 0x11A7 + s % 28);
        ASSERT_EQ(utf8ToText(decomposed), std::vector<TextCode>{unicodeToTextCode(0xAC00 + s)})
            << static_cast<unsigned>(s);
    }
    // Yeorinhieuh, arae-a, a final kiyeok-rieul: no entry holds it.
    const std::vector<TextCode> letters = utf8ToText("\u1159\u119E\u11C3x");
    const std::vector<TextCode> expected = {formHangulCode({134, 0, 0}), formHangulCode({0, 25, 0}),
                                            formHangulCode({0, 0, 43}), 'x'};
    EXPECT_EQ(letters, expected);
    EXPECT_EQ(utf8ToText("\u1160\u115F"), std::vector<TextCode>{}) << "fillers alone stand for nothing";
}

} // namespace
} // namespace qel::old_hangul
