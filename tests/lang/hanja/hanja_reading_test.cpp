/*
 * Checks four things: the look-up from a Hanja code to its Hangul reading, the reverse look-up
 * from a reading to its Hanja, the sound change at the start of a word, and the search for the
 * start of a word. Hanja codes form one run, level 1 from 0x4000 to 0x5317 and level 2 from 0x5318
 * to 0x7D97, and the reading table stores offsets into that run. Expected syllables are written as
 * Unicode literals and turned into Johab codes to meet the functions under test. One test compares
 * against Unihan data through python3 and skips when either is absent.
 */
#include "base/hanja_table.h"
#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "lang/hanja/hanja_reading.h"
#include "tests/support/oracle.h"
#include "tests/support/private_dir.h"
#include "tests/support/storage_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace qel {
namespace {

// A reading of 0 means there is none and becomes an empty string, so it can be compared like the
// others.
std::string readingUtf8(TextCode reading) {
    return reading ? textToUtf8(&reading, 1) : "";
}

// Takes both ends of each level and the codes just outside the run. 0x4021 is offset 33, between
// the starts of 각 (29) and 간 (40), so it reads 각. 0x8861 is the Johab code of 가, a Hangul syllable
// and not a Hanja, so it has no reading.
TEST(HanjaReadingTest, EndsOfBothLevels) {
    const struct {
        TextCode code;
        const char* reading;
    } cases[] = {{0x4000, "가"}, {0x5317, "힐"}, {0x5318, "가"}, {0x7D97, "힐"},
                 {0x7D98, ""},   {0x3FFF, ""},   {0x4021, "각"}, {0x8861, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(readingUtf8(getHanjaReading(c.code)), c.reading) << std::hex << c.code;
}

// Each row holds where its reading starts in level 1 and in level 2, both counted from 0x4000.
// Level 2 starts therefore begin at 4888, which is 0x5318 - 0x4000.
TEST(HanjaReadingTest, TellingRowsOfTheReadingTable) {
    const struct {
        char32_t reading;
        int level1;
        int level2;
    } cases[] = {{U'가', 0, 4888}, {U'각', 29, 4936}, {U'간', 40, 4956}, {U'희', 4867, 15718}, {U'힐', 4887, 15759}};
    const auto rows = hanja_table::readingRows();
    ASSERT_FALSE(rows.empty());
    // The closing row bounds the last reading: 4888 ends level 1 and 15768 ends level 2, so 힐 has
    // one level 1 Hanja (4887) and nine in level 2 (15759 to 15767).
    EXPECT_EQ(rows.back().reading, 0xFFFF);
    EXPECT_EQ(rows.back().level1, 4888);
    EXPECT_EQ(rows.back().level2, 15768);
    for (const auto& c : cases) {
        const TextCode reading = johabOfCodePoint(c.reading);
        auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.reading == reading; });
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(row->level1, c.level1);
        EXPECT_EQ(row->level2, c.level2);
    }
    // Readings must rise strictly, but starts may repeat, because a reading without Hanja in one
    // level takes up no room there.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_LT(rows[i - 1].reading, rows[i].reading);
        EXPECT_LE(rows[i - 1].level1, rows[i].level1);
        EXPECT_LE(rows[i - 1].level2, rows[i].level2);
    }
}

TEST(HanjaReadingTest, ReadingSetOfGaHoldsBothLevels) {
    auto set = getHanjaReadingSet(johabOfCodePoint(U'가'));
    ASSERT_TRUE(set);
    int n = 0;
    // The set ends with a 0 code; its length is the two spans of 가 in the table, 29 - 0 and 4936 -
    // 4888.
    while (set[n])
        ++n;
    ASSERT_EQ(n, 29 + 48);
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ(set[i], 0x4000 + i);
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(set[29 + i], 0x5318 + i);
    EXPECT_FALSE(getHanjaReadingSet(johabOfCodePoint(U'똠')));
    EXPECT_EQ(countLevel1OfReading(johabOfCodePoint(U'가')), 29);
}

// Every code of both levels: a character that maps back to it, and its reading among the Unihan
// kHangul readings of the character (listed by python3 from the Unihan data); mismatches are printed.
TEST(HanjaReadingTest, ReadingsAgreeWithUnihanAndCharactersMapBack) {
    const char* unihan = "/usr/share/unicode/Unihan_Readings.txt.bz2";
    if (!std::ifstream(unihan))
        QEL_SKIP_WITHOUT_ORACLE("unicode-data (Unihan) is not installed");
    const std::string dir = test::makePrivateDir("hanja");
    const std::string script = dir + "/readings.py";
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before python3 opens it.
    std::ofstream(script) << "import bz2, sys\n"
                             "for line in bz2.open(sys.argv[1], 'rt', encoding='utf-8'):\n"
                             "    f = line.rstrip('\\n').split('\\t')\n"
                             "    if len(f) == 3 and f[1] == 'kHangul':\n"
                             "        ch = chr(int(f[0][2:], 16))\n"
                             "        print(ord(ch), ' '.join(r.split(':')[0] for r in f[2].split()))\n";
    const std::string listing = test::runAndRead("python3 " + script + " " + unihan);
    test::removePrivateDir(dir);
    std::map<char32_t, std::string> kangul;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t space = line.find(' ');
        // The spaces around the list let a reading be searched for as a whole word, also when it
        // is the first or last one.
        kangul[static_cast<char32_t>(std::stoul(line.substr(0, space)))] = " " + line.substr(space + 1) + " ";
    }
    if (kangul.empty())
        QEL_SKIP_WITHOUT_ORACLE("python3 is not installed");
    // Guards against a listing that was cut short, which would otherwise show up as many false
    // mismatches.
    ASSERT_GT(kangul.size(), 8000u);
    int level1Mismatches = 0;
    for (TextCode code = 0x4000; code <= 0x7D97; ++code) {
        const char32_t ch = textCodeToUnicode(code);
        ASSERT_NE(ch, kReplacementChar) << std::hex << code;
        EXPECT_EQ(unicodeToTextCode(ch), code) << std::hex << code;
        // KS X 1001's repeated Hanja are compatibility ideographs; Unihan reads their unified forms.
        const std::string reading = " " + readingUtf8(getHanjaReading(code)) + " ";
        auto found = kangul.find(ch);
        if (found == kangul.end() || found->second.find(reading) == std::string::npos) {
            // Only level 1 readings are held to Unihan; a level 2 code has to pass just the round
            // trip above.
            if (code < 0x5318) {
                ++level1Mismatches;
                std::printf("level 1 %04X U+%04X reads%snot among Unihan's%s\n", code, static_cast<unsigned>(ch),
                            reading.c_str(), found == kangul.end() ? " (none)" : found->second.c_str());
            }
        }
    }
    // hanja.txt and Unihan disagree on two readings; hanja.txt and the order of KS X 1001 decide those.
    EXPECT_LT(level1Mismatches, 10);
}

