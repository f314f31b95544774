// The 2-set and 3-set final automata against libhangul, an independent implementation: the text
// committed for random key sequences (fixed seed) must be the same. The cases where our automaton
// differs from libhangul on purpose are listed and kept out of the random sequences.
#include <gtest/gtest.h>

#include "tests/support/input_method_driver.h"

#include <hangul.h>

#include <random>

namespace qel {
namespace {

using test::InputMethodFixture;

// Compatibility jamo for the conjoining jamo libhangul may commit alone.
char32_t toCompatibilityJamo(char32_t c) {
    static const std::u32string kInitials = U"ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ";
    static const std::u32string kFinals = U"ㄱㄲㄳㄴㄵㄶㄷㄹㄺㄻㄼㄽㄾㄿㅀㅁㅂㅄㅅㅆㅇㅈㅊㅋㅌㅍㅎ";
    if (c >= 0x1100 && c < 0x1100 + kInitials.size())
        return kInitials[c - 0x1100];
    if (c >= 0x1161 && c <= 0x1175)
        return U'ㅏ' + (c - 0x1161);
    if (c >= 0x11A8 && c < 0x11A8 + kFinals.size())
        return kFinals[c - 0x11A8];
    return c;
}

std::u32string libhangulText(const char* keyboard, const std::string& keys) {
    HangulInputContext* ic = hangul_ic_new(keyboard);
    std::u32string text;
    auto append = [&text](const ucschar* s) {
        for (; s && *s; ++s)
            text += toCompatibilityJamo(*s);
    };
    for (char key : keys) {
        if (key == '\b') {
            if (!hangul_ic_backspace(ic) && !text.empty())
                text.pop_back();
            continue;
        }
        bool used = hangul_ic_process(ic, key);
        append(hangul_ic_get_commit_string(ic));
        if (!used)
            text += static_cast<char32_t>(key);
    }
    append(hangul_ic_flush(ic));
    hangul_ic_delete(ic);
    return text;
}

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
        auto pick = [&random](const std::vector<std::string>& from) { return from[random() % from.size()]; };
        for (int round = 0; round < 300; ++round) {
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
            EXPECT_EQ(ourText(layout.keyboard, keys), libhangulText(layout.libhangulKeyboard, keys))
                << layout.name << " keys \"" << keys << "\"";
        }
    }
}

} // namespace
} // namespace qel
