// Single-code rules, string converters, kana readings and the external-code state.
#include "base/code_conv.h"
#include "base/johab_literal.h"
#include "base/unicode_map.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace qel {
namespace {

using namespace literals;

// Hangul has the same value as an internal text code and as a Johab code: the top bit, then five
// bits each for initial, vowel and final. For 가 the fields are 2, 3 and 1, which give 0x8861; a
// final of 1 is the fill value for "none". A lone letter works too, with fill values in its other
// fields.
constexpr TextCode syllable(char32_t ch) {
    return johabOfCodePoint(ch);
}

// Kana have internal codes of their own, so this goes through the Unicode map. A wrong map entry
// would therefore shift the expected values of the kana tests as well.
TextCode kana(char32_t ch) {
    return unicodeToTextCode(ch);
}

// The string converters and intToExt read the selected kind from the shared g_codeConvState. Tests
// that use the selection without setting it first expect to start from Johab, so a new test must
// not rely on a kind that another one left behind.
class CodeConvTest : public ::testing::Test {};

struct CodeCase {
    const char* what;
    // One signature serves all directions, so the row's function alone decides whether in and out
    // are internal, KS or Johab codes.
    uint16_t (*convert)(uint16_t);
    uint16_t in;
    // A failed conversion is an expected value too, and it differs by converter: a blank from the
    // general ones and johabToKs, 0 from the symbol converters, 0x2020 from ksToJohab. Hangul
    // fields without a letter give 0xA1A1 in KS and the all-fill code 0x8441 in Johab.
    uint16_t out;
};

// Hanja count up from 0x4000. A Johab lead byte holds them in two runs, 0x31 to 0x7E and 0x91 to
// 0xFE, so number 78 (0x404E) jumps from 0xE07E to 0xE091. Symbols are 0x3400 plus 96 per row plus
// the cell less 0xA0, which makes 0xA1A1 into 0x3401. The kana rows 0xAA and 0xAB sit at 0x1F00
// instead, so row 0xAC counts as 9 and not 11.
const CodeCase kCodeCases[] = {
    {"syllable 0 to KS", intToKs, syllable(U'가'), 0xB0A1},
    {"syllable 0 from KS", ksToInt, 0xB0A1, syllable(U'가')},
    {"syllable outside KS leaves as its initial", intToKs, syllable(U'똠'), 0xA4A8},
    {"archaic syllable to KS", intToKs, 0xD3C5, 0xC9F8},
    {"archaic syllable from KS", ksToInt, 0xC9F8, 0xD3C5},
    {"archaic syllable keeps its Johab code", intToJohab, 0xD3C5, 0xD3C5},
    {"first Hanja to KS", intToKs, 0x4000, 0xCAA1},
    {"first Hanja to Johab", intToJohab, 0x4000, 0xE031},
    {"Hanja past the trail gap to Johab", intToJohab, 0x404E, 0xE091},
    {"Hanja past the trail gap from Johab", johabToInt, 0xE091, 0x404E},
    {"extension Hanja has no KS form", intToKs, 0x4000 + 4888, ' '},
    {"extension Hanja has no Johab form", intToJohab, 0x4000 + 4888, ' '},
    {"Johab 0xE030 is no Hanja", johabToInt, 0xE030, ' '},
    {"KS full-width blank", ksToInt, 0xA1A1, 0x3401},
    {"full-width blank to Johab", intToJohab, 0x3401, 0xD931},
    {"hiragana a from KS", ksToInt, 0xAAA2, 0x1F02},
    {"hiragana a to Johab", intToJohab, 0x1F02, 0xDDA2},
    {"katakana a from KS", ksToInt, 0xABA2, 0x1F62},
    {"kana before the row has no Johab code", intToJohab, 0x1F00, ' '},
    {"kana beyond the rows has no KS code", intToKs, 0x1FC0, ' '},
    {"symbol cell 0xA0 reads as the full-width blank", ksSymToInt, 0xA1A0, 0x3401},
    {"symbol cell 0xFF reads as the full-width blank", ksSymToInt, 0xA2FF, 0x3401},
    {"Cyrillic row counts two rows lower", ksSymToInt, 0xACA1, 0x3400 + 9 * 96 + 1},
    {"empty row 0xAD lands among the special symbols", ksSymToInt, 0xADA1, 0x37C1},
    {"syllable row is no symbol row", ksSymToInt, 0xB0A1, 0},
    {"symbol code back to KS", intSymToKs, 0x3401, 0xA1A1},
    {"non-symbol code has no symbol form", intSymToKs, 0x4000, 0},
    {"Johab trail below 0x30 is no symbol", johabSymToInt, 0xD92F, 0},
    {"ASCII from KS", ksToInt, 'A', 'A'},
    {"ASCII from Johab", johabToInt, 'A', 'A'},
    {"ASCII to KS", intToKs, 'A', 'A'},
    {"Latin letter without KS form becomes a blank", intToKs, 0xE9, ' '},
    {"paragraph end becomes a blank", intToJohab, 13, ' '},
    {"row 0xC7 with a cell below 0xA1 is no syllable", ksToInt, 0xC741, ' '},
    {"first syllable of the extended code", ksToInt, 0x8141, syllable(U'갂')},
    {"extended syllable in a KS row", ksToInt, 0xB041, syllable(U'캚')},
    {"last syllable of the extended code", ksToInt, 0xC652, syllable(U'힣')},
    {"past the extended code's last syllable", ksToInt, 0xC653, ' '},
    {"no trail byte of the extended code", ksToInt, 0x815B, ' '},
    {"KS syllable in KS", intToKsExtended, syllable(U'가'), 0xB0A1},
    {"syllable outside KS in the extended code", intToKsExtended, syllable(U'똠'), 0x8C63},
    {"lone letter in the extended code is its KS jamo", intToKsExtended, 0x8461, 0xA4BF},
    {"syllable row with cell 0xFF is no syllable", ksToInt, 0xB1FF, ' '},
    {"user-defined row 0xC9 is no character", ksToInt, 0xC9A1, ' '},
    {"Johab final 18 reads as internal 0", johabToInt, 0x8852, 0x8840},
    {"internal final 0 leaves as Johab 18", intToJohab, 0x8840, 0x8852},
    {"internal final 18 has no Johab form", intToJohab, 0x8852, 0x8441},
    {"Hangul code with an unused initial has no Johab form", intToJohab, 0xD461, 0x8441},
    {"special symbol with a character to Johab", intToJohab, 0x37ED, 0xD4AD},
    {"special symbol with a character from Johab", johabToInt, 0xD4AD, 0x37ED},
    {"special symbols have no KS form", intToKs, 0x37ED, 0xA1A1},
    {"special symbol without a character to Johab", intToJohab, 0x37C0, 0xD931},
    {"extra row without a symbol", johabToInt, 0xD480, ' '},
    {"lead 0xD4 below the extra row", johabToInt, 0xD441, ' '},
    {"empty extension table A", johabToInt, 0xDF31, ' '},
    {"lone vowel to KS", intToKs, 0x8461, 0xA4BF},
    {"lone arae-a to KS", jamoToKs, 0x87C1, 0xA4FD},
    {"lone final cluster to KS", jamoToKs, 0x8444, 0xA4A3},
    {"lone final consonant to KS", jamoToKs, 0x8442, 0xA4A1},
    {"all fill fields have no jamo", jamoToKs, 0x8441, 0xA1A1},
    {"unused initial has no jamo", jamoToKs, 0xD461, 0xA1A1},
    {"KS syllable to Johab", ksToJohab, 0xB0A1, syllable(U'가')},
    {"last KS syllable to Johab", ksToJohab, 0xC8FE, syllable(U'힝')},
    {"symbol is no KS syllable", ksToJohab, 0xA1A1, 0x2020},
    {"cell 0xFF is no KS syllable", ksToJohab, 0xC8FF, 0x2020},
    {"extended syllable to Johab", ksToJohab, 0x8C63, syllable(U'똠')},
    {"past the extended syllables to Johab", ksToJohab, 0xC653, 0x2020},
    {"Johab syllable to KS", johabToKs, syllable(U'가'), 0xB0A1},
    {"Johab syllable outside KS to the extended code", johabToKs, syllable(U'햏'), 0xC164},
    {"archaic syllable to its KS place", johabToKs, 0xD3C5, 0xC9F8},
    {"lone letter has no syllable code", johabToKs, 0x8461, ' '},
    {"ASCII has no syllable code", johabToKs, 'A', ' '},
};

TEST_F(CodeConvTest, SingleCodes) {
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row's text
    // names the one that failed.
    for (const CodeCase& c : kCodeCases)
        EXPECT_EQ(c.convert(c.in), c.out) << c.what;
}

struct PredicateCase {
    const char* what;
    bool (*test)(TextCode);
    TextCode code;
    bool expected;
};

// Gives isKsSyllable the exact form that PredicateCase::test can point to.
bool isKsSyllableCode(TextCode code) {
    return isKsSyllable(code);
}

// The fields are judged together, not one by one. Vowel 30 is accepted in 0xD3C5 (fields 20, 30,
// 5) but not in 0x87C1, where the initial and final are fill values. A lone ㄱ counts as a
// syllable, yet 0x8441, with nothing but fill values, does not.
const PredicateCase kPredicateCases[] = {
    {"syllable", isHangulSyllable, syllable(U'가'), true},
    {"syllable outside KS", isHangulSyllable, syllable(U'똠'), true},
    {"lone jamo with fill fields", isHangulSyllable, syllable(U'ㄱ'), true},
    {"all fill fields", isHangulSyllable, 0x8441, false},
    {"archaic syllable", isHangulSyllable, 0xD3C5, true},
    {"archaic vowel elsewhere", isHangulSyllable, 0x87C1, false},
    {"internal final 0", isHangulSyllable, 0x8840, false},
    {"unused initial", isHangulSyllable, 0x8061, false},
    {"Hanja", isHangulSyllable, 0x4000, false},
    {"KS syllable", isKsSyllableCode, syllable(U'가'), true},
    {"last KS syllable", isKsSyllableCode, syllable(U'힝'), true},
    {"syllable outside KS", isKsSyllableCode, syllable(U'똠'), false},
    {"archaic syllable", isKsSyllableCode, 0xD3C5, true},
};

TEST_F(CodeConvTest, SyllablePredicates) {
    for (const PredicateCase& c : kPredicateCases)
        EXPECT_EQ(c.test(c.code), c.expected) << c.what;
}

// Which characters each code holds (in KS C 5601 with its extended code, in Johab): what a text
// save writes as it is, rather than as the stand-in after asking.
TEST_F(CodeConvTest, ExtFormsHoldTheirCharacters) {
    // A usable result from intToKs is not enough for a true in the ks column. 0x8BC1 would leave
    // as its initial alone, which loses the vowel, so it is false. 똠 also shrinks to its initial
    // in intToKs, but the extended code holds it whole, so it is true.
    const struct {
        const char* what;
        TextCode code;
        bool ks;
        bool johab;
    } cases[] = {
        {"ASCII", 'A', true, true},
        {"KS syllable", syllable(U'가'), true, true},
        {"syllable of the extended code", syllable(U'똠'), true, true},
        {"archaic syllable", 0xD3C5, true, true},
        {"lone vowel", 0x8461, true, true},
        {"old syllable: KS has only its initial", 0x8BC1, false, true},
        {"KS Hanja", 0x4000, true, true},
        {"Hanja beyond KS", static_cast<TextCode>(0x4000 + 4888), false, false},
        {"typographic quote, written as its ASCII likeness", 0x81, true, true},
        {"Latin letter without a place", 0xE9, false, false},
        {"special symbol with a Johab place", 0x37ED, false, true},
        {"special symbol without a character", 0x37C0, false, false},
    };
    // The kind is passed as an argument, so both answers are checked without touching the selected
    // kind.
    for (const auto& c : cases) {
        EXPECT_EQ(hasExtForm(c.code, kExtCodeKs), c.ks) << c.what;
        EXPECT_EQ(hasExtForm(c.code, kExtCodeJohab), c.johab) << c.what;
    }
}

// KS syllables are numbered row by row with 94 cells to a row. Rows 0xB0 to 0xC8 are 25 rows, so
// the numbers run from 0 to 2349 and the last one is 0xC8FE.
TEST_F(CodeConvTest, KsSyllableNumbering) {
    EXPECT_EQ(findKsSyllIdx(syllable(U'가')), 0);
    EXPECT_EQ(getKsSyllJohab(0), syllable(U'가'));
    EXPECT_EQ(getKsSyllJohab(kKsSyllableCount - 1), syllable(U'힝'));
    EXPECT_EQ(ksSyllCode(0), 0xB0A1);
    EXPECT_EQ(ksSyllCode(kKsSyllableCount - 1), 0xC8FE);
    // 1 << 20 has only zeros in its low 16 bits. If the number were narrowed before the range
    // check, it would pass as syllable 0 instead of giving 0.
    for (int outside : {-1, kKsSyllableCount, 1 << 20}) {
        EXPECT_EQ(getKsSyllJohab(outside), 0) << outside;
        EXPECT_EQ(ksSyllCode(outside), 0) << outside;
    }
    // findKsSyllIdx gives a number inside the table for any 16-bit code, also for one that is no
    // syllable. Callers can index with it directly, but must compare the code or use isKsSyllable
    // to know whether it matched. The counter is wider than 16 bits because a uint16_t would wrap
    // after 0xFFFF and never leave the loop.
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        int index = findKsSyllIdx(static_cast<uint16_t>(code));
        // ASSERT ends the test at the first bad code, which keeps a broken search from printing
        // thousands of failures.
        ASSERT_GE(index, 0) << code;
        ASSERT_LT(index, kKsSyllableCount) << code;
    }
}

