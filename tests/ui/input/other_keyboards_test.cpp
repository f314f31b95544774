// The keyboards other than the Hangul ones: romaji, kana by key and through Hangul, the symbol and
// shape pages, circled and parenthesized characters, Hebrew points, the English keyboards, and the
// Hanja keyboard's dictionary hook.
#include <gtest/gtest.h>

#include "base/code_conv.h"
#include "tests/support/iconv_oracle.h"
#include "tests/support/input_method_driver.h"
#include "ui/input/other_keyboards.h"

#include <string>

namespace qel {
namespace {

using test::InputMethodFixture;
using test::InputResult;

// The characters the results stand for; command keys and blanks as ASCII.
std::u32string resultText(const std::vector<InputResult>& results) {
    // A code under 128 is taken as ASCII, so a blank compares as U' '; any other code goes through
    // the text code table. One result gives one character, so the length of the text also shows
    // how many results came.
    std::u32string text;
    for (const InputResult& r : results)
        text += r.code < 128 ? static_cast<char32_t>(r.code) : textCodeToUnicode(static_cast<TextCode>(r.code));
    return text;
}

// Each spelling is typed key by key and only the finished kana come out. A doubled consonant gives
// the small tsu (kka is っか), n before another consonant gives ん by itself (nka is んか), and nn
// gives a single ん. In "ky\bo" the backspace takes back the y before any kana is made, so k and o
// join to こ.
TEST(RomajiKeyboardTest, SpellingsGiveTheirKana) {
    struct Case {
        std::string keys;
        std::u32string hiragana;
    };
    const Case cases[] = {
        {"kya", U"きゃ"},      {"kka", U"っか"},
        {"nka", U"んか"},      {"shi", U"し"},
        {"fu", U"ふ"},         {"tsu", U"つ"},
        {"chi", U"ち"},        {"nn", U"ん"},
        {"sakura", U"さくら"}, {"xa", U"あ"},
        {"ky\bo", U"こ"},      {"ja", U"じゃ"},
        {"wo", U"を"},         {"shashinn", U"しゃしん"},
    };
    for (const Case& c : cases) {
        // A new fixture for each case starts it with no letters pending from the spelling before.
        InputMethodFixture fixture(kKbdRomajiHiragana);
        EXPECT_EQ(resultText(fixture.type(c.keys)), c.hiragana) << c.keys;
    }
    InputMethodFixture katakana(kKbdRomajiKatakana);
    // The same keys as the first case, to show that the katakana keyboard differs in the kana it
    // gives and not in the spelling.
    EXPECT_EQ(resultText(katakana.type("kya")), U"キャ");
}

TEST(RomajiKeyboardTest, PunctuationEndsTheLettersAsKanaPunctuation) {
    InputMethodFixture fixture(kKbdRomajiHiragana);
    std::vector<InputResult> got = fixture.type("k.,`");
    // Four keys give three results: the k still waiting for its vowel is dropped when the full
    // stop arrives and never comes out as a letter. The check has to be an ASSERT because the
    // lines below index the results.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].code, 8129);
    EXPECT_EQ(got[1].code, 8128);
    EXPECT_EQ(got[2].code, 8132);
}

// Asks the table directly, without a keyboard, so spellings are given in upper case. Several may
// share a kana, as FU and HU do, and a contracted sound comes back as two codes: KYA is き with a
// small ゃ.
TEST(RomajiKeyboardTest, TheTableHoldsTheCommonSpellings) {
    struct Case {
        const char* spelling;
        char32_t kana, second;
    };
    const Case cases[] = {{"SHI", U'し', 0}, {"FU", U'ふ', 0},      {"HU", U'ふ', 0},    {"SI", U'し', 0},
                          {"TSU", U'つ', 0}, {"KYA", U'き', U'ゃ'}, {"FA", U'ふ', U'ぁ'}};
    for (const Case& c : cases) {
        TextCode kana = 0, second = 0;
        ASSERT_TRUE(lookUpRomaji(c.spelling, kana, second)) << c.spelling;
        EXPECT_EQ(textCodeToUnicode(kana), c.kana) << c.spelling;
        // A second code of 0 means the spelling is one kana. It is compared as 0 and not
        // converted, to match the 0 in the table of cases.
        EXPECT_EQ(second ? textCodeToUnicode(second) : 0, c.second) << c.spelling;
    }
}

// The prefix key comes before the kana it marks and gives no result of its own: t is か, so ">t" is
// the single character が, and "<f" turns は into ぱ. Shift picks the small form (z is つ, Z is っ),
// while ? and { come out unchanged.
TEST(KanaKeyboardTest, KeysAndTheDakutenPrefixes) {
    struct Case {
        int keyboard;
        std::string keys;
        std::u32string text;
    };
    const Case cases[] = {
        {kKbdHiragana, ">t", U"が"}, {kKbdHiragana, "<f", U"ぱ"}, {kKbdHiragana, "Z", U"っ"},
        {kKbdHiragana, "z", U"つ"},  {kKbdHiragana, "E", U"ぃ"},  {kKbdHiragana, "e", U"い"},
        {kKbdHiragana, "3", U"あ"},  {kKbdHiragana, "?", U"?"},   {kKbdKatakana, "t", U"カ"},
        {kKbdHiragana, "{", U"{"},
    };
    for (const Case& c : cases) {
        InputMethodFixture fixture(c.keyboard);
        EXPECT_EQ(resultText(fixture.type(c.keys)), c.text) << c.keys;
    }
}

// The keys spell a Hangul syllable on the two-set layout and the blank ends it: z and k make 카,
// which becomes か, and r and k make 가, which becomes が. The blank then follows as a character, so
// it is part of the expected text.
TEST(KanaKeyboardTest, KanaThroughAHangulSyllable) {
    struct Case {
        int keyboard;
        std::string keys;
        std::u32string text;
    };
    const Case cases[] = {
        {kKbdHangulHiragana, "zk ", U"か "},       {kKbdHangulHiragana, "rk ", U"が "},
        {kKbdHangulHiragana, "tk zk ", U"さ か "}, {kKbdHangulKatakana, "zk ", U"カ "},
        {kKbdHangulHiragana, "r ", U" "}, // a lone consonant gives nothing
    };
    for (const Case& c : cases) {
        InputMethodFixture fixture(c.keyboard);
        std::u32string got;
        // Results in the state kCompCommand are not text and are skipped, so resultText, which
        // takes every result, does not serve here.
        for (const InputResult& r : fixture.type(c.keys))
            if (r.state != kCompCommand)
                got += r.code < 128 ? static_cast<char32_t>(r.code) : textCodeToUnicode(static_cast<TextCode>(r.code));
        EXPECT_EQ(got, c.text) << c.keys;
    }
}

TEST(SymbolKeyboardTest, PagesGiveTheirCharacters) {
    struct Case {
        int keyboard;
        char key;
        char32_t expected;
    };
    const Case cases[] = {
        {kKbdFullSymbols, '!', U'ˇ'},    {kKbdFullSymbols, 'u', U'→'},    {kKbdFullSymbols, 'z', U'½'},
        {kKbdFullShapes, 'q', U'☆'},     {kKbdFullShapes, '1', U'℃'},     {kKbdFullShapes, 'l', U'㈜'},
        {kKbdCircled, '1', U'①'},        {kKbdCircled, '0', U'⑩'},        {kKbdCircled, 'a', U'ⓐ'},
        {kKbdCircled, '!', U'㉠'},       {kKbdCircled, '{', U'㉮'},       {kKbdParenthesized, '1', U'⑴'},
        {kKbdParenthesized, '=', U'㈍'}, {kKbdParenthesized, '/', U'㈛'}, {kKbdFullLatin, 'A', U'Ａ'},
    };
    for (const Case& c : cases) {
        InputMethodFixture fixture(c.keyboard);
        // One key must give exactly one result; these pages compose nothing.
        std::vector<InputResult> got = fixture.type(std::string(1, c.key));
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(textCodeToUnicode(static_cast<TextCode>(got[0].code)), c.expected)
            << keyboardName(c.keyboard) << " " << c.key;
    }
    InputMethodFixture circled(kKbdCircled);
    // These two compare the keyboard's own code and not a Unicode character. For the Greek page it
    // is the page's base plus the key's distance from the blank: 'a' is 0x61, less 0x20 is 0x41,
    // so 0x541.
    EXPECT_EQ(circled.type("A")[0].code, 0x3640);
    InputMethodFixture greek(kKbdGreek);
    EXPECT_EQ(greek.type("a")[0].code, 0x500 + 'a' - 32);
}

// Every key of the full-width symbol and shape pages, typed through the key path, gives the code
// of the KS C 5601 symbol it has always given (cells 0xA0 and 0xFF of a row read as the full-width
// blank; 0x37FA is a symbol of the system's own page), and that symbol is the character iconv
// names for the KS code.
TEST(SymbolKeyboardTest, FullWidthPagesTypeTheirKsSymbols) {
    // One key with its KS code on each of the two pages. A value under 0xA000 is not a KS code but
    // already the code the keyboard should give.
    struct KeyCodes {
        char key;
        uint16_t symbol, shape;
    };
    // The keys stand in ASCII order from '!' to '~'. 0xA1A1 is the KS full-width blank.
    const KeyCodes keys[] = {
        {'!', 0xA2A7, 0xA2DB}, {'"', 0xA1A1, 0xA3A2}, {'#', 0xA1AE, 0xA3A3},  {'$', 0xA1AF, 0xA2DD},
        {'%', 0xA1B0, 0xA2DA}, {'&', 0xA1A8, 0xA1A1}, {'\'', 0xA1A1, 0xA1AF}, {'(', 0xA1AB, 0xA1A1},
        {')', 0xA1AC, 0xA1A1}, {'*', 0xA1A9, 0xA1A1}, {'+', 0xA1C1, 0xA1A1},  {',', 0xA1C0, 0xA2E3},
        {'-', 0xA1D6, 0xA1DF}, {'.', 0xA1F0, 0xA3AE}, {'/', 0xA2AE, 0xA3AF},  {'0', 0xA1C8, 0xA1A1},
        {'1', 0xA1A2, 0xA1C9}, {'2', 0xA1A3, 0xA2B5}, {'3', 0xA1A4, 0xA1CA},  {'4', 0xA1A5, 0xA1CB},
        {'5', 0xA1A6, 0xA1CC}, {'6', 0xA1C6, 0xA1CD}, {'7', 0xA2AB, 0xA3DC},  {'8', 0xA1A7, 0xA2B6},
        {'9', 0xA1C7, 0xA1A1}, {':', 0xA2B0, 0xA3BA}, {';', 0xA1A1, 0xA3BB},  {'<', 0xA1C4, 0xA2E4},
        {'=', 0xA1EB, 0xA1A1}, {'>', 0xA1EF, 0xA1A1}, {'?', 0xA2AF, 0xA3BF},  {'@', 0xA2A8, 0xA2DC},
        {'A', 0xA1C3, 0xA1DF}, {'B', 0xA8FE, 0xA2D7}, {'C', 0xA8FA, 0xA2CA},  {'D', 0xA1F5, 0xA2BE},
        {'E', 0xA1B7, 0xA1DC}, {'F', 0xA1F7, 0xA2C0}, {'G', 0xA1F9, 0xA2CF},  {'H', 0xA1FB, 0xA2D1},
        {'I', 0xA1E9, 0xA1E5}, {'J', 0xA1FD, 0xA2CD}, {'K', 0xA2A1, 0xA2D4},  {'L', 0xA1FF, 0xA2DE},
        {'M', 0xA1A1, 0xA1CF}, {'N', 0xA1D1, 0xA2D9}, {'O', 0xA2D5, 0xA2B8},  {'P', 0xA2A4, 0xA2BA},
        {'Q', 0xA1B3, 0xA1DA}, {'R', 0xA1B9, 0xA2C1}, {'S', 0xA1ED, 0xA2BC},  {'T', 0xA1BB, 0xA1DE},
        {'U', 0xA1E7, 0xA1E3}, {'V', 0xA8FC, 0xA2CC}, {'W', 0xA1B5, 0xA2C5},  {'X', 0xA8F9, 0xA2C8},
        {'Y', 0xA1BD, 0xA1E1}, {'Z', 0xA8F7, 0xA2C6}, {'[', 0xA1BF, 0xA1A1},  {'\\', 0xA8FC, 0xA1A1},
        {']', 0xA1C5, 0x37FA}, {'^', 0xA1B1, 0xA1A1}, {'_', 0xA1D5, 0xA2D2},  {'`', 0xA1A1, 0xA1AE},
        {'a', 0xA1C2, 0xA1DE}, {'b', 0xA8FD, 0xA2D6}, {'c', 0xA1A1, 0xA2C9},  {'d', 0xA1F4, 0xA2BD},
        {'e', 0xA1B6, 0xA1DB}, {'f', 0xA1F6, 0xA2BF}, {'g', 0xA1F8, 0xA2CE},  {'h', 0xA1FA, 0xA2D0},
        {'i', 0xA1E8, 0xA1E4}, {'j', 0xA1FC, 0xA1D8}, {'k', 0xA2A0, 0xA2D3},  {'l', 0xA2A2, 0xA2DF},
        {'m', 0xA1A1, 0xA1CE}, {'n', 0xA1D0, 0xA2D8}, {'o', 0xA1EA, 0xA2B7},  {'p', 0xA2A3, 0xA2B9},
        {'q', 0xA1B2, 0xA1D9}, {'r', 0xA1B8, 0xA1DD}, {'s', 0xA1EC, 0xA2BB},  {'t', 0xA1BA, 0xA2C2},
        {'u', 0xA1E6, 0xA1E2}, {'v', 0xA8FB, 0xA2CB}, {'w', 0xA1B4, 0xA2C4},  {'x', 0xA8F8, 0xA2C7},
        {'y', 0xA1BC, 0xA1E0}, {'z', 0xA8F6, 0xA2C3}, {'{', 0xA1BE, 0xA1A1},  {'|', 0xA1BC, 0xA1A1},
        {'}', 0xA1F1, 0xA1A1}, {'~', 0xA1AD, 0xA1A1}};
    std::string typed;
    for (const KeyCodes& k : keys)
        typed += k.key;
    // All printable ASCII keys but the blank: 0x7E - 0x21 + 1 is 94.
    ASSERT_EQ(typed.size(), 94u);
    test::Utf32Oracle ks("EUC-KR");
    for (int keyboard : {kKbdFullSymbols, kKbdFullShapes}) {
        InputMethodFixture fixture(keyboard);
        std::vector<InputResult> got = fixture.type(typed);
        // One result for each key is what lets index i stand for both the key and its result
        // below.
        ASSERT_EQ(got.size(), typed.size());
        for (std::size_t i = 0; i < typed.size(); ++i) {
            uint16_t code = keyboard == kKbdFullSymbols ? keys[i].symbol : keys[i].shape;
            SCOPED_TRACE("keyboard " + std::to_string(keyboard) + " key " + typed[i]);
            // Here this is only ']' on the shape page, 0x37FA, which neither ksSymToInt nor iconv
            // is asked about.
            if (code < 0xA000) {
                EXPECT_EQ(got[i].code, code);
                continue;
            }
            EXPECT_EQ(got[i].code, ksSymToInt(code));
            // Checks the character apart from the code, against iconv. A code outside the cells
            // 0xA1 to 0xFE, such as 0xA1FF for 'L', has no character there, so the full-width
            // blank is expected instead.
            EXPECT_EQ(textCodeToUnicode(static_cast<TextCode>(got[i].code)), ks.toUnicode(code).value_or(U'\u3000'));
        }
    }
}

TEST(SymbolKeyboardTest, UserPagesAreCaseSwappedUnderCapsLock) {
    InputMethodFixture fixture(kKbdUser1);
    // A user page is indexed by the key's distance from '!', so 'a' is slot 64 and 'A' slot 32.
    // The two hold different codes to show which one was read.
    g_keyboardFiles.userPages[0]['a' - '!'] = 0x3501;
    g_keyboardFiles.userPages[0]['A' - '!'] = 0x3502;
    // The key's low byte is still 0x61, a small 'a'; only the 0x40 flag tells that Caps Lock is
    // on, and it makes the page read the slot of 'A'.
    fixture.ui.keys.word(0x1E61, 0x40); // 'a' typed with Caps Lock on
    EXPECT_EQ(getInputKey(0, 0, kCaretNone), 0x3502);
    // Without the flag the same key reads its own slot again.
    EXPECT_EQ(fixture.type("a")[0].code, 0x3501);
}

TEST(HebrewKeyboardTest, LettersAndADageshThatCombines) {
    InputMethodFixture fixture(kKbdHebrew);
    // The = key is the dagesh. After bet it changes the letter already given into one combined
    // code, marked kCompChanged; after alef it starts a character of its own. Either way each key
    // gives one result.
    std::vector<InputResult> got = fixture.type("c=t=");
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], (InputResult{kHebrewBase + 1, kCompStarted}));  // bet
    EXPECT_EQ(got[1], (InputResult{kHebrewBase + 48, kCompChanged})); // bet with dagesh
    EXPECT_EQ(got[2], (InputResult{kHebrewBase + 0, kCompStarted}));  // alef
    EXPECT_EQ(got[3], (InputResult{kHebrewBase + 30, kCompStarted})); // alef takes no dagesh
}

