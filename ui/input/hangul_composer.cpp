// The composition automaton: one syllable at a time from the jamo of the keys.
#include "ui/input/hangul_composer.h"

#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/input/keyboard_files.h"

#include <algorithm>

namespace qel {

namespace {

bool oldHangulOn(int keyboard) {
    return keyboard == kKbdHangulOld || (keyboard == kKbdHangul3File && g_keyboardFiles.oldHangul3);
}

bool isTextCommandKey(KeyCode key) {
    return key == kKeyF9 || key == kKeyLeft || key == kKeyRight;
}

} // namespace

void HangulComposer::pushHistory(TextCode code) {
    // When full, the oldest entry is dropped, so Backspace can step back through at most
    // kHistoryDepth - 1 earlier forms before it deletes the syllable.
    if (m_historySize == kHistoryDepth) {
        std::copy(m_history.begin() + 1, m_history.end(), m_history.begin());
        --m_historySize;
    }
    m_history[static_cast<std::size_t>(m_historySize++)] = code;
}

void HangulComposer::clear() {
    m_hasPending = false;
    m_current = 0;
    m_historySize = 0;
}

// Finishes the open syllable and makes the new one pending: it starts with the history given.
ComposerStep HangulComposer::finishWithPending(TextCode next, std::initializer_list<TextCode> history) {
    // m_current is left alone, because it is the finished syllable being returned; takePending
    // moves the pending code into its place on the next call.
    m_hasPending = true;
    m_pendingCode = next;
    m_pendingState = kCompStarted;
    // From here on the history belongs to the new syllable, though the old one is only now being
    // returned.
    m_historySize = 0;
    for (TextCode code : history)
        pushHistory(code);
    return {m_current, kCompEnded};
}

ComposerStep HangulComposer::startNewSyllable(Jamo j) {
    // The one history entry means that the first Backspace removes this jamo altogether.
    TextCode code = formSyllable(jamoInSlot(j));
    return finishWithPending(code, {code});
}

ComposerStep HangulComposer::changeTo(const JamoTriple& t) {
    TextCode code = formSyllable(t);
    m_current = code;
    // Each change is recorded, so one Backspace undoes one key.
    pushHistory(code);
    return {m_current, kCompChanged};
}

// A jamo typed while a syllable is open (the open syllable's parts are t).
ComposerStep HangulComposer::addJamo(Jamo j, const JamoTriple& t) {
    int keyboard = m_keyboard;
    bool old = oldHangulOn(keyboard);
    bool consonant = j.kind == kJamoConsonant || j.kind == kJamoInitial;
    bool vowel = j.kind == kJamoVowel || j.kind == kJamoMedial;
    // The last filled part decides what the new jamo can do: first join it, else fill the next
    // part, else end this syllable and start another.
    if (t.final) {
        if (j.kind == kJamoConsonant || j.kind == kJamoFinal) {
            // A result of 0 means that the two finals do not combine.
            int c = combineFinals(keyboard, old, t.final, j.number);
            if (c && formSyllable({t.initial, t.medial, c}))
                return changeTo({t.initial, t.medial, c});
            return startNewSyllable(j);
        }
        // Only a two-set vowel takes the final away with it; a three-set medial leaves it, as that
        // final was typed on a key for finals.
        if (j.kind != kJamoVowel)
            return startNewSyllable(j);
        // By default the whole final moves: 각 and then ㅏ ends 가 and makes 가 pending. When
        // splitFinal divides the final, the first part stays behind, as with ㄹ in 닭, and only the
        // second moves.
        int stays = 0, moves = t.final;
        // A double final typed with one key moves whole: 있 and ㅓ become 이 and 써. If it was typed
        // as two ㅅ keys, the last consonant differs from the final and splitFinal is asked.
        bool typedWhole = keyboard == kKbdHangul2Doubles && (t.final == kConsGG || t.final == kConsSS) &&
                          m_lastConsonantKey == t.final;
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
        // Must come before finishWithPending, which returns m_current as the finished syllable.
        m_current = kept;
        // The consonant alone goes into the history first, so Backspace on the new 가 gives ㄱ
        // before deleting it.
        if (lone)
            return finishWithPending(next, {lone, next});
        return finishWithPending(next, {next});
    }
    if (t.medial) {
        if (j.kind == kJamoConsonant) {
            // A negative field marks a consonant that cannot be a final, such as ㄸ; it starts a
            // new syllable. With m_kanaThroughHangul no consonant of this kind becomes a final.
            if (!m_kanaThroughHangul && finalFieldOf(j.number) >= 0 && formSyllable({t.initial, t.medial, j.number}))
                return changeTo({t.initial, t.medial, j.number});
            return startNewSyllable(j);
        }
        if (vowel) {
            // For example ㅗ and ㅏ join into ㅘ; a pair that gives 0 starts a new syllable with the
            // second vowel.
            int v = combineVowels(keyboard, old, t.medial, j.number);
            if (v && formSyllable({t.initial, v, 0}))
                return changeTo({t.initial, v, 0});
            return startNewSyllable(j);
        }
        if (j.kind == kJamoFinal && formSyllable({t.initial, t.medial, j.number}))
            return changeTo({t.initial, t.medial, j.number});
        return startNewSyllable(j);
    }
    // Only an initial.
    if (consonant) {
        int c = combineInitials(keyboard, old, t.initial, j.number);
        if (c && formSyllable({c, 0, 0}))
            return changeTo({c, 0, 0});
        return startNewSyllable(j);
    }
    if (vowel && formSyllable({t.initial, j.number, 0}))
        return changeTo({t.initial, j.number, 0});
    return startNewSyllable(j);
}

bool HangulComposer::setSyllable(int initial, int medial, int final, int mode) {
    // Mode 0 edits the open syllable, every other mode the pending one; a target of 0 is built up
    // from empty parts.
    int& target = mode == 0 ? m_current : m_pendingCode;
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
    // Returns before anything is stored, so a refused combination leaves the code and the history
    // intact.
    if (!code)
        return false;
    if (mode == 1)
        m_historySize = 0;
    target = code;
    pushHistory(code);
    return true;
}

ComposerStep HangulComposer::takePending() {
    m_hasPending = false;
    // The history is not cleared here, since finishWithPending has already filled it for this
    // syllable.
    m_current = m_pendingCode;
    return {m_current, m_pendingState};
}

ComposerStep HangulComposer::feed(int state, const ComposerKey& in) {
    // Only these two states carry the open syllable over to this key. Any other, kCompStarted
    // included, drops it, so the state must have moved on before the next key if the syllable is
    // to grow.
    if (state != kCompComposing && state != kCompChanged) {
        m_historySize = 0;
        m_current = 0;
    }
    KeyCode key = in.key;
    // A negative read state means that none was supplied, and the key itself decides.
    int read = in.readState >= 0 ? in.readState : isPrintableKey(key) ? kCompFinished : kCompCommand;
    int keyboard = m_keyboard;
    Jamo j = keyToJamo(keyboard, key, in.shiftByte, in.word, m_current);
    bool composing = m_current != 0;
    if (j.kind == kJamoBreak) {
        if (composing)
            return {m_current, kCompEnded};
        j = Jamo{}; // nothing to break off: the key stands for itself
    }
    TextCode started = j.kind != kJamoNone && !composing ? formSyllable(jamoInSlot(j)) : 0;
    if (j.kind != kJamoNone && !composing && !started)
        j = Jamo{}; // a jamo that cannot stand alone without the old-Hangul table: the key itself
    if (j.kind == kJamoNone) {
        int code = key;
        if (j.number == ' ' && keyboard == kKbdHangulRomaja && isPrintableKey(key))
            code = ' ';
        else if (isPrintableKey(key))
            code = transformHangulChar(keyboard, key);
        if (!composing) {
            m_current = code;
            return {m_current, read};
        }
        if (key == kKeyBackspace) {
            // After ㄱ, 가, 각 the history holds three forms: Backspace gives 가, then ㄱ, and a third
            // one, with a single form left, returns kKeyDel as a command.
            if (m_historySize <= 1) {
                m_historySize = 0;
                m_current = kKeyDel;
                return {m_current, kCompCommand};
            }
            --m_historySize;
            m_current = m_history[static_cast<std::size_t>(m_historySize - 1)];
            return {m_current, kCompChanged};
        }
        // These keys are returned at once as commands, instead of waiting behind a kCompEnded.
        if (isTextCommandKey(key)) {
            m_current = key;
            return {key, kCompCommand};
        }
        // The syllable is returned first; the key that ended it follows on the next call through
        // takePending.
        m_hasPending = true;
        m_pendingCode = code;
        m_pendingState = read;
        return {m_current, kCompEnded};
    }
    // Kept for addJamo, which compares it with the final to see whether a double consonant came
    // from one key.
    if (j.kind == kJamoConsonant)
        m_lastConsonantKey = j.number;
    if (!composing) {
        m_historySize = 0;
        m_current = started;
        pushHistory(started);
        return {m_current, kCompStarted};
    }
    JamoTriple open;
    // An open code that has no jamo parts cannot grow, so it ends as it is and the jamo starts
    // afresh.
    if (!splitSyllable(static_cast<TextCode>(m_current), open))
        return startNewSyllable(j);
    return addJamo(j, open);
}

} // namespace qel
