#include "ui/format/outline_dialog.h"

#include "base/johab_literal.h"
#include "base/text_bytes.h"
#include "base/wide_string.h"
#include "core/bridge/help_topic_ids.h"
#include "core/char_metrics.h"
#include "core/ctrl_codes.h"
#include "core/edit_state.h"
#include "core/outline_edit.h"
#include "core/para_node.h"
#include "ui/menus/menu_commands.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/item_menu.h"
#include "ui/toolkit/line_editor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace qel {

using namespace literals;

OutlineDialogState g_outlineDialog;

void resetOutlineDialog() {
    g_outlineDialog = OutlineDialogState{};
}

namespace {

// The shape list: five numbered styles, four bullet styles, then the user format.
constexpr int kNumberedStyleItems = 5;
constexpr int kBulletStyleItems = 4;
constexpr int kUserFormatItem = kNumberedStyleItems + kBulletStyleItems;
constexpr int kShapeItems = kUserFormatItem + 1;
constexpr int kShapeItemCells = 20; // seven bullets and the blanks between them

// The format list: formats 0-11 by their first four numbers, the path, the bullet.
constexpr int kSequenceFormats = 12;
constexpr int kBulletItem = 13;

constexpr int kDefItemCells = 16;
constexpr int kDoneItem = kOutlineLevels;
constexpr int kMaxStartNumber = 10000;

// The bullets a level offers when it shows none yet: ■ □ ◆ ◇ and three of the symbol page.
constexpr std::array<TextCode, kOutlineLevels> kDefaultBullets = {0x3441, 0x3440, 0x343F, 0x343E,
                                                                  0x2219, 0x2218, 0x2043};

using Codes = std::vector<TextCode>;

Codes codesOf(const char* johab) {
    std::array<TextCode, kEditLineCodes> units{};
    const int n = bytesToWstr(johab, units.data(), static_cast<int>(units.size()));
    return Codes(units.begin(), units.begin() + n);
}

Codes codesOf(const OutlineLabel& label) {
    return Codes(label.begin(), label.begin() + getWstrLen(label.data()));
}

// A TextCode item as the bytes a wide list holds.
std::string wideItem(const Codes& codes) {
    return std::string(reinterpret_cast<const char*>(codes.data()), codes.size() * sizeof(TextCode));
}

Codes bulletLine(int style) {
    OutlineCodeRec record;
    record.kind = kOutlineItem;
    record.style = static_cast<uint8_t>(style);
    Codes line;
    for (int level = 0; level < kOutlineLevels; ++level) {
        record.level = static_cast<uint8_t>(level);
        OutlineLabel label;
        fmtOutlineNum(record, label);
        if (level > 0)
            line.push_back(' ');
        line.push_back(label[0]);
    }
    return line;
}

int shapeItemOfStyle(int style) {
    if (style >= kOutlineLegal && style <= kOutlineLastPreset)
        return style - kOutlineLegal;
    if (style >= kOutlineFirstBullets && style <= kOutlineLastBullets)
        return kNumberedStyleItems + style - kOutlineFirstBullets;
    return kUserFormatItem;
}

int styleOfShapeItem(int item) {
    return item < kNumberedStyleItems ? kOutlineLegal + item : kOutlineFirstBullets + item - kNumberedStyleItems;
}

// The list "개요 모양" with the item of the style highlighted; the chosen item or -1.
int chooseShapeItem(int style) {
    ItemMenu list("개요 모양"_jh, kShapeItemCells, kShapeItems, nullptr, help_topic::kOutlineShape, kStrWide);
    const char* const samples[kNumberedStyleItems] = {"1. 1.1. 1.1.1."_jh, "1. 1.1  1.1.1"_jh, "I. 가.  1."_jh,
                                                      "I.  A.  1."_jh, "1. 가.  (1)"_jh};
    for (int i = 0; i < kNumberedStyleItems; ++i)
        list.setItem(i, wideItem(codesOf(samples[i])));
    for (int i = 0; i < kBulletStyleItems; ++i)
        list.setItem(kNumberedStyleItems + i, wideItem(bulletLine(kOutlineFirstBullets + i)));
    list.setItem(kUserFormatItem, wideItem(codesOf("사용자정의"_jh)));
    list.setCurrent(shapeItemOfStyle(style));
    return list.run();
}

// One character asked by a prompt, offered with its current value; false for Esc. Only the first
// character typed counts; an empty answer gives 0.
bool askOneChar(const char* prompt, TextCode& value) {
    std::array<TextCode, kEditLineCodes> text{};
    text[0] = value;
    const int cells = static_cast<int>(std::strlen(prompt)) + 2;
    if (promptInput(prompt, kEditWide, cells, text.data(), 0, 0, help_topic::kOutlineUserFormat) == kKeyEscape)
        return false;
    value = text[0];
    return true;
}

// The format list beside the level's row; the chosen item or -1.
int chooseLevelFormat(const ItemMenu& menu, int level, int format) {
    std::vector<std::string> items;
    for (int f = 0; f < kSequenceFormats; ++f) {
        OutlineLabel sample;
        fmtFormatSample(f, 4, sample);
        items.push_back(wideItem(codesOf(sample)));
    }
    items.push_back(wideItem(codesOf("1 1.1 1.1.1")));
    items.push_back(wideItem(codesOf("불릿문자"_jh)));
    return runPickList("개요문자 종류"_jh, items, nullptr, std::min(format, kBulletItem), menu.sideColumn(),
                       menu.itemRow(level), help_topic::kOutlineFormatList, kStrWide);
}

// Steps 3 to 5 of a level's format: the circled forms at once, a bullet by its character, the
// others with a prefix and a suffix that come together with the format or not at all.
void setLevelFormat(OutlineCodeRec& record, int level, int item) {
    const auto at = static_cast<std::size_t>(level);
    if (item >= kFormatCircledDigit && item <= kFormatCircledConsonant) {
        record.formats[at] = static_cast<uint16_t>(item);
        record.prefixes[at] = 0;
        record.suffixes[at] = 0;
        return;
    }
    if (item == kBulletItem) {
        TextCode bullet = record.formats[at] >= kFormatFirstBullet ? record.formats[at] : kDefaultBullets[at];
        if (!askOneChar("원하는 불릿문자는? (1자)"_jh, bullet) || bullet < kFormatFirstBullet)
            return;
        record.formats[at] = bullet;
    }
    TextCode prefix = record.prefixes[at];
    TextCode suffix = record.suffixes[at];
    if (!askOneChar("앞 장식 문자는?"_jh, prefix) || !askOneChar("뒷 장식 문자는?"_jh, suffix))
        return;
    if (item != kBulletItem)
        record.formats[at] = static_cast<uint16_t>(item);
    record.prefixes[at] = prefix;
    record.suffixes[at] = suffix;
}

void fillLevelItems(ItemMenu& menu, const OutlineCodeRec& record) {
    for (int level = 0; level < kOutlineLevels; ++level) {
        Codes row = {static_cast<TextCode>('1' + level), '.', ' '};
        OutlineCodeRec sample = record;
        for (int i = 0; i <= level; ++i)
            sample.counters[static_cast<std::size_t>(i)] = 1;
        OutlineLabel label;
        fmtOutlineLevelNum(sample, label, level, 0);
        const Codes number = codesOf(label);
        row.insert(row.end(), number.begin(), number.end());
        menu.setItem(level, wideItem(row));
    }
    menu.setItem(kDoneItem, wideItem(codesOf("- 완료 -"_jh)));
}

// The record a shape starts from: the definition at the cursor when editing (false when there is
// none), for a new one a copy of the outline code before the cursor or else style 1.
bool takeStartRecord(bool isNew, OutlineCodeRec& record) {
    if (!getCursorPara())
        return false;
    if (!isNew) {
        const TextCode* code = paraText(getCursorPara()) + getCursorIndex();
        if (code[0] != kCodeOutline || code[1] != kOutlineShape)
            return false;
        record = readOutlineCode(code);
        return true;
    }
    ParaNode* para = nullptr;
    int index = 0;
    if (findPrevCode(kCodeOutline, &para, &index)) {
        record = readOutlineCode(paraText(para) + index);
    } else {
        record = OutlineCodeRec{};
        record.style = kOutlineLegal;
    }
    return true;
}

} // namespace

