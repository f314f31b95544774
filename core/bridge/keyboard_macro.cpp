/*
 * Translates stored keyboard words into key codes and names, edits a macro's key list, and moves
 * the shared g_macros between idle, recording and playing. A command picks a slot through a dialog
 * hook, then sets current, position and mode for key input to act on; no key is fed from here.
 * Playing goes through startMacroPlay, which relies on its caller having set repeatCount. Hooks
 * pass through withDefaults at each use, so an unset one is never called as null.
 */
#include "core/bridge/keyboard_macro.h"

#include "base/error_state.h"
#include "core/bridge/error_report.h"
#include "core/bridge/status_line_hooks.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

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

// Fills only the null members, so a caller may install some hooks and leave the rest to the
// fallbacks.
MacroDlgHooks withDefaults(MacroDlgHooks hooks) {
    if (!hooks.pickSlot)
        hooks.pickSlot = answerNotAvailable;
    if (!hooks.askRepeatCount)
        hooks.askRepeatCount = answerNotAvailable;
    if (!hooks.addonRunning)
        hooks.addonRunning = noAddonRuns;
    return hooks;
}

// KeyNameTable: key codes with the names the macro editor shows, searched in order.
inline constexpr std::size_t kKeyNameSize = 6;

struct KeyName {
    KeyCode code = 0;
    std::array<char, kKeyNameSize + 1> text{};
};

struct KeyNameTable {
    std::array<KeyName, 320> entries{};
    std::size_t count = 0;

    // Cuts the name at 6 characters; the seventh byte of the text stays 0 and ends it. The table
    // is built at compile time, so running past its 320 entries would fail the build.
    constexpr void add(KeyCode code, std::string_view name) {
        KeyName& entry = entries[count++];
        entry.code = code;
        for (std::size_t i = 0; i < name.size() && i < kKeyNameSize; ++i)
            entry.text[i] = name[i];
    }
    constexpr void addRun(KeyCode first, std::initializer_list<std::string_view> names) {
        for (std::string_view name : names)
            add(first++, name);
    }
    // A prefix and one letter or digit per code, from `first` on.
    constexpr void addLetters(KeyCode first, std::string_view prefix, std::string_view letters) {
        for (char letter : letters) {
            std::array<char, kKeyNameSize + 1> name{};
            std::size_t n = 0;
            for (char c : prefix)
                name[n++] = c;
            name[n++] = letter;
            add(first++, std::string_view(name.data(), n));
        }
    }
};

// The mouse keys in the order of their codes: button-1 press and release, button-3 press and
// release, motion, and the drags with button 1 and button 3.
constexpr void addMouseNames(KeyNameTable& t, KeyCode first) {
    t.addRun(first, {"MMSG", "LBREL", "RBTN", "RBREL", "MMOVED", "LM_DRG", "RM_DRG"});
}

