/*
 * Shows Hanja with their reading, radical, strokes, pinyin and explanation in a popup, and can
 * insert the details of a single one into the text. showHanjaChar picks the Hanja out of the codes
 * it is given, decides whether insertion is allowed, and runs a HanjaCharWindow that reads its own
 * dictionary. Each row is drawn from a fresh dictionary read, so moving to another code needs only
 * a redraw. The window is reached from the word at the cursor, or by a key in the two Hanja lists,
 * where it is for viewing only.
 */
#include "ui/lang/hanja_char_window.h"

#include "base/error_state.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "core/bridge/help_topic_ids.h"
#include "core/char_metrics.h"
#include "core/font_name_lists.h"
#include "core/para_edit.h"
#include "gfx/graphics.h"
#include "gfx/key_code.h"
#include "lang/dict/dictionary.h"
#include "lang/dict/jajun_entry.h"
#include "lang/word_at_cursor.h"
#include "render/dev_scale.h"
#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_cache.h"
#include "storage/config.h"
#include "ui/help/help_topics.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/message_box.h"
#include "ui/toolkit/popup_box.h"

#include <algorithm>
#include <vector>

namespace qel {

namespace {

using namespace literals;

constexpr int kWindowWidth = 580;
constexpr int kRowHeight = 40;
constexpr int kFirstRowY = 42;
constexpr int kCharX = 12;
constexpr int kTextX = 50;
constexpr int kPinyinSize = 17;
constexpr int kBlankAdvance = 4;
constexpr KeyCode kKeyShiftF9 = 348;
// The PC shift byte's Shift (either side) and Alt bits.
constexpr uint8_t kShiftBits = 0x03;
constexpr uint8_t kAltBit = 0x08;
constexpr TextCode kUDiaeresis = 252;
constexpr TextCode kECircumflex = 234;
// The tone marks drawn over a pinyin vowel for tones 1 to 5: macron, acute, caron, grave, dot.
constexpr TextCode kToneMarks[5] = {1188, 1185, 1196, 1184, 1191};

bool isJajunCode(TextCode c) {
    return c >= kFirstJajunCode && c <= kLastJajunCode;
}

bool isPinyinVowel(TextCode c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == kUDiaeresis || c == kECircumflex;
}

void append(std::vector<TextCode>& to, const std::vector<TextCode>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// The entry of a code, or an empty one when the dictionary has none.
JajunEntry readEntry(Dictionary& dict, TextCode code) {
    std::vector<TextCode> key = jajunKey(code);
    key.push_back(0);
    // Results of 0 and below mean no entry; drawRow recognises the empty one and draws the
    // character alone.
    const int entry = findKey(dict.index(), key.data(), false);
    if (entry <= 0)
        return {};
    return parseJajunEntry(dict.entryText(entry));
}

// The radical, "-", 총, the strokes and 획; empty without a radical.
std::vector<TextCode> radicalText(const JajunEntry& e) {
    std::vector<TextCode> out;
    if (!e.radical)
        return out;
    out.push_back(e.radical);
    out.push_back('-');
    append(out, utf8ToText("총"));
    append(out, e.strokes);
    append(out, utf8ToText("획"));
    return out;
}

// What Ctrl+Enter inserts inside its brackets: the reading, the radical text and the pinyin.
std::vector<TextCode> fullEntryText(const JajunEntry& e) {
    // The separators stay even when a part is empty, so the pinyin is always the third part.
    std::vector<TextCode> out = e.reading;
    const std::vector<TextCode> separator = {';', ' '};
    append(out, separator);
    append(out, radicalText(e));
    append(out, separator);
    append(out, markPinyinTones(e.pinyin));
    return out;
}

std::vector<TextCode> bracketed(const std::vector<TextCode>& inner) {
    std::vector<TextCode> out{'('};
    append(out, inner);
    out.push_back(')');
    return out;
}

// The pinyin line's shape: the Myeongjo family of every script at 17 pixels.
GlyphShape pinyinShape() {
    GlyphShape shape;
    shape.size = kPinyinSize;
    for (int group = 0; group < kLanguageCount; ++group) {
        const int index = findFontNameIndex("명조"_jh, group);
        // A group without this family falls back on font 0.
        shape.fonts[static_cast<std::size_t>(group)] = static_cast<uint8_t>(std::max(index, 0));
    }
    return shape;
}

// Draws "[", the pinyin and "]" glyph by glyph from x on the baseline: "6" after a vowel makes it
// ü, "7" ê, and a tone digit after a vowel puts its mark over the vowel; any other code is drawn
// as it is. The glyphs are drawn at 1:1 whatever the document's scale.
void drawPinyin(const std::vector<TextCode>& pinyin, int x, int baseline) {
    GraphicsState& g = g_graphics;
    // The scale and colour 0 are shared drawing state and are put back at the end, so a return
    // added in between would leave them changed.
    const DevScale savedScale = g_devScale;
    g_devScale.xNum = g_devScale.xDen = g_devScale.yNum = g_devScale.yDen = 1;
    g_devScale.equal = true;
    const int savedColour0 = g.docColours[0];
    g.docColours[0] = g.current.fg;
    const GlyphShape shape = pinyinShape();

    std::vector<TextCode> text{'['};
    append(text, pinyin);
    text.push_back(']');
    TextCode vowel = 0; // the vowel drawn last, 0 after anything else
    int vowelX = 0, vowelWidth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        TextCode c = text[i];
        if (c == ' ') {
            x += kBlankAdvance;
            vowel = 0;
            continue;
        }
        // Only a digit directly after a vowel is a tone: in "ma3" the mark is centred over the a
        // and x stays put. A vowel at 60 that is 9 wide, with a mark 5 wide and an offset of 2,
        // puts the mark at 60 + 2 - 2 = 60. Clearing vowel makes a second digit print as itself.
        if (vowel && c >= '1' && c <= '5') {
            const TextCode mark = kToneMarks[c - '1'];
            const GlyphImage* image = getShapeGlyph(mark, &shape);
            const int markX = vowelX + (vowelWidth - image->width) / 2 - image->xOffset;
            drawCharGlyph(mark, &shape, markX, baseline);
            vowel = 0;
            continue;
        }
        // The digit is swallowed with its letter and the result counts as a vowel, so "nu63" draws
        // n, then ü with the third mark.
        if ((c == 'u' && i + 1 < text.size() && text[i + 1] == '6') ||
            (c == 'e' && i + 1 < text.size() && text[i + 1] == '7')) {
            c = c == 'u' ? kUDiaeresis : kECircumflex;
            ++i;
        }
        const int width = getShapeCharWidth(c, &shape);
        drawCharGlyph(c, &shape, x, baseline);
        vowel = isPinyinVowel(c) ? c : 0;
        vowelX = x;
        vowelWidth = width;
        x += width;
    }
    g.docColours[0] = savedColour0;
    g_devScale = savedScale;
}

int textWidth(const std::vector<TextCode>& text) {
    int width = 0;
    for (TextCode c : text)
        width += getScreenCharWidth(c);
    return width;
}

// Serves for one showing: openDictionary must succeed before run, and run closes the dictionary.
// The list of shown codes must not be empty, and an insertable window holds exactly one, since
// insertionFor reads the first.
class HanjaCharWindow {
public:
    HanjaCharWindow(std::vector<TextCode> shown, bool insertable)
        : m_shown(std::move(shown)), m_insertable(insertable) {}

