/*
 * Translates X keysyms and modifier states into 16-bit key words, and characters back into the key
 * and Shift that type them. A plain letter or digit has its scan code in the high byte and its
 * character in the low byte; many modified keys use codes of their own instead. buildKeyEntry
 * works out the five words of a key, and chooseKeyWord picks one by the modifiers. usKeyWord joins
 * the two for a US layout, where usShiftedKeysym supplies the shifted character. The code keeps no
 * state beyond constant tables.
 */
#include "ui/x11/key_table.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <cstring>

namespace qel {

// The modifier bits must equal X's own masks, so that a state from an X event can be tested
// without conversion; Alt is Mod1 and Super is Mod4. The build stops if they drift apart.
static_assert(kModShift == ShiftMask && kModCapsLock == LockMask && kModCtrl == ControlMask && kModAlt == Mod1Mask &&
              kModSuper == Mod4Mask);

namespace {

// For example, scan 0x1E with character 0x61 gives 0x1E61. The character must fit in one byte, or
// it would run into the scan code.
constexpr uint16_t word(unsigned scan, unsigned ch) {
    return static_cast<uint16_t>(scan << 8 | ch);
}

// PC scan codes of the letters a to z.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                     0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Keys without characters that have front-end codes for their modified forms: plain word and the
// low byte n of 0x64nn (Shift n, Ctrl n + 0x20, Alt and Alt+Shift n + 0x40).
struct NavKey {
    uint32_t keysyms[4];
    uint16_t plain;
    uint8_t code;
};

// Zeros fill unused keysym places. Home has more keysyms than one row holds, so it takes two rows
// with the same codes.
constexpr NavKey kNavKeys[] = {
    {{XK_Home, XK_KP_Home, XK_Begin, XK_Find}, 0x4700, 0x03},
    {{0xFFD8, 0, 0, 0}, 0x4700, 0x03},
    {{XK_Up, XK_KP_Up, 0xFFD9, 0}, 0x4800, 0x04},
    {{XK_Prior, XK_KP_Prior, 0xFFDA, 0}, 0x4900, 0x05},
    {{XK_KP_Subtract, 0, 0, 0}, 0x4A2D, 0x06},
    {{XK_Left, XK_KP_Left, 0xFFDB, 0}, 0x4B00, 0x07},
    {{XK_Right, XK_KP_Right, 0xFFDD, 0}, 0x4D00, 0x09},
    {{XK_KP_Add, 0, 0, 0}, 0x4E2B, 0x0A},
    {{XK_End, XK_KP_End, XK_Select, 0xFFDE}, 0x4F00, 0x0B},
    {{XK_Down, XK_KP_Down, 0xFFDF, 0}, 0x5000, 0x0C},
    {{XK_Next, XK_KP_Next, 0xFFE0, 0}, 0x5100, 0x0D},
    {{XK_Insert, XK_KP_Insert, 0x1000FF72, 0}, 0x5200, 0x0E},
    {{XK_Delete, XK_KP_Delete, 0x1000FF00, 0x1000FF73}, 0x5300, 0x0F},
    {{XK_space, 0, 0, 0}, 0x3920, 0x02},
    {{XK_Escape, 0, 0, 0}, 0x011B, 0x01},
};

const NavKey* findNavKey(uint32_t keysym) {
    // Zero is only padding in the table, so it is skipped and a keysym of 0 finds no key.
    for (const NavKey& key : kNavKeys)
        for (uint32_t candidate : key.keysyms)
            if (candidate != 0 && candidate == keysym)
                return &key;
    return nullptr;
}

KeyTransEntry entryOf(uint32_t keysym, uint16_t plain, uint16_t shift, uint16_t ctrl, uint16_t alt, uint16_t altShift) {
    return KeyTransEntry{keysym, plain, shift, ctrl, alt, altShift};
}

// The scan code of a digit key: 1 to 9 are 2 to 10, 0 is 11.
unsigned digitScan(uint32_t digit) {
    return digit == '0' ? 11 : digit - '1' + 2;
}

// The two strings are matched by index, so they must keep the same length and order: the semicolon
// and the colon share index 15.
constexpr const char kUsPlain[] = "1234567890-=[]\\;',./`";
constexpr const char kUsShifted[] = "!@#$%^&*()_+{}|:\"<>?~";

} // namespace

KeyTransEntry buildKeyEntry(uint32_t keysym, uint32_t shiftedKeysym) {
    // Only the low byte of the shifted keysym is kept, and only digits and the punctuation group
    // below use it; other keys have fixed or computed shift words.
    uint16_t shiftedChar = static_cast<uint16_t>(shiftedKeysym & 0xFF);
    if (keysym >= XK_a && keysym <= XK_z) {
        // For a (0x61, scan 0x1E) the words are 0x1E61 plain, 0x1E41 with Shift, 0x1E01 with Ctrl,
        // 0x1E00 with Alt and 0x651E with Alt+Shift.
        unsigned scan = kLetterScan[keysym - XK_a];
        return entryOf(keysym, word(scan, keysym), word(scan, keysym - 32), word(scan, keysym - 96), word(scan, 0),
                       word(0x65, scan));
    }
    if (keysym >= XK_0 && keysym <= XK_9) {
        // For 1 with ! as its shifted character, scan 2 gives 0x0231, 0x0221, 0x6502 with Ctrl and
        // 0x7800 with Alt; there is no Alt+Shift word.
        unsigned scan = digitScan(keysym);
        return entryOf(keysym, word(scan, keysym), word(scan, shiftedChar), word(0x65, scan), word(scan + 0x76, 0), 0);
    }
    switch (keysym) {
    case XK_apostrophe:
    case XK_comma:
    case XK_minus:
    case XK_period:
    case XK_slash:
    case XK_semicolon:
    case XK_equal:
    case XK_bracketleft:
    case XK_backslash:
    case XK_bracketright: {
        // Alt with minus and equal carries on the run of the digits, whose last word is 0x8100 for
        // 0. These punctuation keys have no scan code in their words.
        uint16_t alt = keysym == XK_minus ? 0x8200 : keysym == XK_equal ? 0x8300 : 0;
        return entryOf(keysym, static_cast<uint16_t>(keysym), shiftedChar, 0, alt, 0);
    }
    case XK_grave:
        return entryOf(keysym, 0x0060, 0x007E, 0, 0, 0);
    case XK_less:
        return entryOf(keysym, 0x003C, 0x003E, 0, 0, 0);
    case XK_Return:
    case XK_KP_Enter:
        return entryOf(keysym, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C0D, 0x1C0D);
    case XK_BackSpace:
        return entryOf(keysym, 0x0E08, 0x0E08, 0x0E7F, 0x0E08, 0x0E08);
    case XK_Tab:
        return entryOf(keysym, 0x0F09, 0x0F00, 0x0F09, 0x0F09, 0x0F09);
    // The Help key gives the same words as F1.
    case XK_Help:
        return entryOf(keysym, 0x3B00, 0x5400, 0x5E00, 0x6800, 0);
    // F11 and F12 need their own cases because their codes do not continue the sequence used for
    // F1 to F10.
    case XK_F11:
        return entryOf(keysym, 0x8500, 0x8700, 0x8900, 0x8B00, 0);
    case XK_F12:
        return entryOf(keysym, 0x8600, 0x8800, 0x8A00, 0x8C00, 0);
    case XK_KP_Multiply:
        return entryOf(keysym, 0x372A, 0, 0, 0, 0);
    case XK_KP_Divide:
        // The entry carries the ordinary character as its keysym instead of the keypad's, as do
        // the decimal and separator keys below.
        return entryOf('/', 0x002F, 0, 0, 0, 0);
    case XK_KP_Decimal:
        return entryOf('.', 0x002E, 0, 0, 0, 0);
    case XK_KP_Separator:
        return entryOf(',', 0x002C, 0, 0, 0, 0);
    default:
        break;
    }
    if (keysym >= XK_F1 && keysym <= XK_F10) {
        unsigned n = keysym - XK_F1;
        // F3 has n = 2 and gives 0x3D00, 0x5600 with Shift, 0x6000 with Ctrl and 0x6A00 with Alt.
        return entryOf(keysym, word(0x3B + n, 0), word(0x54 + n, 0), word(0x5E + n, 0), word(0x68 + n, 0), 0);
    }
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
        // A keypad digit gets the plain word of the same digit in the top row, so keypad 5 gives
        // 0x0635, with or without Shift.
        uint32_t digit = keysym - XK_KP_0 + XK_0;
        uint16_t plain = word(digitScan(digit), digit);
        return entryOf(keysym, plain, plain, 0, 0, 0);
    }
    // Up has code 4 and gives 0x4800, 0x6404 with Shift, 0x6424 with Ctrl, and 0x6444 with Alt or
    // Alt+Shift.
    if (const NavKey* nav = findNavKey(keysym))
        return entryOf(keysym, nav->plain, word(0x64, nav->code), word(0x64, nav->code + 0x20u),
                       word(0x64, nav->code + 0x40u), word(0x64, nav->code + 0x40u));
    // An unknown key still gets an entry, with 0 for each word.
    return entryOf(keysym, 0, 0, 0, 0, 0);
}

