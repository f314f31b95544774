/*
 * Lets the user edit a character shape in a two-column menu and applies it to the marked block or
 * to the typing shape at the cursor. setBlockCharShape and setCursorCharShape prepare a
 * CharShapeCond and hand it through charShapeDlg to CharShapeDialog, which edits a copy and writes
 * it back on completion. Modes 1 and 2 let a field stay "any", mode 2 adds the find item, and mode
 * 0 offers no way to turn a field into "any". scriptShapeDlg changes one script group directly in
 * the record it is given. For a block, the attribute masks are converted after the dialogs and
 * before changeEachBlock.
 */
#include "ui/format/char_shape_dialog.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "base/length_units.h"
#include "base/unicode_map.h"
#include "core/bridge/help_topic_ids.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/font_name_lists.h"
#include "core/line_breaker.h"
#include "core/para_node.h"
#include "gfx/graphics.h"
#include "objects/object_services.h"
#include "render/fonts/font_manager.h"
#include "render/text_line_draw.h"
#include "ui/format/colour_picker.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/mode_answers.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/icon_font.h"
#include "ui/toolkit/popup_box.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace qel {

using namespace qel::literals;

namespace {

// The dialog's items: a text of label, blanks and the hot key in its last place, a blank and the
// current value beside it.
constexpr int kDlgItemCount = 23;
// Two columns of 12 rows give 24 places for the 23 items. Even item numbers stand in the left
// column and odd ones in the right.
constexpr int kDlgRows = 12;
constexpr int kItemTextCells = 19;
constexpr int kValueCells = 12;
// 19 + 1 + 12 + 1 = 33 bytes: the label with its hot key, a blank, the value and a terminating
// zero.
constexpr int kDlgStride = kItemTextCells + 1 + kValueCells + 1;
constexpr int kDlgColumnCells = kDlgStride;
constexpr int kSampleAreaHeight = 80;
// One key per item, by position, so this string must stay in step with kItemLabels. The blanks at
// positions 10 and 12 leave superscript and subscript without a key.
constexpr const char* kDlgHotKeys = "ITBWUPOZSK E HAJGLCNRDF";

// These numbers are positions in kItemLabels and kDlgHotKeys. The positions left out belong to the
// attributes in kAttrItems and to the script groups at 9, 11, 13 and 15.
enum DlgItem : int {
    kItemFont = 1,
    kItemRatio = 3,
    kItemSpacing = 5,
    kItemSize = 7,
    kItemShadeRatio = 14,
    kItemShadeColour = 16,
    kItemOthers = 17,
    kItemCharColour = 18,
    kItemNormal = 19,
    kItemReverse = 20,
    kItemDone = 21,
    kItemFind = 22,
};

constexpr std::array<const char*, kDlgItemCount> kItemLabels = {
    "이탤릭"_jh, "글꼴"_jh, "진하게"_jh, "장평"_jh,     "밑줄"_jh,     "자간"_jh,     "외곽선"_jh,   "크기"_jh,
    "그림자"_jh, "한글"_jh, "위첨자"_jh, "영문"_jh,     "아래첨자"_jh, "한자"_jh,     "음영비율"_jh, "일어"_jh,
    "음영색"_jh, "기타"_jh, "글자색"_jh, "보통모양"_jh, "역상모양"_jh, "- 완료 -"_jh, "- 찾기 -"_jh,
};

// The attribute items and their bits.
struct AttrItem {
    int item;
    uint8_t bit;
};
// The order here is also the index into m_states; the item numbers are the even places of the left
// column down to 12.
constexpr std::array<AttrItem, 7> kAttrItems = {{
    {0, kAttrItalic},
    {2, kAttrBold},
    {4, kAttrUnderline},
    {6, kAttrOutline},
    {8, kAttrShadow},
    {10, kAttrSuperscript},
    {12, kAttrSubscript},
}};

// The group items 9, 11, 13 and 15 open the sub-dialogs of groups 0-3.
constexpr int kFirstGroupItem = 9;

constexpr std::array<const char*, kScriptGroups> kGroupNames = {
    "한글"_jh, "영어"_jh, "한자"_jh, "일어"_jh, "기타외국어"_jh, "특수기호"_jh, "사용자정의"_jh,
};

// The sub-dialog of a group: three items of label, blanks and hot key, the value beside them.
constexpr int kSubItemTextCells = 9;
// 9 + 1 + 12 + 1 = 23 bytes, laid out like an item of the main dialog.
constexpr int kSubStride = kSubItemTextCells + 1 + kValueCells + 1;
constexpr const char* kSubHotKeys = "TWP";

// "Any" means the attribute plays no part: a condition does not ask for it and a change leaves it
// alone. Mode 0 uses just on and off.
enum AttrState : uint8_t { kStateAny = 0, kStateOn = 1, kStateOff = 2 };

constexpr int kMaxShadeRatio = 100;

// The shape of the character at the cursor, which shows where a field says "any".
CharShape getCursorShape() {
    const EditState& state = g_editState;
    if (state.cursorPara)
        return getCharShape(getCharShapeAt(state.cursorPara, state.cursorIndex));
    // Without a cursor paragraph the shape set for the next typed character stands in.
    return state.pendingCharShape;
}

// True when the groups share one real value. Seven ratios of 100 pass; a single 90 among them, or
// "any" in the first, makes the caller show "?".
template <class Array, class Value>
bool allEqualAndSet(const Array& values, Value any) {
    return values[0] != any && std::all_of(values.begin(), values.end(), [&](Value v) { return v == values[0]; });
}

// Writes the item text and the value into one item of `stride` bytes.
void putItem(char* item, int stride, int textCells, const char* label, char hotKey, const std::string& value) {
    // In the main dialog the label fills bytes 0 to 17, the hot key is byte 18, the value takes 20
    // to 31 and the zero is byte 32. A longer label is cut before the hot key. The value fits
    // because fitNameToWidth returns exactly kValueCells bytes.
    std::memset(item, ' ', static_cast<std::size_t>(stride - 1));
    item[stride - 1] = 0;
    std::memcpy(item, label, std::min(std::strlen(label), static_cast<std::size_t>(textCells - 1)));
    item[textCells - 1] = hotKey;
    const std::string fitted = fitNameToWidth(value.c_str(), kValueCells);
    std::memcpy(item + textCells + 1, fitted.data(), fitted.size());
}

std::string percentText(int value) {
    return std::to_string(value) + "%";
}

// A MenuDesc over a chooser list of fonts, centred, its own box.
int runFontChooser(FontChooserList& list, int current) {
    // An empty list gives -1, the same as Esc to the callers, and also keeps the clamp below from
    // getting an upper bound under 0.
    if (list.count <= 0)
        return -1;
    MenuDesc desc;
    desc.items = list.items;
    desc.stride = kFontListItemSize;
    desc.itemWidth = list.itemWidth;
    desc.columns = 1;
    desc.rows = static_cast<uint8_t>(list.rows);
    desc.last = static_cast<int16_t>(list.count - 1);
    desc.current = static_cast<int16_t>(std::clamp(current, 0, list.count - 1));
    desc.hotKeys = list.hotKeys;
    desc.helpLine = list.scrolls ? "" : nullptr;
    desc.helpTopic = static_cast<int16_t>(list.helpTopic);
    desc.flags = kMenuOwnBox;
    return runMenu(desc);
}

// Asks an integer at (x columns, y pixels), starting from `start`; true with *value set on Enter.
bool askInteger(const char* label, int x, int y, int minimum, int maximum, int helpTopic, int start, int* value) {
    // The starting value is brought into the range first. On anything but Enter the caller's value
    // is not written, so callers test the result before using it.
    int16_t entry = static_cast<int16_t>(std::clamp(start, minimum, maximum));
    if (promptInt(label, x, y, &entry, minimum, maximum, helpTopic) != kKeyReturn)
        return false;
    *value = entry;
    return true;
}

// A one-column list of `rows` items with hot keys; the caller places it and opens its box.
MenuDesc makeSmallMenu(char* items, int stride, int rows, const char* hotKeys, int helpTopic) {
    // The menu keeps a pointer to the items and no copy, so the caller's buffer must live as long
    // as the menu is in use. Texts may be rewritten in the buffer between two runs.
    MenuDesc desc;
    desc.items = items;
    desc.stride = stride;
    desc.itemWidth = stride;
    desc.columns = 1;
    desc.rows = static_cast<uint8_t>(rows);
    desc.last = static_cast<int16_t>(rows - 1);
    desc.hotKeys = hotKeys;
    desc.helpTopic = static_cast<int16_t>(helpTopic);
    return desc;
}

// A field's value when it lies in its range, else the same field of the shape at the cursor.
int inRangeOr(int value, int minimum, int maximum, int cursorValue) {
    return value >= minimum && value <= maximum ? value : cursorValue;
}

bool askGroupRatio(int start, int x, int y, int* value) {
    return askInteger("가로:세로 비율은"_jh, x, y, kMinWidthRatio, kMaxWidthRatio, help_topic::kWidthRatio, start,
                      value);
}

bool askGroupSpacing(int start, int x, int y, int* value) {
    return askInteger("글자 사이의 간격은"_jh, x, y, kMinLetterSpacing, kMaxLetterSpacing, help_topic::kLetterSpacing,
                      start, value);
}

// The sample line: a Hangul word, a Latin word, digits, a Hanja, two symbols and a user-defined
// character.
const std::vector<TextCode>& getSampleText() {
    // The text is built on the first call and kept, so each redraw of the sample uses the same
    // codes.
    static const std::vector<TextCode> kSample = [] {
        std::vector<TextCode> codes = utf8ToText("한글 Abc 123 漢 ※☆ ");
        codes.push_back(kFirstUserCode);
        codes.push_back(0);
        return codes;
    }();
    return kSample;
}

// One run of the main dialog. It works on m_record and copies that to the caller's record only on
// completion, so Esc undoes changes made in the sub-dialogs as well. The attributes live in
// m_states while the dialog is open and go back into bits at the end. The menu description points
// into m_items of the same object, so a copied object would still show the items of the first.
class CharShapeDialog {
public:
    CharShapeDialog(const char* title, CharShapeCond& record, int mode)
        : m_out(record), m_record(record), m_mode(mode), m_cursor(getCursorShape()) {
        m_desc.title = title;
        m_desc.items = m_items.data();
        m_desc.stride = kDlgStride;
        m_desc.itemWidth = kDlgColumnCells;
        m_desc.columns = 2;
        m_desc.rows = kDlgRows;
        // Ending the menu one item earlier hides the find item outside mode 2, although its text
        // is still built.
        m_desc.last = static_cast<int16_t>(mode == 2 ? kItemFind : kItemDone);
        m_desc.hotKeys = kDlgHotKeys;
        m_desc.helpTopic = help_topic::kCharShapeDlg;
    }