bool userOutlineFormatDlg(OutlineCodeRec& record) {
    OutlineCodeRec edited = record;
    ItemMenu menu("개요모양 정의"_jh, kDefItemCells, kOutlineLevels + 1, nullptr, help_topic::kOutlineUserFormat,
                  kStrWide);
    for (;;) {
        fillLevelItems(menu, edited);
        const int item = menu.run();
        if (item < 0)
            return false;
        if (item == kDoneItem)
            break;
        const int chosen = chooseLevelFormat(menu, item, edited.formats[static_cast<std::size_t>(item)]);
        if (chosen >= 0)
            setLevelFormat(edited, item, chosen);
        menu.setCurrent(item);
    }
    const bool bullets = std::any_of(edited.formats.begin(), edited.formats.end(),
                                     [](uint16_t format) { return format >= kFormatFirstBullet; });
    edited.style = static_cast<uint8_t>(bullets ? kOutlineUserBullets : kOutlineUserStyle);
    record = edited;
    return true;
}

void outlineShapeDlg(bool isNew) {
    OutlineCodeRec record;
    if (!takeStartRecord(isNew, record))
        return;

    const int item = chooseShapeItem(record.style);
    if (item < 0)
        return;

    if (item == kUserFormatItem) {
        OutlineCodeRec format = isNew ? g_outlineDialog.rememberedFormat : record;
        if (!userOutlineFormatDlg(format))
            return;
        g_outlineDialog.rememberedFormat = format;
        record = format;
    } else {
        record.style = static_cast<uint8_t>(styleOfShapeItem(item));
    }
    if (record.style < kOutlineFirstBullets) {
        int16_t start = static_cast<int16_t>(std::min<int>(record.counters[0] + 1, kMaxStartNumber));
        if (promptInt("개요 시작 번호는"_jh, 0, 0, &start, 1, kMaxStartNumber, help_topic::kOutlineStart) == kKeyEscape)
            return;
        // The number typed is the next top item's: the definition counts as standing at the top
        // level, whatever level the code it was copied from had.
        record.counters[0] = static_cast<uint16_t>(start - 1);
        record.level = 0;
    }
    putOutlineCode(isNew, kOutlineShape, record);
}

void outlineNumCmd(int sub) {
    const MenuCmd cmd = subMenuCmdOf(MenuCmd::kOutlineNum, sub);
    const bool block = isBlockMarked();
    if (cmd == MenuCmd::kOutlineTab) {
        if (!block)
            setOutlineTabsOn(!areOutlineTabsOn());
        return;
    }
    if (isReadOnlyState())
        return;
    if (block) {
        if (cmd == MenuCmd::kOutlineDeeper || cmd == MenuCmd::kOutlineShallower)
            shiftBlockOutlineLevels(cmd == MenuCmd::kOutlineDeeper ? 1 : -1);
        return;
    }
    switch (cmd) {
    case MenuCmd::kOutlineShape:
        outlineShapeDlg(true);
        break;
    case MenuCmd::kOutlineInsert:
        insOutlineNum();
        break;
    case MenuCmd::kOutlineDeeper:
    case MenuCmd::kOutlineShallower:
        shiftOutlineLevel(cmd == MenuCmd::kOutlineDeeper ? 1 : -1);
        break;
    default:
        break;
    }
}

} // namespace qel
