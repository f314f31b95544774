// The Hangul composition automaton driven by scripted keys: the composition states of each step,
// the syllables finished when the next key cannot join, a final consonant moving onto the next
// syllable, BackSpace inside a syllable, and the character transforms of the Hangul keyboards.
#include <gtest/gtest.h>

#include "base/hangul_fields.h"
#include "base/jamo_combinations.h"
#include "tests/support/input_method_driver.h"
#include "ui/input/hangul_jamo.h"
#include "ui/x11/key_table.h"

#include <X11/keysym.h>

#include <set>
#include <span>

namespace qel {
namespace {

using test::hangulCode;
using test::InputMethodFixture;
using test::InputResult;

// S2 puts a new character in progress, S3 replaces it, and S5 gives its last form when the next
// key cannot join. S0 is a character complete in itself and S6 a command key.
constexpr int S0 = kCompFinished, S2 = kCompStarted, S3 = kCompChanged, S5 = kCompEnded, S6 = kCompCommand;

InputResult h(char32_t ch, int state) {
    return {hangulCode(ch), state};
}

// The expected list has an entry per result, not per key, as one key can give two results.
struct StepCase {
    const char* name;
    int keyboard;
    std::string keys;
    std::vector<InputResult> expected;
};

TEST(HangulAutomatonTest, StatesOfEachKeystroke) {
    // In "rkrk" the fourth key gives two results: 가 with S5, as the final ㄱ leaves 각, then 가 with
    // S2 as the new syllable. Four keys thus make five results. Codes without a plain character
    // are built from their fields: 20, 30 and 1 are the initial ㅎ, the old vowel and no final,
    // each five bits wide under the top bit. In makeCode(1, 2, 2) the first two arguments stand
    // for no initial and no vowel, and the last is the final ㄱ.
    const std::vector<StepCase> cases = {
        {"2-set r k r k", kKbdHangul2, "rkrk", {h(U'ㄱ', S2), h(U'가', S3), h(U'각', S3), h(U'가', S5), h(U'가', S2)}},
        {"2-set r k f r k moves the second part of ㄺ",
         kKbdHangul2,
         "rkfrk",
         {h(U'ㄱ', S2), h(U'가', S3), h(U'갈', S3), h(U'갉', S3), h(U'갈', S5), h(U'가', S2)}},
        {"2-set E after 가 is no final", kKbdHangul2, "rkE", {h(U'ㄱ', S2), h(U'가', S3), h(U'가', S5), h(U'ㄸ', S2)}},
        {"2-set h k is ㅘ without initial", kKbdHangul2, "hk", {h(U'ㅗ', S2), h(U'ㅘ', S3)}},
        {"2-set r r is the initial ㄲ", kKbdHangul2, "rr", {h(U'ㄱ', S2), h(U'ㄲ', S3)}},
        {"2-set final ㄱ and r start a syllable",
         kKbdHangul2,
         "rkrr",
         {h(U'ㄱ', S2), h(U'가', S3), h(U'각', S3), h(U'각', S5), h(U'ㄱ', S2)}},
        {"2-set #2 final ㄱ and r give ㄲ",
         kKbdHangul2Doubles,
         "rkrr",
         {h(U'ㄱ', S2), h(U'가', S3), h(U'각', S3), h(U'갂', S3)}},
        {"2-set #2 ㄲ key moves whole",
         kKbdHangul2Doubles,
         "RkRk",
         {h(U'ㄲ', S2), h(U'까', S3), h(U'깎', S3), h(U'까', S5), h(U'까', S2)}},
        {"2-set #2 ㄱㄱ moves only the second",
         kKbdHangul2Doubles,
         "Rkrrk",
         {h(U'ㄲ', S2), h(U'까', S3), h(U'깍', S3), h(U'깎', S3), h(U'깍', S5), h(U'가', S2)}},
        {"2-set compound vowel after initial", kKbdHangul2, "rhk", {h(U'ㄱ', S2), h(U'고', S3), h(U'과', S3)}},
        {"2-set a vowel that does not join",
         kKbdHangul2,
         "rkk",
         {h(U'ㄱ', S2), h(U'가', S3), h(U'가', S5), h(U'ㅏ', S2)}},
        {"3-set k f x x gives 갂", kKbdHangul3, "kfxx", {h(U'ㄱ', S2), h(U'가', S3), h(U'각', S3), h(U'갂', S3)}},
        {"3-set initial after a syllable starts a new one",
         kKbdHangul3,
         "kfk",
         {h(U'ㄱ', S2), h(U'가', S3), h(U'가', S5), h(U'ㄱ', S2)}},
        {"3-set doubled initial and compound final",
         kKbdHangul3,
         "kkfwx",
         {h(U'ㄱ', S2), h(U'ㄲ', S3), h(U'까', S3), h(U'깔', S3), h(U'깕', S3)}},
        {"3-set / is ㅗ after an initial", kKbdHangul3, "k/f", {h(U'ㄱ', S2), h(U'고', S3), h(U'과', S3)}},
        {"3-set a final alone", kKbdHangul3, "x", {{hangul::makeCode(1, 2, 2), S2}}},
        {"3-set #2 without a file is the 3-set", kKbdHangul3File, "kfx", {h(U'ㄱ', S2), h(U'가', S3), h(U'각', S3)}},
        {"romaja g a n", kKbdHangulRomaja, "gan", {h(U'ㄱ', S2), h(U'가', S3), h(U'간', S3)}},
        {"romaja a i is ㅐ", kKbdHangulRomaja, "gai", {h(U'ㄱ', S2), h(U'가', S3), h(U'개', S3)}},
        {"romaja letters without jamo give a blank", kKbdHangulRomaja, "f", {{' ', S0}}},
        {"old Hangul: K is arae-a", kKbdHangulOld, "gK", {h(U'ㅎ', S2), {0x8000 | 20 << 10 | 30 << 5 | 1, S3}}},
        {"old Hangul: F breaks the syllable",
         kKbdHangulOld,
         "rkFr",
         {h(U'ㄱ', S2), h(U'가', S3), h(U'가', S5), h(U'ㄱ', S2)}},
        {"BackSpace inside a syllable",
         kKbdHangul2,
         "rkr\b\b\b",
         {h(U'ㄱ', S2), h(U'가', S3), h(U'각', S3), h(U'가', S3), h(U'ㄱ', S3), {kKeyDel, S6}}},
        {"BackSpace after the final moved",
         kKbdHangul2,
         "rkrk\b",
         {h(U'ㄱ', S2), h(U'가', S3), h(U'각', S3), h(U'가', S5), h(U'가', S2), h(U'ㄱ', S3)}},
        {"a full stop finishes the syllable",
         kKbdHangul2,
         "rkr.",
         {h(U'ㄱ', S2), h(U'가', S3), h(U'각', S3), h(U'각', S5), {'.', S0}}},
        {"a key without jamo", kKbdHangul2, "1", {{'1', S0}}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case keeps a syllable left in composition, or the keyboard
        // chosen, from reaching the next one. Many cases do end in the middle of a syllable.
        InputMethodFixture fixture(c.keyboard);
        EXPECT_EQ(fixture.type(c.keys), c.expected);
    }
}

TEST(HangulAutomatonTest, LeftRightAndF9EndTheSyllableWithoutAFinishingResult) {
    const std::pair<uint32_t, int> keys[] = {{XK_Left, kKeyLeft}, {XK_Right, kKeyRight}, {XK_F9, kKeyF9}};
    for (auto [keysym, key] : keys) {
        InputMethodFixture fixture;
        fixture.ui.keys.text("rk").key(keysym);
        std::vector<InputResult> got;
        // Three results for three keys: ㄱ, 가 and then the key itself. An S5 for 가 would take the
        // third place and push the command key out of the loop.
        for (int i = 0; i < 3; ++i) {
            // A braced list is evaluated from left to right, so compState is read after the
            // getInputKey call that sets it. Passed as ordinary function arguments, the two would
            // have no fixed order.
            got.push_back({getInputKey(0, 0, kCaretNone), g_keyInput.compState});
            fixture.take(got.back().code, got.back().state);
        }
        EXPECT_EQ(got.back(), (InputResult{key, S6}));
        // The text holds 가 once: the syllable was already there while in composition, and the
        // command key neither adds it again nor removes it.
        EXPECT_EQ(fixture.text, std::vector<TextCode>{hangulCode(U'가')});
    }
}

TEST(HangulAutomatonTest, CapsLockHasNoEffectOnTheTwoSetKeyboards) {
    InputMethodFixture fixture;
    // The low byte of a key word is the character, 0x52 for 'R', and the second argument is the
    // shift state. Taken at face value, 'R' would be the doubled ㄲ and the result 까 instead of 가.
    fixture.ui.keys.word(0x1352, 0x40).word(0x256B, 0x40); // 'R' and 'k' as typed with Caps Lock
    std::vector<InputResult> got;
    for (int i = 0; i < 2; ++i) {
        got.push_back({getInputKey(0, 0, kCaretNone), g_keyInput.compState});
        fixture.take(got.back().code, got.back().state);
    }
    EXPECT_EQ(got.back(), h(U'가', S3));
}

TEST(HangulAutomatonTest, QuotesAlternateAndTheGraveAccentBecomesTheMiddleDot) {
    {
        InputMethodFixture fixture;
        // The two kinds of quote alternate separately: 129 and 130 for the double one, then 131
        // and 132 for the single one. On this keyboard the grave accent stays as it is.
        EXPECT_EQ(fixture.type("\"\"''`"),
                  (std::vector<InputResult>{{129, S0}, {130, S0}, {131, S0}, {132, S0}, {'`', S0}}));
        // With the option on, the bracket is moved up by 12352, so '[' (91) becomes 12443.
        g_inputMethod.settings.fullWidthBrackets = true;
        EXPECT_EQ(fixture.type("["), (std::vector<InputResult>{{'[' + 12352, S0}}));
    }
    for (int keyboard : {kKbdHangul3, kKbdHangulOld, kKbdHangul2Doubles, kKbdHangulRomaja}) {
        // The block above has ended the first fixture, so there is one fixture at a time; they all
        // work on the same global input state.
        InputMethodFixture other(keyboard);
        EXPECT_EQ(other.type("`"), (std::vector<InputResult>{{133, S0}})) << keyboard;
    }
}

TEST(HangulAutomatonTest, SmartQuotesFollowTheTextBeforeTheCursor) {
    InputMethodFixture fixture;
    g_inputMethod.settings.smartQuotes = true;
    // Static because the hook lambda captures nothing and still has to see the value change
    // between the two keys.
    static bool s_open;
    InputMethodHooks hooks;
    hooks.openQuoteBeforeCursor = [](TextCode, TextCode) { return s_open; };
    setInputMethodHooks(hooks);
    // An open quote before the cursor makes the next one a closing quote, 130. Plain alternation
    // would begin with 129, so this order shows that the hook decides.
    s_open = true;
    EXPECT_EQ(fixture.type("\""), (std::vector<InputResult>{{130, S0}}));
    s_open = false;
    EXPECT_EQ(fixture.type("\""), (std::vector<InputResult>{{129, S0}}));
}

TEST(HangulAutomatonTest, ShiftSpaceTogglesWithinPairAOrPairBWithTheRightShiftKey) {
    InputMethodFixture fixture;
    // Slots 0 and 1 form pair A, slots 2 and 3 pair B. The toggle stays within a pair: Left Shift
    // works on the first and Right Shift on the second.
    setKeyboardSlot(0, kKbdHangul2);
    setKeyboardSlot(1, kKbdEnglish);
    setKeyboardSlot(2, kKbdHangul3);
    setKeyboardSlot(3, kKbdHiragana);
    uint16_t shiftSpace = chooseKeyWord(buildKeyEntry(XK_space, XK_space), kModShift);
    // The toggle gives no result of its own, so the first key returned is the 'c' after it,
    // already read on the English keyboard.
    fixture.ui.keys.word(shiftSpace, kPcLeftShift).text("c");
    EXPECT_EQ(getInputKey(0, 0, kCaretNone), 'c');
    EXPECT_EQ(currentKeyboard(), kKbdEnglish);

    setCurrentKeyboard(kKbdHangul3);
    fixture.ui.keys.word(shiftSpace, kPcRightShift).text("c");
    // The result is of no interest here; the call is needed because the toggle happens while keys
    // are being read.
    getInputKey(0, 0, kCaretNone);
    EXPECT_EQ(currentKeyboard(), kKbdHiragana);
}

// The old-Hangul pairs: each result comes from one pair only, so a final splits back the way it was
// typed; each pair combines only on an old-Hangul keyboard, and a typed final splits back to it.
TEST(HangulAutomatonTest, OldHangulPairsCombineOneWayAndSplitBack) {
    using old_hangul::JamoPair;
    // The three combining functions share one signature: keyboard, old-Hangul flag, first and
    // second jamo. They return the joined jamo, or 0 when the two do not combine.
    struct Table {
        std::span<const JamoPair> pairs;
        int (*combine)(int, bool, int, int);
        std::size_t limit;
    };
    const Table tables[] = {{old_hangul::kOldInitialPairs, combineInitials, 116},
                            {old_hangul::kOldVowelPairs, combineVowels, 46},
                            {old_hangul::kOldFinalPairs, combineFinals, 116}};
    for (const Table& t : tables) {
        EXPECT_LE(t.pairs.size(), t.limit);
        std::set<int> results;
        for (const JamoPair& p : t.pairs) {
            // The insert fails when a result is already in the set. Two pairs with one result
            // would leave splitFinal unable to tell which of them was typed.
            EXPECT_TRUE(results.insert(p.result).second) << int(p.result);
            EXPECT_EQ(t.combine(kKbdHangulOld, true, p.first, p.second), p.result);
            EXPECT_EQ(t.combine(kKbdHangul2, false, p.first, p.second), 0) << int(p.first) << '+' << int(p.second);
        }
    }
    // Initial and final pairs also share one limit of 116, so a pair added to either table uses up
    // room for the other, even while each is within its own limit.
    EXPECT_LE(old_hangul::kOldInitialPairs.size() + old_hangul::kOldFinalPairs.size(), 116u);
    for (const JamoPair& p : old_hangul::kOldFinalPairs) {
        int first = 0, second = 0;
        // The split must give back the two jamo in typing order, since the second is the one that
        // moves on when a vowel follows.
        EXPECT_TRUE(splitFinal(kKbdHangulOld, true, p.result, first, second));
        EXPECT_EQ(first, p.first);
        EXPECT_EQ(second, p.second);
    }
}

} // namespace
} // namespace qel
