// Translation of keys into PC BIOS key words (scan code x 256 + character): the five words of a
// keysym (plain, Shift, Ctrl, Alt, Alt+Shift) and the choice among them by the modifier state.
// Pure data, shared by the X keyboard driver and, as its layout, the scripted keyboard of the tests.
#pragma once

#include "gfx/key_code.h"

#include <cstdint>

namespace qel {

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

// Keysyms that only modify other keys: pressing them alone gives no key.
bool isModifierKeysym(uint32_t keysym);
// The Shift keysym of a key on a US keyboard ('1' gives '!', 'a' gives 'A'); the keysym itself
// when it has none.
uint32_t usShiftedKeysym(uint32_t keysym);

// A US keyboard, the layout of the scripted keyboard: the word of a key with a modifier state, and
// the key that types an ASCII character ('\n' and '\r' Return, '\t' Tab, '\b' BackSpace, '\x1b'
// Esc, capitals and shifted symbols with Shift).
uint16_t usKeyWord(uint32_t keysym, unsigned modifiers);
void usKeyOfChar(char ch, uint32_t* keysym, unsigned* modifiers);

} // namespace qel
