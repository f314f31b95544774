/*
 * Reads characters through the current keyboard and carries out the keys that switch or choose
 * keyboards. getInputKey looks up the keyboard, lets the Hangul composer or the reader of the
 * other keyboards take a step, and uses g_keyInput.compState to tell characters from commands; the
 * switching keys are dealt with in its loop and the rest go back to the caller. The chosen
 * keyboard and the slots live in g_config, while half-finished input lives in g_inputMethod, so a
 * change of keyboard has to touch both.
 */
#include "ui/input/input_method.h"

#include "base/code_conv.h"
#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "core/bridge/status_line_hooks.h"
#include "gfx/popup_stack.h"
#include "storage/config.h"
#include "storage/config_ranges.h"
#include "ui/input/auto_switch.h"
#include "ui/input/key_input.h"
#include "ui/input/keyboard_files.h"
#include "ui/input/other_keyboards.h"

#include <string>

namespace qel {

// The settings keep a keyboard by its number: their reader takes those of this list only.
static_assert(kSettingsKeyboards == kKeyboardCount);

using namespace qel::literals;

InputMethodState g_inputMethod;

namespace {

// A Johab name with kana after a Hangul prefix; the literal helper knows no kana.
std::string nameWithKana(const char* prefix, std::u32string_view kana) {
    // Two bytes for each kana, the high byte first, as Johab text is stored.
    std::string name = prefix;
    for (char32_t ch : kana) {
        uint16_t johab = intSymToJohab(unicodeToTextCode(ch));
        name += static_cast<char>(johab >> 8);
        name += static_cast<char>(johab & 0xFF);
    }
    return name;
}

const std::array<std::string, kKeyboardCount>& builtinNames() {
    // The order is that of the KeyboardType numbers, which keyboardName uses as the index; a
    // keyboard added to one must be added at the same place in the other.
    static const std::array<std::string, kKeyboardCount> names = {
        "한글 2벌식"_jh,
        "한글 3벌식"_jh,
        "한글 옛글자"_jh,
        "한글 3벌식 #2"_jh,
        "한글 2벌식 #2"_jh,
        "한글 로마자"_jh,
        "영문 미국"_jh,
        "영문 드보락"_jh,
        nameWithKana("일어 "_jh, U"ひらがな"),
        nameWithKana("일어 "_jh, U"カタカナ"),
        "일어 Hiragana"_jh,
        "일어 Katakana"_jh,
        "일어 히라가나"_jh,
        "일어 카타카나"_jh,
        "한자 새김"_jh,
        "한자 대이"_jh,
        "그리스문자"_jh,
        "Cyrillic",
        "히브리"_jh,
        "전각 영문자"_jh,
        "전각 기호"_jh,
        "전각 도형"_jh,
        "원문자"_jh,
        "괄호문자"_jh,
        "도형"_jh,
        "수학 I"_jh,
        "수학 II"_jh,
        "사용자 1"_jh,
        "사용자 2"_jh,
    };
    return names;
}

bool popupOpen() {
    return openPopupCount() > 0;
}

// Typographic quotes: opening and closing alternate, or follow the text before the cursor. In the
// document, automatic quotes may type the double quote as the double corner brackets.
int smartQuote(int kind, int opening) {
    static const int cornerOpening = unicodeToTextCode(U'『');
    static const int cornerClosing = unicodeToTextCode(U'』');
    InputMethodState& s = g_inputMethod;
    // The hook looks at the text before the document's cursor, which says nothing about text typed
    // into an open popup, so there the quotes alternate.
    const bool inDocument = !popupOpen();
    const bool corner = kind == 0 && inDocument && s.settings.smartQuotes && s.settings.doubleCornerBrackets;
    if (corner)
        opening = cornerOpening;
    // Apart from the corner brackets, the closing quote is the code after the opening one: 129 and
    // 130, 131 and 132.
    const int closingCode = corner ? cornerClosing : opening + 1;
    bool& opened = s.quoteOpened[static_cast<std::size_t>(kind)];
    bool closing;
    // The flag is kept per quote kind: the first call gives the opening quote and sets it, the
    // second gives the closing one and clears it.
    if (!inDocument || !s.settings.smartQuotes || s.retyping) {
        closing = opened;
        opened = !opened;
    } else {
        auto hook = s.hooks.openQuoteBeforeCursor;
        // Without a hook the answer is the opening quote.
        closing = hook && hook(static_cast<TextCode>(opening), static_cast<TextCode>(closingCode));
    }
    return closing ? closingCode : opening;
}

int readFromKeyboard(int keyboard, int x, int y, int caretKind) {
    InputMethodState& s = g_inputMethod;
    if (isHangulKeyboard(keyboard)) {
        // composeKey reads with the keyboard the composer was set to, so this comes first. The
        // argument left out also turns kana through Hangul off again.
        s.composer.setKeyboard(keyboard);
        return composeKey(x, y, caretKind);
    }
    return readOtherKeyboard(keyboard, x, y, caretKind);
}

void toggleKeyboard(bool pairB) {
    int first = keyboardSlot(pairB ? 2 : 0);
    int second = keyboardSlot(pairB ? 3 : 1);
    // From a keyboard outside the pair this goes to the pair's first member: with 0 and 6 in the
    // pair, 0 gives 6, while 6 and 17 both give 0.
    setCurrentKeyboard(currentKeyboard() == first ? second : first);
}

} // namespace

const char* keyboardName(int keyboard) {
    if (keyboard < 0 || keyboard >= kKeyboardCount)
        return "";
    if (keyboard >= kKbdUser1) {
        const std::string& named = g_keyboardFiles.userPageNames[static_cast<std::size_t>(keyboard - kKbdUser1)];
        // The pointer leads into the stored name, so it holds only until that name changes; copy
        // it to keep it longer.
        if (!named.empty())
            return named.c_str();
    }
    return builtinNames()[static_cast<std::size_t>(keyboard)].c_str();
}

void resetInputMethod() {
    // This drops the hooks and the options too; install the hooks and call syncQuoteOptions again
    // afterwards.
    g_inputMethod = InputMethodState{};
    setDefaultKeyboardSettings();
}

// smartQuote reads these copies, so a change of the two options in g_config takes effect with the
// next call here.
void syncQuoteOptions() {
    KeyboardSettings& settings = g_inputMethod.settings;
    settings.smartQuotes = g_config.get(cfg::kAutoQuotes) != 0;
    settings.doubleCornerBrackets = g_config.get(cfg::kDoubleCornerBrackets) != 0;
}

int keyboardSlot(int slot) {
    return g_config.get(cfg::kKeyboardSlots, slot);
}

void setKeyboardSlot(int slot, int keyboard) {
    // A keyboard number out of range leaves the slot as it was, without a report.
    if (keyboard >= 0 && keyboard < kKeyboardCount)
        g_config.set(cfg::kKeyboardSlots, slot, static_cast<uint8_t>(keyboard));
}

void setDefaultKeyboardSettings() {
    static constexpr std::array<uint8_t, kKeyboardSlotCount> kSlots = {
        kKbdHangul2, kKbdEnglish,  kKbdHangul2,  kKbdEnglish,     kKbdHangul3,
        kKbdDvorak,  kKbdHiragana, kKbdKatakana, kKbdFullSymbols, kKbdFullShapes};
    // Written straight to the settings: unlike setCurrentKeyboard, this leaves an open syllable
    // alone.
    g_config.set(cfg::kCurrentKeyboard, kKbdHangul2);
    for (int i = 0; i < kKeyboardSlotCount; ++i)
        setKeyboardSlot(i, kSlots[static_cast<std::size_t>(i)]);
}

void setInputMethodHooks(const InputMethodHooks& hooks) {
    g_inputMethod.hooks = hooks;
}

int currentKeyboard() {
    const int keyboard = g_config.get(cfg::kCurrentKeyboard);
    // A stored number of 29 or more reads as 2-set Hangul; the stored value itself stays
    // unchanged.
    return keyboard < kKeyboardCount ? keyboard : kKbdHangul2;
}

void setCurrentKeyboard(int keyboard) {
    InputMethodState& s = g_inputMethod;
    if (keyboard < 0 || keyboard >= kKeyboardCount)
        return;
    g_config.set(cfg::kCurrentKeyboard, static_cast<uint8_t>(keyboard));
    // What the old keyboard left half finished must go, or the first key on the new one could join
    // it.
    s.composer.clear();
    s.hebrewCode = 0;
    s.romajiCount = 0;
    s.pendingKana = 0;
}

int pairHangulKeyboard() {
    int first = keyboardSlot(0);
    return isHangulKeyboard(first) ? first : kKbdHangul2;
}

int hangulKeyboardForCounting() {
    int current = currentKeyboard();
    if (isHangulKeyboard(current))
        return current;
    int other = otherOfPairA();
    // The other member is given as it stands, Hangul or not; the fallback serves a current
    // keyboard outside pair A.
    return other >= 0 ? other : pairHangulKeyboard();
}

bool pairUsesDvorak() {
    return keyboardSlot(0) == kKbdDvorak || keyboardSlot(1) == kKbdDvorak;
}

bool pairUsesThreeSet() {
    return isThreeSetKeyboard(keyboardSlot(0)) || isThreeSetKeyboard(keyboardSlot(1));
}

int otherOfPairA() {
    int current = currentKeyboard();
    if (current == keyboardSlot(0))
        return keyboardSlot(1);
    if (current == keyboardSlot(1))
        return keyboardSlot(0);
    return -1;
}

int transformHangulChar(int keyboard, int key) {
    InputMethodState& s = g_inputMethod;
    switch (key) {
    case '"':
        return smartQuote(0, 129);
    case '\'':
        return smartQuote(1, 131);
    case '[':
    case ']':
    case '{':
    case '}':
        // One offset serves the four brackets: '[' is 91 and becomes 12443.
        return s.settings.fullWidthBrackets ? key + 12352 : key;
    case '`':
        // Keyboards 0 and 3 keep the plain grave accent.
        return keyboard == 1 || keyboard == 2 || keyboard == 4 || keyboard == 5 ? 133 : key;
    case 251:
    case 252:
    case 253:
        return key + 12137;
    default:
        return key;
    }
}

int transformKanaPunctuation(int key) {
    switch (key) {
    case ',':
        return 8128;
    case '.':
        return 8129;
    case '`':
    // 133 is what transformHangulChar makes of the grave accent, so the key gives the same dot
    // whether or not it went through there.
    case 133:
        return 8132;
    default:
        return key;
    }
}

int getInputKey(int x, int y, int caretKind) {
    InputMethodState& s = g_inputMethod;
    for (;;) {
        // Looked up again on each turn, because the keys handled below can change it; the value is
        // also compared at the end of the turn.
        int keyboard = currentKeyboard();
        int code = readFromKeyboard(keyboard, x, y, caretKind);
        if (g_keyInput.compState != kCompCommand)
            return code;
        if (code == kKeyShiftF2) {
            if (auto hook = s.hooks.keyboardAssignDlg)
                hook();
        } else if (code == kKeyAltF2) {
            if (auto hook = s.hooks.keyboardChoiceDlg)
                hook();
        } else if (code == kKeyShiftSpace) {
            // A word retyped into the other keyboard has switched the keyboard already.
            bool switched = autoSwitchHanEng(kKeyShiftSpace) != 0;
            if (switched)
                if (auto hook = s.hooks.quickCorrAtCursor)
                    hook();
            // Bit 0 of the shift byte is the right Shift key, which chooses pair B.
            if (!switched)
                toggleKeyboard((g_keyInput.shiftByte & 0x01) != 0);
        } else {
            return code;
        }
        // Needed even when the keyboard stayed the same, as after a dialog closed without a
        // choice: the key itself ends the syllable being composed.
        s.composer.clear();
        s.hebrewCode = 0;
        redrawStatusLine();
        // The map on screen is drawn again only if this turn really changed the keyboard.
        if (currentKeyboard() != keyboard && s.hooks.keyboardMapShown && s.hooks.keyboardMapShown())
            if (auto hook = s.hooks.showKeyboardMap)
                hook();
    }
}

} // namespace qel
