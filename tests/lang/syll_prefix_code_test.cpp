// The syllable prefix code: hand-coded bit patterns of each prefix, round trips over every Hangul
// syllable and over mixed text, the encoder's choice of the shortest form, and damaged streams.
#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "lang/syll_prefix_code.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace qel {
namespace {

std::vector<TextCode> decodeAll(const std::vector<uint8_t>& bytes, std::size_t capacity = 20000) {
    std::vector<TextCode> out(capacity);
    const int n = decodeSyllPrefix(bytes.data(), bytes.size(), out.data(), out.size());
    if (n < 0)
        return {0xFFFF};
    EXPECT_EQ(out[static_cast<std::size_t>(n)], 0) << "the output ends in 0";
    out.resize(static_cast<std::size_t>(n));
    return out;
}

TextCode syllable(char32_t cp) {
    return johabOfCodePoint(cp);
}

TEST(SyllPrefixCode, HandCodedStreamsOfEachPrefix) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::u32string expected;
    };
    const Case cases[] = {
        {{0x0F}, U" "},          // value 0, then four padding bits
        {{0x1F}, U"다"},         // value 1
        {{0x7F}, U"나"},         // value 7
        {{0x80, 0x3F}, U"에이"}, // prefix 10 payload 0 (value 8), then value 3, then padding
        {{0xF2, 0x0F}, U"하다"}, // prefix 11 payload 800: the first pair
        {{0xFC, 0x1F}, U"A"},    // prefix 11 payload 961: value 1033, ASCII 'A'
        {{}, U""},
    };
    for (const Case& c : cases) {
        std::vector<TextCode> expected;
        for (char32_t cp : c.expected)
            expected.push_back(cp < 0x80 ? static_cast<TextCode>(cp) : syllable(cp));
        EXPECT_EQ(decodeAll(c.bytes), expected);
    }
}

TEST(SyllPrefixCode, TablesHoldDistinctHangulSyllables) {
    std::set<TextCode> seen;
    for (TextCode code : frequentSyllables())
        EXPECT_TRUE(seen.insert(code).second) << std::hex << code;
    EXPECT_EQ(frequentSyllables()[0], 32);
    for (std::size_t i = 1; i < frequentSyllables().size(); ++i) {
        const char32_t cp = textCodeToUnicode(frequentSyllables()[i]);
        EXPECT_TRUE(cp >= 0xAC00 && cp <= 0xD7A3) << i;
    }
    EXPECT_EQ(textToUtf8(frequentSyllables().data() + 1, 3), "다하이");
    EXPECT_EQ(textToUtf8(frequentSyllables().data() + 869, 3), "흠꺾놈");
    const SyllablePair last = syllablePairs().back();
    EXPECT_EQ(textToUtf8(last.data(), 2), "이르");
}

TEST(SyllPrefixCode, EverySyllableRoundTrips) {
    std::vector<TextCode> all;
    for (char32_t cp = 0xAC00; cp <= 0xD7A3; ++cp)
        all.push_back(syllable(cp));
    ASSERT_EQ(all.size(), 11172u);
    EXPECT_EQ(decodeAll(encodeSyllPrefix(all)), all);
    // Alone, each ends its own stream, so every padding length is met.
    for (TextCode code : all) {
        const std::vector<TextCode> one{code};
        ASSERT_EQ(decodeAll(encodeSyllPrefix(one)), one) << std::hex << code;
    }
}

TEST(SyllPrefixCode, MixedTextRoundTrips) {
    const char* texts[] = {
        "하다 하는 사람이 있는 곳에서 QEL/X 3.0.5를 씁니다.",
        "漢字와 한글, 記號 ※ ☆ 그리고 ASCII ~!@#$%^&*()_+{}|:\"<>?",
        "가나다라마바사아자차카타파하 아주 매우 따라 이르다",
        "",
        " ",
        "~",
    };
    for (const char* text : texts) {
        std::vector<TextCode> codes = utf8ToText(text);
        codes.insert(codes.begin() + static_cast<std::ptrdiff_t>(codes.size() / 2), kParaEndCode);
        codes.push_back(0x1F20); // kana, a literal code
        EXPECT_EQ(decodeAll(encodeSyllPrefix(codes)), codes) << text;
    }
}

TEST(SyllPrefixCode, EncoderTakesTheShortestForm) {
    // 하 (value 2) and 다 (value 1) take 4 bits each: cheaper than the pair's 12.
    EXPECT_EQ(encodeSyllPrefix(std::vector<TextCode>{syllable(U'하'), syllable(U'다')}), (std::vector<uint8_t>{0x21}));
    // 마음 is a pair (value 895, 12 bits); 마 alone takes 12 and 음 12.
    const std::vector<TextCode> pair{syllable(U'마'), syllable(U'음')};
    EXPECT_EQ(encodeSyllPrefix(pair).size(), 2u);
    EXPECT_EQ(decodeAll(encodeSyllPrefix(pair)), pair);
}

TEST(SyllPrefixCode, DamagedStreamsFailCleanly) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"a long value cut by the end", {0xC0}},
        {"a literal without its 16 bits", {0xFF, 0xF1, 0x23}},
        {"a medium value cut by the end", {0x00, 0x0B}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeAll(c.bytes), std::vector<TextCode>{0xFFFF}) << c.what;

    // More codes than room: refused, and the output stays terminated inside its buffer.
    const std::vector<uint8_t> five = encodeSyllPrefix(utf8ToText("다다다다다"));
    std::vector<TextCode> small(4, 0x7777);
    EXPECT_EQ(decodeSyllPrefix(five.data(), five.size(), small.data(), small.size()), -1);
    EXPECT_EQ(small[3], 0);
    EXPECT_EQ(decodeSyllPrefix(five.data(), five.size(), small.data(), 0), -1);

    // An unpadded stream decodes up to its last bit.
    EXPECT_EQ(decodeAll({0x12}), (std::vector<TextCode>{syllable(U'다'), syllable(U'하')}));
}

TEST(SyllPrefixCode, RandomBytesNeverOverrun) {
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bytes(random() % 40);
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(random());
        std::vector<TextCode> out(33, 0x5555);
        const int n = decodeSyllPrefix(bytes.data(), bytes.size(), out.data(), 32);
        ASSERT_LE(n, 31);
        EXPECT_EQ(out[32], 0x5555) << "nothing written past the capacity";
    }
}

} // namespace
} // namespace qel
