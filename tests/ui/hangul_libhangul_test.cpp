// The 2-set and 3-set final automata against libhangul, an independent implementation: the text
// committed for random key sequences (fixed seed) must be the same, typed through the input method
// and through composers held side by side. The cases where our automaton differs from libhangul on
// purpose are listed and kept out of the random sequences.
#include <gtest/gtest.h>

#include "tests/support/input_method_driver.h"
#include "tests/support/libhangul_text.h"

#include <random>

namespace qel {
namespace {

using test::InputMethodFixture;
using test::libhangulText;

std::u32string ourText(int keyboard, const std::string& keys) {
    InputMethodFixture fixture(keyboard);
    fixture.type(keys);
    return fixture.textUnicode();
}

// Where our automaton composes on purpose what libhangul does not (or the reverse).
struct KnownDifference {
    const char* keys;
    const char* why;
};

// Random text is made of syllables typed whole: an initial (sometimes doubled by typing it
// twice), a vowel (sometimes a compound of two keys; sometimes typed, erased with BackSpace and
// typed again), and none, one or two final keys; now and then a full stop between syllables.
// This keeps out the known differences, which arise only from a lone vowel, a consonant after a
// lone consonant, a doubled 2-set initial, and vowel pairs without a modern compound.
struct Layout {
    const char* name;
    int keyboard;
    const char* libhangulKeyboard;
    std::vector<std::string> initials;
    std::vector<std::string> vowels;
    std::vector<std::string> finals;
    std::vector<KnownDifference> differences;
};

const Layout kLayouts[] = {
    {"2-set",
     kKbdHangul2,
     "2",
     {"r", "s", "e", "f", "a", "q", "t", "d", "w", "c", "z", "x", "v", "g", "R", "E", "Q", "T", "W"},
     {"k", "o", "i", "O", "j", "p", "u", "P", "h", "y", "n", "b", "m", "l", "hk", "ho", "hl", "nj", "np", "nl", "ml"},
     {"r", "R", "s",  "e",  "f",  "a",  "q",  "t",  "T",  "d",  "w",  "c",  "z", "x",
      "v", "g", "rt", "sw", "sg", "fr", "fa", "fq", "ft", "fx", "fv", "fg", "qt"},
     {
         {"sg", "two consonants without a vowel stay two jamo, not the cluster ㄶ"},
         {"hr", "a consonant after a lone vowel becomes its final"},
         {"rrk", "two ㄱ keys make the initial ㄲ"},
     }},
    // Our 3-set layout is the 390 arrangement, which libhangul has as "39".
    {"3-set (390)",
     kKbdHangul3,
     "39",
     {"k", "h", "u", "y", "i", ";", "n", "j", "l", "o", "0", "'", "p", "m", "kk", "uu", ";;", "nn", "ll"},
     {"f", "r", "6", "R",  "t",  "c",  "e",  "7",  "v",  "4",  "b",  "9", "5",
      "g", "8", "d", "vf", "vr", "vd", "bt", "bc", "bd", "gd", "/f", "/d"},
     {"x", "F", "s", "S", "A",  "w",  "D",  "C",  "V",  "z",  "3",  "X",  "q",  "2",  "a",  "!",  "Z",
      "E", "W", "Q", "1", "xq", "s!", "s1", "wx", "wz", "w3", "wq", "wW", "wQ", "w1", "3q", "xx", "qq"},
     {
         {"kff", "ㅏㅏ makes the archaic ㆍ"},
         {"kf/", "/ is ㅗ only after an initial without a vowel"},
     }},
    // The 3-set final layout shares the unshifted keys and some shifted finals with it.
    {"3-set final",
     kKbdHangul3,
     "3f",
     {"k", "h", "u", "y", "i", ";", "n", "j", "l", "o", "0", "'", "p", "m", "kk", "uu", ";;", "nn", "ll"},
     {"f", "r", "6", "t",  "c",  "e",  "7",  "v",  "4",  "b",  "9",  "5",
      "g", "8", "d", "vf", "vr", "vd", "bt", "bc", "bd", "gd", "/f", "/d"},
     {"x", "s",  "S",  "A",  "w",  "z",  "3",  "X",  "q",  "2",  "a",  "Z",  "W", "Q",
      "1", "xq", "s1", "wx", "wz", "w3", "wq", "wW", "wQ", "w1", "3q", "xx", "qq"},
     {
         {"kfD", "D is ㄺ in the 390 arrangement, ㄼ in the final one"},
         {"kfF", "F is ㄲ, not ㄻ"},
         {"kfC", "C is ㄻ, not ㅋ"},
         {"kfE", "E is ㅋ, not ㄵ"},
         {"kfV", "V is ㅀ, not ㄳ"},
         {"kf!", "! is ㅈ, not ㄲ"},
         {"kR", "R is the vowel ㅒ, not the final ㅀ"},
     }},
};

// A text typed through its own composer, taking each step as the typing routine does.
class ComposerText {
public:
    explicit ComposerText(int keyboard) { m_composer.setKeyboard(keyboard); }