uint16_t chooseKeyWord(const KeyTransEntry& entry, unsigned modifiers) {
    bool letter = entry.keysym >= XK_a && entry.keysym <= XK_z;
    bool capsLock = modifiers & kModCapsLock;
    // The order of the tests sets the priority: Ctrl wins over Alt and Shift, and Super counts as
    // Alt. Caps Lock matters only after these.
    if (modifiers & kModCtrl)
        return entry.ctrl;
    if (modifiers & (kModAlt | kModSuper))
        return modifiers & kModShift ? entry.altShift : entry.alt;
    // Caps Lock reverses Shift for letters only, so both together give the small letter, while a
    // digit with Caps Lock stays a digit.
    if (modifiers & kModShift)
        return letter && capsLock ? entry.plain : entry.shift;
    return letter && capsLock ? entry.shift : entry.plain;
}

bool isModifierKeysym(uint32_t keysym) {
    return (keysym >= XK_Shift_L && keysym <= XK_Hyper_R) || keysym == XK_Mode_switch || keysym == XK_Num_Lock;
}

uint32_t usShiftedKeysym(uint32_t keysym) {
    if (keysym >= XK_a && keysym <= XK_z)
        return keysym - 32;
    // The lower bound is needed because strchr would find the closing zero for 0; the upper one
    // because it reduces its argument to a char, so 0x131 would pass for the digit 1.
    if (keysym > 0 && keysym < 0x80) {
        if (const char* at = std::strchr(kUsPlain, static_cast<int>(keysym)))
            return static_cast<unsigned char>(kUsShifted[at - kUsPlain]);
    }
    return keysym;
}

