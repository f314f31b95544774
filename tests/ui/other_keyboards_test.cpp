// The keyboards other than the Hangul ones: romaji, kana by key and through Hangul, the symbol and
// shape pages, circled and parenthesized characters, Hebrew points, the English keyboards, and the
// Hanja keyboard's dictionary hook.
#include <gtest/gtest.h>

#include "base/code_conv.h"
#include "tests/support/input_method_driver.h"
#include "ui/other_keyboards.h"

#include <string>

namespace qel {
namespace {

using test::InputMethodFixture;
using test::InputResult;

// The characters the results stand for; command keys and blanks as ASCII.
std::u32string resultText(const std::vector<InputResult>& results) {
    std::u32string text;
    // Codes below 128 pass through as their own ASCII value; larger ones are Johab-side text codes
    // and are converted, so the tests below can compare against plain Unicode literals.
    for (const InputResult& r : results)
        text += r.code < 128 ? static_cast<char32_t>(r.code) : textCodeToUnicode(static_cast<TextCode>(r.code));
    return text;
}

// Compares the joined text of all results, so a spelling that yields two kana ("kya" gives き and
// ゃ) is checked the same way as one that yields a single kana. In "ky\bo" the backspace takes back
// the y, leaving k to join with o as こ. A doubled consonant gives っ first, and n before another
// consonant gives ん, while "shashinn" spells its final ん with nn.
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
        // A new fixture for each case keeps letters left unfinished by one spelling from joining
        // the next.
        InputMethodFixture fixture(kKbdRomajiHiragana);
        EXPECT_EQ(resultText(fixture.type(c.keys)), c.hiragana) << c.keys;
    }
    InputMethodFixture katakana(kKbdRomajiKatakana);
    EXPECT_EQ(resultText(katakana.type("kya")), U"キャ");
}

// Four keys give three results: the unfinished k yields no character of its own, and the period
// that ends it is already the first result.
TEST(RomajiKeyboardTest, PunctuationEndsTheLettersAsKanaPunctuation) {
    InputMethodFixture fixture(kKbdRomajiHiragana);
    std::vector<InputResult> got = fixture.type("k.,`");
    // The size is asserted, not just expected, because the indexing below would read past the end
    // of a shorter vector.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].code, 8129);
    EXPECT_EQ(got[1].code, 8128);
    EXPECT_EQ(got[2].code, 8132);
}

// Looks spellings up directly, in capitals, without typing them. SHI and SI, like FU and HU, lead
// to the same kana, and the second code is filled for two-kana spellings such as KYA and FA.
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
        // A second code of 0 means there is no second kana; it is compared as 0 directly instead
        // of being converted.
        EXPECT_EQ(second ? textCodeToUnicode(second) : 0, c.second) << c.spelling;
    }
}

// The prefix key comes before the kana key and leaves no character itself: t alone is か, so ">t"
// gives the single が, and "<f" gives ぱ. Shift selects the small kana, as with z for つ and Z for っ.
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

// The keys spell a Hangul syllable that is turned into a kana: "zk" is 카 and gives か, "rk" is 가
// and gives が. The space ends the syllable and also appears in the text.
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
        // Results in the kCompCommand state are left out of the text, which is why this loop is
        // used in place of resultText, which takes every result.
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
        std::vector<InputResult> got = fixture.type(std::string(1, c.key));
        // One key must give exactly one result, with no composition steps before it.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(textCodeToUnicode(static_cast<TextCode>(got[0].code)), c.expected)
            << keyboardName(c.keyboard) << " " << c.key;
    }
    InputMethodFixture circled(kKbdCircled);
    EXPECT_EQ(circled.type("A")[0].code, 0x3640);
    InputMethodFixture greek(kKbdGreek);
    // The Greek page is addressed by the key's distance from the blank: 'a' is 97, so the code is
    // 0x500 + 65 = 0x541.
    EXPECT_EQ(greek.type("a")[0].code, 0x500 + 'a' - 32);
}

TEST(SymbolKeyboardTest, UserPagesAreCaseSwappedUnderCapsLock) {
    InputMethodFixture fixture(kKbdUser1);
    // A page starts at '!', so 'a' is slot 97 - 33 = 64 and 'A' is slot 32. The two slots get
    // different codes so that the result shows which one was read.
    g_keyboardFiles.userPages[0]['a' - '!'] = 0x3501;
    g_keyboardFiles.userPages[0]['A' - '!'] = 0x3502;
    fixture.ui.keys.word(0x1E61, 0x40); // 'a' typed with Caps Lock on
    // The key word carries a small 'a', yet the code comes from the slot of 'A'. The next line
    // types the same letter without the lock and gets its own slot.
    EXPECT_EQ(getInputKey(0, 0, kCaretNone), 0x3502);
    EXPECT_EQ(fixture.type("a")[0].code, 0x3501);
}

// The state tells whether a key altered the letter being composed or began a new one: after bet
// the = key replaces it with the combined form (kCompChanged), after alef it starts a separate
// character (kCompStarted).
TEST(HebrewKeyboardTest, LettersAndADageshThatCombines) {
    InputMethodFixture fixture(kKbdHebrew);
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
    // The same keys on the plain English keyboard come out unchanged, which shows that the mapping
    // above belongs to the Dvorak keyboard.
    InputMethodFixture us(kKbdEnglish);
    EXPECT_EQ(resultText(us.type("qwerty")), U"qwerty");
}

TEST(HanjaKeyboardTest, TheMeaningAndReadingGoToTheDictionaryHook) {
    InputMethodFixture fixture(kKbdHanjaMeaning);
    // Static so that the hook's lambda can use it without a capture; it is cleared because a
    // static keeps its text if the test runs again in the same process.
    static std::u32string asked;
    asked.clear();
    InputMethodHooks hooks;
    hooks.findHanjaByMeaning = [](const TextCode* text, int n, TextCode& out) {
        // The text is appended, so a second call of the hook would show up as a longer string in
        // the last check.
        for (int i = 0; i < n; ++i)
            asked += textCodeToUnicode(text[i]);
        out = 0x4000;
        return 0;
    };
    // The hooks must be in place before typing, since the newline is what sends the text to the
    // dictionary.
    setInputMethodHooks(hooks);
    // The letters are two-set Hangul keys: gks is 한 and dlf is 일. Composing them gives no results
    // of its own; the one result is the character the hook put in out.
    std::vector<InputResult> got = fixture.type("gksdlf\n");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (InputResult{0x4000, kCompFinished}));
    EXPECT_EQ(asked, U"한일");
}

} // namespace
} // namespace qel
