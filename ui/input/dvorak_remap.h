// The standard (ANSI) Dvorak layout by key position: the character a Dvorak keyboard gives at the
// place of a US key, and the remapping of the keyboard driver's BIOS words while either keyboard of
// the toggle pair is the Dvorak one.
#pragma once

#include <cstdint>

namespace qel {

// The Dvorak character at the position of the US character c ('!'..'~'); other values unchanged.
char dvorakCharAt(char c);

// Remaps one BIOS word by key position. Alt and Ctrl forms follow the Dvorak letters; printable
// characters change only with remapPrintable (under Caps Lock, bit 0x40 of the shift byte, the
// case is swapped before and after the look-up so that Caps Lock acts on letters only). Returns 0
// for Ctrl with a key whose Dvorak character is no letter: such a key gives no control key.
uint16_t remapDvorakWord(uint16_t word, uint8_t shiftByte, bool remapPrintable);

} // namespace qel