uint16_t usKeyWord(uint32_t keysym, unsigned modifiers) {
    return chooseKeyWord(buildKeyEntry(keysym, usShiftedKeysym(keysym)), modifiers);
}

void usKeyOfChar(char ch, uint32_t* keysym, unsigned* modifiers) {
    const auto code = static_cast<unsigned char>(ch);
    *modifiers = 0;
    switch (code) {
    case '\n':
    case '\r':
        *keysym = XK_Return;
        return;
    case '\t':
        *keysym = XK_Tab;
        return;
    case '\b':
        *keysym = XK_BackSpace;
        return;
    case 0x1B:
        *keysym = XK_Escape;
        return;
    default:
        break;
    }
    // Letter entries are built from the small letters, so A becomes the keysym of a with Shift.
    if (code >= 'A' && code <= 'Z') {
        *keysym = code + 32u;
        *modifiers = kModShift;
        return;
    }
    // A shifted symbol is typed as Shift with the key that carries it.
    *keysym = code;
    // For ? the search stops at the slash, whose shifted character it is. If no key matches, the
    // character stays its own keysym without modifiers, as for small letters, digits and space.
    for (uint32_t candidate = 0x20; candidate < 0x7F; ++candidate)
        if (candidate != code && usShiftedKeysym(candidate) == code && !(candidate >= 'a' && candidate <= 'z')) {
            *keysym = candidate;
            *modifiers = kModShift;
            return;
        }
}

} // namespace qel
