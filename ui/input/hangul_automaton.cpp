// The key-to-jamo layouts of the Hangul keyboards, and the input method's steps through its one
// composer.
#include "ui/input/input_method.h"

#include "ui/input/key_input.h"
#include "ui/input/keyboard_files.h"

#include <array>

namespace qel {

namespace {

// A consonant of this kind has no fixed place: the composer decides whether it becomes an initial
// or a final, unlike kJamoInitial and kJamoFinal of the three-set layouts.
constexpr Jamo cons(uint8_t n) {
    return Jamo{kJamoConsonant, n};
}
constexpr Jamo vow(uint8_t n) {
    return Jamo{kJamoVowel, n};
}

// 2-set layout of the lower-case letters a-z.
constexpr std::array<Jamo, 26> kTwoSetLetters = {
    cons(kConsM), vow(kVowYu),  cons(kConsC), cons(kConsNg), cons(kConsD), cons(kConsL), cons(kConsH),
    vow(kVowO),   vow(kVowYa),  vow(kVowEo),  vow(kVowA),    vow(kVowI),   vow(kVowEu),  vow(kVowU),
    vow(kVowAe),  vow(kVowE),   cons(kConsB), cons(kConsG),  cons(kConsN), cons(kConsS), vow(kVowYeo),
    cons(kConsP), cons(kConsJ), cons(kConsT), vow(kVowYo),   cons(kConsK),
};

// The romaja keyboard: one jamo per Latin letter; the letters without one give a blank.
constexpr Jamo kNoJamoBlank{kJamoNone, ' '};
// The ' ' in kNoJamoBlank is a signal: HangulComposer::feed tests for it and makes f, l, q, v, y
// and z give a blank.
constexpr std::array<Jamo, 26> kRomajaLetters = {
    vow(kVowA),   cons(kConsB), cons(kConsC),  cons(kConsD), vow(kVowEo),  kNoJamoBlank, cons(kConsG),
    cons(kConsH), vow(kVowI),   cons(kConsJ),  cons(kConsK), kNoJamoBlank, cons(kConsM), cons(kConsN),
    vow(kVowO),   cons(kConsP), kNoJamoBlank,  cons(kConsL), cons(kConsS), cons(kConsT), vow(kVowU),
    kNoJamoBlank, vow(kVowEu),  cons(kConsNg), kNoJamoBlank, kNoJamoBlank,
};

// Shift doubles the plain consonants and adds the y-glide to ㅐ and ㅔ.
Jamo shiftedJamo(Jamo j) {
    // Consonants and vowels are numbered separately, so 100 is added to vowels to keep both kinds
    // apart in one switch.
    switch (j.number + (j.kind == kJamoVowel ? 100 : 0)) {
    case kConsG:
        return cons(kConsGG);
    case kConsD:
        return cons(kConsDD);
    case kConsB:
        return cons(kConsBB);
    case kConsS:
        return cons(kConsSS);
    case kConsJ:
        return cons(kConsJJ);
    case 100 + kVowAe:
        return vow(kVowYae);
    case 100 + kVowE:
        return vow(kVowYe);
    default:
        return j;
    }
}

// The archaic jamo of the old-Hangul keyboard's upper-case letters; {0, 0} keeps the common one.
Jamo oldHangulUpper(char c) {
    switch (c) {
    case 'A':
        return cons(40);
    case 'B':
        return cons(126);
    case 'C':
        return cons(120);
    case 'D':
        return cons(41);
    case 'F':
        // Not a letter: the composer ends the open syllable on it, and with none open it treats
        // the key as an ordinary one.
        return Jamo{kJamoBreak, 0};
    case 'G':
        return cons(134);
    case 'K':
        return vow(kVowAraeA);
    case 'N':
        return cons(127);
    case 'V':
        return cons(122);
    case 'X':
        return cons(102);
    case 'Z':
        return cons(100);
    default:
        return Jamo{};
    }
}

Jamo twoSetJamo(int keyboard, int key, uint8_t shiftByte) {
    int c = key;
    // Undoes Caps Lock, so that only Shift chooses the doubled jamo: with Caps Lock on, the plain
    // r key arrives as 'R', is turned back to 'r' and gives kConsG instead of kConsGG.
    if (shiftByte != kMouseShiftByte && (shiftByte & 0x40)) {
        if (c >= 'a' && c <= 'z')
            c -= 32;
        else if (c >= 'A' && c <= 'Z')
            c += 32;
    }
    const auto& letters = keyboard == kKbdHangulRomaja ? kRomajaLetters : kTwoSetLetters;
    if (c >= 'a' && c <= 'z')
        return letters[static_cast<std::size_t>(c - 'a')];
    if (c >= 'A' && c <= 'Z') {
        // The archaic table comes before the Shift rule; a letter it lacks, such as 'E', goes on
        // to the common jamo and is doubled as usual.
        if (keyboard == kKbdHangulOld) {
            Jamo old = oldHangulUpper(static_cast<char>(c));
            if (old.kind != kJamoNone)
                return old;
        }
        Jamo j = letters[static_cast<std::size_t>(c - 'A')];
        // The romaja blank must skip shiftedJamo, which would take its number, the code of ' ',
        // for a consonant number.
        return j.kind == kJamoNone ? j : shiftedJamo(j);
    }
    // Digits and punctuation are no jamo here; the composer then passes the key through as a
    // character.
    return Jamo{kJamoNone, 0};
}

// The keypad sends the same characters as the main keys, where the three-set layouts put jamo on
// digits. The scan code is what keeps a keypad digit a digit.
bool isKeypadScan(unsigned scan) {
    return scan == 55 || (scan >= 71 && scan <= 83);
}

} // namespace

const std::array<Jamo, kThreeSetKeyCount>& builtinThreeSetLayout() {
    // Built once, on the first call, and indexed by key minus '!'.
    static const std::array<Jamo, kThreeSetKeyCount> layout = [] {
        std::array<Jamo, kThreeSetKeyCount> t{};
        // Every key first stands for its own character; the tables below overwrite the keys they
        // name, so a key in none of them, such as '/', still has a valid entry.
        for (int k = '!'; k <= '~'; ++k)
            t[static_cast<std::size_t>(k - '!')] = Jamo{kJamoNone, static_cast<uint8_t>(k)};
        auto set = [&t](char key, uint8_t kind, uint8_t number) {
            t[static_cast<std::size_t>(key - '!')] = Jamo{kind, number};
        };
        const std::pair<char, uint8_t> initials[] = {
            {'k', kConsG},  {'h', kConsN}, {'u', kConsD}, {'y', kConsL}, {'i', kConsM},  {';', kConsB}, {'n', kConsS},
            {'j', kConsNg}, {'l', kConsJ}, {'o', kConsC}, {'0', kConsK}, {'\'', kConsT}, {'p', kConsP}, {'m', kConsH}};
        // Two keys, 'b' and '9', give the same vowel kVowU.
        const std::pair<char, uint8_t> vowels[] = {{'f', kVowA},  {'r', kVowAe}, {'6', kVowYa},  {'R', kVowYae},
                                                   {'t', kVowEo}, {'c', kVowE},  {'e', kVowYeo}, {'7', kVowYe},
                                                   {'v', kVowO},  {'4', kVowYo}, {'b', kVowU},   {'9', kVowU},
                                                   {'5', kVowYu}, {'g', kVowEu}, {'8', kVowUi},  {'d', kVowI}};
        const std::pair<char, uint8_t> finals[] = {
            {'x', kConsG},  {'F', kConsGG}, {'s', kConsN},  {'S', kConsNH}, {'A', kConsD}, {'w', kConsL},
            {'D', kConsLG}, {'C', kConsLM}, {'V', kConsLH}, {'z', kConsM},  {'3', kConsB}, {'X', kConsBS},
            {'q', kConsS},  {'2', kConsSS}, {'a', kConsNg}, {'!', kConsJ},  {'Z', kConsC}, {'E', kConsK},
            {'W', kConsT},  {'Q', kConsP},  {'1', kConsH}};
        // Digits and marks whose own keys now carry jamo move to shifted letters: '8' types
        // kVowUi, so 'I' gives the character 8.
        const std::pair<char, char> chars[] = {{'B', '!'}, {'G', '/'}, {'H', '\''}, {'I', '8'}, {'J', '4'}, {'K', '5'},
                                               {'L', '6'}, {'M', '1'}, {'N', '0'},  {'O', '9'}, {'P', '>'}, {'T', ';'},
                                               {'U', '7'}, {'Y', '<'}, {'`', '\''}, {'<', '2'}, {'>', '3'}};
        for (auto [key, n] : initials)
            set(key, kJamoInitial, n);
        for (auto [key, n] : vowels)
            set(key, kJamoMedial, n);
        for (auto [key, n] : finals)
            set(key, kJamoFinal, n);
        for (auto [key, c] : chars)
            set(key, kJamoNone, static_cast<uint8_t>(c));
        return t;
    }();
    return layout;
}

Jamo keyToJamo(int keyboard, KeyCode key, uint8_t shiftByte, uint16_t word, int openCode) {
    // A key with this shift byte is never a jamo, whatever the keyboard.
    if (shiftByte == kMouseShiftByte)
        return Jamo{};
    if (!isThreeSetKeyboard(keyboard))
        return twoSetJamo(keyboard, key, shiftByte);
    // Also guards the table index below: only '!' to '~' may reach key - '!'.
    if (key < '!' || key > '~' || isKeypadScan(word >> 8))
        return Jamo{};
    if (keyboard == kKbdHangul3) {
        if (key == '`')
            return Jamo{};
        if (key == '/') {
            JamoTriple open;
            // The slash is a second kVowO key, but only directly after an initial. With no open
            // syllable, or one that already has a vowel, it falls through to its table entry and
            // stays a slash.
            if (openCode && splitSyllable(static_cast<TextCode>(openCode), open) && open.initial && !open.medial)
                return Jamo{kJamoMedial, kVowO};
        }
        return builtinThreeSetLayout()[static_cast<std::size_t>(key - '!')];
    }
    return g_keyboardFiles.layout3[static_cast<std::size_t>(key - '!')];
}

bool splitSyllable(TextCode code, JamoTriple& out) {
    return splitSyllableCode(code, out);
}

bool setSyllable(int initial, int medial, int final, int mode) {
    // A negative part is left as it is; the composer changes nothing and returns false when the
    // parts form no syllable.
    return g_inputMethod.composer.setSyllable(initial, medial, final, mode);
}

int composeKey(int x, int y, int caretKind) {
    HangulComposer& composer = g_inputMethod.composer;
    int& state = g_keyInput.compState;
    // A key that ended a syllable has already been read, and what it produced is waiting. It must
    // be handed out before another key is read, so one key press can answer two calls.
    if (composer.hasPending()) {
        ComposerStep step = composer.takePending();
        state = step.state;
        return step.code;
    }
    // state refers to g_keyInput.compState, so its value is copied before getKey runs. feed needs
    // both: the copy tells whether a syllable is still open, and the value after getKey goes in as
    // the read state.
    int before = state;
    KeyCode key = getKey(x, y, caretKind);
    // The shift byte and the word belong to the key just read, so they are picked up only after
    // getKey.
    ComposerStep step = composer.feed(before, {key, g_keyInput.shiftByte, g_keyInput.lastWord, state});
    state = step.state;
    return step.code;
}

int getHangulKey(int x, int y, int caretKind) {
    // Set again before every key, so a change of the keyboard pair takes effect at the next key.
    g_inputMethod.composer.setKeyboard(pairHangulKeyboard());
    return composeKey(x, y, caretKind);
}

} // namespace qel