struct AsciiCase {
    TextCode code;
    char expected;
};

// Codes 32 to 127 stand for themselves where tested. Controls such as 13 and 0, and characters
// without a likeness, become a blank, so the result can go into a one-byte string without ending
// it early.
TEST_F(CodeConvTest, OneByteStandIns) {
    const AsciiCase cases[] = {
        {0x81, '"'},    {0x82, '"'},    {0x83, '\''},  {0x84, '\''},  {0x85, '.'},   {0x3062, '"'}, {0x3063, '"'},
        {0x3067, '\''}, {0x3068, '\''}, {0x309B, '['}, {0x309D, ']'}, {0x30BB, '{'}, {0x30BD, '}'}, {'A', 'A'},
        {127, 127},     {32, ' '},      {13, ' '},     {0, ' '},      {0xE9, ' '},   {0x301C, '-'}, {0x301D, '|'},
        {0x3013, '+'},  {0x305E, '-'},  {0x305F, '|'}, {0x3060, ' '}, {0x3012, ' '}, {0x35E1, ' '},
    };
    // The table holds plain char, which may be signed; the cast brings it to the unsigned type
    // that is compared.
    for (const AsciiCase& c : cases)
        EXPECT_EQ(intCharToAscii(c.code), static_cast<uint8_t>(c.expected)) << std::hex << c.code;
}

