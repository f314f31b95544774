// The KeyCode every key reader receives: ASCII, 256 + scan code for keys without a character, the
// front end's 512 + n and 768 + n forms, and the mouse codes from 3840; the conversion of the
// keyboard driver's BIOS words (scan code x 256 + character) into it; and the modifier bits of a
// key press with the PC shift byte they make.
#pragma once

#include <cstdint>

namespace qel {

using KeyCode = int;

enum KeyCodes : KeyCode {
    // ASCII: Ctrl+letters, the editing control characters and the space.
    kKeyCtrlA = 1,
    kKeyCtrlB = 2,
    kKeyCtrlC = 3,
    kKeyCtrlD = 4,
    kKeyCtrlE = 5,
    kKeyCtrlF = 6,
    kKeyCtrlG = 7,
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyCtrlEnter = 10,
    kKeyCtrlK = 11,
    kKeyCtrlL = 12,
    kKeyReturn = 13,
    kKeyCtrlN = 14,
    kKeyCtrlO = 15,
    kKeyCtrlP = 16,
    kKeyCtrlR = 18,
    kKeyCtrlS = 19,
    kKeyCtrlT = 20,
    kKeyCtrlU = 21,
    kKeyCtrlV = 22,
    kKeyCtrlX = 24,
    kKeyCtrlY = 25,
    kKeyCtrlZ = 26,
    kKeyEscape = 27,
    kKeyCtrlMinus = 31,
    kKeySpace = 32,
    kKeyPlus = 43,
    kKeyCtrlBackspace = 127,
    // 256 + scan code: Alt+letters, function keys and the keys without a character.
    kKeyShiftTab = 271,
    kKeyAltQ = 272,
    kKeyAltE = 274,
    kKeyAltR = 275,
    kKeyAltT = 276,
    kKeyAltY = 277,
    kKeyAltO = 280,
    kKeyAltP = 281,
    kKeyAltA = 286,
    kKeyAltS = 287,
    kKeyAltD = 288,
    kKeyAltG = 290,
    kKeyAltH = 291,
    kKeyAltL = 294,
    kKeyAltZ = 300,
    kKeyAltX = 301,
    kKeyAltV = 303,
    kKeyAltB = 304,
    kKeyAltN = 305,
    kKeyAltM = 306,
    kKeyF1 = 315,
    kKeyF2 = 316,
    kKeyF3 = 317,
    kKeyF4 = 318,
    kKeyF5 = 319,
    kKeyF6 = 320,
    kKeyF7 = 321,
    kKeyF8 = 322,
    kKeyF9 = 323,
    kKeyF10 = 324,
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
    kKeyShiftF5 = 344,
    kKeyShiftF6 = 345,
    kKeyShiftF10 = 349,
    kKeyCtrlF1 = 350,
    kKeyCtrlF4 = 353,
    kKeyCtrlF5 = 354,
    kKeyCtrlF9 = 358,
    kKeyCtrlF10 = 359,
    kKeyAltF1 = 360,
    kKeyAltF2 = 361,
    kKeyAltF3 = 362,
    kKeyAltF4 = 363,
    kKeyAltF5 = 364,
    kKeyAlt1 = 376,
    kKeyAlt0 = 385,
    kKeyAltMinus = 386,
    kKeyAltEquals = 387,
    kKeyF11 = 389,
    kKeyF12 = 390,
    // The front end's Shift, Ctrl and Alt forms of the keys without a character (512 + n).
    kKeyShiftEsc = 513,
    kKeyShiftSpace = 514,
    kKeyShiftHome = 515,
    kKeyShiftUp = 516,
    kKeyShiftPgUp = 517,
    kKeyShiftPadMinus = 518,
    kKeyShiftLeft = 519,
    kKeyShiftRight = 521,
    kKeyShiftPadPlus = 522,
    kKeyShiftEnd = 523,
    kKeyShiftDown = 524,
    kKeyShiftPgDn = 525,
    kKeyShiftIns = 526,
    kKeyCtrlEsc = 545,
    kKeyCtrlSpace = 546,
    kKeyCtrlHome = 547,
    kKeyCtrlUp = 548,
    kKeyCtrlPgUp = 549,
    kKeyCtrlPadMinus = 550,
    kKeyCtrlLeft = 551,
    kKeyCtrlCentre = 552,
    kKeyCtrlRight = 553,
    kKeyCtrlPadPlus = 554,
    kKeyCtrlEnd = 555,
    kKeyCtrlDown = 556,
    kKeyCtrlPgDn = 557,
    kKeyCtrlIns = 558,
    kKeyCtrlDel = 559,
    kKeyAltSpace = 578,
    kKeyAltUp = 580,
    kKeyAltLeft = 583,
    kKeyAltRight = 585,
    kKeyAltPadPlus = 586,
    kKeyAltDown = 588,
    // Ctrl+digits and Alt+Shift+letters: 768 + the key's scan code.
    kKeyCtrl1 = 770, // Ctrl+1 .. Ctrl+9 follow, then Ctrl+0
    kKeyCtrl0 = 779,
    kKeyAltShiftE = 786,
    kKeyAltShiftG = 802,
    kKeyAltShiftZ = 812,
    kKeyAltShiftB = 816,
    // Mouse and front-end events from 3840.
    kKeyMousePress = 3840,
    kKeyMouseRelease = 3841,
    kKeySelectionReady = 3842,
    kKeyMouse3Release = 3843,
    kKeyMouseDrag = 3845,
    kKeyMouseDrag3 = 3846,
    kKeySpoolerChanged = 3856, // the print spooler's queue changed: grids showing it redraw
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
