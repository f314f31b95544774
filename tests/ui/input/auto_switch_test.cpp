// Automatic Hangul/English switching: the trigram table the build generates read back through the
// program's reader and checked against the word list it came from, the word scores, keystrokes
// converted to Hangul by a composer of their own, and whole words typed into a small document
// through the input method with switching on.
#include <gtest/gtest.h>

#include "base/install_dirs.h"
#include "tests/support/input_method_driver.h"
#include "tests/support/private_dir.h"
#include "ui/x11/key_table.h"

#include <X11/keysym.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

namespace qel {
namespace {

using test::hangulCode;
using test::InputMethodFixture;

// The table is read from the install directory fixed at compile time, so the tests need an
// installed tree and not just a finished build.
const std::string kTrigramPath = std::string(QEL_INSTALL_DIR) + "/lib/" + kTrigramFileName;

// Gives one code per character: ASCII keeps its own value and the rest goes through hangulCode.
// Expected texts can then be compared with the composer's output code by code.
std::vector<TextCode> codesOf(std::u32string_view text) {
    std::vector<TextCode> codes;
    for (char32_t c : text)
        codes.push_back(c < 128 ? static_cast<TextCode>(c) : hangulCode(c));
    return codes;
}

TEST(TrigramTableTest, GeneratedTableReadsBackAndComesFromTheWordList) {
    TrigramTable table;
    ASSERT_TRUE(loadTrigramTable(kTrigramPath, table)) << kTrigramPath;
    // The start array holds running offsets, so the element after the last bucket is the number of
    // entries in the whole table.
    EXPECT_EQ(table.start[kTrigramBuckets], 5186);
    for (const char* t : {"aba", "ace", "ing", "the"})
        EXPECT_TRUE(isEnglishTrigram(table, t[0], t[1], t[2])) << t;
    EXPECT_FALSE(isEnglishTrigram(table, 'x', 'q', 'z'));

    // Every trigram of the table occurs in a word of the list.
    std::set<int> inWords;
    // If the word list cannot be opened the loop reads nothing, inWords stays empty and each
    // trigram found in the table then fails the membership check below.
    std::ifstream words("/usr/share/dict/american-english");
    for (std::string w; std::getline(words, w);) {
        // One character outside a to z after lowering drops the whole word: "don't" adds no
        // trigram, not even "don". The &= below keeps the flag false once it has fallen.
        bool plain = !w.empty();
        for (char& c : w) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
            plain &= c >= 'a' && c <= 'z';
        }
        // Packs three letters into five bits apiece: "the" is 19 * 1024 + 7 * 32 + 4 = 19684.
        // Writing the bound as i + 2 < size keeps words shorter than three letters out without an
        // unsigned subtraction that would wrap.
        for (std::size_t i = 0; plain && i + 2 < w.size(); ++i)
            inWords.insert((w[i] - 'a') * 1024 + (w[i + 1] - 'a') * 32 + (w[i + 2] - 'a'));
    }
    int members = 0;
    for (int code = 0; code < 26 * 1024; ++code) {
        char a = static_cast<char>('a' + code / 1024), b = static_cast<char>('a' + code / 32 % 32),
             c = static_cast<char>('a' + code % 32);
        // A five-bit field runs to 31 but there are 26 letters, so the codes with 26 to 31 in the
        // second or third place are skipped. The test comes first, which keeps such characters
        // from reaching isEnglishTrigram.
        if (code / 32 % 32 >= 26 || code % 32 >= 26 || !isEnglishTrigram(table, a, b, c))
            continue;
        ++members;
        EXPECT_TRUE(inWords.count(code)) << a << b << c;
    }
    // Counting by lookup must give the same number as the offsets did above. An entry stored
    // twice, or one that the lookup cannot reach, would make the two differ.
    EXPECT_EQ(members, 5186);
}

TEST(TrigramTableTest, DamagedTablesAreRefused) {
    std::ifstream in(kTrigramPath, std::ios::binary);
    std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The edits below index bytes up to 219 and cut the string at 100, so a missing or tiny file
    // has to stop the test here.
    ASSERT_GT(good.size(), 300u);
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string badMagic = good, disorder = good, badStart = good;
    badMagic[0] = 'X';
    std::swap(disorder[218], disorder[219]); // two entries of the first bucket
    badStart[8] = 1;                         // start[0] must be 0
    const Case cases[] = {{"empty", ""},
                          {"short", good.substr(0, 100)},
                          {"truncated body", good.substr(0, good.size() - 1)},
                          {"extra byte", good + "x"},
                          {"bad magic", badMagic},
                          {"unsorted bucket", disorder},
                          {"bad first start", badStart}};
    const test::PrivateDir dir("engtri");
    ASSERT_TRUE(dir.made());
    const std::string path = dir.file("engtri_bad.dat");
    for (const Case& c : cases) {
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the reader opens the file. Opening also truncates, so nothing of a longer earlier case
        // is left behind.
        std::ofstream(path, std::ios::binary) << c.bytes;
        TrigramTable table;
        EXPECT_FALSE(loadTrigramTable(path, table)) << c.name;
        EXPECT_FALSE(table.loaded);
    }
}

// Loads the table into the global switching state, since scoreWord gets no table as an argument.
// When the assertion in SetUp fails, GoogleTest does not run the test body.
class ScoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadTrigramTable(kTrigramPath, g_autoSwitch.trigrams));
        g_autoSwitch.trigramsTried = true;
    }
};

