// Translation of keys into PC BIOS key words (scan code x 256 + character): the five words of a
// keysym (plain, Shift, Ctrl, Alt, Alt+Shift) and the choice among them by the modifier state.
// Pure data, shared by the X keyboard driver and the scripted keyboard of the tests.
#pragma once

#include <cstdint>

namespace qel {

// Modifier bits as the X server reports them in a key event's state.
enum KeyModifier : unsigned {
    kModShift = 1u << 0,
    kModCapsLock = 1u << 1,
    kModCtrl = 1u << 2,
    kModAlt = 1u << 3,   // Mod1
    kModSuper = 1u << 6, // Mod4, counted as Alt
};

// One entry per keycode. Words 0x64nn and 0x65nn are the front end's own codes for modified keys
// without characters; 0 means the combination gives no key.
struct KeyTransEntry {
    uint32_t keysym = 0;
    uint16_t plain = 0;
    uint16_t shift = 0;
    uint16_t ctrl = 0;
    uint16_t alt = 0;
    uint16_t altShift = 0;
};

// The entry of a key whose first keysym is keysym and whose Shift keysym (the second of its
// keycode) is shiftedKeysym.
KeyTransEntry buildKeyEntry(uint32_t keysym, uint32_t shiftedKeysym);
// The word for a key press with the given modifier state.
uint16_t chooseKeyWord(const KeyTransEntry& entry, unsigned modifiers);
// The PC shift byte for a modifier state (which Shift key is down is not known here: left).
uint8_t pcShiftByteOf(unsigned modifiers);

// Keysyms that only modify other keys: pressing them alone gives no key.
bool isModifierKeysym(uint32_t keysym);
// The Shift keysym of a key on a US keyboard ('1' gives '!', 'a' gives 'A'); the keysym itself
// when it has none.
uint32_t usShiftedKeysym(uint32_t keysym);

} // namespace qel
