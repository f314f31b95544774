// The KeyCode every key reader receives: ASCII, 256 + scan code for keys without a character, the
// front end's 512 + n and 768 + n forms, and the mouse codes from 3840; the conversion of the
// keyboard driver's BIOS words (scan code x 256 + character) into it; and the modifier bits of a
// key press with the PC shift byte they make.
#pragma once

#include <cstdint>

namespace qel {

using KeyCode = int;

enum KeyCodes : KeyCode {
    kKeyCtrlA = 1,
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyCtrlEnter = 10,
    kKeyReturn = 13,
    kKeyEscape = 27,
    kKeySpace = 32,
    kKeyCtrlBackspace = 127,
    kKeyShiftTab = 271,
    kKeyAltZ = 300,
    kKeyAltB = 304,
    kKeyF1 = 315,
    kKeyF2 = 316,
    kKeyF9 = 323,
    kKeyHome = 327,
    kKeyUp = 328,
    kKeyPgUp = 329,
    kKeyLeft = 331,
    kKeyRight = 333,
    kKeyPictureOut = 334,
    kKeyEnd = 335,
    kKeyDown = 336,
    kKeyPgDn = 337,
    kKeyIns = 338,
    kKeyDel = 339,
    kKeyShiftF2 = 341,
    kKeyCtrlF1 = 350,
    kKeyCtrlF9 = 358,
    kKeyCtrlF10 = 359,
    kKeyAltF1 = 360,
    kKeyAltF2 = 361,
    kKeyAlt1 = 376,
    kKeyAltMinus = 386,
    kKeyAltEquals = 387,
    kKeyShiftSpace = 514,
    kKeyAltPadPlus = 586,
    kKeyMousePress = 3840,
    kKeyMouseRelease = 3841,
    kKeySelectionReady = 3842,
    kKeyMouse3Release = 3843,
    kKeyMouseDrag = 3845,
    kKeyMouseDrag3 = 3846,
};

// The shift byte that goes with mouse keys instead of the keyboard's.
inline constexpr uint8_t kMouseShiftByte = 255;

// Modifier bits of a key press, with the values the X server reports in a key event's state.
enum KeyModifier : unsigned {
    kModShift = 1u << 0,
    kModCapsLock = 1u << 1,
    kModCtrl = 1u << 2,
    kModAlt = 1u << 3,   // Mod1
    kModSuper = 1u << 6, // Mod4, counted as Alt
};

// The PC shift byte for a modifier state (which Shift key is down is not known here: left).
constexpr uint8_t pcShiftByteOf(unsigned modifiers) {
    uint8_t shift = 0;
    if (modifiers & kModCtrl)
        shift |= 0x04;
    if (modifiers & (kModAlt | kModSuper))
        shift |= 0x08;
    if (modifiers & kModShift)
        shift |= 0x02;
    if (modifiers & kModCapsLock)
        shift |= 0x40;
    return shift;
}

// ch = 0 gives 256 + scan; otherwise ch, plus (scan - 98) x 256 when the scan code is above 99 and
// not 0xE0 (the front end's words 0x64nn and 0x65nn).
constexpr KeyCode biosWordToKeyCode(uint16_t word) {
    int scan = word >> 8;
    int ch = word & 0xFF;
    if (ch == 0)
        return 256 + scan;
    if (scan > 99 && scan != 0xE0)
        return ch + (scan - 98) * 256;
    return ch;
}

constexpr bool isPrintableKey(KeyCode key) {
    return key >= 32 && key <= 126;
}

} // namespace qel