consteval KeyNameTable makeKeyNameTable() {
    KeyNameTable t;
    // Ctrl+letters, but for the four that are keys of their own.
    for (KeyCode code = 1; code <= 26; ++code)
        if (code != 8 && code != 9 && code != 10 && code != 13)
            t.addLetters(code, "^", std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ").substr(code - 1, 1));
    t.add(8, "BS");
    t.add(9, "Tab");
    t.add(10, "^Ent");
    t.add(13, "Enter");
    t.add(27, "Esc");
    t.add(31, "^Min");
    t.add(127, "^BS");
    // Alt+letters by the keyboard rows their scan codes follow.
    t.addLetters(272, "@", "QWERTYUIOP");
    t.addLetters(286, "@", "ASDFGHJKL");
    t.addLetters(300, "@", "ZXCVBNM");
    t.addRun(kKeyAlt1, {"@1", "@2", "@3", "@4", "@5", "@6", "@7", "@8", "@9", "@0", "@Min"});
    t.add(kKeyHome, "Home");
    t.add(kKeyEnd, "End");
    t.add(kKeyPgUp, "PgUp");
    t.add(kKeyPgDn, "PgDn");
    t.add(kKeyLeft, "Left");
    t.add(kKeyRight, "Right");
    t.add(kKeyUp, "Up");
    t.add(kKeyDown, "Down");
    t.add(kKeyIns, "Ins");
    t.add(kKeyDel, "Del");
    t.addRun(315, {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"});
    t.addRun(340, {"~F1", "~F2", "~F3", "~F4", "~F5", "~F6", "~F7", "~F8", "~F9", "~F10"});
    t.addRun(350, {"^F1", "^F2", "^F3", "^F4", "^F5", "^F6", "^F7", "^F8", "^F9", "^F10"});
    t.addRun(360, {"@F1", "@F2", "@F3", "@F4", "@F5", "@F6", "@F7", "@F8", "@F9", "@F10"});
    t.add(kKeyAltEquals, "@Equ");
    t.add(kKeyShiftTab, "~Tab");
    // The front end's Shift, Ctrl and Alt forms of the keys without characters (512 + n).
    t.addRun(513, {"~Esc", "~Spc", "~Hom", "~Up", "~PgUp", "~GMin", "~Left", "~Num5", "~Right", "~GPlus", "~End",
                   "~Down", "~PgDn", "~Ins", "~Del"});
    t.addRun(545, {"^Esc", "^Space", "^Home", "^Up", "^PgUp", "^GMin", "^Left", "^Num5", "^Right", "^GPlus", "^End",
                   "^Down", "^PgDn", "^Ins", "^Del"});
    t.addRun(577, {"@Esc", "@Space", "@Home", "@Up", "@PgUp", "@GMin", "@Left", "@Num5", "@Right", "@GPlus", "@End",
                   "@Down", "@PgDn", "@Ins", "@Del"});
    t.add(608, "cLBKT");
    // Ctrl+digits are 768 + their scan codes (2 for 1 ... 11 for 0). They come before the older
    // mouse names of 768-774, which only the first two keep.
    t.addRun(770, {"^1", "^2", "^3", "^4", "^5", "^6", "^7", "^8", "^9", "^0"});
    addMouseNames(t, 768);
    // Alt+Shift+letters, 768 + the letter's scan code.
    t.addLetters(784, "@~", "QWERTYUIOP");
    t.addLetters(798, "@~", "ASDFGHJKL");
    t.addLetters(812, "@~", "ZXCVBNM");
    addMouseNames(t, kKeyMousePress);
    return t;
}

constexpr KeyNameTable kKeyNameTable = makeKeyNameTable();

} // namespace

// The zero low byte has to be tested first: 0x6800 has no character and gives 256 + 104 = 360
// (@F1), though it lies above 0x6400. 0x1E61 gives 0x61, and 0x6401 gives 0x201 = 513 (~Esc).
KeyCode keyWordToCode(uint16_t word) {
    if ((word & 0xFF) == 0)
        return 256 + (word >> 8);
    if (word < 0x6400)
        return word & 0xFF;
    return word - 0x6200;
}

KeyCode storedKeyCode(uint16_t word, uint8_t shiftByte) {
    // A mouse code must skip the conversion: 768 is 0x0300, whose low byte is 0, and would come
    // out as 259.
    return shiftByte == kMouseShiftByte ? word : keyWordToCode(word);
}

const char* keyNameOf(KeyCode code) {
    // Stops at count because the unfilled entries hold code 0 and an empty text.
    for (std::size_t i = 0; i < kKeyNameTable.count; ++i)
        if (kKeyNameTable.entries[i].code == code)
            return kKeyNameTable.entries[i].text.data();
    return nullptr;
}

void setMacroName(MacroRec& macro, std::string_view name) {
    // Clearing first leaves zeros behind a shorter name, but it also means the given view must not
    // point into this same field.
    macro.name.fill(0);
    std::size_t n = 0;
    while (n < name.size() && name[n]) {
        const std::size_t step = static_cast<unsigned char>(name[n]) >= 0x80 ? 2 : 1;
        // One byte is kept for the closing 0: with 22 bytes taken, a two-byte character would make
        // 24 and ends the copy. The second test drops a lead byte whose partner is missing.
        if (n + step >= macro.name.size() || n + step > name.size())
            break;
        n += step;
    }
    std::copy_n(name.begin(), n, macro.name.begin());
}

void insMacroKey(MacroRec& macro, int n) {
    if (n < 0 || n >= kMacroMaxKeys)
        return;
    const auto at = static_cast<std::size_t>(n);
    // Copies from the back so that no key is overwritten before it has moved. In a full macro with
    // n = 98, key 98 goes to 99, the old key 99 falls out and the count stays 100.
    std::copy_backward(macro.keys.begin() + n, macro.keys.end() - 1, macro.keys.end());
    std::copy_backward(macro.shiftBytes.begin() + n, macro.shiftBytes.end() - 1, macro.shiftBytes.end());
    macro.keys[at] = 0;
    macro.shiftBytes[at] = 0;
    if (macro.count < kMacroMaxKeys)
        ++macro.count;
}

void delMacroKey(MacroRec& macro, int n) {
    if (n < 0 || n >= macro.count)
        return;
    // Shift bytes move in step with their keys, since storedKeyCode needs the pair. The freed last
    // place is zeroed.
    std::copy(macro.keys.begin() + n + 1, macro.keys.end(), macro.keys.begin() + n);
    std::copy(macro.shiftBytes.begin() + n + 1, macro.shiftBytes.end(), macro.shiftBytes.begin() + n);
    macro.keys.back() = 0;
    macro.shiftBytes.back() = 0;
    --macro.count;
}

// Leaves the count alone, so a key added to the list needs insMacroKey to make its place first.
void setMacroKey(MacroRec& macro, int n, uint16_t word, uint8_t shiftByte) {
    if (n < 0 || n >= kMacroMaxKeys)
        return;
    macro.keys[static_cast<std::size_t>(n)] = word;
    macro.shiftBytes[static_cast<std::size_t>(n)] = shiftByte;
}

void resetMacroState() {
    g_macros = MacroState{};
    // The fresh state has null hooks and no current record; installed dialogs are lost and must be
    // set again after a reset.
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
    // Only a pointer is kept, so the record must outlive the playing.
    m.current = &record;
    m.position = 0;
    m.repeatsDone = 0;
    m.mode = kMacroPlaying;
    redrawStatusLine();
}

int pickMacroDlg(int mode) {
    MacroState& m = g_macros;
    // The earlier mode is not restored afterwards: the state is idle whether a slot was picked or
    // not, and the caller sets what follows.
    m.mode = kMacroInDialog;
    int slot = withDefaults(m.hooks).pickSlot(mode);
    m.mode = kMacroIdle;
    return slot >= 0 && slot < kMacroSlotCount ? slot : -1;
}

void macroCmd(int which) {
    MacroState& m = g_macros;
    if (which == 0) {
        // Collecting is only key input's own bookkeeping, so it does not count as something to
        // stop and the command goes on to the slot list.
        if (m.mode != kMacroIdle && m.mode != kMacroCollecting) {
            m.mode = kMacroIdle;
            return;
        }
        int slot = pickMacroDlg(0);
        if (slot < 0)
            return;
        MacroRec& record = m.slots[static_cast<std::size_t>(slot)];
        // The old keys are given up as soon as the slot is picked, before a new one arrives; the
        // name stays.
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
    // Covers both Esc (-1) and a count of 0; the last count is then kept.
    if (count < 1)
        return;
    count = std::min(count, kMaxMacroRepeat);
    // Stored after the cap, so an answer of 9000 plays 5000 times and 5000 is the next default.
    m.lastRepeatCount = count;
    m.repeatCount = count;
    startMacroPlay(m.slots[static_cast<std::size_t>(slot)]);
}

void playMacroSlot(int key) {
    MacroState& m = g_macros;
    // Key 376 gives slot 0 and 386 slot 10; keys outside that range are ignored.
    int slot = key - kFirstMacroSlotKey;
    if (slot < 0 || slot >= kMacroSlotCount || withDefaults(m.hooks).addonRunning())
        return;
    // lastRepeatCount is left as it was, so playing by key does not alter the prompt's default.
    m.repeatCount = 1;
    startMacroPlay(m.slots[static_cast<std::size_t>(slot)]);
}

void stopMacro(bool cancelled) {
    MacroState& m = g_macros;
    // Without `cancelled`, collecting and an open dialog keep their mode.
    if (cancelled || m.mode == kMacroPlaying || m.mode == kMacroRecording) {
        m.mode = kMacroIdle;
        redrawStatusLine();
    }
}

} // namespace qel
