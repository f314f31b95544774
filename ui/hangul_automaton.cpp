// The key-to-jamo layouts of the Hangul keyboards and the composition automaton that builds one
// syllable at a time from them.
#include "ui/input_method.h"

#include "ui/key_input.h"
#include "ui/keyboard_files.h"

#include <algorithm>
#include <array>

namespace qel {

namespace {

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
// Indexed by letter - 'a', so 'r' at 17 gives ㄹ. The blank entries carry the number ' ', by which
// composeKey tells them from keys that simply have no jamo and types a space.
constexpr std::array<Jamo, 26> kRomajaLetters = {
    vow(kVowA),   cons(kConsB), cons(kConsC),  cons(kConsD), vow(kVowEo),  kNoJamoBlank, cons(kConsG),
    cons(kConsH), vow(kVowI),   cons(kConsJ),  cons(kConsK), kNoJamoBlank, cons(kConsM), cons(kConsN),
    vow(kVowO),   cons(kConsP), kNoJamoBlank,  cons(kConsL), cons(kConsS), cons(kConsT), vow(kVowU),
    kNoJamoBlank, vow(kVowEu),  cons(kConsNg), kNoJamoBlank, kNoJamoBlank,
};

// Shift doubles the plain consonants and adds the y-glide to ㅐ and ㅔ.
Jamo shiftedJamo(Jamo j) {
    // Vowels are moved up by 100 so that a vowel and a consonant with the same number reach
    // different cases.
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
        // Carries no jamo: composeKey ends the open syllable on it, or takes the key itself when
        // none is open.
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

// Looks up a letter key for the keyboards that are not three-set. The result says only consonant
// or vowel; whether a consonant becomes an initial or a final is decided later by addJamo.
Jamo twoSetJamo(int keyboard, int key, uint8_t shiftByte) {
    int c = key;
    // With bit 0x40 set the case is swapped before the lookup. A key arriving as 'R' is then
    // looked up as 'r' and gives ㄱ, not ㄲ.
    if (shiftByte != kMouseShiftByte && (shiftByte & 0x40)) {
        if (c >= 'a' && c <= 'z')
            c -= 32;
        else if (c >= 'A' && c <= 'Z')
            c += 32;
    }
    // The old-Hangul keyboard shares the 2-set table and differs only in its upper-case letters.
    const auto& letters = keyboard == kKbdHangulRomaja ? kRomajaLetters : kTwoSetLetters;
    if (c >= 'a' && c <= 'z')
        return letters[static_cast<std::size_t>(c - 'a')];
    if (c >= 'A' && c <= 'Z') {
        if (keyboard == kKbdHangulOld) {
            Jamo old = oldHangulUpper(static_cast<char>(c));
            if (old.kind != kJamoNone)
                return old;
        }
        // A blank is returned unshifted so that its marker ' ' survives. Otherwise 'T' turns ㅅ
        // into ㅆ and 'O' turns ㅐ into ㅒ.
        Jamo j = letters[static_cast<std::size_t>(c - 'A')];
        return j.kind == kJamoNone ? j : shiftedJamo(j);
    }
    return Jamo{kJamoNone, 0};
}

// These are PC scan codes: 55 is the keypad asterisk, and 71 to 83 run from keypad 7 to keypad
// Del.
bool isKeypadScan(unsigned scan) {
    return scan == 55 || (scan >= 71 && scan <= 83);
}

} // namespace

// Built once on the first call and then shared; the returned reference stays valid for the rest of
// the program. A key's place is its code minus '!', so 'k' (107) is at 107 - 33 = 74.
const std::array<Jamo, kThreeSetKeyCount>& builtinThreeSetLayout() {
    static const std::array<Jamo, kThreeSetKeyCount> layout = [] {
        std::array<Jamo, kThreeSetKeyCount> t{};
        // Each key first stands for itself, and the lists below overwrite their keys. This fill
        // therefore has to come first; the lists share no key, so their own order does not matter.
        for (int k = '!'; k <= '~'; ++k)
            t[static_cast<std::size_t>(k - '!')] = Jamo{kJamoNone, static_cast<uint8_t>(k)};
        auto set = [&t](char key, uint8_t kind, uint8_t number) {
            t[static_cast<std::size_t>(key - '!')] = Jamo{kind, number};
        };
        const std::pair<char, uint8_t> initials[] = {
            {'k', kConsG},  {'h', kConsN}, {'u', kConsD}, {'y', kConsL}, {'i', kConsM},  {';', kConsB}, {'n', kConsS},
            {'j', kConsNg}, {'l', kConsJ}, {'o', kConsC}, {'0', kConsK}, {'\'', kConsT}, {'p', kConsP}, {'m', kConsH}};
        const std::pair<char, uint8_t> vowels[] = {{'f', kVowA},  {'r', kVowAe}, {'6', kVowYa},  {'R', kVowYae},
                                                   {'t', kVowEo}, {'c', kVowE},  {'e', kVowYeo}, {'7', kVowYe},
                                                   {'v', kVowO},  {'4', kVowYo}, {'b', kVowU},   {'9', kVowU},
                                                   {'5', kVowYu}, {'g', kVowEu}, {'8', kVowUi},  {'d', kVowI}};
        // Finals use the same consonant numbers as initials. The kind alone tells them apart, so ㄱ
        // is an initial on 'k' and a final on 'x'.
        const std::pair<char, uint8_t> finals[] = {
            {'x', kConsG},  {'F', kConsGG}, {'s', kConsN},  {'S', kConsNH}, {'A', kConsD}, {'w', kConsL},
            {'D', kConsLG}, {'C', kConsLM}, {'V', kConsLH}, {'z', kConsM},  {'3', kConsB}, {'X', kConsBS},
            {'q', kConsS},  {'2', kConsSS}, {'a', kConsNg}, {'!', kConsJ},  {'Z', kConsC}, {'E', kConsK},
            {'W', kConsT},  {'Q', kConsP},  {'1', kConsH}};
        // The digit keys all carry jamo, so the digits move to other keys: 'M' gives 1, 'N' gives
        // 0 and '<' gives 2.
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

Jamo keyToJamo(int keyboard, KeyCode key, uint8_t shiftByte, uint16_t word) {
    if (shiftByte == kMouseShiftByte)
        return Jamo{};
    if (!isThreeSetKeyboard(keyboard))
        return twoSetJamo(keyboard, key, shiftByte);
    // The range check guards the table index for both three-set layouts. The scan code in the high
    // byte of the word keeps keypad keys out, so they type their own characters and not jamo.
    if (key < '!' || key > '~' || isKeypadScan(word >> 8))
        return Jamo{};
    if (keyboard == kKbdHangul3) {
        if (key == '`')
            return Jamo{};
        // The slash is the vowel ㅗ only right after a lone initial. After 'k' it gives 고, but
        // after 'k' and 'f', with 가 open, it stays a slash.
        if (key == '/') {
            // The automaton clears curCode whenever no syllable is open.
            JamoTriple open;
            if (g_inputMethod.curCode && splitSyllable(static_cast<TextCode>(g_inputMethod.curCode), open) &&
                open.initial && !open.medial)
                return Jamo{kJamoMedial, kVowO};
        }
        return builtinThreeSetLayout()[static_cast<std::size_t>(key - '!')];
    }
    return g_keyboardFiles.layout3[static_cast<std::size_t>(key - '!')];
}

bool splitSyllable(TextCode code, JamoTriple& out) {
    return splitSyllableCode(code, out);
}

namespace {

// Remembers the stages of the open syllable for Backspace. When the history is full the oldest
// stage is dropped, so a very long composition can no longer be undone to its first jamo.
void pushHistory(TextCode code) {
    InputMethodState& s = g_inputMethod;
    if (s.historySize == kHistoryDepth) {
        std::copy(s.history.begin() + 1, s.history.end(), s.history.begin());
        --s.historySize;
    }
    s.history[static_cast<std::size_t>(s.historySize++)] = code;
}

// A keyboard loaded from a file counts as old Hangul only when its file says so. The answer is
// passed on to the functions that combine and split jamo.
bool oldHangulOn(int keyboard) {
    return keyboard == kKbdHangulOld || (keyboard == kKbdHangul3File && g_keyboardFiles.oldHangul3);
}

// Places a single jamo in an otherwise empty syllable. A consonant of no fixed position counts as
// an initial here, while the default case takes finals, so callers must sort out breaks and keys
// without a jamo beforehand.
JamoTriple inSlot(Jamo j) {
    JamoTriple t;
    switch (j.kind) {
    case kJamoConsonant:
    case kJamoInitial:
        t.initial = j.number;
        break;
    case kJamoVowel:
    case kJamoMedial:
        t.medial = j.number;
        break;
    default:
        t.final = j.number;
        break;
    }
    return t;
}

// Finishes the open syllable and makes the new one pending: it starts with the history given.
int finishWithPending(TextCode next, std::initializer_list<TextCode> history) {
    // The current code is left alone, because it is the finished syllable returned now. The next
    // composeKey call delivers the pending one without reading a key.
    InputMethodState& s = g_inputMethod;
    s.hasPending = true;
    s.pendingCode = next;
    s.pendingState = kCompStarted;
    // From here on the history belongs to the new syllable; Backspace cannot reach back into the
    // finished one.
    s.historySize = 0;
    for (TextCode code : history)
        pushHistory(code);
    g_keyInput.compState = kCompEnded;
    return s.curCode;
}

// The single history entry means that a Backspace right after this jamo removes it entirely.
int startNewSyllable(Jamo j) {
    TextCode code = formSyllable(inSlot(j));
    return finishWithPending(code, {code});
}

// Callers must have checked that these parts form a syllable, since a zero code would be stored
// and would read as no open syllable.
int changeTo(const JamoTriple& t) {
    InputMethodState& s = g_inputMethod;
    TextCode code = formSyllable(t);
    s.curCode = code;
    pushHistory(code);
    g_keyInput.compState = kCompChanged;
    return s.curCode;
}

// A jamo typed while a syllable is open (the open syllable's parts are t).
int addJamo(int keyboard, Jamo j, const JamoTriple& t) {
    bool old = oldHangulOn(keyboard);
    bool consonant = j.kind == kJamoConsonant || j.kind == kJamoInitial;
    bool vowel = j.kind == kJamoVowel || j.kind == kJamoMedial;
    // The last filled part decides what may follow, so the final is tested first, then the medial,
    // and a lone initial is left for the end.
    if (t.final) {
        if (j.kind == kJamoConsonant || j.kind == kJamoFinal) {
            // A combined final must also fit the whole syllable. If either test fails the
            // consonant opens a new syllable.
            int c = combineFinals(keyboard, old, t.final, j.number);
            if (c && formSyllable({t.initial, t.medial, c}))
                return changeTo({t.initial, t.medial, c});
            return startNewSyllable(j);
        }
        // Only a vowel of a 2-set style keyboard may pull the final over. On a three-set keyboard
        // the final was typed as such and stays.
        if (j.kind != kJamoVowel)
            return startNewSyllable(j);
        // By default the whole final moves to the vowel: 각 and ㅏ become 가 and 가. When splitFinal
        // divides a compound final, the first part stays, so 닭 and ㅣ become 달 and 기.
        int stays = 0, moves = t.final;
        // On this keyboard a double final typed with one key moves as a whole, so 있 and ㅓ give 이
        // and 써. Typed as two ㅅ, the last consonant key is ㅅ, the test fails and splitFinal is
        // asked.
        bool typedWhole = keyboard == kKbdHangul2Doubles && (t.final == kConsGG || t.final == kConsSS) &&
                          g_inputMethod.lastConsonantKey == t.final;
        // The defaults are set again after a failed split, so that nothing depends on what
        // splitFinal left in its outputs.
        if (!typedWhole && !splitFinal(keyboard, old, t.final, stays, moves)) {
            stays = 0;
            moves = t.final;
        }
        TextCode lone = formSyllable({moves, 0, 0});
        TextCode next = formSyllable({moves, j.number, 0});
        if (!next || !lone) {
            next = formSyllable({0, j.number, 0});
            lone = 0;
        }
        TextCode kept = formSyllable({t.initial, t.medial, stays});
        if (!kept || !next)
            return startNewSyllable(j);
        // The shortened syllable must be in place before finishWithPending, which returns the
        // current code as the finished one.
        g_inputMethod.curCode = kept;
        // Both stages go into the new history, so Backspace after 각 and ㅏ first takes the second 가
        // back to ㄱ.
        if (lone)
            return finishWithPending(next, {lone, next});
        return finishWithPending(next, {next});
    }
    if (t.medial) {
        if (j.kind == kJamoConsonant) {
            // A consonant becomes the final only if it has a final form and fits the syllable.
            // While kana are typed through Hangul it never does, and each consonant opens a new
            // syllable.
            if (!g_inputMethod.kanaThroughHangul && finalFieldOf(j.number) >= 0 &&
                formSyllable({t.initial, t.medial, j.number}))
                return changeTo({t.initial, t.medial, j.number});
            return startNewSyllable(j);
        }
        if (vowel) {
            // Two vowels may merge, as ㅗ and ㅏ into ㅘ, and the initial is kept.
            int v = combineVowels(keyboard, old, t.medial, j.number);
            if (v && formSyllable({t.initial, v, 0}))
                return changeTo({t.initial, v, 0});
            return startNewSyllable(j);
        }
        // A three-set final closes the syllable; a three-set initial falls through and opens the
        // next one.
        if (j.kind == kJamoFinal && formSyllable({t.initial, t.medial, j.number}))
            return changeTo({t.initial, t.medial, j.number});
        return startNewSyllable(j);
    }
    // Only an initial.
    if (consonant) {
        // Two initials may merge into one, in which case the syllable still waits for its vowel.
        int c = combineInitials(keyboard, old, t.initial, j.number);
        if (c && formSyllable({c, 0, 0}))
            return changeTo({c, 0, 0});
        return startNewSyllable(j);
    }
    if (vowel && formSyllable({t.initial, j.number, 0}))
        return changeTo({t.initial, j.number, 0});
    return startNewSyllable(j);
}

// While a syllable is open these keys are returned at once as commands and are not queued behind
// it.
bool isTextCommandKey(KeyCode key) {
    return key == kKeyF9 || key == kKeyLeft || key == kKeyRight;
}

} // namespace

// Replaces single parts of the current syllable (mode 0) or of the pending one. A negative part is
// kept and 0 clears it, so (-1, -1, 0, 0) removes only the final of the current syllable. If the
// parts form no syllable, the code and the history stay as they were and the result is false.
bool setSyllable(int initial, int medial, int final, int mode) {
    InputMethodState& s = g_inputMethod;
    int& target = mode == 0 ? s.curCode : s.pendingCode;
    JamoTriple t;
    if (target)
        splitSyllable(static_cast<TextCode>(target), t);
    if (initial >= 0)
        t.initial = initial;
    if (medial >= 0)
        t.medial = medial;
    if (final >= 0)
        t.final = final;
    TextCode code = formSyllable(t);
    if (!code)
        return false;
    // The history still describes the former syllable, so it starts again for the pending one.
    if (mode == 1)
        s.historySize = 0;
    target = code;
    pushHistory(code);
    return true;
}

// Returns one code for each call, with compState telling the caller how to treat it. A key that
// ends a syllable yields two codes, so the second waits as pending for the next call.
int composeKey(int x, int y, int caretKind) {
    InputMethodState& s = g_inputMethod;
    int& state = g_keyInput.compState;
    // Must precede the reset below, which would wipe the history already prepared for the pending
    // syllable.
    if (s.hasPending) {
        s.hasPending = false;
        s.curCode = s.pendingCode;
        state = s.pendingState;
        return s.curCode;
    }
    // The open syllable survives only in these two states. The code here sets kCompStarted for a
    // new syllable but never kCompComposing, so the caller has to move the state on before the
    // next call.
    if (state != kCompComposing && state != kCompChanged) {
        s.historySize = 0;
        s.curCode = 0;
    }
    for (;;) {
        KeyCode key = getKey(x, y, caretKind);
        int keyboard = s.composeKeyboard;
        Jamo j = keyToJamo(keyboard, key, g_keyInput.shiftByte, g_keyInput.lastWord);
        bool composing = s.curCode != 0;
        if (j.kind == kJamoBreak) {
            if (composing) {
                state = kCompEnded;
                return s.curCode;
            }
            j = Jamo{}; // nothing to break off: the key stands for itself
        }
        TextCode started = j.kind != kJamoNone && !composing ? formSyllable(inSlot(j)) : 0;
        if (j.kind != kJamoNone && !composing && !started)
            j = Jamo{}; // a jamo that cannot stand alone without the old-Hangul table: the key itself
        if (j.kind == kJamoNone) {
            int code = key;
            if (j.number == ' ' && keyboard == kKbdHangulRomaja && isPrintableKey(key))
                code = ' ';
            else if (isPrintableKey(key))
                code = transformHangulChar(keyboard, key);
            // With nothing open the code goes straight out and compState keeps its value.
            if (!composing) {
                s.curCode = code;
                return s.curCode;
            }
            if (key == kKeyBackspace) {
                // The history ends with the code on display. After ㄱ, 가, 각 Backspace gives 가, then
                // ㄱ, and with one stage left it returns the Del command to remove the character
                // itself.
                if (s.historySize <= 1) {
                    s.historySize = 0;
                    s.curCode = kKeyDel;
                    state = kCompCommand;
                } else {
                    --s.historySize;
                    s.curCode = s.history[static_cast<std::size_t>(s.historySize - 1)];
                    state = kCompChanged;
                }
                return s.curCode;
            }
            if (isTextCommandKey(key)) {
                state = kCompCommand;
                s.curCode = key;
                return key;
            }
            s.hasPending = true;
            s.pendingCode = code;
            // The state is saved for the waiting key before it is overwritten to announce the
            // finished syllable.
            s.pendingState = state;
            state = kCompEnded;
            return s.curCode;
        }
        // Vowels do not change this value, so when a vowel arrives addJamo still sees which
        // consonant key came before it.
        if (j.kind == kJamoConsonant)
            s.lastConsonantKey = j.number;
        if (!composing) {
            s.historySize = 0;
            s.curCode = started;
            pushHistory(started);
            state = kCompStarted;
            return s.curCode;
        }
        JamoTriple open;
        // A current code that cannot be taken apart cannot be extended either, so the jamo opens
        // its own syllable.
        if (!splitSyllable(static_cast<TextCode>(s.curCode), open))
            return startNewSyllable(j);
        return addJamo(keyboard, j, open);
    }
}

// composeKey takes the keyboard and the kana switch from the shared state, so both are set before
// each call; another entry to it has to do the same.
int getHangulKey(int x, int y, int caretKind) {
    g_inputMethod.composeKeyboard = pairHangulKeyboard();
    g_inputMethod.kanaThroughHangul = false;
    return composeKey(x, y, caretKind);
}

} // namespace qel