    // Returns 0 for Esc, 1 for completion and 2 for the find item. The item texts and the sample
    // are rebuilt before each menu run, so a changed value shows as soon as the menu is back.
    int run() {
        loadStates();
        openMenuBoxWithArea(m_desc, kSampleAreaHeight, &m_areaWidth, &m_areaTop);
        int result = 0;
        for (;;) {
            buildItems();
            drawSample();
            const int chosen = runMenu(m_desc);
            if (chosen < 0)
                break;
            if (chosen == kItemDone || chosen == kItemFind) {
                result = chosen == kItemDone ? 1 : 2;
                break;
            }
            act(chosen);
        }
        closePopup();
        if (result == 0)
            return 0;
        // The states become bits before the record is copied out; in the other order the caller
        // would get the old attributes.
        finish();
        m_out = m_record;
        return result;
    }

private:
    CharShape& shape() { return m_record.shape; }

    void loadStates() {
        for (std::size_t k = 0; k < kAttrItems.size(); ++k) {
            const uint8_t bit = kAttrItems[k].bit;
            // Mode 0 takes on or off from the shape's attributes. The other modes read the two
            // masks: a bit in neither is "any", and a bit in both counts as on.
            if (m_mode == 0)
                m_states[k] = (shape().attributes & bit) ? kStateOn : kStateOff;
            else
                m_states[k] = (m_record.onBits & bit) ? kStateOn : (m_record.offBits & bit) ? kStateOff : kStateAny;
        }
    }