TEST_F(ScoreTest, WordScores) {
    struct Case {
        bool hangul;
        std::u32string text;
        int score;
    };
    // A lower score means a more believable word for the keyboard: 가 and "the" get -100, a lone
    // vowel gets 100. "dkssud" read as English gets 50 against 0 for "hello". Words too short to
    // hold a trigram, such as "ab", count as believable.
    const Case cases[] = {
        {true, U"ㅏ", 100},   {true, U"가", -100},    {true, U"안녕", 0},    {true, U"ㄱ가", 0},
        {true, U"가ㄱ", 50},  {true, U"ㅏ가", 50},    {false, U"the", -100}, {false, U"ab", -100},
        {false, U"hello", 0}, {false, U"dkssud", 50}, {false, U"", -100},
    };
    for (const Case& c : cases) {
        std::vector<TextCode> codes = codesOf(c.text);
        int bad = 0;
        // The message on failure gives the length of the word in characters, not its text.
        EXPECT_EQ(scoreWord(c.hangul, codes.data(), static_cast<int>(codes.size()), bad, false), c.score)
            << std::string(c.text.begin(), c.text.end()).size();
    }
}

TEST(ConvKeysTest, KeystrokesToHangul) {
    struct Case {
        std::string keys;
        bool threeSet;
        std::u32string expected; // empty: fails
    };
    // Besides whole words: a vowel may start a word or follow a character, nowhere else; on the
    // 3-set '/' is ㅗ and a key without jamo ends the keys; two ㄱ keys after a vowel join into a
    // final, which a vowel splits again, while a final typed whole moves whole; and two keys of one
    // consonant after a one-key final cannot be a doubled initial, as the final would take the first.
    const Case cases[] = {
        {"rrk", false, U"까"},      {"rtk", false, U""},        {"dkssud", false, U"안녕"},  {"ekfr", false, U"닭"},
        {"ekfrrl", false, U"닭기"}, {"DKSSUD", false, U"안녕"}, {"Rk", false, U"까"},        {"kfx", true, U"각"},
        {"kfxq", true, U"갃"},      {"k/d", true, U"괴"},       {"kff", true, U""},          {"rk.", false, U"가."},
        {"k", false, U"ㅏ"},        {".k", false, U".ㅏ"},      {"rk.k", false, U"가.ㅏ"},   {"rkkrk", false, U""},
        {"/d", true, U"ㅚ"},        {"kfB", true, U"가"},       {"rkrr", false, U"갂"},      {"rkrrk", false, U"각가"},
        {"rkRk", false, U"가까"},   {"rkreek", false, U""},     {"ekfrrrk", false, U"닭까"},
    };
    for (const Case& c : cases) {
        std::vector<TextCode> out;
        bool ok = convKeysToHangul(c.keys, out, c.threeSet, 10);
        // An empty expected text marks a case that must fail, so success is compared first and the
        // output is looked at only when the conversion succeeded.
        EXPECT_EQ(ok, !c.expected.empty()) << c.keys;
        if (ok) {
            EXPECT_EQ(out, codesOf(c.expected)) << c.keys;
        }
    }
    std::vector<TextCode> out;
    EXPECT_FALSE(convKeysToHangul("rkrkrk", out, false, 2)) << "more syllables than asked for";
    // Counts how many keys at the end of the string make up the given syllable: 녕 is the last
    // three of "dkssud". Keys that do not form the syllable count as one, as "xx" shows.
    EXPECT_EQ(keysOfSyllable("rkr", 3, false, hangulCode(U'각')), 3);
    EXPECT_EQ(keysOfSyllable("rk", 2, false, hangulCode(U'가')), 2);
    EXPECT_EQ(keysOfSyllable("dkssud", 6, false, hangulCode(U'녕')), 3);
    EXPECT_EQ(keysOfSyllable("xx", 2, false, hangulCode(U'가')), 1);
}