    // The character dictionary the window reads, open while it is shown.
    bool openDictionary() {
        return m_dictionary.open(static_cast<int>(DictMode::Latin), installDir(kDirDict) + kJajunFile);
    }

    void run() {
        const int n = static_cast<int>(m_shown.size());
        // Each row takes 40 and the frame 26, or 46 with the line of key hints: one insertable
        // Hanja gives 86, three for viewing give 146.
        const int height = kRowHeight * n + (m_insertable ? 46 : 26);
        openTitledPopup(0, 0, kWindowWidth, height, "한자 자전"_jh,
                        m_insertable ? "Enter 한어병음   ~Enter (한어병음)  @Enter 음과 훈  ^Enter 모두"_jh : nullptr);
        // The inner width is known only once the popup is open, and drawRow clears and clips by
        // it.
        m_width = g_graphics.current.clipW;
        for (int i = 0; i < n; ++i)
            drawRow(i);
        const HelpTopicGuard help(m_insertable ? help_topic::kHanjaCharInsert : help_topic::kHanjaCharView);
        std::vector<TextCode> insertion;
        for (;;) {
            const KeyCode key = getInputKey(0, 0, kCaretNone);
            if (key == kKeyEscape)
                break;
            // With several Hanja on show the arrow keys do nothing, as there is no current row to
            // change.
            if (n == 1 && moveCode(key)) {
                drawRow(0);
                continue;
            }
            if (m_insertable && (key == kKeyReturn || key == kKeyCtrlEnter)) {
                insertion = insertionFor(key, g_keyInput.shiftByte);
                break;
            }
        }
        closePopup();
        closeDictionary(m_dictionary);
        // The insertion waits until the popup and the dictionary are closed; it holds its own copy
        // of the codes. Escape leaves it empty, and the text is then untouched.
        if (!insertion.empty()) {
            insertion.push_back(0);
            insTextAtCursor(insertion.data(), 1);
        }
    }

private:
    // Left, Right, Ctrl+PgUp and Ctrl+PgDn on a single Hanja; false for other keys.
    bool moveCode(KeyCode key) {
        TextCode& code = m_shown[0];
        switch (key) {
        case kKeyLeft:
            // The code stops at either end of the range instead of wrapping round, and the key
            // still counts as used.
            code = static_cast<TextCode>(std::max<int>(code - 1, kFirstJajunCode));
            return true;
        case kKeyRight:
            code = static_cast<TextCode>(std::min<int>(code + 1, kLastJajunCode));
            return true;
        case kKeyCtrlPgUp:
            code = kFirstJajunCode;
            return true;
        case kKeyCtrlPgDn:
            code = kLastJajunCode;
            return true;
        default:
            return false;
        }
    }