// A one-byte result with the top bit set would read back as a lead byte and swallow the next byte.
TEST_F(CodeConvTest, EveryResultIsAsciiOrTwoBytes) {
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        // 0x80 to 0x7FFF is the forbidden gap. The internal code 0xE9 shows why: passed through
        // unchanged it would be a single byte with the top bit set, so the converters give a blank
        // for it.
        for (uint16_t ext : {intToKs(static_cast<TextCode>(code)), intToJohab(static_cast<TextCode>(code))})
            ASSERT_TRUE(ext < 0x80 || ext >= 0x8000) << std::hex << code << " gives " << ext;
    }
}

// The selection affects only intToExt and extToInt here. The steps build on each other: each
// setExtCode stays in force until the next one.
TEST_F(CodeConvTest, SelectedKindChoosesTheConverter) {
    EXPECT_EQ(g_codeConvState.extCodeKind, kExtCodeJohab);
    EXPECT_EQ(intToExt(syllable(U'가')), syllable(U'가'));
    EXPECT_EQ(setExtCode(kExtCodeKs), 1);
    EXPECT_EQ(intToExt(syllable(U'가')), 0xB0A1);
    EXPECT_EQ(extToInt(0xB0A1), syllable(U'가'));
    // The two-byte choice converts as Johab.
    setExtCode(kExtCodeTwoByte);
    EXPECT_EQ(intToExt(syllable(U'가')), syllable(U'가'));
    // 7 is none of the named kinds used here, and the Hanja still comes out in its Johab form
    // 0xE031.
    setExtCode(7);
    EXPECT_EQ(intToExt(0x4000), 0xE031);
    // The selection is not KS at this point, so a KS result shows that the kind given as an
    // argument decides.
    EXPECT_EQ(convCharToExtOf(0x4000, kExtCodeKs), 0xCAA1);
    EXPECT_EQ(convCharFromExtOf(0xCAA1, kExtCodeKs), 0x4000);
    EXPECT_EQ(convCharFromExtOf(0xE031, kExtCodeTwoByte), 0x4000);
    // Puts the default back for whatever runs next in this process.
    resetCodeConvState();
    EXPECT_EQ(g_codeConvState.extCodeKind, kExtCodeJohab);
}

