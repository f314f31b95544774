// The input method between key input and the editor: the keyboards (input languages) and their
// settings, the Hangul composition automaton with its history and pending result, the character
// transforms of the Hangul keyboards, and the keys that toggle and choose keyboards. getInputKey
// gives a character code or a command key and leaves the composition state in g_keyInput.compState.
#pragma once

#include "base/text_code.h"
#include "gfx/key_code.h"
#include "ui/input/hangul_composer.h"
#include "ui/input/hangul_jamo.h"

#include <array>
#include <cstdint>

namespace qel {

enum KeyboardType : uint8_t {
    kKbdHangul2 = 0,
    kKbdHangul3 = 1,
    kKbdHangulOld = 2,
    kKbdHangul3File = 3,
    kKbdHangul2Doubles = 4,
    kKbdHangulRomaja = 5,
    kKbdEnglish = 6,
    kKbdDvorak = 7,
    kKbdHiragana = 8,
    kKbdKatakana = 9,
    kKbdRomajiHiragana = 10,
    kKbdRomajiKatakana = 11,
    kKbdHangulHiragana = 12,
    kKbdHangulKatakana = 13,
    kKbdHanjaMeaning = 14,
    kKbdHanjaReading = 15,
    kKbdGreek = 16,
    kKbdCyrillic = 17,
    kKbdHebrew = 18,
    kKbdFullLatin = 19,
    kKbdFullSymbols = 20,
    kKbdFullShapes = 21,
    kKbdCircled = 22,
    kKbdParenthesized = 23,
    kKbdShapes = 24,
    kKbdMath1 = 25,
    kKbdMath2 = 26,
    kKbdUser1 = 27,
    kKbdUser2 = 28,
};
inline constexpr int kKeyboardCount = 29;
inline constexpr int kKeyboardSlotCount = 10;

constexpr bool isHangulKeyboard(int keyboard) {
    return keyboard >= 0 && keyboard <= 5;
}

// The keyboard's name as the status line and the keyboard list show it (Johab bytes); the user
// pages show the name of their file once one is loaded.
const char* keyboardName(int keyboard);

// The current keyboard and the ten keyboard slots are fields of g_config; these read and change
// them. Slots 0 and 1 are pair A (Shift+space), 2 and 3 pair B (Shift+space with the right Shift
// key), the others are only offered in the assignment list. A slot outside 0-9 reads as keyboard 0.
int keyboardSlot(int slot);
void setKeyboardSlot(int slot, int keyboard);
// The keyboards a zeroed settings block starts with when no settings file gave them: the current
// keyboard 2-set Hangul, both pairs 2-set Hangul and US English.
void setDefaultKeyboardSettings();

// Options of the input method.
struct KeyboardSettings {
    bool smartQuotes = false;          // the text before the cursor decides opening or closing
    bool doubleCornerBrackets = false; // with smartQuotes, the double quote types 『 and 』
    bool fullWidthBrackets = false;
    bool autoSwitch = false;
    bool switchBeep = false;
    bool quickCorrection = false;
};

// Services of other modules; null members do nothing or answer as their comment says.
struct InputMethodHooks {
    // Whether an opening quote (opening code) stands unmatched before the cursor in its paragraph.
    bool (*openQuoteBeforeCursor)(TextCode opening, TextCode closing) = nullptr; // false
    void (*keyboardAssignDlg)() = nullptr;
    void (*keyboardChoiceDlg)() = nullptr;
    void (*quickCorrAtCursor)() = nullptr;
    bool (*keyboardMapShown)() = nullptr;
    void (*showKeyboardMap)() = nullptr;
    // The Hanja dictionary by meaning and reading: 0 with the chosen Hanja in out, else not found
    // (-1 too long, -2 not found, -3 no dictionary, -4 damaged, others no choice). Until the
    // dictionary module installs it the answer is -3.
    int (*findHanjaByMeaning)(const TextCode* text, int count, TextCode& out) = nullptr;
};

struct InputMethodState {
    KeyboardSettings settings;

    HangulComposer composer;           // the editor's Hangul composition
    std::array<bool, 2> quoteOpened{}; // alternation of the double and single quotes
    bool retyping = false;             // the quotes alternate while a word is retyped

    // The other keyboards.
    int hebrewCode = 0; // the last Hebrew letter (a point can join it)
    std::array<char, 4> romajiLetters{};
    int romajiCount = 0;
    TextCode pendingKana = 0;
    // The keyboard whose syllables are being composed through pair A's Hangul keyboard (kana
    // through Hangul, Hanja by meaning) while they stand open; -1 otherwise. The status line shows it.
    int tempKeyboard = -1;

    InputMethodHooks hooks;
};

// One per program: the user types through one input method, whichever window or dialog has the keys.
extern InputMethodState g_inputMethod;

void resetInputMethod();

// Takes the automatic-quote options from g_config.
void syncQuoteOptions();
void setInputMethodHooks(const InputMethodHooks& hooks);

int currentKeyboard();
// Makes a keyboard current, clearing the open syllable and anything pending.
void setCurrentKeyboard(int keyboard);
// Pair A's first member as the Hangul keyboard other inputs compose with (a non-Hangul one counts
// as 0).
int pairHangulKeyboard();
// The keyboard whose 2-set or 3-set family counts keystrokes: the current one when it is a Hangul
// keyboard, else the other member of pair A.
int hangulKeyboardForCounting();
// Whether either keyboard of pair A is the Dvorak one (keys are then remapped by position).
bool pairUsesDvorak();
// Whether either keyboard of pair A is a 3-set one.
bool pairUsesThreeSet();
// The other member of pair A for the current keyboard; -1 when it is not in pair A.
int otherOfPairA();

// The next character or command key through the current keyboard.
int getInputKey(int x, int y, int caretKind);
// One step of the editor's composer with pair A's Hangul keyboard.
int getHangulKey(int x, int y, int caretKind);
// One step of the editor's composer with the keyboard it was set to: a pending step, or the next
// key read and fed to it; the state goes to g_keyInput.compState.
int composeKey(int x, int y, int caretKind);
// The jamo of a key on a Hangul keyboard (keyboard 1's '/' depends on the open syllable, 0 when
// none is open).
Jamo keyToJamo(int keyboard, KeyCode key, uint8_t shiftByte, uint16_t word, int openCode = 0);
// The jamo numbers of a syllable code; false for codes that are no syllable.
bool splitSyllable(TextCode code, JamoTriple& out);
// HangulComposer::setSyllable on the editor's composer.
bool setSyllable(int initial, int medial, int final, int mode);

// The character transforms of non-jamo keys on the Hangul keyboards (quotes, brackets, accent).
int transformHangulChar(int keyboard, int key);
// The kana keyboards' punctuation: ',' and '.' become the kana comma and full stop, the grave
// accent and 133 the kana middle dot.
int transformKanaPunctuation(int key);

} // namespace qel