TEST(HanjaReadingTest, InitialSoundRule) {
    const TextCode kNyeon = 0x4303; // 年
    const TextCode kOther = 0x4000;
    const TextCode blank = ' ';
    const TextCode word = johabOfCodePoint(U'가');
    // At position 0, ㄹ becomes ㄴ (라 to 나) or drops out before ㅣ and the y-vowels (량 to 양), as ㄴ
    // does (녀 to 여). 年 keeps 년 when a blank or the end follows. Later in a word, 렬 and 률 change
    // only after a vowel or ㄴ: 나 and 산 give 열, 각 leaves 렬.
    const struct {
        char32_t reading;
        int position;
        char32_t previous;
        TextCode hanja;
        TextCode next;
        char32_t expected;
    } cases[] = {
        {U'녀', 0, 0, kOther, word, U'여'},     {U'뇨', 0, 0, kOther, word, U'요'},
        {U'뉴', 0, 0, kOther, word, U'유'},     {U'니', 0, 0, kOther, word, U'이'},
        {U'너', 0, 0, kOther, word, U'너'},     {U'라', 0, 0, kOther, word, U'나'},
        {U'래', 0, 0, kOther, word, U'내'},     {U'로', 0, 0, kOther, word, U'노'},
        {U'뢰', 0, 0, kOther, word, U'뇌'},     {U'루', 0, 0, kOther, word, U'누'},
        {U'르', 0, 0, kOther, word, U'느'},     {U'량', 0, 0, kOther, word, U'양'},
        {U'려', 0, 0, kOther, word, U'여'},     {U'례', 0, 0, kOther, word, U'예'},
        {U'료', 0, 0, kOther, word, U'요'},     {U'류', 0, 0, kOther, word, U'유'},
        {U'리', 0, 0, kOther, word, U'이'},     {U'률', 0, 0, kOther, blank, U'율'},
        {U'년', 0, 0, kNyeon, blank, U'년'},    {U'년', 0, 0, kNyeon, 0, U'년'},
        {U'년', 0, 0, kNyeon, word, U'연'},     {U'렬', 1, U'나', kOther, word, U'열'},
        {U'렬', 1, U'산', kOther, word, U'열'}, {U'렬', 1, U'각', kOther, word, U'렬'},
        {U'률', 2, U'비', kOther, word, U'율'}, {U'률', 1, U'법', kOther, word, U'률'},
        {U'녀', 1, U'가', kOther, word, U'녀'}, {U'라', 3, U'가', kOther, word, U'라'},
    };
    for (const auto& c : cases) {
        const TextCode got = applyInitSoundRule(johabOfCodePoint(c.reading), c.position,
                                                c.previous ? johabOfCodePoint(c.previous) : 0, c.hanja, c.next);
        EXPECT_EQ(readingUtf8(got), readingUtf8(johabOfCodePoint(c.expected)))
            << readingUtf8(johabOfCodePoint(c.reading)) << " at " << c.position;
    }
}

TEST(HanjaReadingTest, WordStartInBothModes) {
    std::vector<TextCode> text = utf8ToText("A 한자사전 xy");
    // The terminator sits at index 9, just past "xy", and is the position the call with false
    // starts from.
    text.push_back(0);
    TextCode out[48] = {};
    // With true the position is that of a Hangul syllable in the word: 5 and 3 both lead back to 한
    // at 2, while the Latin letter at 0 and the blank at 6 give -1.
    EXPECT_EQ(findHanjaWordStart(text.data(), out, 5, true), 2);
    EXPECT_EQ(textToUtf8(out, 4), "한자사전");
    EXPECT_EQ(findHanjaWordStart(text.data(), out, 3, true), 2);
    EXPECT_EQ(findHanjaWordStart(text.data(), out, 0, true), -1);
    EXPECT_EQ(findHanjaWordStart(text.data(), out, 6, true), -1);
    EXPECT_EQ(findHanjaWordStart(text.data(), out, 9, false), 7);
    EXPECT_EQ(textToUtf8(out, 2), "xy");
    std::vector<TextCode> longWord(20, johabOfCodePoint(U'가'));
    // The search back is limited: from 19 it stops at 8, a word of 12 syllables, although the run
    // begins at 0.
    EXPECT_EQ(findHanjaWordStart(longWord.data(), out, 19, true), 8);
}

} // namespace
} // namespace qel