// The return value is the number of bytes written, without any terminator, so a caller can advance
// its output position by it. Two bytes of room are enough for any code.
TEST_F(CodeConvTest, CharToExtWritesOneOrTwoBytes) {
    std::array<char, 2> out{};
    EXPECT_EQ(convCharToExt('A', out), 1);
    EXPECT_EQ(out[0], 'A');
    EXPECT_EQ(convCharToExt(syllable(U'가'), out), 2);
    // The high byte goes first: 0x8861 becomes 0x88, then 0x61. This order lets a reader recognise
    // the pair from its first byte.
    EXPECT_EQ(std::string(out.data(), 2), "\x88\x61");
    setExtCode(kExtCodeKs);
    EXPECT_EQ(convCharToExt(syllable(U'가'), out), 2);
    EXPECT_EQ(std::string(out.data(), 2), "\xB0\xA1");
}

// --- Strings. Buffers are exactly as large as the converter may use, so AddressSanitizer reports any
// write past them; a guard value after the allowed part shows writes beyond the limit inside a buffer.

constexpr TextCode kGuard = 0xBEEF;

// Converts with the selected kind into a buffer that has one guard code behind the allowed part,
// then takes the guard off again. The result has exactly dstSize codes, and those the converter
// did not reach still hold kGuard. To compare a whole vector, pass the text length plus one for
// the terminator.
std::vector<TextCode> fromExt(const std::string& bytes, std::size_t dstSize, std::size_t* count = nullptr) {
    std::vector<TextCode> dst(dstSize + 1, kGuard);
    std::size_t n = convStrFromExt(bytes.c_str(), dst.data(), dstSize);
    if (count)
        *count = n;
    // ASSERT cannot be used in a function that returns a value, so the check is an EXPECT.
    EXPECT_EQ(dst[dstSize], kGuard) << "wrote past dstSize";
    dst.pop_back();
    return dst;
}