    // Turns the states back into the two masks. With bold on, italic off and the rest "any",
    // onBits holds just the bold bit and offBits just the italic bit. The shape's attributes get
    // the on bits alone.
    void finish() {
        uint8_t on = 0, off = 0;
        for (std::size_t k = 0; k < kAttrItems.size(); ++k) {
            if (m_states[k] == kStateOn)
                on |= kAttrItems[k].bit;
            else if (m_states[k] == kStateOff)
                off |= kAttrItems[k].bit;
        }
        m_record.onBits = on;
        m_record.offBits = off;
        shape().attributes = on;
        // The chosen fonts are opened by group once the dialog is over; a group left at "any" has
        // no font to open.
        for (int group = 0; group < kScriptGroups; ++group) {
            const uint8_t font = shape().fonts[static_cast<std::size_t>(group)];
            if (font != kAnyByte)
                OpenFont0(font, group);
        }
    }

    // --- Values beside the items.

    std::string valueOf(int item) const {
        // Attributes are looked up first, then the four group items, then the rest by number. act
        // follows the same order, so a new item needs a place in both.
        const CharShape& s = m_record.shape;
        for (std::size_t k = 0; k < kAttrItems.size(); ++k)
            if (kAttrItems[k].item == item) {
                const AttrState state = static_cast<AttrState>(m_states[k]);
                return std::string(1, state == kStateAny  ? '?'
                                      : state == kStateOn ? static_cast<char>(kIconBoxOn)
                                                          : static_cast<char>(kIconBoxOff));
            }
        // Items 9, 11, 13 and 15 give groups 0, 1, 2 and 3. The remainder test lets 14 and 16,
        // which lie between them, go on to the switch.
        if (item >= kFirstGroupItem && item < kFirstGroupItem + 8 && (item - kFirstGroupItem) % 2 == 0)
            return getScriptFontName(s, (item - kFirstGroupItem) / 2);
        switch (item) {
        case kItemFont:
            return getRepFontName(s);
        // One figure stands for all groups here, so differing ratios show as "?"; the single
        // values are seen in the sub-dialogs.
        case kItemRatio:
            return allEqualAndSet(s.widthRatios, kAnyByte) ? percentText(s.widthRatios[0]) : "?";
        case kItemSpacing:
            return allEqualAndSet(s.letterSpacings, kAnySpacing) ? percentText(s.letterSpacings[0]) : "?";
        // The stored size is turned into points for display, with a "p" behind the number.
        case kItemSize: {
            if (s.size == kAnySize)
                return "?";
            char text[kLenTextSize];
            formatLen(s.size, kUnitPoint, text, sizeof text);
            return std::string(text) + "p";
        }
        case kItemShadeRatio:
            return s.shadeRatio == kAnyByte ? "?" : percentText(s.shadeRatio);
        case kItemShadeColour:
            return s.shadeColour == kAnyByte ? "?" : getColourName(s.shadeColour);
        case kItemCharColour:
            return s.charColour == kAnyByte ? "?" : getColourName(s.charColour);
        // Items that only start an action have no value, and the empty text is padded to blanks.
        default:
            return "";
        }
    }

