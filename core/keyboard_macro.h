// Keyboard macros: the record of up to 100 keys, the eleven macro slots played with Alt+1 ... Alt+0
// and Alt+-, and the playback and recording state that key input (ui/key_input.h) drives while it
// reads keys. The dialogs that pick a slot and ask a repeat count plug in through MacroDlgHooks.
#pragma once

#include <array>
#include <cstdint>

namespace qel {

inline constexpr int kMacroMaxKeys = 100;
inline constexpr int kMacroSlotCount = 11;
inline constexpr int kMacroNameSize = 24;
inline constexpr int kFirstMacroSlotKey = 376; // Alt+1; Alt+- (386) is slot 10
inline constexpr int kMaxMacroRepeat = 5000;

struct MacroRec {
    std::array<char, kMacroNameSize> name{};
    std::array<uint16_t, kMacroMaxKeys> keys{}; // KeyCodes, or BIOS words in the last-input buffer
    std::array<uint8_t, kMacroMaxKeys> shiftBytes{};
    int16_t count = 0; // 0: empty
};

enum MacroMode : int {
    kMacroIdle = 0,
    kMacroPlaying = 1,
    kMacroRecording = 2,
    kMacroCollecting = 3, // key input collects the last word's keys for Hangul/English retyping
    kMacroInDialog = 4,   // a macro dialog runs: the macro keys pass through to it
};

// The list that picks a slot (mode 0 define, 1 repeat; it may edit the slot's name in mode 0) and
// the prompt for a repeat count, which app/'s wiring fills in. Each answers -1 for Esc; unset, they
// report that the command is not available and answer -1. addonRunning tells whether an add-on
// module runs (unset: none does).
struct MacroDlgHooks {
    int (*pickSlot)(int mode) = nullptr;
    int (*askRepeatCount)(int defaultCount) = nullptr;
    bool (*addonRunning)() = nullptr;
};

struct MacroState {
    std::array<MacroRec, kMacroSlotCount> slots{};
    bool changed = false; // the exit procedure writes the macro file when set
    int mode = kMacroIdle;
    MacroRec* current = nullptr; // being played or recorded, or the last-input buffer
    int position = 0;
    int repeatCount = 1;
    int repeatsDone = 0;
    int lastRepeatCount = 1; // default of the repeat prompt
    MacroDlgHooks hooks;
};

extern MacroState g_macros;

void resetMacroState();
// Null members restore the defaults.
void setMacroDlgHooks(const MacroDlgHooks& hooks);

// Makes the record current at position 0 and, when it holds keys, starts playing it.
void startMacroPlay(MacroRec& record);
// Runs the slot list (the state is "in a dialog" meanwhile); the slot or -1.
int pickMacroDlg(int mode);
// 0 (Alt+B): stops a running macro or dialog, else picks a slot and records into it.
// 1 (Alt+Z): picks a slot and a repeat count and plays it.
void macroCmd(int which);
// A macro key 376-386 plays its slot once; nothing while an add-on module runs.
void playMacroSlot(int key);
// Ends playing or recording; with `cancelled` the state becomes idle in any case. This is what the
// error reporter calls after every report.
void stopMacro(bool cancelled);

} // namespace qel
