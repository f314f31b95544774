// Keyboard macros: the record of up to 100 keys, the eleven macro slots played with Alt+1 ... Alt+0
// and Alt+-, and the playback and recording state that key input (ui/input/key_input.h) drives while it
// reads keys. The dialogs that pick a slot and ask a repeat count plug in through MacroDlgHooks.
// Also the key names and key-list edits of the macro editor, with what it keeps between openings.
#pragma once

#include "gfx/key_code.h"

#include <array>
#include <cstdint>
#include <string_view>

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

// What the macro editor keeps for the program's run: the slot it shows and its clipboard of one
// whole macro.
struct MacroEditorMemory {
    int slot = 0;
    MacroRec clipboard;
    bool clipboardFull = false;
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
    MacroEditorMemory editor;
};

// One per program: the keyboard macros are the user's, recorded and played on whatever screen has the keys.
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

// The key code of a stored keyboard word: a word without a character is 256 + its scan code, a
// word below 0x6400 its character, and the front end's modified keys (0x64nn and up) 512 and up.
KeyCode keyWordToCode(uint16_t word);
// The code a stored key stands for: mouse keys are stored as their codes with the mouse's shift
// byte, everything else as a keyboard word.
KeyCode storedKeyCode(uint16_t word, uint8_t shiftByte);
// The short name (at most 6 characters) the macro editor shows for a key code, or null.
const char* keyNameOf(KeyCode code);

// Replaces the macro's name (Johab bytes), cut to its field without splitting a two-byte character.
void setMacroName(MacroRec& macro, std::string_view name);

// Key-list edits of one macro. insMacroKey makes room at n (the keys from n move up one place;
// with 100 keys the last is dropped, otherwise the count grows); delMacroKey removes the key at n
// when there is one; setMacroKey stores a key at n (0-99).
void insMacroKey(MacroRec& macro, int n);
void delMacroKey(MacroRec& macro, int n);
void setMacroKey(MacroRec& macro, int n, uint16_t word, uint8_t shiftByte);

} // namespace qel
