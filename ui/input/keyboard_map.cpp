/*
 * Draws the current keyboard as rows of key caps in a titled box and lets the user type on a trial
 * line below the title. keyCapCode works out what a key gives, and drawKeyboardPicture calls it
 * through drawKeyCap for the unshifted and the shifted character of each cap. g_keyboardMap links
 * the dialog with the hooks: while keyboardMapDlg sits in editLine, a call of showKeyboardMap
 * finds the box open and repaints title and caps if the keyboard is no longer the one drawn.
 */
#include "ui/input/keyboard_map.h"

#include "base/johab_literal.h"
#include "gfx/graphics.h"
#include "ui/input/dvorak_remap.h"
#include "ui/input/hangul_jamo.h"
#include "ui/input/input_method.h"
#include "ui/input/other_keyboards.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/popup_box.h"

#include <array>
#include <string>
#include <string_view>

namespace qel {

using namespace qel::literals;

KeyboardMapState g_keyboardMap;

void resetKeyboardMap() {
    g_keyboardMap = KeyboardMapState{};
}

namespace {

constexpr int kBoxWidth = 474;
constexpr int kBoxHeight = 230;
constexpr int kTrialX = 15;
constexpr int kTrialY = 39;
constexpr int kTrialCodes = 53;
constexpr int kTrialWidthPixels = 413;
// The widest row, 14 caps of 31 pixels from x 20, ends at 454, and four rows of 37 from y 64 end
// at 212, both within the 474 by 230 box.
constexpr int kCapWidth = 31;
constexpr int kCapHeight = 37;
constexpr int kCapsTop = 64;
constexpr int kCapsLeft = 20;

// The four character rows, unshifted and shifted, with each row's indent in pixels.
struct KeyRow {
    // Both strings of a row must be equally long, because the drawing loop indexes shifted with
    // positions of plain. The rows hold 47 pairs, which cover the 94 keys '!' to '~'.
    std::string_view plain;
    std::string_view shifted;
    int indent;
};
constexpr std::array<KeyRow, 4> kRows = {{
    {"`1234567890-=\\", "~!@#$%^&*()_+|", 0},
    {"qwertyuiop[]", "QWERTYUIOP{}", 15},
    {"asdfghjkl;'", "ASDFGHJKL:\"", 23},
    {"zxcvbnm,./", "ZXCVBNM<>?", 38},
}};

// A kind of kJamoNone means that number is already a character code. A real jamo is put alone into
// a syllable; where either way gives 0, the key's own character is used.
TextCode hangulKeyCode(int keyboard, int key) {
    const Jamo j = keyToJamo(keyboard, static_cast<KeyCode>(key), 0, 0);
    if (j.kind == kJamoNone)
        return j.number ? j.number : static_cast<TextCode>(key);
    const TextCode code = formSyllable(jamoInSlot(j));
    return code ? code : static_cast<TextCode>(key);
}

// The key's unshifted result below and, when it differs, the shifted one above, the label grey on
// the left, all framed.
void drawKeyCap(int x, int y, int keyboard, char plain, char shifted) {
    vdFillRect(x + 1, y + 1, kCapWidth - 2, kCapHeight - 2, kDialogBg);
    drawRect(x, y, kCapWidth, kCapHeight, kDialogFg);
    const TextCode below = keyCapCode(keyboard, plain);
    const TextCode above = keyCapCode(keyboard, shifted);
    const char label[2] = {plain, 0};
    drawStrAt(x + 2, x + 9, y + 1, 0, label, kStrGrey);
    const int glyphX = x + 11;
    // Equal results are shown once, below. On the Hiragana keyboard q and Q both give た, so the
    // top stays blank, while e and E give い and ぃ and fill both places.
    drawUiChar(above == below ? ' ' : above, 0, glyphX, y + 2 + 15);
    drawUiChar(below, 0, glyphX, y + 19 + 15);
}

std::string boxTitle(int keyboard) {
    return " " + std::string(keyboardName(keyboard)) + " 자판 "_jh;
}

// The title bar of the open box, for a keyboard switched while it is shown.
void drawBoxTitle(int keyboard) {
    const int inner = g_graphics.current.clipW;
    setTitleBarColors(true);
    vdFillRect(0, 0, inner, 18, g_graphics.current.bg);
    drawStrCentered(0, inner - 1, 1, 0, boxTitle(keyboard).c_str());
    setTitleBarColors(false);
}

void drawKeyboardPicture(int keyboard) {
    for (std::size_t r = 0; r < kRows.size(); ++r) {
        const KeyRow& row = kRows[r];
        for (std::size_t k = 0; k < row.plain.size(); ++k)
            drawKeyCap(kCapsLeft + row.indent + static_cast<int>(k) * kCapWidth,
                       kCapsTop + static_cast<int>(r) * kCapHeight, keyboard, row.plain[k], row.shifted[k]);
    }
    // Recorded so that showKeyboardMap can tell whether the picture is still current.
    g_keyboardMap.keyboard = keyboard;
}

} // namespace

TextCode keyCapCode(int keyboard, int key) {
    if (key < '!' || key > '~')
        return static_cast<TextCode>(key);
    if (isHangulKeyboard(keyboard))
        return hangulKeyCode(keyboard, key);
    switch (keyboard) {
    // Romaji kana may take up to three letters, so these caps show the bare letter.
    case kKbdEnglish:
    case kKbdRomajiHiragana:
    case kKbdRomajiKatakana:
        return static_cast<TextCode>(key);
    case kKbdDvorak:
        return static_cast<TextCode>(static_cast<unsigned char>(dvorakCharAt(static_cast<char>(key))));
    case kKbdHiragana:
    case kKbdKatakana: {
        const TextCode kana = kanaOfKey(key);
        if (!kana)
            return static_cast<TextCode>(key);
        return static_cast<TextCode>(kana + (keyboard == kKbdKatakana ? kKatakanaOffset : 0));
    }
    case kKbdHangulHiragana:
    case kKbdHangulKatakana:
    case kKbdHanjaMeaning:
    case kKbdHanjaReading:
        // These keyboards are typed through the Hangul keyboard of the pair.
        return hangulKeyCode(pairHangulKeyboard(), key);
    default: {
        const int code = symbolPageCode(keyboard, key);
        return static_cast<TextCode>(code > 0 ? code : key);
    }
    }
}

bool keyboardMapShown() {
    return g_keyboardMap.shown;
}

bool keyboardMapDlg(std::vector<TextCode>& typed) {
    const int keyboard = currentKeyboard();
    openTitledPopup(0, 0, kBoxWidth, kBoxHeight, boxTitle(keyboard).c_str(), nullptr);
    // This must be set before editLine runs; otherwise showKeyboardMap, called during the trial,
    // would open a second box.
    g_keyboardMap.shown = true;
    drawKeyboardPicture(keyboard);
    std::array<TextCode, kEditLineCodes> line{};
    EditField field;
    field.text = line.data();
    field.maximum = kTrialCodes;
    // The field's width is in 8-pixel columns: 413 / 8 gives 51.
    field.width = kTrialWidthPixels / 8;
    field.flags = kEditWide | kEditNoSelect;
    const KeyCode key = editLine(field, kTrialX, kTrialY, -1);
    g_keyboardMap.shown = false;
    g_keyboardMap.keyboard = -1;
    closePopup();
    typed.clear();
    if (key != kKeyReturn)
        return false;
    for (TextCode c : line) {
        if (!c)
            break;
        typed.push_back(c);
    }
    return true;
}

void showKeyboardMap() {
    if (!g_keyboardMap.shown) {
        std::vector<TextCode> ignored;
        keyboardMapDlg(ignored);
        return;
    }
    if (currentKeyboard() != g_keyboardMap.keyboard) {
        drawBoxTitle(currentKeyboard());
        drawKeyboardPicture(currentKeyboard());
    }
}

void installKeyboardMapHooks() {
    g_inputMethod.hooks.showKeyboardMap = showKeyboardMap;
    g_inputMethod.hooks.keyboardMapShown = keyboardMapShown;
}

} // namespace qel