// A paragraph with the cursor at its end, edited the way the typing routine does.
struct Document {
    // The hook lambdas capture nothing, so they reach the text through this static pointer. It is
    // valid while the fixture last passed to installDocument is alive.
    static inline InputMethodFixture* fixture = nullptr;
    static std::vector<TextCode>& text() { return fixture->text; }
};

void installDocument(InputMethodFixture& fixture) {
    Document::fixture = &fixture;
    KeyInputHooks keyHooks;
    keyHooks.cursorIndex = [] { return static_cast<int>(Document::text().size()); };
    keyHooks.codeBeforeCursor = [] { return Document::text().empty() ? 0 : static_cast<int>(Document::text().back()); };
    setKeyInputHooks(keyHooks);
    AutoSwitchHooks hooks;
    // Copies from start to the end of the text, at most max codes, and returns how many were
    // written. A start at or past the end gives 0.
    hooks.textBeforeCursor = [](int start, TextCode* out, int max) {
        auto& t = Document::text();
        int n = 0;
        for (int i = start; i < static_cast<int>(t.size()) && n < max; ++i)
            out[n++] = t[static_cast<std::size_t>(i)];
        return n;
    };
    // Takes count codes off the end and appends n new ones, so "dkssud" becomes 안녕 with count 6
    // and n 2. A count larger than the text changes nothing and returns false.
    hooks.replaceBeforeCursor = [](int count, const TextCode* codes, int n) {
        auto& t = Document::text();
        if (count > static_cast<int>(t.size()))
            return false;
        t.resize(t.size() - static_cast<std::size_t>(count));
        t.insert(t.end(), codes, codes + n);
        return true;
    };
    hooks.deleteAt = [](int start, int count) {
        auto& t = Document::text();
        if (start < 0 || start + count > static_cast<int>(t.size()))
            return false;
        t.erase(t.begin() + start, t.begin() + start + count);
        return true;
    };
    setAutoSwitchHooks(hooks);
    // The dictionary directory is pointed at the same lib directory that kTrigramPath uses.
    g_dirTable.dirs[kDirDict] = std::string(QEL_INSTALL_DIR) + "/lib/";
}

