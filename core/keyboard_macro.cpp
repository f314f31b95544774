/*
 * Holds the macro slots and switches the mode that key input follows. Playing and recording are
 * only set up here: a slot becomes current at position 0 and the mode changes, but no key is read
 * or sent. The dialogs are reached through hooks, and stopMacro, installed by resetMacroState,
 * brings the mode back to idle.
 */
#include "core/keyboard_macro.h"

#include "base/error_state.h"
#include "core/error_report.h"
#include "core/status_line_hooks.h"

#include <algorithm>

namespace qel {

MacroState g_macros;

namespace {

int answerNotAvailable(int) {
    reportCmdNotAvailable();
    return -1;
}

bool noAddonRuns() {
    return false;
}

// Also applied where a hook is called, since g_macros starts with null hooks until resetMacroState
// or setMacroDlgHooks has run.
MacroDlgHooks withDefaults(MacroDlgHooks hooks) {
    if (!hooks.pickSlot)
        hooks.pickSlot = answerNotAvailable;
    if (!hooks.askRepeatCount)
        hooks.askRepeatCount = answerNotAvailable;
    if (!hooks.addonRunning)
        hooks.addonRunning = noAddonRuns;
    return hooks;
}

} // namespace

// Drops hooks set earlier, so setMacroDlgHooks has to come after it.
void resetMacroState() {
    g_macros = MacroState{};
    g_macros.hooks = withDefaults({});
    setMacroStopHook(stopMacro);
}

void setMacroDlgHooks(const MacroDlgHooks& hooks) {
    g_macros.hooks = withDefaults(hooks);
}

void startMacroPlay(MacroRec& record) {
    // An empty slot changes nothing: made current, it would take the keys that key input is
    // collecting for the last word.
    if (record.count == 0)
        return;
    MacroState& m = g_macros;
    m.current = &record;
    m.position = 0;
    m.repeatsDone = 0;
    m.mode = kMacroPlaying;
    redrawStatusLine();
}

int pickMacroDlg(int mode) {
    MacroState& m = g_macros;
    m.mode = kMacroInDialog;
    int slot = withDefaults(m.hooks).pickSlot(mode);
    // Idle follows whatever mode came before; a caller that goes on sets its own mode.
    m.mode = kMacroIdle;
    return slot >= 0 && slot < kMacroSlotCount ? slot : -1;
}

void macroCmd(int which) {
    MacroState& m = g_macros;
    if (which == 0) {
        if (m.mode != kMacroIdle && m.mode != kMacroCollecting) {
            m.mode = kMacroIdle;
            return;
        }
        int slot = pickMacroDlg(0);
        if (slot < 0)
            return;
        MacroRec& record = m.slots[static_cast<std::size_t>(slot)];
        // Emptied before recording; the name stays.
        record.count = 0;
        m.current = &record;
        m.position = 0;
        m.mode = kMacroRecording;
        m.changed = true;
        return;
    }
    int slot = pickMacroDlg(1);
    if (slot < 0)
        return;
    int count = withDefaults(m.hooks).askRepeatCount(m.lastRepeatCount);
    if (count < 1)
        return;
    count = std::min(count, kMaxMacroRepeat);
    // The limited count is kept: an answer of 9000 becomes 5000 here and in the next prompt.
    m.lastRepeatCount = count;
    m.repeatCount = count;
    startMacroPlay(m.slots[static_cast<std::size_t>(slot)]);
}

void playMacroSlot(int key) {
    MacroState& m = g_macros;
    // Key 376 gives slot 0 and 386 slot 10; 387 gives 11 and is ignored.
    int slot = key - kFirstMacroSlotKey;
    if (slot < 0 || slot >= kMacroSlotCount || withDefaults(m.hooks).addonRunning())
        return;
    m.repeatCount = 1;
    startMacroPlay(m.slots[static_cast<std::size_t>(slot)]);
}

void stopMacro(bool cancelled) {
    MacroState& m = g_macros;
    // Without cancelled, the dialog and collecting modes are left as they are.
    if (cancelled || m.mode == kMacroPlaying || m.mode == kMacroRecording) {
        m.mode = kMacroIdle;
        redrawStatusLine();
    }
}

} // namespace qel
