// The TextCode <-> Unicode map: both directions over their whole ranges, the codes that share a
// character, the line-drawing pieces, and the UTF-8 string helpers.
#include "base/code_conv.h"
#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "core/bridge/error_report.h"
#include "tests/support/iconv_oracle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel {
namespace {

bool isHangul(TextCode code) {
    return code & 0x8000;
}
bool isKsSymbol(TextCode code) {
    return code >= 0x3400 && code <= 0x37BF;
}

// Why a code may map back to another code of the same character: the way back prefers the Hangul
// code, then the KS X 1001 code, then a Latin letter by value, then a special symbol, then the
// symbol page. Returns nothing for a pair no rule allows.
const char* sharedCharacterRule(TextCode code, TextCode preferred) {
    if (code >= 0xA0 && code <= 0x3FF && isKsSymbol(preferred))
        return "Latin letter by value that KS also has";
    if (code >= 0x81 && code <= 0x85 && isKsSymbol(preferred))
        return "typographic quote or middle dot of the Latin area";
    if (code >= 0x3521 && code <= 0x357E && isHangul(preferred))
        return "KS jamo, which Hangul codes with fill fields also show";
    if (isHangul(code) && (code & 0x7FE0) == 0x0440 && isHangul(preferred))
        return "lone final consonant, shown as the jamo of its initial";
    if (code >= 0x3000 && code <= 0x31FF && preferred < 0x3000)
        return "symbol page piece of an ASCII or Latin character";
    if (code >= 0x3000 && code <= 0x31FF && (isKsSymbol(preferred) || (preferred >= 0x37C0 && preferred <= 0x37FF)))
        return "symbol page piece of a KS or special symbol";
    if (code >= 0x0500 && code <= 0x058F && (preferred < 0x400 || isKsSymbol(preferred)))
        return "Greek letter of the other-foreign area";
    if (code >= 0x300 && code <= 0x35F && preferred == code - 0x300 + 1184)
        return "combining mark by value, shown by the accent code";
    if (code >= 999 && code <= 1006 && preferred < 0x400)
        return "tone-marked vowel of pinyin that a Latin letter by value also shows";
    if (code >= 0x2000 && code <= 0x2FFF)
        return "equation symbol, also shown by another code";
    return nullptr;
}

TEST(UnicodeMap, EveryMappedCodeComesBack) {
    for (unsigned value = 0; value <= 0xFFFF; ++value) {
        TextCode code = static_cast<TextCode>(value);
        char32_t ch = textCodeToUnicode(code);
        if (ch == kReplacementChar)
            continue;
        TextCode back = unicodeToTextCode(ch);
        ASSERT_NE(back, 0) << std::hex << value;
        ASSERT_EQ(textCodeToUnicode(back), ch) << std::hex << value;
        if (back != code) {
            EXPECT_NE(sharedCharacterRule(code, back), nullptr)
                << std::hex << "code " << value << " U+" << static_cast<unsigned>(ch) << " comes back as " << back;
        }
    }
}

// Except a unified Hanja whose only KS code is a compatibility ideograph's: it shows that one.
TEST(UnicodeMap, EveryCharacterWithACodeShowsItself) {
    int unified = 0;
    for (char32_t ch = 0; ch <= 0x10FFFF; ++ch) {
        TextCode code = unicodeToTextCode(ch);
        if (!code)
            continue;
        const char32_t shown = textCodeToUnicode(code);
        if (shown >= 0xF900 && shown <= 0xFAFF && shown != ch && ch >= 0x4E00 && ch <= 0x9FFF) {
            ++unified;
            continue;
        }
        ASSERT_EQ(shown, ch) << std::hex << static_cast<unsigned>(ch);
    }
    EXPECT_EQ(unified, 2) << "隸 and 郞";
}

TEST(UnicodeMap, CodesWithoutACharacter) {
    const TextCode codes[] = {
        0,      13,     31,     0x7F,   0x80,   0x86,   0x9F,   0x378,  0x400,  0x590,
        0x1EFF, 0x1F00, 0x1F54, 0x1FC0, 0x2001, 0x3000, 0x3066, 0x3200, 0x3400, 0x3800,
        0x37C0, 0x37DF, 0x7D98, 0x7FFF, 0x8441, 0xD3C5, 0x8843, 0x8462, 0x8061, 0xFFFF,
    };
    for (TextCode code : codes)
        EXPECT_EQ(textCodeToUnicode(code), kReplacementChar) << std::hex << code;
    EXPECT_EQ(unicodeToTextCode(kReplacementChar), 0);
    EXPECT_EQ(textToUtf8(codes, 1), "\xEF\xBF\xBD");
}

struct HangulCase {
    TextCode code;
    char32_t ch;
};

TEST(UnicodeMap, HangulByFields) {
    const HangulCase cases[] = {
        {0x8861, U'가'}, {0xD3BD, U'힣'}, {0x8841, U'ㄱ'}, {0xD041, U'ㅎ'}, {0x8461, U'ㅏ'}, {0x87A1, U'ㅣ'},
        {0x87C1, U'ㆍ'}, {0x87E1, U'ㆎ'}, {0x8444, U'ㄳ'}, {0x8454, U'ㅄ'}, {0x8442, U'ㄱ'}, {0x845D, U'ㅎ'},
    };
    for (const HangulCase& c : cases)
        EXPECT_EQ(textCodeToUnicode(c.code), c.ch) << std::hex << c.code;
    // A consonant that can begin a syllable comes back in its initial form.
    EXPECT_EQ(unicodeToTextCode(U'ㄱ'), 0x8841);
    EXPECT_EQ(unicodeToTextCode(U'ㄳ'), 0x8444);
    EXPECT_EQ(unicodeToTextCode(U'ㆍ'), 0x87C1);
}

TEST(UnicodeMap, SharedCharactersPreferTheKsCode) {
    EXPECT_EQ(unicodeToTextCode(U'─'), ksToInt(0xA6A1));          // not the narrow piece 0x301C
    EXPECT_EQ(unicodeToTextCode(U'·'), ksToInt(0xA1A4));          // not Latin 0xB7 or 0x85
    EXPECT_EQ(textCodeToUnicode(0x85), U'·');                     // what the grave key types
    EXPECT_EQ(unicodeToTextCode(U'“'), ksToInt(0xA1B0));          // not 0x81 or 0x3062
    EXPECT_EQ(unicodeToTextCode(U'é'), 0xE9);                     // KS has none
    EXPECT_EQ(unicodeToTextCode(U'═'), 0x37ED);                   // special symbol before 0x303D
    EXPECT_EQ(unicodeToTextCode(U'∙'), convPcCharToInt(0xF9));    // only the symbol page has it
    EXPECT_EQ(unicodeToTextCode(U'ㄱ'), johabOfCodePoint(U'ㄱ')); // not the KS jamo 0x3521
}

// KS X 1001 holds 隸 and 郞 only as compatibility ideographs (U+F9B8 and U+F92C as iconv decodes them);
// text in the unified form (奴隸 in word lists, pasted text) reaches the same Hanja code.
TEST(UnicodeMap, UnifiedFormsReachTheirKsCompatibilityHanja) {
    test::IconvOracle fromKs("UTF-8", "EUC-KR");
    const struct {
        char32_t unified;
        std::string ks;
    } cases[] = {{U'\u96B8', "\xE7\xE6"}, {U'\u90CE', "\xD2\xAB"}};
    for (const auto& c : cases) {
        const TextCode code = unicodeToTextCode(c.unified);
        EXPECT_EQ(code, 0x4000 + (static_cast<uint8_t>(c.ks[0]) - 0xCA) * 94 + static_cast<uint8_t>(c.ks[1]) - 0xA1);
        const std::optional<std::string> decoded = fromKs.convert(c.ks);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(textToUtf8(&code, 1), *decoded) << "the code keeps its own character";
    }
}

// The system's own line sets 0-6 show the same characters as the standard sets 8-14 with the same
// stroke weights: KS row 0xA6 for thin and heavy strokes, the special symbols for double ones.
TEST(UnicodeMap, OwnLinePiecesMatchTheStandardPieces) {
    const TextCode kStandardPieces[7][11] = {
        {13795, 13800, 13796, 13799, 13803, 13801, 13798, 13802, 13797, 13793, 13794},
        {13806, 13811, 13807, 13810, 13814, 13812, 13809, 13813, 13808, 13804, 13805},
        {13832, 13816, 13826, 13820, 13819, 13822, 13830, 13818, 13828, 13804, 13794},
        {14313, 14315, 14299, 14316, 14318, 14297, 14312, 14314, 14300, 14317, 14298},
        {13831, 13821, 13825, 13815, 13824, 13817, 13829, 13823, 13827, 13793, 13805},
        {14325, 14321, 14296, 14310, 14328, 14293, 14324, 14319, 14302, 14317, 13794},
        {14326, 14322, 14295, 14311, 14327, 14294, 14323, 14320, 14301, 13793, 14298},
    };
    for (int set = 0; set < 7; ++set) {
        for (int piece = 0; piece < 11; ++piece) {
            TextCode own = static_cast<TextCode>(12307 + 11 * set + piece);
            TextCode standard = kStandardPieces[set][piece];
            EXPECT_NE(textCodeToUnicode(standard), kReplacementChar) << standard;
            EXPECT_EQ(textCodeToUnicode(own), textCodeToUnicode(standard)) << "set " << set << " piece " << piece;
        }
    }
}

TEST(UnicodeMap, Utf8OfText) {
    const TextCode text[] = {0x8861, 'A', 0x4000, 0x1F02, 0x301C, 0x8841, 13};
    EXPECT_EQ(textToUtf8(text, 7), "가A伽あ─ㄱ\uFFFD");
    EXPECT_EQ(textToUtf8(text, 0), "");
    EXPECT_EQ(utf8ToText("가A伽あ─ㄱ"), (std::vector<TextCode>{0x8861, 'A', 0x4000, 0x1F02, 0x35E1, 0x8841}));
}

// Interface texts reach a terminal as UTF-8: every error message as iconv reads its Johab, and
// texts with symbols, Hanja and kana.
TEST(UnicodeMap, Utf8OfInterfaceTextsAsIconvReadsThem) {
    test::IconvOracle toUtf8("UTF-8", "JOHAB");
    int checked = 0;
    for (const ErrorMsg& entry : ErrorMsgTable) {
        if (!*entry.stem)
            continue;
        const std::string message = std::string(entry.stem) + test::johabFromUtf8("니다.");
        const std::optional<std::string> expected = toUtf8.convert(message);
        ASSERT_TRUE(expected) << message;
        EXPECT_EQ(johabToUtf8(message), *expected);
        ++checked;
    }
    EXPECT_GT(checked, 60) << "the table's texts were read";
    for (const char* utf8 : {"인쇄 파일: /tmp/p_0P00001.prn", "─│┌ ①② 漢字 あア ㄱㅏ", "(종료 상태 1)"})
        EXPECT_EQ(johabToUtf8(test::johabFromUtf8(utf8)), utf8);
    // A lead byte without its second byte at the very end.
    EXPECT_EQ(johabToUtf8("ab\x88"), "ab\uFFFD");
    EXPECT_EQ(johabToUtf8(""), "");
}

struct Utf8Case {
    const char* what;
    std::string bytes;
    std::vector<TextCode> expected;
};

TEST(UnicodeMap, Utf8ToTextSkipsWhatItCannotRead) {
    const Utf8Case cases[] = {
        {"sequence cut at the end", "A\xEA\xB0", {'A'}},
        {"sequence cut before ASCII",
         "\xEA\xB0"
         "A",
         {'A'}},
        {"lone continuation byte",
         "A\x80"
         "B",
         {'A', 'B'}},
        {"overlong two-byte form",
         "\xC0\xAF"
         "A",
         {'A'}},
        {"overlong three-byte form", "\xE0\x80\xAF", {}},
        {"surrogate",
         "\xED\xA0\x80"
         "A",
         {'A'}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {}},
        {"byte 0xFF",
         "\xFF"
         "A",
         {'A'}},
        {"character without a code",
         "A\xF0\x9F\x98\x80"
         "B",
         {'A', 'B'}},
        {"control characters", "A\nB\tC", {'A', 'B', 'C'}},
        {"embedded NUL", std::string("A\0B", 3), {'A', 'B'}},
        {"four-byte sequence cut short", "\xF0\x9F\x98", {}},
    };
    for (const Utf8Case& c : cases)
        EXPECT_EQ(utf8ToText(c.bytes), c.expected) << c.what;
}

TEST(UnicodeMap, Utf8RoundTripOfEveryPreferredCode) {
    std::vector<TextCode> codes;
    for (unsigned value = 0; value <= 0xFFFF; ++value) {
        TextCode code = static_cast<TextCode>(value);
        char32_t ch = textCodeToUnicode(code);
        if (ch != kReplacementChar && unicodeToTextCode(ch) == code)
            codes.push_back(code);
    }
    EXPECT_EQ(utf8ToText(textToUtf8(codes.data(), codes.size())), codes);
}

// The tone-marked vowels of pinyin and the combining accents: the character each shows, the UTF-8
// written for it, and the way back.
struct ToneCase {
    TextCode code;
    char32_t shown; // U+FFFD: no single character
    const char* utf8;
};

TEST(UnicodeMap, ToneMarkedVowelsAndAccents) {
    const ToneCase cases[] = {
        {999, U'ā', "a\xCC\x84"},
        {1000, U'á', "a\xCC\x81"},
        {1001, U'ǎ', "a\xCC\x8C"},
        {1002, U'à', "a\xCC\x80"},
        {1003, U'ȧ', "a\xCC\x87"},
        {1004, U'ǐ', "i\xCC\x8C"},
        {1005, kReplacementChar, "i\xCC\x87"},
        {1006, U'ȯ', "o\xCC\x87"},
        {1007, kReplacementChar, "u\xCC\x87"},
        {1008, kReplacementChar, "\xC3\xBC\xCC\x87"},
        {1009, U'ế', "\xE1\xBA\xBF"},
        {1010, kReplacementChar, "\xC3\xAA\xCC\x8C"},
        {1011, U'ề', "\xE1\xBB\x81"},
        {741, kReplacementChar, "\xC3\xAA\xCC\x84"},
        // The accents 1184-1279 are the combining marks U+0300-U+035F.
        {1184, 0x0300, "\xCC\x80"},
        {1188, 0x0304, "\xCC\x84"},
        {1279, 0x035F, "\xCD\x9F"},
    };
    for (const ToneCase& c : cases) {
        EXPECT_EQ(textCodeToUnicode(c.code), c.shown) << c.code;
        EXPECT_EQ(textToUtf8(&c.code, 1), c.utf8) << c.code;
        EXPECT_EQ(utf8ToText(c.utf8), std::vector<TextCode>{c.code}) << c.code;
    }
    // The characters of their values: a Coptic letter keeps its code of the Greek area, the tone
    // letter has none; the by-value letters that look like tone-marked vowels stay theirs.
    EXPECT_EQ(unicodeToTextCode(0x3E7), 0x500 + (0x3E7 - 0x370));
    EXPECT_EQ(unicodeToTextCode(0x2E5), 0);
    EXPECT_EQ(utf8ToText("\xC4\x81\xC8\xA7"), (std::vector<TextCode>{0x101, 0x227}));
    // A mark after a letter without such a vowel stays an accent code.
    EXPECT_EQ(utf8ToText("b\xCC\x84"), (std::vector<TextCode>{'b', 1188}));
}

} // namespace
} // namespace qel