TEST_F(CodeConvTest, StrFromExtConvertsAndTerminates) {
    std::size_t count = 0;
    // Four bytes give three codes: the pair counts as one, and the newline turns into 13, the
    // internal paragraph end. The count leaves out the terminator.
    std::vector<TextCode> text = fromExt("A\n\x88\x61", 8, &count);
    EXPECT_EQ(count, 3u);
    // Only the first four codes are compared, since the rest of the eight were never written.
    EXPECT_EQ(std::vector<TextCode>(text.begin(), text.begin() + 4),
              (std::vector<TextCode>{'A', 13, syllable(U'가'), 0}));
    setExtCode(kExtCodeKs);
    // The tightest fit: one code and its terminator fill both places.
    text = fromExt("\xB0\xA1", 2, &count);
    EXPECT_EQ(text, (std::vector<TextCode>{syllable(U'가'), 0}));
}

struct BrokenInputCase {
    const char* what;
    // Chosen per row because the same bytes break differently. 0xB0 before A is a syllable in the
    // extended KS code, while 0x88 before a blank is no pair in Johab.
    int kind;
    std::string bytes;
    std::vector<TextCode> expected; // terminator included
};

TEST_F(CodeConvTest, StrFromExtHandlesBrokenLeadBytes) {
    // A lead byte without a fitting trail byte becomes a blank and uses up only itself; the next
    // byte is read afresh. So 0x88, newline, B gives a blank, 13 and B, and the line break
    // survives. Right before the terminator it is dropped instead, since taking the terminator as
    // a trail byte would run past the string. Some literals are split because a hex escape would
    // swallow a following A or B as further digits.
    const BrokenInputCase cases[] = {
        {"lead byte before the terminator ends the string", kExtCodeJohab, "A\x88", {'A', 0}},
        {"lone lead byte at the start", kExtCodeJohab, "\x88", {0}},
        {"lead byte before a newline", kExtCodeJohab, "\x88\nB", {' ', 13, 'B', 0}},
        {"Johab lead byte before a blank", kExtCodeJohab, "\x88 B", {' ', ' ', 'B', 0}},
        {"KS lead byte before ASCII",
         kExtCodeKs,
         "\xC8"
         "AB",
         {' ', 'A', 'B', 0}},
        {"extended lead byte before a letter",
         kExtCodeKs,
         "\xB0"
         "AB",
         {syllable(U'캚'), 'B', 0}},
        {"extended lead byte before a byte no trail",
         kExtCodeKs,
         "\x81["
         "A",
         {' ', '[', 'A', 0}},
        {"KS lead byte before 0x80",
         kExtCodeKs,
         "\xB0\x80"
         "A",
         {' ', ' ', 'A', 0}},
        {"KS lead byte before a lead byte at the end", kExtCodeKs, "\xB0\xFF", {' ', 0}},
    };
    for (const BrokenInputCase& c : cases) {
        setExtCode(c.kind);
        // The destination has exactly the expected size, so a converter that gave one code too
        // many would lose its last code and fail the comparison.
        std::vector<TextCode> text = fromExt(c.bytes, c.expected.size());
        EXPECT_EQ(text, c.expected) << c.what;
    }
}

// dstSize counts codes and includes the terminator: 4 leaves room for three characters. With 1
// only the terminator is written, and with 0 nothing at all, so the result is then not a
// terminated string.
TEST_F(CodeConvTest, StrFromExtStopsAtTheDestinationSize) {
    std::size_t count = 0;
    EXPECT_EQ(fromExt("ABCDEF", 4, &count), (std::vector<TextCode>{'A', 'B', 'C', 0}));
    EXPECT_EQ(count, 3u);
    // The limit is in codes, not bytes: two places hold one whole syllable and the terminator,
    // although the input has four bytes.
    EXPECT_EQ(fromExt("\x88\x61\x88\x61", 2, &count), (std::vector<TextCode>{syllable(U'가'), 0}));
    EXPECT_EQ(fromExt("ABC", 1, &count), (std::vector<TextCode>{0}));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(fromExt("ABC", 0, &count).empty());
}

