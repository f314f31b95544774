// The 16-bit and byte string helpers, and the object particle against iconv's Johab and the
// Unicode syllable formula.
#include "base/wide_string.h"

#include "tests/support/iconv_oracle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel {
namespace {

// Hangul syllables in Johab: 가 (no final consonant) and 각 (final ㄱ).
constexpr TextCode kGa = 0x8861;
constexpr TextCode kGak = 0x8862;
// Output buffers are filled with this value beforehand, so an element that still holds it shows
// the helper never wrote there. No text in these tests contains it.
constexpr TextCode kSentinel = 0xBEEF;

// A terminated 16-bit string from a literal (ASCII or explicit codes).
std::vector<TextCode> wstr(std::u16string_view text) {
    std::vector<TextCode> out(text.begin(), text.end());
    // The helpers take a bare pointer and find the end by a zero code, so every text needs this
    // terminator.
    out.push_back(0);
    return out;
}

// Reads only up to the first zero code, so whatever a shortening helper leaves behind its new
// terminator plays no part in a comparison.
std::u16string asText(const TextCode* codes) {
    return std::u16string(codes, codes + getWstrLen(codes));
}

TEST(WideString, CompareOrdersUnsignedAndShorterFirst) {
    const std::u16string hangul(1, kGa);
    struct Case {
        std::u16string first, second;
        int expected;
    };
    // The results are exactly -1, 0 or 1. The Hangul and 0xFFFF rows need an unsigned comparison:
    // as signed 16-bit numbers 0x8861 and 0xFFFF would be negative and sort before 'z' and 1.
    const Case cases[] = {
        {u"ab", u"abc", -1}, {u"abc", u"ab", 1}, {u"", u"", 0},      {u"abc", u"abc", 0},
        {u"abd", u"abc", 1}, {hangul, u"z", 1},  {u"z", hangul, -1}, {u"\xFFFF", u"\x0001", 1},
        {u"", u"a", -1},     {u"A", u"a", -1},
    };
    for (const Case& c : cases) {
        auto a = wstr(c.first), b = wstr(c.second);
        EXPECT_EQ(compareWstr(a.data(), b.data()), c.expected) << c.first.size() << "/" << c.second.size();
    }
}

TEST(WideString, CompareNStopsAfterNCodes) {
    struct Case {
        const char16_t* first;
        const char16_t* second;
        int n;
        int expected;
    };
    // A count of zero or below compares nothing, so even "b" and "a" are equal at -1. With n = 10
    // the comparison ends at the common terminator; with n = 3 the terminator of "ab" meets 'c'
    // and gives -1.
    const Case cases[] = {
        {u"abc", u"abd", 0, 0}, {u"abc", u"abd", 2, 0}, {u"abc", u"abd", 3, -1},
        {u"ab", u"ab", 10, 0},  {u"ab", u"abc", 3, -1}, {u"b", u"a", -1, 0},
    };
    for (const Case& c : cases) {
        auto a = wstr(c.first), b = wstr(c.second);
        EXPECT_EQ(compareWstrN(a.data(), b.data(), c.n), c.expected) << c.n;
    }
}

TEST(WideString, CopiesStopWhereTheyShould) {
    auto source = wstr(u"abcd");
    std::vector<TextCode> out(8, kSentinel);

    copyWstrN(out.data(), source.data(), 2);
    EXPECT_EQ(out[0], 'a');
    EXPECT_EQ(out[1], 'b');
    EXPECT_EQ(out[2], kSentinel) << "no terminator when n stops the copy";

    out.assign(8, kSentinel);
    // The source has five elements with its terminator, fewer than the 7 allowed. The copy
    // therefore ends after writing the zero at index 4, and index 5 keeps the sentinel.
    copyWstrN(out.data(), source.data(), 7);
    EXPECT_EQ(asText(out.data()), u"abcd");
    EXPECT_EQ(out[5], kSentinel) << "no padding after the terminator";

    out.assign(8, kSentinel);
    // Unlike the string copies, copyCodes goes by count alone: the zero at index 1 must not stop
    // it before 'y'.
    const TextCode withZeros[] = {'x', 0, 'y', 0};
    copyCodes(out.data(), withZeros, 4);
    EXPECT_EQ(out[2], 'y');
    EXPECT_EQ(out[4], kSentinel);

    out.assign(8, kSentinel);
    EXPECT_EQ(copyWstr(out.data(), source.data()), out.data());
    EXPECT_EQ(asText(out.data()), u"abcd");
    EXPECT_EQ(out[5], kSentinel);

    // The appended text overwrites the old terminator at index 4 and ends with its own at index 6,
    // inside the 8 elements. The temporary vector lives until the call has returned.
    appendWstr(out.data(), wstr(u"ef").data());
    EXPECT_EQ(asText(out.data()), u"abcdef");
}

TEST(WideString, ReverseAndFill) {
    auto text = wstr(u"abcde");
    // Only the first four codes are turned round; 'e' and the terminator keep their places, so the
    // text stays readable.
    reverseCodes(text.data(), 4);
    EXPECT_EQ(asText(text.data()), u"dcbae");
    reverseCodes(text.data(), 0);
    EXPECT_EQ(asText(text.data()), u"dcbae");

    std::vector<TextCode> codes(4, kSentinel);
    fillCodes(codes.data(), 'z', 3);
    EXPECT_EQ(codes, (std::vector<TextCode>{'z', 'z', 'z', kSentinel}));
    fillCodes(codes.data(), 'q', 0);
    // Zero and negative counts write nothing, so a count must not be converted to an unsigned size
    // before it is checked.
    fillCodes(codes.data(), 'q', -2);
    EXPECT_EQ(codes[0], 'z');
}

TEST(WideString, FindCode) {
    auto text = wstr(u"abca");
    EXPECT_EQ(findWstrCode(text.data(), 'c'), text.data() + 2);
    EXPECT_EQ(findWstrCode(text.data(), 'a'), text.data());
    EXPECT_EQ(findWstrCode(text.data(), 'z'), nullptr);
    EXPECT_EQ(findWstrCode(text.data(), 0), nullptr) << "the terminator is never found";
    // Cut down to 16 bits this value would be 'a' and match at index 0, so the argument has to be
    // compared before any narrowing.
    EXPECT_EQ(findWstrCode(text.data(), 0x10000 + 'a'), nullptr) << "compared as a full number";
    EXPECT_EQ(findWstrCode(text.data(), -1), nullptr);
}

TEST(WideString, FindSubstring) {
    struct Case {
        const char16_t* haystack;
        const char16_t* needle;
        int expectedOffset; // -1 absent
    };
    // An empty needle counts as absent, whereas strstr would return the haystack itself. In "aab"
    // the match for "ab" begins at offset 1, inside the failed attempt from offset 0, so the
    // search may advance by only one code.
    const Case cases[] = {
        {u"hello", u"", -1}, {u"hello", u"lo", 3}, {u"hello", u"hello", 0}, {u"hello", u"help", -1},
        {u"aab", u"ab", 1},  {u"ab", u"abc", -1},  {u"", u"a", -1},         {u"abab", u"ba", 1},
    };
    for (const Case& c : cases) {
        auto haystack = wstr(c.haystack), needle = wstr(c.needle);
        const TextCode* found = findWstrSub(haystack.data(), needle.data());
        EXPECT_EQ(found ? found - haystack.data() : -1, c.expectedOffset);
    }
}

TEST(WideString, ParseLeadingNumber) {
    struct Case {
        const char16_t* text;
        int expected;
    };
    // Neither a leading blank nor a sign is skipped, so both give 0 at once. The last row is the
    // largest 32-bit int, reached as 214748364 * 10 + 7 without overflow.
    const Case cases[] = {{u"12ab", 12}, {u" 12", 0}, {u"", 0}, {u"007", 7}, {u"-5", 0}, {u"2147483647", 2147483647}};
    for (const Case& c : cases)
        EXPECT_EQ(parseWstrNum(wstr(c.text).data()), c.expected);
}

TEST(WideString, OnlyAsciiLettersHaveCase) {
    struct Case {
        TextCode code, upper, lower;
    };
    // '@' and '[' are the neighbours of A-Z, '`' and '{' those of a-z, so a range that is one too
    // wide fails here. 0xE9 is a Latin letter with a capital form, yet it stays as it is.
    const Case cases[] = {
        {'a', 'A', 'a'}, {'z', 'Z', 'z'}, {'A', 'A', 'a'}, {'Z', 'Z', 'z'},    {'@', '@', '@'},
        {'[', '[', '['}, {'`', '`', '`'}, {'{', '{', '{'}, {0xE9, 0xE9, 0xE9}, {kGa, kGa, kGa},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toUpperCode(c.code), c.upper) << c.code;
        EXPECT_EQ(toLowerCode(c.code), c.lower) << c.code;
    }
    std::u16string mixed = u"aZ[9\xE9";
    mixed += kGa;
    auto text = wstr(mixed);
    upperWstr(text.data());
    EXPECT_EQ(asText(text.data()), u"AZ[9\xE9" + std::u16string(1, kGa));
    lowerWstr(text.data());
    EXPECT_EQ(asText(text.data()), u"az[9\xE9" + std::u16string(1, kGa));
}