    void type(char key) {
        take(m_composer.feed(m_state, {key == '\b' ? kKeyBackspace : static_cast<KeyCode>(key)}));
        while (m_composer.hasPending())
            take(m_composer.takePending());
    }

    std::u32string unicode() const {
        std::u32string out;
        for (TextCode c : m_text)
            out += textCodeToUnicode(c);
        return out;
    }

private:
    void take(ComposerStep step) {
        m_state = step.state;
        switch (step.state) {
        case kCompFinished:
            if (step.code >= 32)
                m_text.push_back(static_cast<TextCode>(step.code));
            break;
        case kCompStarted:
            m_text.push_back(static_cast<TextCode>(step.code));
            m_state = kCompComposing;
            break;
        case kCompChanged:
        case kCompEnded:
            m_text.back() = static_cast<TextCode>(step.code);
            break;
        default:
            if ((step.code == kKeyDel || step.code == kKeyBackspace) && !m_text.empty())
                m_text.pop_back();
            break;
        }
    }

    HangulComposer m_composer;
    int m_state = kCompFinished;
    std::vector<TextCode> m_text;
};

std::string randomKeys(const Layout& layout, std::mt19937& random) {
    auto pick = [&random](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    std::string keys;
    int syllables = 1 + static_cast<int>(random() % 5);
    for (int i = 0; i < syllables; ++i) {
        keys += pick(layout.initials);
        std::string vowel = pick(layout.vowels);
        keys += vowel;
        if (random() % 8 == 0)
            keys += std::string(vowel.size(), '\b') + pick(layout.vowels);
        int finals = static_cast<int>(random() % 3);
        if (finals > 0)
            keys += pick(layout.finals);
        if (random() % 6 == 0)
            keys += '.';
    }
    if (random() % 5 == 0)
        keys += '\b';
    return keys;
}

TEST(HangulLibhangulTest, KnownDifferencesAreWhatTheyClaim) {
    for (const Layout& layout : kLayouts)
        for (const KnownDifference& d : layout.differences) {
            SCOPED_TRACE(std::string(layout.name) + ": " + d.why);
            EXPECT_NE(ourText(layout.keyboard, d.keys), libhangulText(layout.libhangulKeyboard, d.keys));
        }
}

TEST(HangulLibhangulTest, RandomTextCommitsTheSameAsLibhangul) {
    for (const Layout& layout : kLayouts) {
        std::mt19937 random(20240611);
        for (int round = 0; round < 300; ++round) {
            std::string keys = randomKeys(layout, random);
            EXPECT_EQ(ourText(layout.keyboard, keys), libhangulText(layout.libhangulKeyboard, keys))
                << layout.name << " keys \"" << keys << "\"";
        }
    }
}

// Two composers on different layouts take their keys in turns at random: each commits what
// libhangul commits for its own keys alone, so neither sees the other's syllable.
TEST(HangulLibhangulTest, TwoComposersAtOnceEachCommitTheirOwnText) {
    const Layout& twoSet = kLayouts[0];
    const Layout& threeSet = kLayouts[1];
    std::mt19937 random(20261215);
    for (int round = 0; round < 200; ++round) {
        std::string keysA = randomKeys(twoSet, random);
        std::string keysB = randomKeys(threeSet, random);
        ComposerText a(twoSet.keyboard);
        ComposerText b(threeSet.keyboard);
        std::size_t i = 0, j = 0;
        while (i < keysA.size() || j < keysB.size()) {
            bool toA = j == keysB.size() || (i < keysA.size() && random() % 2 == 0);
            if (toA)
                a.type(keysA[i++]);
            else
                b.type(keysB[j++]);
        }
        EXPECT_EQ(a.unicode(), libhangulText(twoSet.libhangulKeyboard, keysA)) << "2-set keys \"" << keysA << "\"";
        EXPECT_EQ(b.unicode(), libhangulText(threeSet.libhangulKeyboard, keysB)) << "3-set keys \"" << keysB << "\"";
    }
}

} // namespace
} // namespace qel