// Here n is a plain upper limit on codes, and a terminator is written only if there is room left.
// Unlike convStrFromExt, this converter keeps a newline as '\n' instead of turning it into 13, and
// it returns the destination.
TEST_F(CodeConvTest, StrFromExtNWritesAtMostNCodes) {
    std::vector<TextCode> dst(6, kGuard);
    EXPECT_EQ(convStrFromExtN("AB\n\x88\x61", dst.data(), 5), dst.data());
    EXPECT_EQ(dst, (std::vector<TextCode>{'A', 'B', '\n', syllable(U'가'), 0, kGuard}));

    std::fill(dst.begin(), dst.end(), kGuard);
    convStrFromExtN("ABC", dst.data(), 2); // exactly n codes: no terminator
    EXPECT_EQ(dst, (std::vector<TextCode>{'A', 'B', kGuard, kGuard, kGuard, kGuard}));

    std::fill(dst.begin(), dst.end(), kGuard);
    // The dangling lead byte is dropped and one terminator follows. The third place is within n
    // but stays untouched: there is no zero padding as strncpy would do, so callers must not
    // expect a cleared rest.
    convStrFromExtN("A\x88", dst.data(), 3);
    EXPECT_EQ(dst, (std::vector<TextCode>{'A', 0, kGuard, kGuard, kGuard, kGuard}));

    std::fill(dst.begin(), dst.end(), kGuard);
    convStrFromExtN("AB", dst.data(), 0);
    EXPECT_EQ(dst[0], kGuard);
}

// Here n counts bytes, terminator included, and a syllable is never cut in half.
TEST_F(CodeConvTest, StrToExtNeverExceedsN) {
    const TextCode text[] = {syllable(U'가'), 'A', 13, 0};
    struct Case {
        std::size_t n;
        std::string expected; // without the terminator
    };
    // A code is written only while three bytes are left, enough for a pair and the terminator,
    // whatever the code really needs. With n = 4 the syllable leaves two bytes, so the A is held
    // back although it would fit; with n = 5 three are left and it goes out. The paragraph end 13
    // comes out as a blank from n = 6 on.
    const Case cases[] = {{1, ""},
                          {2, ""},
                          {3, "\x88\x61"},
                          {4, "\x88\x61"},
                          {5, "\x88\x61"
                              "A"},
                          {6, "\x88\x61"
                              "A "},
                          {20, "\x88\x61"
                               "A "}};
    for (const Case& c : cases) {
        std::vector<char> dst(c.n, '#');
        std::size_t written = convStrToExt(text, dst.data(), c.n);
        EXPECT_EQ(written, c.expected.size()) << c.n;
        EXPECT_EQ(std::string(dst.data(), written), c.expected) << c.n;
        // The terminator stands right behind the text, and the returned length does not count it.
        // Each n in the table is at least 1, so this index stays inside the buffer.
        EXPECT_EQ(dst[written], '\0') << c.n;
    }
    // With no room at all, not even the terminator may be written.
    char untouched = '#';
    EXPECT_EQ(convStrToExt(text, &untouched, 0), 0u);
    EXPECT_EQ(untouched, '#');
}

struct ExtStrCase {
    const char* what;
    int from;
    int to;
    std::string in;
    std::string out;
};

TEST_F(CodeConvTest, ExtStrConvertsInPlace) {
    // Working in place is possible because the result is never longer than the input. It may be
    // shorter: A, 0xDF 0x31, B takes four bytes and becomes three, so the B moves forward. A
    // newline stays a newline here. With equal kinds the text is not even looked over, so broken
    // lead bytes remain; the call cannot serve to clean up a string.
    const ExtStrCase cases[] = {
        {"Johab to KS", kExtCodeJohab, kExtCodeKs,
         "\x88\x61"
         "A\xE0\x31",
         "\xB0\xA1"
         "A\xCA\xA1"},
        {"KS to Johab", kExtCodeKs, kExtCodeJohab,
         "\xB0\xA1"
         "A\xCA\xA1",
         "\x88\x61"
         "A\xE0\x31"},
        {"unconvertible symbol becomes a one-byte blank", kExtCodeJohab, kExtCodeKs,
         "A\xDF\x31"
         "B",
         "A B"},
        {"syllable outside KS takes its extended code", kExtCodeJohab, kExtCodeKs, "똠"_jh, "\x8C\x63"},
        {"extended code to Johab", kExtCodeKs, kExtCodeJohab, "\x8C\x63", "똠"_jh},
        {"lead byte before the terminator ends the string", kExtCodeKs, kExtCodeJohab, "AB\xB0", "AB"},
        {"lead byte without trail byte becomes a blank", kExtCodeKs, kExtCodeJohab, "\xB0\n\xB0\xA1", " \n\x88\x61"},
        {"same kinds leave the text alone", kExtCodeKs, kExtCodeKs, "\xB0\n\xB0", "\xB0\n\xB0"},
    };
    for (const ExtStrCase& c : cases) {
        // A writable copy of exactly the text and its terminator, so a result that grew by one
        // byte would be a write past the heap block.
        std::vector<char> buffer(c.in.begin(), c.in.end());
        buffer.push_back('\0');
        convExtStr(buffer.data(), c.from, c.to);
        EXPECT_EQ(std::string(buffer.data()), c.out) << c.what;
    }
    // Both kinds come in as arguments, and the conversion must leave the selected kind as it was.
    EXPECT_EQ(g_codeConvState.extCodeKind, kExtCodeJohab);
}