    void buildItems() {
        for (int i = 0; i < kDlgItemCount; ++i)
            putItem(m_items.data() + static_cast<std::ptrdiff_t>(i) * kDlgStride, kDlgStride, kItemTextCells,
                    kItemLabels[static_cast<std::size_t>(i)], kDlgHotKeys[i], valueOf(i));
    }

    // The sample in the shape being edited, fields left "any" taken from the shape at the cursor.
    void drawSample() {
        // Starting from a complete shape means that the sample can be drawn even when every field
        // of the record is "any".
        CharShape sample = m_cursor;
        const CharShape& s = m_record.shape;
        if (s.size != kAnySize)
            sample.size = s.size;
        // Each group is filled in separately, as the font of one may be set while its ratio is
        // still "any".
        for (std::size_t g = 0; g < kScriptGroups; ++g) {
            if (s.fonts[g] != kAnyByte)
                sample.fonts[g] = s.fonts[g];
            if (s.widthRatios[g] != kAnyByte)
                sample.widthRatios[g] = s.widthRatios[g];
            if (s.letterSpacings[g] != kAnySpacing)
                sample.letterSpacings[g] = s.letterSpacings[g];
        }
        if (s.shadeColour != kAnyByte)
            sample.shadeColour = s.shadeColour;
        if (s.charColour != kAnyByte)
            sample.charColour = s.charColour;
        if (s.shadeRatio != kAnyByte)
            sample.shadeRatio = s.shadeRatio;
        // An attribute in the "any" state is neither set nor cleared, so the sample shows it as it
        // is at the cursor.
        for (std::size_t k = 0; k < kAttrItems.size(); ++k) {
            if (m_states[k] == kStateOn)
                sample.attributes |= kAttrItems[k].bit;
            else if (m_states[k] == kStateOff)
                sample.attributes &= static_cast<uint8_t>(~kAttrItems[k].bit);
        }
        // The drawing area is taken one pixel smaller on each side, so clearing the background
        // does not reach the edge of the area.
        const int top = m_areaTop + 1;
        const int height = kSampleAreaHeight - 2;
        // The clip set below belongs to the pushed drawing context and must not outlast it; a new
        // way out of this function would need the pop as well.
        pushDrawCtx();
        setDrawClip(1, top, m_areaWidth - 2, height);
        vdFillRect(1, top, m_areaWidth - 2, height, g_graphics.current.bg);
        drawCodesInShape(8, top + height - 20, sample, getSampleText().data(), 0);
        popDrawCtx(0);
    }

    // --- Actions.