    std::vector<TextCode> insertionFor(KeyCode key, uint8_t shiftByte) {
        const JajunEntry e = readEntry(m_dictionary, m_shown[0]);
        // The order settles combined keys: Ctrl+Enter comes first, and Alt wins over Shift. A byte
        // equal to kMouseShiftByte is not read as key bits, so it gives the plain pinyin, the one
        // form without brackets.
        if (key == kKeyCtrlEnter)
            return bracketed(fullEntryText(e));
        if (shiftByte != kMouseShiftByte && (shiftByte & kAltBit))
            return bracketed(e.reading);
        const std::vector<TextCode> pinyin = markPinyinTones(e.pinyin);
        if (shiftByte != kMouseShiftByte && (shiftByte & kShiftBits))
            return bracketed(pinyin);
        return pinyin;
    }

    void drawRow(int i) {
        const int y = kFirstRowY + kRowHeight * i;
        const TextCode code = m_shown[static_cast<std::size_t>(i)];
        const bool large = g_config.get(cfg::kEnlargedHanja) != 0;
        // The row is cleared first because moveCode has it drawn again over the old character.
        vdFillRect(kCharX, y - 18, m_width - kCharX, 2 * kUiCellHeight + 2, g_graphics.current.bg);
        drawUiChar(code, large ? kUiAttrLarge : 0, kCharX, y + 6);
        const JajunEntry e = readEntry(m_dictionary, code);
        if (e.reading.empty() && e.pinyin.empty() && !e.radical)
            return;
        std::vector<TextCode> first = e.reading;
        const std::vector<TextCode> separator = {';', ' '};
        append(first, separator);
        append(first, radicalText(e));
        append(first, separator);
        std::vector<TextCode> line = first;
        line.push_back(0);
        drawStrAt(kTextX, m_width - 1, y - 18, 0, line.data(), 0);
        // The pinyin has its own font and marks, so it is drawn apart, starting where the measured
        // width of the first part ends.
        drawPinyin(e.pinyin, kTextX + textWidth(first), y - 4);
        std::vector<TextCode> explanation = cutExplanation(e.explanation);
        explanation.push_back(0);
        drawStrAt(kTextX, m_width - 1, y, 0, explanation.data(), 0);
    }

    Dictionary m_dictionary;
    std::vector<TextCode> m_shown;
    bool m_insertable = false;
    int m_width = kWindowWidth;
};

// Shift+F9 in a Hanja list: the window on the highlighted item's Hanja; the item stays current.
int hanjaListKey(MenuDesc& list, int index, KeyCode key) {
    // Returning -1 leaves the key to the list; last is itself a valid index.
    if (key != kKeyShiftF9 || index < 0 || index > list.last || !list.items)
        return -1;
    const auto* item = reinterpret_cast<const TextCode*>(static_cast<const uint8_t*>(list.items) +
                                                         static_cast<std::ptrdiff_t>(index) * list.stride);
    // The stride is in bytes: 8 with codes of 2 bytes means up to 4 codes in an item, and a 0 ends
    // it earlier.
    const int codes = list.stride / static_cast<int>(sizeof(TextCode));
    showHanjaChar(item, std::min(codes, kHanjaCharMax), true);
    return index;
}

} // namespace

void showHanjaChar(const TextCode* text, int n, bool fromList) {
    std::vector<TextCode> shown;
    const int limit = n == -1 ? kHanjaCharMax : std::clamp(n, 0, kHanjaCharMax);
    // The limit counts the codes read, not the Hanja found, so other characters in the text use it
    // up as well.
    for (int i = 0; text && i < limit && text[i]; ++i)
        if (isJajunCode(text[i]))
            shown.push_back(text[i]);
    if (shown.empty()) {
        // With an error already pending the message is left out, so that it does not cover that
        // error.
        if (g_errorState.code == kErrNone)
            msgBox("커서를 한자에 놓고 실행하십시오."_jh, -1, -1, help_topic::kHanjaCharNoHanja);
        return;
    }
    // Worked out before the vector is moved into the window, as its size is lost afterwards.
    const bool insertable = shown.size() == 1 && !fromList && !isReadOnlyState();
    HanjaCharWindow window(std::move(shown), insertable);
    if (window.openDictionary())
        window.run();
}

void hanjaCharCmd() {
    // The extra element keeps a closing 0 behind a word of full length.
    TextCode word[kCursorWordChars + 1] = {};
    copyWordAtCursor(word);
    showHanjaChar(word, -1, false);
}

void installHanjaCharKeys() {
    ListOwner owner;
    owner.otherKey = hanjaListKey;
    // Both lists share one handler, so Shift+F9 acts the same in each.
    setListOwner(help_topic::kHanjaCandidates, owner);
    setListOwner(help_topic::kHanjaRadicals, owner);
}

} // namespace qel