// Random bytes through every string converter, in buffers of exactly the allowed size: nothing may be
// read or written outside them (AddressSanitizer) and convExtStr may never grow the text.
TEST_F(CodeConvTest, RandomBytesStayInsideTheBuffers) {
    // A fixed seed repeats the same inputs from run to run, so a failure can be reproduced.
    std::mt19937 random(20240229);
    // Zero is left out, as it would end the string early and leave the rest of the buffer
    // untested.
    std::uniform_int_distribution<int> byte(1, 255), length(0, 12);
    for (int round = 0; round < 20000; ++round) {
        std::vector<char> in(static_cast<std::size_t>(length(random)));
        for (char& b : in)
            b = static_cast<char>(byte(random));
        in.push_back('\0');
        int kind = round % 2 ? kExtCodeKs : kExtCodeJohab;
        setExtCode(kind);

        // One code per input byte plus the terminator is the worst case, reached when the bytes
        // are all single characters. Pairs and dropped lead bytes only make the text shorter.
        std::vector<TextCode> codes(in.size());
        std::size_t count = convStrFromExt(in.data(), codes.data(), codes.size());
        ASSERT_LT(count, codes.size());
        // Three places without a promise of a terminator; the contents must not be read as a
        // string.
        std::vector<TextCode> limited(3);
        convStrFromExtN(in.data(), limited.data(), limited.size());

        // Two bytes per code and one terminator. Even if each earlier code took two bytes, three
        // are left before the last one, so convStrToExt does not stop early.
        std::vector<char> out(2 * count + 1);
        ASSERT_LE(convStrToExt(codes.data(), out.data(), out.size()), 2 * count);

        std::vector<char> text = in;
        convExtStr(text.data(), kind, kind == kExtCodeKs ? kExtCodeJohab : kExtCodeKs);
        // in.size() includes the terminator, hence the 1 taken off.
        ASSERT_LE(std::string(text.data()).size(), in.size() - 1);
    }
}

// --- Kana.

struct HangulKanaCase {
    const char* what;
    TextCode hangul;
    char32_t kana;
    char32_t small;
    // 1 is a reading, -1 a provisional reading that delivers its kana just the same, and 0 none.
    // Callers must therefore test against 0 and not for a positive value. A lone initial ㅅ gives
    // -1, the same letter as a final gives 1.
    int result;
};

TEST_F(CodeConvTest, HangulToKana) {
    // Several kana share a syllable and the first table entry wins: 지 reads as じ, though ヂ also
    // reads as 지 in the other direction. A final ends the match, so 캭 gives nothing at all, not
    // even the small kana that 캬 would have.
    const HangulKanaCase cases[] = {
        {"contracted syllable", syllable(U'캬'), U'き', U'ゃ', 1},
        {"syllable with a final", syllable(U'각'), 0, 0, 0},
        {"small kana is dropped when nothing matches", syllable(U'캭'), 0, 0, 0},
        {"lone ieung", syllable(U'ㅇ'), U'ん', 0, -1},
        {"lone nieun", syllable(U'ㄴ'), U'ん', 0, -1},
        {"lone sios", syllable(U'ㅅ'), U'っ', 0, -1},
        {"lone ssangsios reads as sios", syllable(U'ㅆ'), U'っ', 0, -1},
        {"lone final sios", 0x8455, U'っ', 0, 1},
        {"lone final ieung", 0x8457, U'ん', 0, 1},
        {"o is provisional", syllable(U'오'), U'お', 0, -1},
        {"tense initial reads as aspirated", syllable(U'까'), U'か', 0, 1},
        {"special reading before the table", syllable(U'치'), U'ち', 0, 1},
        {"special reading", syllable(U'추'), U'つ', 0, 1},
        {"ya with ieung stays ya", syllable(U'야'), U'や', 0, 1},
        {"yu", syllable(U'큐'), U'き', U'ゅ', 1},
        {"yo", syllable(U'쿄'), U'き', U'ょ', 1},
        {"tense initial with yu", syllable(U'뀨'), U'き', U'ゅ', 1},
        {"first entry of a syllable wins", syllable(U'지'), U'じ', 0, 1},
        {"not Hangul", 'A', 0, 0, 0},
    };
    for (const HangulKanaCase& c : cases) {
        // Both outputs start at 1 so that the zeros expected for "none" prove that hangulToKana
        // clears them, also when it fails.
        TextCode out = 1, small = 1;
        EXPECT_EQ(hangulToKana(c.hangul, out, small), c.result) << c.what;
        EXPECT_EQ(out, c.kana ? kana(c.kana) : 0) << c.what;
        EXPECT_EQ(small, c.small ? kana(c.small) : 0) << c.what;
    }
}