TEST(EnglishKeyboardTest, DvorakOutsideThePairMapsPrintableKeysOnly) {
    InputMethodFixture fixture(kKbdDvorak);
    EXPECT_EQ(resultText(fixture.type("qwerty")), U"',.pyf");
    // The same six keys on the plain English keyboard come out as typed, so the change above is
    // the Dvorak layout's.
    InputMethodFixture us(kKbdEnglish);
    EXPECT_EQ(resultText(us.type("qwerty")), U"qwerty");
}

TEST(HanjaKeyboardTest, TheMeaningAndReadingGoToTheDictionaryHook) {
    InputMethodFixture fixture(kKbdHanjaMeaning);
    // Static because the hook is a lambda without captures, which can't reach an ordinary local.
    // It outlives one run of the test, hence the clear.
    static std::u32string asked;
    asked.clear();
    InputMethodHooks hooks;
    hooks.findHanjaByMeaning = [](const TextCode* text, int n, TextCode& out) {
        for (int i = 0; i < n; ++i)
            asked += textCodeToUnicode(text[i]);
        // The code the hook puts in out is what the keyboard must deliver as its result, with 0
        // returned.
        out = 0x4000;
        return 0;
    };
    setInputMethodHooks(hooks);
    // On the two-set layout gks is 한 and dlf is 일; Enter ends the word and sends it to the hook.
    std::vector<InputResult> got = fixture.type("gksdlf\n");
    // The syllables being composed are not delivered, only the character found for them.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (InputResult{0x4000, kCompFinished}));
    // The hook appends to this text, so a second call would show up here as repeated syllables.
    EXPECT_EQ(asked, U"한일");
}

} // namespace
} // namespace qel
