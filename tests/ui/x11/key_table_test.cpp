// Key words of keysyms that a standard X server keymap cannot produce (vendor and function keys,
// keypad digits, Help, a missing BackSpace) and the rules of choosing among the five words. The
// keys of a real keymap are checked under Xvfb in x_input_test.cpp.
#include <gtest/gtest.h>

#include "ui/x11/key_table.h"

#include <X11/keysym.h>

namespace qel {
namespace {

// One key and the entry buildKeyEntry must make of it. A shifted value of 0 stands for a key with
// no second keysym. The expected entry lists the keysym, then the plain, Shift, Ctrl, Alt and
// Alt+Shift words, and a word of 0 means that combination yields nothing.
struct EntryCase {
    uint32_t keysym;
    uint32_t shifted;
    KeyTransEntry expected;
};

TEST(KeyTableTest, EntriesOfKeysOutsideTheStandardKeymap) {
    const EntryCase cases[] = {
        {XK_Help, 0, {XK_Help, 0x3B00, 0x5400, 0x5E00, 0x6800, 0}},
        {0xFFD8, 0, {0xFFD8, 0x4700, 0x6403, 0x6423, 0x6443, 0x6443}},
        {0xFFE0, 0, {0xFFE0, 0x5100, 0x640D, 0x642D, 0x644D, 0x644D}},
        {0x1000FF72, 0, {0x1000FF72, 0x5200, 0x640E, 0x642E, 0x644E, 0x644E}},
        {0x1000FF00, 0, {0x1000FF00, 0x5300, 0x640F, 0x642F, 0x644F, 0x644F}},
        {0x1000FF73, 0, {0x1000FF73, 0x5300, 0x640F, 0x642F, 0x644F, 0x644F}},
        {XK_Begin, 0, {XK_Begin, 0x4700, 0x6403, 0x6423, 0x6443, 0x6443}},
        {XK_Select, 0, {XK_Select, 0x4F00, 0x640B, 0x642B, 0x644B, 0x644B}},
        {XK_KP_7, XK_KP_Home, {XK_KP_7, 0x0837, 0x0837, 0, 0, 0}},
        {XK_KP_0, 0, {XK_KP_0, 0x0B30, 0x0B30, 0, 0, 0}},
        {XK_KP_Decimal, 0, {'.', 0x002E, 0, 0, 0, 0}},
        {XK_KP_Separator, 0, {',', 0x002C, 0, 0, 0, 0}},
        {XK_less, XK_greater, {XK_less, 0x003C, 0x003E, 0, 0, 0}},
        {XK_9, XK_parenleft, {XK_9, 0x0A39, 0x0A28, 0x650A, 0x8000, 0}},
        {XK_Shift_L, 0, {XK_Shift_L, 0, 0, 0, 0, 0}},
        {0x1008FF11, 0, {0x1008FF11, 0, 0, 0, 0, 0}},
    };
    // The words are compared one by one, so a failure names the field. The message prints the
    // keysym passed in, because the entry's own may differ: XK_KP_Decimal comes back as '.'.
    for (const EntryCase& c : cases) {
        KeyTransEntry e = buildKeyEntry(c.keysym, c.shifted);
        EXPECT_EQ(e.keysym, c.expected.keysym) << std::hex << c.keysym;
        EXPECT_EQ(e.plain, c.expected.plain) << std::hex << c.keysym;
        EXPECT_EQ(e.shift, c.expected.shift) << std::hex << c.keysym;
        EXPECT_EQ(e.ctrl, c.expected.ctrl) << std::hex << c.keysym;
        EXPECT_EQ(e.alt, c.expected.alt) << std::hex << c.keysym;
        EXPECT_EQ(e.altShift, c.expected.altShift) << std::hex << c.keysym;
    }
}

// The low byte of a word carries the character. Caps Lock turns 0x1E61 ('a') into 0x1E41 ('A'),
// and Shift on top of it turns it back, while '1' stays 0x0231 until Shift makes it 0x0221 ('!').
TEST(KeyTableTest, CapsLockActsOnLettersOnlyAndCtrlWins) {
    KeyTransEntry a = buildKeyEntry(XK_a, XK_A);
    KeyTransEntry one = buildKeyEntry(XK_1, XK_exclam);
    EXPECT_EQ(chooseKeyWord(a, kModCapsLock), 0x1E41);
    EXPECT_EQ(chooseKeyWord(a, kModCapsLock | kModShift), 0x1E61);
    EXPECT_EQ(chooseKeyWord(one, kModCapsLock), 0x0231);
    EXPECT_EQ(chooseKeyWord(one, kModCapsLock | kModShift), 0x0221);
    // With Ctrl, Alt and Shift all down the Ctrl word is chosen, so Ctrl has to be tested before
    // the others.
    EXPECT_EQ(chooseKeyWord(a, kModCtrl | kModAlt | kModShift), 0x1E01);
    EXPECT_EQ(chooseKeyWord(a, kModSuper | kModShift), 0x651E);
}

TEST(KeyTableTest, ModifierKeysAndShiftByte) {
    for (uint32_t keysym : std::initializer_list<uint32_t>{XK_Shift_L, XK_Control_R, XK_Alt_L, XK_Super_L, XK_Hyper_R,
                                                           XK_Mode_switch, XK_Num_Lock, XK_Caps_Lock})
        EXPECT_TRUE(isModifierKeysym(keysym)) << std::hex << keysym;
    // 0xFFE0 lies just below XK_Shift_L (0xFFE1), so a range test that starts one too low fails
    // here.
    for (uint32_t keysym : std::initializer_list<uint32_t>{XK_a, XK_F1, XK_Escape, 0xFFE0})
        EXPECT_FALSE(isModifierKeysym(keysym)) << std::hex << keysym;
    // Each of the four modifiers sets one bit: 0x02 + 0x04 + 0x08 + 0x40 = 0x4E. Super alone sets
    // 0x08, the Alt bit.
    EXPECT_EQ(pcShiftByteOf(kModShift | kModCtrl | kModAlt | kModCapsLock), 0x4E);
    EXPECT_EQ(pcShiftByteOf(kModSuper), 0x08);
}

} // namespace
} // namespace qel