TEST(WideString, BlankRemovalAndTrimming) {
    struct Case {
        const char16_t* text;
        const char16_t* noBlanks;
        const char16_t* endTrimmed;
        const char16_t* startTrimmed;
    };
    // The end trim never removes the first code: three blanks shrink to one, while the other two
    // helpers leave an empty text. A tab does not count as a blank.
    const Case cases[] = {
        {u"   ", u"", u" ", u""},
        {u"", u"", u"", u""},
        {u" a b ", u"ab", u" a b", u"a b "},
        {u"ab  ", u"ab", u"ab", u"ab  "},
        {u"  ab", u"ab", u"  ab", u"ab"},
        {u"a\tb", u"a\tb", u"a\tb", u"a\tb"},
    };
    for (const Case& c : cases) {
        auto text = wstr(c.text);
        delWstrBlanks(text.data());
        EXPECT_EQ(asText(text.data()), c.noBlanks);
        text = wstr(c.text);
        trimWstrEnd(text.data());
        EXPECT_EQ(asText(text.data()), c.endTrimmed);
        text = wstr(c.text);
        trimWstrStart(text.data());
        EXPECT_EQ(asText(text.data()), c.startTrimmed);

        // Copying each 16-bit code into a char loses nothing because the table is pure ASCII. The
        // byte helpers must thus give the same results as the wide ones.
        std::string bytes(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        std::string expectedNoBlanks(c.noBlanks, c.noBlanks + std::char_traits<char16_t>::length(c.noBlanks));
        std::string expectedEnd(c.endTrimmed, c.endTrimmed + std::char_traits<char16_t>::length(c.endTrimmed));
        std::string expectedStart(c.startTrimmed, c.startTrimmed + std::char_traits<char16_t>::length(c.startTrimmed));
        std::string work = bytes;
        delStrBlanks(work.data());
        // The helper shortens the text through data(), which leaves the size of the std::string
        // unchanged. Comparing as C strings stops at the new terminator and ignores the bytes
        // after it.
        EXPECT_STREQ(work.c_str(), expectedNoBlanks.c_str());
        work = bytes;
        trimStrEnd(work.data());
        EXPECT_STREQ(work.c_str(), expectedEnd.c_str());
        work = bytes;
        trimStrStart(work.data());
        EXPECT_STREQ(work.c_str(), expectedStart.c_str());
    }
    // Each trimming helper must accept a null pointer and simply return.
    delWstrBlanks(nullptr);
    trimWstrEnd(nullptr);
    trimWstrStart(nullptr);
    delStrBlanks(nullptr);
    trimStrEnd(nullptr);
    trimStrStart(nullptr);
}

TEST(WideString, ReverseBytes) {
    struct Case {
        std::string text, reversed;
    };
    // The last row holds the two-byte Johab character 0x88 0x61. Its bytes are swapped like any
    // others, so the result no longer contains that character.
    const Case cases[] = {{"abc", "cba"}, {"", ""}, {"a", "a"}, {"ab", "ba"}, {"\x88\x61x", "x\x61\x88"}};
    for (const Case& c : cases) {
        std::string work = c.text;
        EXPECT_EQ(reverseStr(work.data()), work.data());
        EXPECT_EQ(work, c.reversed);
    }
}

TEST(ObjectParticle, FollowsTheFinalConsonantOfEverySyllable) {
    const std::string eul = test::johabFromUtf8("을");
    const std::string reul = test::johabFromUtf8("를");
    // Every Hangul syllable, after an ASCII word: Unicode says whether it has a final consonant.
    for (char32_t cp = 0xAC00; cp <= 0xD7A3; ++cp) {
        std::string word = "x" + test::johabFromUtf8(test::utf8FromCodePoint(cp));
        // Each initial and vowel pair takes 28 consecutive code points, the first without a final
        // consonant: U+AC00 gives remainder 0, U+AC01 gives 1.
        bool hasFinal = (cp - 0xAC00) % 28 != 0;
        ASSERT_EQ(pickObjParticle(word.c_str()), hasFinal ? eul : reul) << std::hex << static_cast<unsigned>(cp);
    }
    struct Case {
        std::string wordUtf8;
        bool takesEul;
    };
    // Only the end of the word decides. 그림 상자 contains a final consonant in 림 but ends in the open
    // 자; an empty word or one ending in an ASCII letter takes 를.
    const Case cases[] = {
        {"책", true}, {"나", false},        {"abc", false},        {"", false},
        {"a", false}, {"그림 상자", false}, {"책갈피 문단", true},
    };
    for (const Case& c : cases) {
        std::string word = test::johabFromUtf8(c.wordUtf8);
        EXPECT_EQ(pickObjParticle(word.c_str()), c.takesEul ? eul : reul) << c.wordUtf8;
    }
}

} // namespace
} // namespace qel
