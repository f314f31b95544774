// The code conversion against glibc's iconv: every KS C 5601 code, every modern Hangul syllable in
// Johab, KS C 5601 and its extended code (code page 949), the extended code's whole area and the
// upper half of code page 437.
#include "base/code_conv.h"
#include "base/unicode_map.h"
#include "tests/support/iconv_oracle.h"

#include <gtest/gtest.h>

#include <map>

namespace qel {
namespace {

using test::IconvOracle;
using test::Utf32Oracle;

std::string hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

// Where we part from iconv on purpose. KS row 0xA4 holds the compatibility jamo. iconv's JOHAB takes
// the 51 modern ones (0xA4A1-0xA4D3) to the Hangul area as codes with fill fields (0x8841 for the
// first consonant), because that is where Johab text carries lone jamo. Our KS reader keeps them as
// what they are in KS text, symbols of row 0xA4 (internal 0x3521-0x3553), and writes those in Johab at
// their symbol-area place 0xDAA1-0xDAD3, the place the Johab symbol area reserves for row 0xA4; it
// must, because documents and files carry these codes and read them back through the same rule. The
// other way round agrees: the Hangul-area jamo iconv writes read back as Hangul codes with fill fields,
// and those leave as the same KS jamo (see KsGridMatchesIconv).
bool isModernJamoCell(uint16_t ks) {
    return ks >= 0xA4A1 && ks <= 0xA4D3;
}

TEST(CodeConvIconv, KsGridMatchesIconv) {
    IconvOracle ksToJohabOracle("JOHAB", "EUC-KR");
    Utf32Oracle ksUnicode("EUC-KR");
    int checked = 0;
    for (unsigned row = 0xA1; row <= 0xFE; ++row) {
        for (unsigned cell = 0xA1; cell <= 0xFE; ++cell) {
            uint16_t ks = static_cast<uint16_t>(row << 8 | cell);
            std::optional<uint16_t> johab = ksToJohabOracle.convertCode(ks);
            if (!johab)
                continue; // not a KS C 5601 character
            ++checked;
            TextCode internal = ksToInt(ks);
            SCOPED_TRACE("KS " + hex(ks) + " internal " + hex(internal) + " iconv Johab " + hex(*johab));
            if (isModernJamoCell(ks)) {
                EXPECT_EQ(internal, 0x3521 + (ks - 0xA4A1));
                EXPECT_EQ(intToJohab(internal), 0xDAA1 + (ks - 0xA4A1));
                EXPECT_EQ(johabToInt(intToJohab(internal)), internal);
            } else {
                EXPECT_EQ(intToJohab(internal), *johab);
                EXPECT_EQ(johabToInt(*johab), internal);
            }
            EXPECT_EQ(intToKs(internal), ks);
            EXPECT_EQ(intToKs(johabToInt(*johab)), ks);
            EXPECT_EQ(textCodeToUnicode(internal), ksUnicode.toUnicode(ks));
        }
    }
    EXPECT_EQ(checked, 2350 + 4888 + 989);
}

// Every two-byte Johab code iconv knows: Hangul syllables and jamo, symbols, kana and Hanja read as the
// character iconv reads, and leave as the same code.
TEST(CodeConvIconv, EveryJohabCodeMatchesIconv) {
    Utf32Oracle johabOracle("JOHAB");
    int checked = 0;
    for (unsigned code = 0x8400; code <= 0xFFFF; ++code) {
        uint16_t johab = static_cast<uint16_t>(code);
        std::optional<char32_t> ch = johabOracle.toUnicode(johab);
        if (!ch)
            continue;
        ++checked;
        SCOPED_TRACE("Johab " + hex(johab));
        TextCode internal = johabToInt(johab);
        EXPECT_EQ(textCodeToUnicode(internal), *ch);
        EXPECT_EQ(intToJohab(internal), johab);
    }
    // Syllables, the 51 jamo of the Hangul area, Hanja, and the symbols and kana less the 51 jamo
    // places of the symbol area that iconv leaves unused.
    EXPECT_EQ(checked, 11172 + 51 + 4888 + 989 - 51);
}

TEST(CodeConvIconv, EveryModernSyllableMatchesIconv) {
    Utf32Oracle johabOracle("JOHAB");
    Utf32Oracle ksOracle("EUC-KR");
    Utf32Oracle extendedOracle("CP949");
    for (char32_t syllable = 0xAC00; syllable <= 0xD7A3; ++syllable) {
        std::optional<uint16_t> johab = johabOracle.fromUnicode(syllable);
        ASSERT_TRUE(johab);
        SCOPED_TRACE("U+" + hex(syllable) + " Johab " + hex(*johab));
        TextCode internal = johabToInt(*johab);
        EXPECT_EQ(internal, *johab);
        EXPECT_TRUE(isHangulSyllable(internal));
        EXPECT_EQ(intToJohab(internal), *johab);
        EXPECT_EQ(textCodeToUnicode(internal), syllable);
        // KS C 5601 with its extended code holds every syllable, both ways.
        std::optional<uint16_t> extended = extendedOracle.fromUnicode(syllable);
        ASSERT_TRUE(extended);
        EXPECT_EQ(intToKsExtended(internal), *extended);
        EXPECT_EQ(convCharToExtOf(internal, kExtCodeKs), *extended);
        EXPECT_EQ(ksToInt(*extended), internal);
        EXPECT_EQ(ksToJohab(*extended), *johab);
        EXPECT_EQ(johabToKs(*johab), *extended);
        EXPECT_TRUE(hasExtForm(internal, kExtCodeKs));
        std::optional<uint16_t> ks = ksOracle.fromUnicode(syllable);
        if (ks) {
            EXPECT_TRUE(isKsSyllable(internal));
            EXPECT_EQ(intToKs(internal), *ks);
            EXPECT_EQ(ksToJohab(*ks), *johab);
            EXPECT_EQ(ksSyllCode(findKsSyllIdx(internal)), *ks);
        } else {
            // A syllable KS C 5601 lacks leaves as its initial consonant.
            EXPECT_FALSE(isKsSyllable(internal));
            char32_t initial = U"ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ"[(syllable - 0xAC00) / 588];
            EXPECT_EQ(intToKs(internal), ksOracle.fromUnicode(initial));
        }
    }
}

// Every pair of bytes in the extended code's area (lead bytes 0x81-0xC6, beside the KS rows):
// what iconv reads as a syllable reads as that syllable, and every other pair as no character.
TEST(CodeConvIconv, ExtendedCodeAreaMatchesIconv) {
    Utf32Oracle extendedOracle("CP949");
    int syllables = 0;
    for (unsigned lead = 0x81; lead <= 0xC6; ++lead) {
        for (unsigned trail = 0x21; trail <= 0xFE; ++trail) {
            if (lead >= 0xA1 && trail >= 0xA1)
                continue; // KS C 5601's own rows (KsGridMatchesIconv)
            const auto code = static_cast<uint16_t>(lead << 8 | trail);
            SCOPED_TRACE("code " + hex(code));
            const std::optional<char32_t> ch = extendedOracle.toUnicode(code);
            if (ch && *ch >= 0xAC00 && *ch <= 0xD7A3) {
                ++syllables;
                EXPECT_EQ(textCodeToUnicode(ksToInt(code)), *ch);
            } else {
                EXPECT_EQ(ksToInt(code), ' ');
            }
        }
    }
    EXPECT_EQ(syllables, 11172 - 2350);
}

TEST(CodeConvIconv, CompatibilityJamoLeaveAsTheirKsJamo) {
    Utf32Oracle johabOracle("JOHAB");
    Utf32Oracle ksOracle("EUC-KR");
    for (char32_t jamo = U'ㄱ'; jamo <= U'ㅣ'; ++jamo) {
        SCOPED_TRACE("U+" + hex(jamo));
        std::optional<uint16_t> johab = johabOracle.fromUnicode(jamo);
        ASSERT_TRUE(johab);
        EXPECT_EQ(intToKs(johabToInt(*johab)), ksOracle.fromUnicode(jamo));
        EXPECT_EQ(textCodeToUnicode(johabToInt(*johab)), jamo);
    }
}

// Code page 437 bytes whose internal code shows something else than iconv's character: the system has
// no code for these, and plain-text import writes a blank.
const std::map<unsigned, char32_t> kPcExceptions = {
    {0x9E, U' '}, // peseta sign
    {0xA9, U' '}, // reversed not sign
    {0xFC, U' '}, // superscript n
    {0xFF, U' '}, // no-break space
};

TEST(CodeConvIconv, CodePage437UpperHalfMatchesIconv) {
    Utf32Oracle pcOracle("CP437");
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        SCOPED_TRACE("byte " + hex(byte));
        std::optional<char32_t> expected = pcOracle.toUnicode(static_cast<uint16_t>(byte));
        ASSERT_TRUE(expected);
        auto exception = kPcExceptions.find(byte);
        if (exception != kPcExceptions.end())
            expected = exception->second;
        EXPECT_EQ(textCodeToUnicode(convPcCharToInt(static_cast<uint8_t>(byte))), *expected);
    }
}

// The one-byte stand-in of the box-drawing bytes follows their strokes: '-' and '|' for the straight
// pieces, '+' for corners and junctions, a blank for shades and blocks.
TEST(CodeConvIconv, CodePage437BoxDrawingFallsBackByStrokes) {
    Utf32Oracle pcOracle("CP437");
    for (unsigned byte = 0xB0; byte <= 0xDF; ++byte) {
        SCOPED_TRACE("byte " + hex(byte));
        char32_t ch = *pcOracle.toUnicode(static_cast<uint16_t>(byte));
        char expected = ' ';
        if (ch == U'─' || ch == U'═')
            expected = '-';
        else if (ch == U'│' || ch == U'║')
            expected = '|';
        else if (ch >= 0x2500 && ch <= 0x257F)
            expected = '+';
        EXPECT_EQ(intCharToAscii(convPcCharToInt(static_cast<uint8_t>(byte))), expected);
    }
}

} // namespace
} // namespace qel