struct KanaHangulCase {
    const char* what;
    char32_t kana;
    char32_t next;
    char32_t hangul;
    // How many kana were used up, separate from whether a syllable was found. ン gives no syllable
    // but still counts 1, so the caller moves past it; 0 means that the first character was no
    // kana. カ with ャ has no contraction, so it counts 1 and the small kana is left for the next
    // call.
    int count;
};

TEST_F(CodeConvTest, KanaToHangul) {
    const KanaHangulCase cases[] = {
        {"katakana with small yo", U'キ', U'ョ', U'쿄', 2},
        {"katakana with a full kana", U'キ', U'ア', U'키', 1},
        {"hiragana with small ya", U'き', U'ゃ', U'캬', 2},
        {"small yu of the other form", U'シ', U'ゅ', U'슈', 2},
        {"kana outside the contracted table", U'カ', U'ャ', U'카', 1},
        {"voiced kana", U'ヂ', 0, U'지', 1},
        {"wo", U'を', 0, U'오', 1},
        {"n has no syllable", U'ン', 0, 0, 1},
        {"not a kana", U'A', 0, 0, 0},
    };
    for (const KanaHangulCase& c : cases) {
        // Starts at a value that is never expected, which shows that the count is set on each
        // path.
        int count = -1;
        TextCode first = c.kana == U'A' ? 'A' : kana(c.kana);
        EXPECT_EQ(kanaToHangul(first, c.next ? kana(c.next) : 0, count), c.hangul ? syllable(c.hangul) : 0) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
    }
}

// Over the whole kana range, through the Unicode map: only hiragana and katakana read as Hangul, a
// katakana as its hiragana does (also before a small ya, yu or yo of either kind), and every kana a
// syllable reads as is a hiragana.
TEST_F(CodeConvTest, KanaReadingsFollowTheUnicodeMap) {
    auto isHiragana = [](char32_t ch) { return ch >= U'ぁ' && ch <= U'ゖ'; };
    // The leading 0 stands for no following kana.
    const char32_t smallKana[] = {0, U'ゃ', U'ゅ', U'ょ', U'ャ', U'ュ', U'ョ'};
    for (TextCode code = kFirstKanaCode; code < kFirstSymbolCode; ++code) {
        char32_t ch = textCodeToUnicode(code);
        // The range ends at ヶ because katakana behind it have no hiragana at the same distance.
        // The test expects those, like the marks in the kana rows, to have no Hangul reading.
        bool katakana = ch >= U'ァ' && ch <= U'ヶ';
        int count = 0;
        TextCode hangul = kanaToHangul(code, 0, count);
        if (!isHiragana(ch) && !katakana) {
            EXPECT_EQ(hangul, 0) << std::hex << code;
            continue;
        }
        // ん and other kana without a syllable have nothing to read back.
        if (!hangul)
            continue;
        TextCode back = 0, small = 0;
        hangulToKana(hangul, back, small);
        EXPECT_TRUE(isHiragana(textCodeToUnicode(back))) << std::hex << code;
        if (!katakana)
            continue;
        // The two scripts lie 0x60 apart in Unicode: カ U+30AB becomes か U+304B. The step is taken
        // on the Unicode value, and the map then gives the internal code.
        TextCode hiragana = unicodeToTextCode(ch - (U'ア' - U'あ'));
        for (char32_t next : smallKana) {
            int katakanaCount = 0, hiraganaCount = 0;
            TextCode nextCode = next ? kana(next) : 0;
            EXPECT_EQ(kanaToHangul(code, nextCode, katakanaCount), kanaToHangul(hiragana, nextCode, hiraganaCount))
                << std::hex << code;
            EXPECT_EQ(katakanaCount, hiraganaCount) << std::hex << code;
        }
    }
}

// Reading a kana as Hangul and that syllable as kana again must give a kana of the same syllable.
TEST_F(CodeConvTest, KanaReadingsAgreeBothWays) {
    int syllables = 0;
    // Two rows of 96 codes, hiragana from 0x1F00 and katakana from 0x1F60.
    for (TextCode code = 0x1F00; code < 0x1FC0; ++code) {
        int count = 0;
        TextCode hangul = kanaToHangul(code, 0, count);
        if (!hangul)
            continue;
        ++syllables;
        TextCode back = 0, small = 0;
        // 오 is the one syllable here whose reading is provisional.
        ASSERT_EQ(hangulToKana(hangul, back, small), hangul == syllable(U'오') ? -1 : 1) << std::hex << code;
        EXPECT_EQ(small, 0) << std::hex << code;
        // The kana itself may change on the way: を reads as 오, which comes back as お, and that is
        // 오 again. Only the syllable has to stay the same.
        EXPECT_EQ(kanaToHangul(back, 0, count), hangul) << std::hex << code;
    }
    // 70 kana with a reading in each of the two rows. The count also keeps the test from passing
    // when kanaToHangul finds nothing.
    EXPECT_EQ(syllables, 2 * 70);
}

} // namespace
} // namespace qel
