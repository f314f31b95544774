// The compile-time literal converter against glibc's iconv JOHAB tables.
#include "core/johab_literal.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

using namespace qel::literals;

namespace {

// Checks the literal suffix and johabOfCodePoint against iconv, first on short texts and then code
// point by code point. The helper opens and closes a descriptor per call; when a conversion fails
// it returns a marker text, which matches no expected bytes and is too long for the two-byte
// checks.
std::string iconvToJohab(const std::string& utf8) {
    iconv_t cd = iconv_open("JOHAB", "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string in = utf8;
    // Enough room, since a Hangul character shrinks from three bytes to two and ASCII stays at
    // one.
    std::string out(in.size() * 2 + 4, '\0');
    char* inp = in.data();
    char* outp = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        return "<iconv failed>";
    out.resize(out.size() - outLeft);
    return out;
}

// Writes the three-byte form only, so cp must lie in 0x800 to 0xFFFF, as both loops below do.
// 0xAC00 becomes EA B0 80.
std::string utf8Of(char32_t cp) {
    std::string s;
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
    return s;
}

TEST(JohabLiteral, MixedTextMatchesIconv) {
    EXPECT_EQ(std::string("메모리가 부족합"_jh), iconvToJohab("메모리가 부족합"));
    EXPECT_EQ(std::string("X-Window 에서 오류가 났습"_jh), iconvToJohab("X-Window 에서 오류가 났습"));
    EXPECT_EQ(std::string("ㄱㄳㅏㅣ"_jh), iconvToJohab("ㄱㄳㅏㅣ"));
    EXPECT_STREQ(""_jh, "");
}

TEST(JohabLiteral, ByteLengthIsTwoPerSyllable) {
    // Two syllables of two bytes, a blank and three letters: 4 + 1 + 3.
    EXPECT_EQ(std::string("한글 abc"_jh).size(), 8u);
}

TEST(JohabLiteral, EverySyllableAndCompatibilityJamoMatchesIconv) {
    for (char32_t cp = 0xAC00; cp <= 0xD7A3; ++cp) {
        uint16_t code = qel::johabOfCodePoint(cp);
        std::string expected = iconvToJohab(utf8Of(cp));
        // Stops before the two bytes are indexed if iconv gave anything else.
        ASSERT_EQ(expected.size(), 2u) << std::hex << static_cast<unsigned>(cp);
        ASSERT_EQ(code, (static_cast<unsigned char>(expected[0]) << 8) | static_cast<unsigned char>(expected[1]))
            << std::hex << static_cast<unsigned>(cp);
    }
    for (char32_t cp = 0x3131; cp <= 0x3163; ++cp) {
        uint16_t code = qel::johabOfCodePoint(cp);
        std::string expected = iconvToJohab(utf8Of(cp));
        ASSERT_EQ(expected.size(), 2u) << std::hex << static_cast<unsigned>(cp);
        EXPECT_EQ(code, (static_cast<unsigned char>(expected[0]) << 8) | static_cast<unsigned char>(expected[1]))
            << std::hex << static_cast<unsigned>(cp);
    }
}

// 0 means no form. That includes ASCII, which the literal suffix nevertheless carries through in
// mixed text.
TEST(JohabLiteral, OtherCharactersHaveNoForm) {
    EXPECT_EQ(qel::johabOfCodePoint(U'A'), 0);
    EXPECT_EQ(qel::johabOfCodePoint(0x4E00), 0);
}

} // namespace