    // Where the prompt of an item stands: under the item's row.
    int promptX(int item) const { return m_desc.x + (item % 2) * kDlgColumnCells + 4; }
    // Item 7 is in row 3 of its column, so its prompt stands 16 * 4 + 4 = 68 pixels below the top
    // of the menu.
    int promptY(int item) const { return m_desc.y + 16 * (item / 2 + 1) + 4; }

    // Carries out one chosen item and returns to the loop in run, which redraws. The completion
    // and find items are caught there and do not arrive here.
    void act(int item) {
        for (std::size_t k = 0; k < kAttrItems.size(); ++k)
            if (kAttrItems[k].item == item) {
                stepAttr(k);
                return;
            }
        if (item >= kFirstGroupItem && item < kFirstGroupItem + 8 && (item - kFirstGroupItem) % 2 == 0) {
            // The sub-dialog writes into m_record, so its changes stand when it closes and can be
            // dropped only by leaving the main dialog with Esc.
            scriptShapeDlg((item - kFirstGroupItem) / 2, m_record, m_mode);
            return;
        }
        switch (item) {
        case kItemFont:
            chooseRepFont();
            break;
        case kItemRatio:
            askAllGroups(item, true);
            break;
        case kItemSpacing:
            askAllGroups(item, false);
            break;
        case kItemSize:
            askSize(item);
            break;
        case kItemShadeRatio: {
            int value = 0;
            // When the field is "any", the prompt offers the ratio at the cursor instead. Esc
            // leaves the field as it was, "any" included.
            if (askInteger("음영 비율은"_jh, promptX(item), promptY(item), 0, kMaxShadeRatio,
                           help_topic::kCharShadeRatio,
                           inRangeOr(shape().shadeRatio, 0, kMaxShadeRatio, m_cursor.shadeRatio), &value))
                shape().shadeRatio = static_cast<uint8_t>(value);
            break;
        }
        case kItemShadeColour:
            pickColour(item, shape().shadeColour);
            break;
        case kItemCharColour:
            pickColour(item, shape().charColour);
            break;
        case kItemOthers:
            chooseOtherGroup(item);
            break;
        case kItemNormal:
            setNormalShape();
            break;
        case kItemReverse:
            setReverseShape();
            break;
        default:
            break;
        }
    }

    // Mode 0 toggles on and off; the condition and change modes cycle any, on, off. Superscript and
    // subscript exclude each other.
    void stepAttr(std::size_t k) {
        // The reference changes the state in place, and the test further down sees the new value.
        // In modes 1 and 2, repeated choices go from "any" to on, to off and back to "any".
        uint8_t& state = m_states[k];
        if (m_mode == 0)
            state = state == kStateOn ? kStateOff : kStateOn;
        else
            state = state == kStateAny ? kStateOn : state == kStateOn ? kStateOff : kStateAny;
        const uint8_t bit = kAttrItems[k].bit;
        // Only switching on touches the partner, which becomes off and not "any". With superscript
        // set on in mode 2, the change therefore also removes subscript from the text. Switching
        // superscript off again does not bring the partner's old state back.
        if (state == kStateOn && (bit == kAttrSuperscript || bit == kAttrSubscript)) {
            const uint8_t other = bit == kAttrSuperscript ? kAttrSubscript : kAttrSuperscript;
            for (std::size_t j = 0; j < kAttrItems.size(); ++j)
                if (kAttrItems[j].bit == other)
                    m_states[j] = kStateOff;
        }
    }

    // The size is typed in points, or in another unit by its letter.
    void askSize(int item) {
        // The prompt edits a local copy, and the shape takes it over only on Enter. An "any" size
        // therefore survives Esc although the prompt showed the size at the cursor.
        int16_t size = static_cast<int16_t>(inRangeOr(shape().size, kMinCharSize, kMaxCharSize, m_cursor.size));
        NumField field;
        field.label = "글자 크기는"_jh;
        field.x = static_cast<int16_t>(promptX(item));
        field.y = static_cast<int16_t>(promptY(item));
        field.minimum = kMinCharSize;
        field.maximum = kMaxCharSize;
        field.unit = kUnitPoint;
        field.value = &size;
        field.helpTopic = help_topic::kCharSize;
        if (promptNumber(field) == kKeyReturn)
            shape().size = size;
    }

