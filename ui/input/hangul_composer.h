// One Hangul composer: the syllable being built from jamo keys, its history for BackSpace and the
// result that waits for the next step. It is a plain value, so any number of callers can compose
// at once, each with its own; the editor's input method holds one in g_inputMethod.
//
// Each step takes the composition state the caller left (kCompComposing or kCompChanged while a
// syllable stays open, anything else starts afresh) and gives a code and the new state:
//   kCompStarted  code is a new open syllable (or lone jamo)
//   kCompChanged  code replaces the open syllable (a jamo joined it, or BackSpace took one off)
//   kCompEnded    code is the committed syllable; what the key started waits as the pending step
//   kCompCommand  a command key (BackSpace on the last jamo gives kKeyDel) while composing
//   the key's own state (kCompFinished or kCompCommand) for a key typed with no syllable open
#pragma once

#include "base/text_code.h"
#include "gfx/key_code.h"
#include "ui/input/hangul_jamo.h"

#include <array>
#include <cstdint>

namespace qel {

inline constexpr int kHistoryDepth = 16;

// A keystroke as the composer reads it: the key, the shift byte and the keyboard word (its high
// byte is the scan code; keypad keys never type jamo), and the state the key reader gave it
// (kCompFinished for a character, kCompCommand for a command; -1 decides by the key).
struct ComposerKey {
    KeyCode key = 0;
    uint8_t shiftByte = 0;
    uint16_t word = 0;
    int readState = -1;
};

struct ComposerStep {
    int code = 0;
    int state = 0;
};

class HangulComposer {
public:
    // The layout to read keys with (a Hangul keyboard) and whether the syllables become kana (a
    // consonant after a vowel then never becomes a final).
    void setKeyboard(int keyboard, bool kanaThroughHangul = false) {
        m_keyboard = keyboard;
        m_kanaThroughHangul = kanaThroughHangul;
    }
    int keyboard() const { return m_keyboard; }

    // Whether a step waits that needs no key (the start of the next syllable after kCompEnded).
    bool hasPending() const { return m_hasPending; }
    // That step; call it only while hasPending().
    ComposerStep takePending();
    // One key, given the state the caller left after the last step; a key without jamo that ends
    // an open syllable comes back as the pending step, with the key's own state.
    ComposerStep feed(int state, const ComposerKey& key);

    // The open syllable or the last result (a code or a key); 0 when nothing was composed.
    int current() const { return m_current; }
    // Forgets the open syllable, its history and any pending step.
    void clear();

    // Rebuilds the open syllable (mode 0) or the pending one (mode 1, which also empties the
    // history; mode 2 keeps it) with the given parts replaced (-1 keeps a part) and pushes it on
    // the history; false when the triple cannot be formed.
    bool setSyllable(int initial, int medial, int final, int mode);

private:
    void pushHistory(TextCode code);
    ComposerStep finishWithPending(TextCode next, std::initializer_list<TextCode> history);
    ComposerStep startNewSyllable(Jamo j);
    ComposerStep changeTo(const JamoTriple& t);
    ComposerStep addJamo(Jamo j, const JamoTriple& open);

    int m_keyboard = 0;
    bool m_kanaThroughHangul = false;
    int m_current = 0;
    std::array<TextCode, kHistoryDepth> m_history{};
    int m_historySize = 0;
    bool m_hasPending = false;
    int m_pendingCode = 0;
    int m_pendingState = 0;
    int m_lastConsonantKey = 0; // the consonant the last consonant key gave (the 2-set #2 rule)
};

} // namespace qel
