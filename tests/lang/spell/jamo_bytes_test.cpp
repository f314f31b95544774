// Jamo bytes and Johab byte strings of the spelling engine, against python3's Unicode database
// (the NFD letters of every syllable) and its johab codec, and the cases the analyser leans on:
// strings cut in mid-syllable, blanks ignored in comparisons. The automatic keyboard switch composes
// keystrokes with its own composer; its syllables must take apart into the same letters.
#include "base/hangul_fields.h"
#include "tests/lang/spell/spell_fixture.h"
#include "tests/support/oracle.h"
#include "tests/support/subprocess.h"
#include "ui/input/auto_switch.h"
#include "ui/input/hangul_jamo.h"
#include "ui/input/input_method.h"

#include <algorithm>

#include <sstream>

namespace qel::test {
namespace {

// For each syllable U+AC00 + i: its NFD letter indices (initial, medial, final; final 0 for none)
// and its johab bytes in hex.
constexpr const char* kSyllableOracle = R"(
import unicodedata
for i in range(11172):
    s = chr(0xAC00 + i)
    d = unicodedata.normalize('NFD', s)
    t = ord(d[2]) - 0x11A7 if len(d) == 3 else 0
    print(ord(d[0]) - 0x1100, ord(d[1]) - 0x1161, t, s.encode('johab').hex())
)";

TEST(JamoBytes, EverySyllableTakesApartAsUnicodeDoes) {
    const ProgramResult python = runProgram({"python3", "-c", kSyllableOracle});
    if (!python.started || python.output.empty())
        QEL_SKIP_WITHOUT_ORACLE("python3 is not installed");
    std::istringstream lines(python.output);
    int checked = 0;
    for (int i = 0; i < 11172; ++i) {
        int l = 0, v = 0, t = 0;
        std::string johabHex;
        ASSERT_TRUE(lines >> l >> v >> t >> johabHex) << i;
        const TextCode code = unicodeToTextCode(0xAC00 + static_cast<char32_t>(i));
        const TextCode text[] = {code, 0};
        uint8_t jamo[4] = {};
        encodeJamoBytes(text, jamo, 1);
        ASSERT_EQ(jamo[0] & 0xE0, 0x80) << i;
        ASSERT_EQ(jamo[1] & 0xE0, 0xA0) << i;
        ASSERT_EQ(jamo[2] & 0xE0, 0xC0) << i;
        EXPECT_EQ(hangul::initialIndex(jamo[0] & 0x1Fu), l) << i;
        EXPECT_EQ(hangul::medialIndex(jamo[1] & 0x1Fu), v) << i;
        EXPECT_EQ(hangul::finalIndex(jamo[2] & 0x1Fu), t) << i;
        EXPECT_EQ(jamo[3], 0);
        TextCode back[2] = {};
        decodeJamoBytes(jamo, back, 3);
        EXPECT_EQ(back[0], code) << i;
        uint8_t bytes[3] = {};
        EXPECT_EQ(codesToBytes(text, bytes), 2);
        char hex[5];
        std::snprintf(hex, sizeof hex, "%02x%02x", bytes[0], bytes[1]);
        EXPECT_EQ(hex, johabHex) << i;
        ++checked;
    }
    EXPECT_EQ(checked, 11172);
}

TEST(JamoBytes, JohabStringsOfMixedTextMatchPython) {
    const std::string text = "한글 text, 맞춤법 1.1";
    const ProgramResult python =
        runProgram({"python3", "-c", "import sys; print(sys.argv[1].encode('johab').hex())", text});
    if (!python.started || python.output.empty())
        QEL_SKIP_WITHOUT_ORACLE("python3 is not installed");
    const std::vector<TextCode> c = terminated(text);
    std::vector<uint8_t> bytes(2 * c.size() + 1);
    const int n = codesToBytes(c.data(), bytes.data());
    std::string hex;
    for (int i = 0; i < n; ++i) {
        char h[3];
        std::snprintf(h, sizeof h, "%02x", bytes[static_cast<std::size_t>(i)]);
        hex += h;
    }
    EXPECT_EQ(hex + "\n", python.output);
    std::vector<TextCode> back(c.size() + 1);
    EXPECT_EQ(bytesToCodes(bytes.data(), back.data()), static_cast<int>(c.size()) - 1);
    EXPECT_EQ(std::vector<TextCode>(back.begin(), back.begin() + static_cast<long>(c.size())), c);
    // At most n: the codes of the first three bytes (two characters), and a lead byte without its
    // second byte standing alone.
    EXPECT_EQ(bytesToCodesN(bytes.data(), back.data(), 3), 2);
    EXPECT_EQ(back[0], c[0]);
    EXPECT_EQ(back[1], bytes[2]);
    EXPECT_EQ(codesToBytesN(c.data(), bytes.data(), 3), 5); // 한, 글, blank
}

TEST(JamoBytes, PartialStringsAndOtherCharacters) {
    struct Case {
        std::vector<uint8_t> bytes;
        TextCode expected;
    };
    const Case cases[] = {
        {{0x82, 0xA3, 0xC2}, unicodeToTextCode(U'각')},
        {{0xC9}, hangul::makeCode(1, 2, 9)},       // a lone final ㄹ gets the fill initial and medial
        {{0xA3, 0xC2}, hangul::makeCode(1, 3, 2)}, // a medial first gets the fill initial
        {{0x82}, hangul::makeCode(2, 2, 1)},       // a lone initial gets the fill medial and final
        {{0x82, 0xA3}, hangul::makeCode(2, 3, 1)}, // an initial and medial get the fill final
        {{0x61, 0xFE, 0xFF}, 'a'},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.bytes;
        bytes.push_back(0);
        TextCode out[4] = {1, 1, 1, 1};
        decodeJamoBytes(bytes.data(), out, static_cast<int>(c.bytes.size()));
        EXPECT_EQ(out[0], c.expected) << std::hex << c.expected;
        EXPECT_EQ(out[1], 0);
    }
    const TextCode a[] = {'a', 0};
    uint8_t jamo[4] = {};
    encodeJamoBytes(a, jamo, 1);
    EXPECT_EQ(std::vector<uint8_t>(jamo, jamo + 4), (std::vector<uint8_t>{0x61, 0xFE, 0xFF, 0}));
}

TEST(JamoBytes, ComparisonsSkipBlanksAndCompareUnsigned) {
    struct Case {
        std::string a, b;
        int n;
        int expected;
    };
    const Case cases[] = {
        {"한 글", "한글", 10, 0}, {"한글", "한 글 ", 10, 0}, {"한글", "한국", 1, 0}, {"한글", "한국", 2, 1},
        {"a", "한", 5, -1},       {"한글날", "한글", 3, 1},  {"  ", "", 3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareCodesN(terminated(c.a).data(), terminated(c.b).data(), c.n), c.expected) << c.a << "|" << c.b;
        EXPECT_EQ(compareCodesN(terminated(c.b).data(), terminated(c.a).data(), c.n), -c.expected) << c.b << "|" << c.a;
    }
    TextCode out[8] = {};
    EXPECT_EQ(stripBlanks(out, terminated(" 한 글 ").data()), 2);
    EXPECT_EQ(std::vector<TextCode>(out, out + 3), terminated("한글"));
    const uint8_t text[] = {0x82, 0xA3, 0xC2, 0}, same[] = {0x82, 0xA3, 0}, other[] = {0x82, 0xA4, 0};
    EXPECT_EQ(startsWithBytes(text, same), 0);
    EXPECT_EQ(startsWithBytes(text, other), -1);
    const uint8_t list[] = {0x83, 0xA5, 0};
    EXPECT_EQ(findJamoByte(list, 0x25), list + 1) << "the low 7 bits decide";
    EXPECT_EQ(findJamoByte(list, 0x84), nullptr);
}

// On the 3-set keyboard every key types an initial, a medial or a final: the keys give jamo bytes
// directly, and what the keyboard switch's composer makes of the keys must be what they decode to.
TEST(JamoBytes, AgreeWithTheKeyboardSwitchComposer) {
    const std::string cases[] = {"mfs", "jfmfw", "kfjgmcjtkd", "jfsjr"};
    for (const std::string& keys : cases) {
        std::vector<uint8_t> jamo;
        for (char k : keys) {
            const Jamo j = keyToJamo(kKbdHangul3, static_cast<KeyCode>(k), 0, 0);
            if (j.kind == kJamoInitial)
                jamo.push_back(static_cast<uint8_t>(0x80 | initialFieldOf(j.number)));
            else if (j.kind == kJamoMedial)
                jamo.push_back(static_cast<uint8_t>(0xA0 | medialFieldOf(j.number)));
            else if (j.kind == kJamoFinal)
                jamo.push_back(static_cast<uint8_t>(0xC0 | finalFieldOf(j.number)));
            else
                FAIL() << "key " << k << " types no jamo";
        }
        const int n = static_cast<int>(jamo.size());
        jamo.push_back(0);
        std::vector<TextCode> decoded(jamo.size() + 1);
        decodeJamoBytes(jamo.data(), decoded.data(), n);
        decoded.resize(static_cast<std::size_t>(std::find(decoded.begin(), decoded.end(), 0) - decoded.begin()));
        std::vector<TextCode> typed;
        ASSERT_TRUE(convKeysToHangul(keys, typed, true, 20)) << keys;
        EXPECT_EQ(utf8Of(typed), utf8Of(decoded)) << keys;
        EXPECT_FALSE(typed.empty());
    }
}

} // namespace
} // namespace qel::test