    void chooseRepFont() {
        // An entry here is a named set of fonts, one per group. The menu opens on the entry that
        // matches the shape in every group, or on the first when none does.
        const std::vector<RepFontEntry>& fonts = g_fontMgr.repFonts;
        int current = 0;
        for (std::size_t i = 0; i < fonts.size(); ++i)
            if (std::equal(fonts[i].fonts.begin(), fonts[i].fonts.end(), shape().fonts.begin()))
                current = static_cast<int>(i);
        const int chosen = runFontChooser(getFontChooserList(kRepFontList), current);
        // Choosing an entry replaces the fonts of all groups together. The chooser's -1 falls
        // outside the test and changes nothing.
        if (chosen >= 0 && chosen < static_cast<int>(fonts.size()))
            std::copy(fonts[static_cast<std::size_t>(chosen)].fonts.begin(),
                      fonts[static_cast<std::size_t>(chosen)].fonts.end(), shape().fonts.begin());
    }

    // The width ratio or the letter spacing of all seven groups at once.
    void askAllGroups(int item, bool ratio) {
        // The prompt starts from the value of group 0. With ratios of 100 and 90 in the first two
        // groups it offers 100, and Enter sets every group to 100, while Esc keeps the
        // differences.
        int value = 0;
        if (ratio) {
            if (askGroupRatio(
                    inRangeOr(shape().widthRatios[0], kMinWidthRatio, kMaxWidthRatio, m_cursor.widthRatios[0]),
                    promptX(item), promptY(item), &value))
                shape().widthRatios.fill(static_cast<uint8_t>(value));
            return;
        }
        if (askGroupSpacing(
                inRangeOr(shape().letterSpacings[0], kMinLetterSpacing, kMaxLetterSpacing, m_cursor.letterSpacings[0]),
                promptX(item), promptY(item), &value))
            shape().letterSpacings.fill(static_cast<int8_t>(value));
    }

    // Esc keeps the colour in mode 0 and makes it "any" in the others.
    void pickColour(int item, uint8_t& colour) {
        // The colour is a reference to a field of the record, so one function serves both the
        // shade and the character colour.
        const int chosen = pickColor(promptX(item), promptY(item), colour);
        if (chosen >= 0)
            colour = static_cast<uint8_t>(chosen);
        else if (m_mode != 0)
            colour = kAnyByte;
    }

    void chooseOtherGroup(int item) {
        constexpr int kOtherItemCells = 13;
        // An item has 13 bytes: the name from byte 0, the hot key in byte 11 and a zero in byte 12
        // that comes from the array's initialisation. The longest name is five Hangul syllables of
        // two bytes each and ends before the hot key.
        std::array<char, 3 * kOtherItemCells> items{};
        for (int i = 0; i < 3; ++i) {
            char* text = items.data() + i * kOtherItemCells;
            std::memset(text, ' ', kOtherItemCells - 1);
            const char* name = kGroupNames[static_cast<std::size_t>(kGroupOtherForeign + i)];
            std::memcpy(text, name, std::strlen(name));
            text[kOtherItemCells - 2] = "MSU"[i];
        }
        MenuDesc list = makeSmallMenu(items.data(), kOtherItemCells, 3, "MSU", help_topic::kOtherGroups);
        list.x = static_cast<int16_t>(promptX(item));
        list.y = static_cast<int16_t>(promptY(item));
        list.flags = kMenuOwnBox;
        const int chosen = runMenu(list);
        // The three items stand for consecutive groups starting at kGroupOtherForeign, so the row
        // chosen is added to it. Esc gives a negative row and opens nothing.
        if (chosen >= 0)
            scriptShapeDlg(kGroupOtherForeign + chosen, m_record, m_mode);
    }

    // Every attribute off and no shade; the colours stay readable without the shade.
    void setNormalShape() {
        CharShape& s = shape();
        m_states.fill(kStateOff);
        // The present colours decide the outcome, with the cursor's values standing in for "any".
        // White characters turn black, with or without a shade. Red characters on a shade turn
        // black too and the shade colour becomes white, but red characters without a shade stay
        // red.
        const uint8_t colour = s.charColour != kAnyByte ? s.charColour : m_cursor.charColour;
        const uint8_t ratio = s.shadeRatio != kAnyByte ? s.shadeRatio : m_cursor.shadeRatio;
        if (colour == kColourWhite) {
            s.charColour = kColourBlack;
            if (ratio != 0)
                s.shadeColour = kColourBlack;
        } else if (ratio != 0) {
            s.charColour = kColourBlack;
            s.shadeColour = kColourWhite;
        }
        // The ratio is cleared last because the branches above still depend on whether there was a
        // shade.
        s.shadeRatio = 0;
    }