// Types the keys as the editing loop and the typing routine would: a finished character that ends
// a word runs the automatic switching before it goes in.
void typeIntoDocument(InputMethodFixture& fixture, std::string_view keys) {
    fixture.ui.keys.text(keys);
    // An empty key queue is not enough to stop: a syllable may still be in composition, or a macro
    // may still have keys to give, and both belong in the document.
    while (!fixture.ui.keys.empty() || g_inputMethod.composer.hasPending() || g_macros.mode == kMacroPlaying) {
        int code = getInputKey(0, 0, kCaretNone);
        // The state belongs to the key just returned, so it is copied before the switching below
        // runs.
        int state = g_keyInput.compState;
        // At the blank of "dkssud " the document still ends with the six letters, so the switching
        // finds the word right before the cursor. Taking the blank first would put it between the
        // two.
        if (state == kCompFinished && code >= 32 && !isSwitchWordCode(static_cast<TextCode>(code), false))
            autoSwitchHanEng(code);
        // Counts characters, not keystrokes: ㄱ starting a syllable adds one, and its change to 가
        // or its ending adds none.
        if (state == kCompFinished || state == kCompStarted)
            ++g_keyInput.typedCount;
        fixture.take(code, state);
    }
}

class AutoSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        installDocument(fixture);
        setKeyboardSlot(0, kKbdHangul2);
        setKeyboardSlot(1, kKbdEnglish);
        g_inputMethod.settings.autoSwitch = true;
    }
    InputMethodFixture fixture{kKbdEnglish};
};

TEST_F(AutoSwitchTest, KoreanTypedOnTheEnglishKeyboardBecomesHangulAtTheBlank) {
    typeIntoDocument(fixture, "dkssud ");
    EXPECT_EQ(fixture.textUnicode(), U"안녕 ");
    EXPECT_EQ(currentKeyboard(), kKbdHangul2);
    // The first word left the Hangul keyboard selected, so these keys compose Hangul directly and
    // the blank must leave the word as it is.
    typeIntoDocument(fixture, "gktpdy ");
    EXPECT_EQ(fixture.textUnicode(), U"안녕 하세요 ");
}

TEST_F(AutoSwitchTest, EnglishTypedOnTheHangulKeyboardBecomesEnglish) {
    setCurrentKeyboard(kKbdHangul2);
    // On this keyboard the letters first arrive as the jamo ㅗ, ㄷ, ㅣ, ㅣ and ㅐ, and the blank turns
    // them back into the keys that were typed.
    typeIntoDocument(fixture, "hello ");
    EXPECT_EQ(fixture.textUnicode(), U"hello ");
    EXPECT_EQ(currentKeyboard(), kKbdEnglish);
}

TEST_F(AutoSwitchTest, EnglishWordsStayEnglish) {
    typeIntoDocument(fixture, "the string ");
    EXPECT_EQ(fixture.textUnicode(), U"the string ");
    EXPECT_EQ(currentKeyboard(), kKbdEnglish);
}

TEST_F(AutoSwitchTest, NothingSwitchesWithTheOptionOffOrOutsideEnglishUs) {
    struct Case {
        const char* name;
        bool option;
        int second;
    };
    const Case cases[] = {{"option off", false, kKbdEnglish}, {"Dvorak", true, kKbdDvorak}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one fixture, so the text, the option, the slot and the current keyboard
        // are set again for each.
        fixture.text.clear();
        g_inputMethod.settings.autoSwitch = c.option;
        setKeyboardSlot(1, c.second);
        setCurrentKeyboard(c.second);
        typeIntoDocument(fixture, "dkssud ");
        EXPECT_EQ(currentKeyboard(), c.second);
        // Six letters and the blank make seven codes, where a conversion would have left three.
        // The length is checked because Dvorak yields other letters than the keys typed.
        EXPECT_EQ(fixture.text.size(), 7u);
    }
}

TEST_F(AutoSwitchTest, AltEqualsRetypesTheLastWordInTheOtherKeyboard) {
    // With automatic switching off, the change of keyboard can come only from the key command.
    g_inputMethod.settings.autoSwitch = false;
    typeIntoDocument(fixture, "dkssud");
    fixture.ui.keys.key(XK_equal, kModAlt);
    // Adds no keys; the call runs the loop until the queued Alt+= and whatever it sets going are
    // used up.
    typeIntoDocument(fixture, "");
    EXPECT_EQ(fixture.textUnicode(), U"안녕");
    EXPECT_EQ(currentKeyboard(), kKbdHangul2);
}

} // namespace
} // namespace qel
