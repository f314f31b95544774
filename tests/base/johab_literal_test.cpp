// The compile-time literal converter against glibc's iconv JOHAB tables.
#include "base/johab_literal.h"

#include "tests/support/iconv_oracle.h"

#include <gtest/gtest.h>

#include <string>

using namespace qel::literals;
using qel::test::johabFromUtf8;
using qel::test::utf8FromCodePoint;

namespace {

// Joins two bytes with the first one high, so 0x88 0x61 gives 0x8861. The casts stop a byte of
// 0x80 or more from being sign-extended over the other half. The text must hold at least two
// bytes.
uint16_t codeOf(const std::string& bytes) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]));
}

TEST(JohabLiteral, MixedTextMatchesIconv) {
    EXPECT_EQ(std::string("메모리가 부족합"_jh), johabFromUtf8("메모리가 부족합"));
    EXPECT_EQ(std::string("X-Window 에서 오류가 났습"_jh), johabFromUtf8("X-Window 에서 오류가 났습"));
    EXPECT_EQ(std::string("ㄱㄳㅏㅣ"_jh), johabFromUtf8("ㄱㄳㅏㅣ"));
    EXPECT_STREQ(""_jh, "");
}

TEST(JohabLiteral, ByteLengthIsTwoPerSyllable) {
    // Two syllables take four bytes, and the space and "abc" one each; in UTF-8 the same text has
    // ten.
    EXPECT_EQ(std::string("한글 abc"_jh).size(), 8u);
}

TEST(JohabLiteral, EverySyllableAndCompatibilityJamoMatchesIconv) {
    for (char32_t cp = 0xAC00; cp <= 0xD7A3; ++cp) {
        uint16_t code = qel::johabOfCodePoint(cp);
        std::string expected = johabFromUtf8(utf8FromCodePoint(cp));
        // Checked before codeOf, which reads both bytes without looking at the length.
        ASSERT_EQ(expected.size(), 2u) << std::hex << static_cast<unsigned>(cp);
        ASSERT_EQ(code, codeOf(expected)) << std::hex << static_cast<unsigned>(cp);
    }
    // The 51 compatibility jamo; here a mismatch does not stop the loop, so all wrong ones are
    // reported.
    for (char32_t cp = 0x3131; cp <= 0x3163; ++cp) {
        uint16_t code = qel::johabOfCodePoint(cp);
        std::string expected = johabFromUtf8(utf8FromCodePoint(cp));
        ASSERT_EQ(expected.size(), 2u) << std::hex << static_cast<unsigned>(cp);
        EXPECT_EQ(code, codeOf(expected)) << std::hex << static_cast<unsigned>(cp);
    }
}

TEST(JohabLiteral, OtherCharactersHaveNoForm) {
    // Zero means that there is no two-byte code. ASCII still works in literals, where it stays a
    // single byte.
    EXPECT_EQ(qel::johabOfCodePoint(U'A'), 0);
    EXPECT_EQ(qel::johabOfCodePoint(0x4E00), 0);
}

} // namespace