    // A shaded text turns back to plain; any other text gets a full shade of its colour with white
    // characters on it.
    void setReverseShape() {
        CharShape& s = shape();
        // The three values are read before anything is written, since the two colours change
        // places. Red text without a shade becomes white on a full red shade. A second call finds
        // the ratio at 100, takes red back from the shade colour and clears the shade, so
        // reversing twice returns the text colour. The attributes are not touched.
        const uint8_t colour = s.charColour != kAnyByte ? s.charColour : m_cursor.charColour;
        const uint8_t shade = s.shadeColour != kAnyByte ? s.shadeColour : m_cursor.shadeColour;
        const uint8_t ratio = s.shadeRatio != kAnyByte ? s.shadeRatio : m_cursor.shadeRatio;
        if (ratio != 0) {
            s.shadeRatio = 0;
            s.charColour = shade;
            s.shadeColour = kColourBlack;
        } else {
            s.shadeRatio = kMaxShadeRatio;
            s.shadeColour = colour;
            s.charColour = kColourWhite;
        }
    }

    // The caller's record, written once at the end of run and only when the dialog was not left
    // with Esc.
    CharShapeCond& m_out;
    CharShapeCond m_record;
    int m_mode;
    // The shape at the cursor when the dialog was opened. It fills in for "any" in the sample and
    // in the starting values of prompts.
    CharShape m_cursor;
    MenuDesc m_desc;
    std::array<char, kDlgItemCount * kDlgStride> m_items{};
    // One AttrState per entry of kAttrItems, in the same order. The attribute bits in m_record are
    // out of date while the dialog runs.
    std::array<uint8_t, kAttrItems.size()> m_states{};
    int m_areaWidth = 0;
    int m_areaTop = 0;
};

// Runs the block change for the marked block, or for each selected cell of a cell block.
void changeEachBlock(const CharShapeCond& cond, const CharShapeCond& change) {
    // selectNextCell marks the next cell, and the block change then works on that mark. The loop
    // ends with the first error, so later cells stay unchanged. An error code already set on entry
    // would stop it before the first change.
    if (g_docWindows.editCtx == kEditTable && isCellBlockMarked()) {
        CellWalk walk;
        while (selectNextCell(walk) && g_errorState.code == kErrNone)
            changeBlockCharShape(cond, change);
        return;
    }
    changeBlockCharShape(cond, change);
}

} // namespace

std::string fitNameToWidth(const char* name, int width) {
    // Returns exactly `width` bytes and does not split a two-byte character. Three Hangul
    // syllables in a width of 5 give two syllables and one blank. A null name gives blanks alone,
    // and a lead byte with nothing behind it is left out.
    std::string fitted;
    for (int i = 0; name && name[i] && i < width;) {
        const bool twoByte = static_cast<unsigned char>(name[i]) >= 0x80;
        const int length = twoByte ? 2 : 1;
        if (i + length > width || (twoByte && !name[i + 1]))
            break;
        fitted.append(name + i, static_cast<std::size_t>(length));
        i += length;
    }
    fitted.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
    return fitted;
}

// The shape must match an entry in every group; a mixture chosen group by group has no common name
// and gives " ?". The pointer returned leads into the font manager's table, so it should not be
// kept beyond a change of that table.
const char* getRepFontName(const CharShape& shape) {
    for (const RepFontEntry& entry : g_fontMgr.repFonts)
        if (std::equal(entry.fonts.begin(), entry.fonts.end(), shape.fonts.begin()))
            return entry.name.data();
    return " ?";
}

const char* getScriptFontName(const CharShape& shape, int group) {
    const uint8_t font = shape.fonts[static_cast<std::size_t>(group)];
    // "Any" and a font for which no name is found both show as "?", so callers need no null test.
    const char* name = font == kAnyByte ? nullptr : getFontName(font, group);
    return name ? name : "?";
}

void scriptShapeDlg(int group, CharShapeCond& record, int mode) {
    const std::size_t g = static_cast<std::size_t>(group);
    // A reference into the caller's record: choices take effect at once and Esc does not take them
    // back. The main dialog covers this by passing its own copy.
    CharShape& shape = record.shape;
    const CharShape cursor = getCursorShape();
    std::array<char, 3 * kSubStride> items{};
    MenuDesc desc = makeSmallMenu(items.data(), kSubStride, 3, kSubHotKeys, help_topic::kScriptShapeDlg);
    desc.title = kGroupNames[g];
    openMenuBox(desc);
    for (;;) {
        const std::string values[3] = {
            getScriptFontName(shape, group),
            shape.widthRatios[g] == kAnyByte ? "?" : percentText(shape.widthRatios[g]),
            shape.letterSpacings[g] == kAnySpacing ? "?" : percentText(shape.letterSpacings[g]),
        };
        const char* labels[3] = {"글꼴"_jh, "장평"_jh, "자간"_jh};
        for (int i = 0; i < 3; ++i)
            putItem(items.data() + i * kSubStride, kSubStride, kSubItemTextCells, labels[i], kSubHotKeys[i], values[i]);
        const int chosen = runMenu(desc);
        if (chosen < 0)
            break;
        const int x = desc.x + 4;
        const int y = desc.y + 16 * (chosen + 1) + 4;
        if (chosen == 0) {
            // The first entry is "any": it means any font of the group, or nothing in mode 0.
            const uint8_t font = shape.fonts[g];
            // The list has one extra entry in front, so font 4 opens on entry 5 and choosing entry
            // 3 stores font 2. Entry 0 sets "any" in modes 1 and 2 only, and Esc gives -1, which
            // changes nothing.
            const int picked = runFontChooser(getFontChooserList(group), font == kAnyByte ? 0 : font + 1);
            if (picked > 0)
                shape.fonts[g] = static_cast<uint8_t>(picked - 1);
            else if (picked == 0 && mode != 0)
                shape.fonts[g] = kAnyByte;
            // After a font the menu comes up again with the new name, whereas a ratio or spacing
            // accepted below closes the sub-dialog.
            continue;
        }
        int value = 0;
        // Leaving the prompt with Esc makes the condition false, so the loop goes on and the menu
        // is shown again with the old value.
        if (chosen == 1 &&
            askGroupRatio(inRangeOr(shape.widthRatios[g], kMinWidthRatio, kMaxWidthRatio, cursor.widthRatios[g]), x, y,
                          &value)) {
            shape.widthRatios[g] = static_cast<uint8_t>(value);
            break;
        }
        if (chosen == 2 && askGroupSpacing(inRangeOr(shape.letterSpacings[g], kMinLetterSpacing, kMaxLetterSpacing,
                                                     cursor.letterSpacings[g]),
                                           x, y, &value)) {
            shape.letterSpacings[g] = static_cast<int8_t>(value);
            break;
        }
    }
    closePopup();
}

int charShapeDlg(const char* title, CharShapeCond& record, int mode) {
    return CharShapeDialog(title, record, mode).run();
}

void setBlockCharShape() {
    // Two records are used: `change` says what to set and `cond` which characters to change. The
    // second dialog opens only after the find item; otherwise `cond` stays as resetShapeCond left
    // it.
    CharShapeCond change;
    CharShapeCond cond;
    resetShapeCond(change);
    resetShapeCond(cond);
    const int answer = charShapeDlg("새 글자 모양"_jh, change, 2);
    if (answer == 0)
        return;
    // Esc in the second dialog gives up the whole command, including the new shape already chosen.
    if (answer == 2 && charShapeDlg("찾는 글자 모양"_jh, cond, 1) == 0)
        return;
    // From here offBits in `cond` is a mask of the attributes that matter, with the wanted values
    // in onBits. For bold on and italic off, the mask has both bits and onBits only bold.
    cond.offBits = static_cast<uint8_t>(cond.onBits | cond.offBits);
    // In `change` the mask is inverted to mark what is kept: its bits are 0 just at the attributes
    // to be switched off. Both conversions must come after the dialogs, which write plain on and
    // off bits.
    change.offBits = static_cast<uint8_t>(~change.offBits);
    changeEachBlock(cond, change);
}

void setCursorCharShape() {
    EditState& state = g_editState;
    CharShapeCond record;
    record.shape = state.pendingCharShape;
    record.onBits = record.shape.attributes;
    if (charShapeDlg("글자 모양"_jh, record, 0) == 0)
        return;
    // On the paragraph end the end code takes the shape too, so the empty line shows it.
    int shape = -1;
    ParaNode* para = state.cursorPara;
    // The last index of a paragraph holds its end code. Elsewhere in the text only the typing
    // shape changes and no existing character is touched.
    if (para && state.cursorIndex == para->length - 1) {
        shape = internShape(record.shape);
        // A negative index means that the shape could not be interned, and the paragraph is then
        // left alone. The new layout is made only after the end code has taken the shape.
        if (shape >= 0 && setCharShapeAt(para, state.cursorIndex, shape)) {
            dropUniformShapes(para);
            relayoutPara(para, state.cursorLine);
        }
    }
    // The attributes are exactly those the dialog left on. The relayout may have reloaded the
    // typing shape from the text, so the new one is put in place last.
    state.pendingCharShape = record.shape;
    // The index is -1 when the cursor was not on the paragraph end or interning failed; the shape
    // itself is still held in pendingCharShape.
    state.pendingCharShapeIdx = static_cast<int16_t>(shape);
}

} // namespace qel
