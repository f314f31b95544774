/*
 * Offers and runs the commands of the box being edited, either from a menu or straight from a key.
 * Both ways pass the same test against the shared g_tableCtx, so a command the menu hides cannot
 * be reached by its key either. The command itself runs in runTableCmd, which works with entry
 * numbers, while the menu answers with row numbers that are translated back first. The outcome
 * tells the caller whether the key was used, whether its loop should end, or which key it must
 * handle itself.
 */
#include "ui/objects/table_menu.h"

#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "core/doc_slot.h"
#include "gfx/key_code.h"
#include "objects/frame_obj.h"
#include "objects/table_ctx.h"
#include "objects/table_struct.h"
#include "render/view_services.h"
#include "ui/menus/menu_engine.h"
#include "ui/objects/cell_dialogs.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/message_box.h"

#include <string>
#include <vector>

namespace qel {

using namespace qel::literals;

namespace {

// The menu's items are one column wider than their texts.
constexpr int kMenuItemWidth = kTableMenuTextSize - 1;

constexpr int kHelpSplitQuestion = 458;
constexpr int kHelpSplitCount = 461;
constexpr int kHelpDeleteQuestion = 463;
constexpr int kHelpInsertQuestion = 464;

constexpr int kLeastPieces = 2;
constexpr int kMostPieces = 10;

// Copies at most kTableMenuTextSize - 1 bytes into a zeroed array, so the text keeps its closing
// zero even when it is cut.
constexpr TableMenuItem item(uint8_t flags, const char* text, int key) {
    TableMenuItem entry{flags, {}, static_cast<int16_t>(key)};
    for (int i = 0; i < kTableMenuTextSize - 1 && text[i]; ++i)
        entry.text[static_cast<std::size_t>(i)] = text[i];
    return entry;
}

// The title of the menu by the kind of box edited.
const char* menuTitle(const BoxObj& box) {
    switch (box.boxKind) {
    case kBoxTextBox:
        return "글상자"_jh;
    case kBoxTextButton:
    case kBoxHyperText:
        return "글단추"_jh;
    default:
        return "표"_jh;
    }
}

// The letter at the end of an entry's text, or 0 when its key is not a letter.
char entryLetter(const TableMenuItem& entry) {
    return entry.key >= 'A' && entry.key <= 'Z' ? static_cast<char>(entry.key) : 0;
}

// Keys are compared exactly, so a lower-case 'c' does not match the entry with 'C'. An entry that
// is not allowed now is passed over, as if its key were unknown.
int firstAllowedEntry(int key) {
    for (int entry = 0; entry < kTableMenuEntries; ++entry) {
        const TableMenuItem& it = kTableMenuItems[static_cast<std::size_t>(entry)];
        if (it.key == key && isTableCmdAllowed(it.flags))
            return entry;
    }
    return -1;
}

TableMenuOutcome runMenuAnswer(int chosen, const std::vector<int>& shown) {
    // The answer is a row of the shown list, not an entry number: with entries 0, 1 and 7 shown,
    // row 2 runs entry 7.
    if (chosen >= 0 && chosen < static_cast<int>(shown.size()))
        return runTableCmd(shown[static_cast<std::size_t>(chosen)]);
    if (chosen == kMenuTab) {
        // The menu ended on an entry's key that is no letter of the menu.
        if (const int entry = firstAllowedEntry(lastDialogKey()); entry >= 0)
            return runTableCmd(entry);
    }
    // Closing the menu without a command still reports ran, because the key that opened the menu
    // has been used.
    TableMenuOutcome closed;
    closed.ran = true;
    return closed;
}

TableMenuOutcome openTableMenu() {
    const std::vector<int> shown = listTableMenu();
    std::vector<TableMenuItem> items;
    std::string letters;
    // With C, L and Del shown the letters end as "CL". At Del the item count moves ahead of the
    // letters for good, so a later letter cannot land on the wrong row.
    for (int entry : shown) {
        const TableMenuItem& it = kTableMenuItems[static_cast<std::size_t>(entry)];
        items.push_back(it);
        // The letter entries come first: the letters stop at the first entry without one.
        if (letters.size() + 1 == items.size() && entryLetter(it))
            letters += entryLetter(it);
    }
    MenuDesc menu;
    menu.title = menuTitle(*g_tableCtx.box);
    // The menu reads the texts in place, stepping a whole TableMenuItem from one to the next. The
    // items and the letters must therefore stay unchanged until runMenu returns.
    menu.items = items.front().text.data();
    menu.stride = sizeof(TableMenuItem);
    menu.itemWidth = kMenuItemWidth;
    menu.rows = static_cast<uint8_t>(items.size());
    menu.last = static_cast<int16_t>(items.size() - 1);
    menu.hotKeys = letters.c_str();
    menu.flags = kMenuOwnBox;
    menu.helpTopic = help_topic::kEditKeys;
    return runMenuAnswer(runMenu(menu), shown);
}

// Asks rows or columns; the axis of the structure commands (0 columns, 1 rows), or -1 for Esc.
int askAxis(const char* title, int helpTopic) {
    const int answer = askRowsOrCols(title, helpTopic);
    return answer == 2 ? -1 : answer;
}

// After a strip is removed or inserted, the cell is selected again by its remembered position and
// not by its old number.
void noteStructureChanged() {
    TableCtx& table = g_tableCtx;
    selectCellAt(table.rememberedX, table.rememberedY);
}

} // namespace

// The position in this table is the entry number that runTableCmd compares with its kTable
// constants, so the order is fixed. The key at the end of each text is only for display; the last
// field is what gets matched.
const std::array<TableMenuItem, kTableMenuEntries> kTableMenuItems = {
    item(0x01, "셀 모양         C"_jh, 'C'),          item(0x01, "선 모양         L"_jh, 'L'),
    item(0x19, "나누기          S"_jh, 'S'),          item(0x1E, "합치기          M"_jh, 'M'),
    item(0x0C, "줄/칸지우기   Del"_jh, kKeyDel),      item(0x0C, "줄/칸삽입     Ins"_jh, kKeyIns),
    item(0x0C, "줄/칸추가    ~Ins"_jh, kKeyShiftIns), item(0x09, "복사하기       ^C"_jh, kKeyCtrlC),
    item(0x09, "오려두기       ^X"_jh, kKeyCtrlX),    item(0x09, "내용만오려두기 ^D"_jh, kKeyCtrlD),
    item(0x08, "붙이기         ^V"_jh, kKeyCtrlV),    item(0x08, "덮어쓰기       ^B"_jh, kKeyCtrlB),
    item(0x09, "지우기         ^E"_jh, kKeyCtrlE),    item(0x09, "내용만지우기   ^S"_jh, kKeyCtrlS),
};

bool isTableCmdAllowed(uint8_t flags) {
    const TableCtx& table = g_tableCtx;
    const BoxObj* box = table.box;
    if (!box)
        return false;
    const bool block = table.blockActive;
    // Unless an entry accepts both states, it must match the block exactly: one that needs a block
    // is refused without it, and one that does not is refused while a block is active.
    if (!(flags & kTableCmdAnyBlock) && ((flags & kTableCmdNeedsBlock) != 0) != block)
        return false;
    if ((flags & kTableCmdNotSizeProtected) && box->sizeProtected)
        return false;
    if ((flags & kTableCmdTablesOnly) && box->boxKind != kBoxTable)
        return false;
    // The shape matters only while a block is active, so a single cell passes.
    if ((flags & kTableCmdRectangular) && block && !isBlockRectangular(nullptr))
        return false;
    return true;
}

// Entries come out in table order, which openTableMenu relies on when it gathers the letters.
std::vector<int> listTableMenu() {
    std::vector<int> shown;
    for (int entry = 0; entry < kTableMenuEntries; ++entry)
        if (isTableCmdAllowed(kTableMenuItems[static_cast<std::size_t>(entry)].flags))
            shown.push_back(entry);
    return shown;
}

TableMenuOutcome tableMenuKey(int key) {
    if (!g_tableCtx.box)
        return {};
    // The menu key is tested first. Another key runs its command directly, and one that matches no
    // allowed entry gives the default outcome.
    if (key == kTableMenuKey)
        return openTableMenu();
    const int entry = firstAllowedEntry(key);
    return entry >= 0 ? runTableCmd(entry) : TableMenuOutcome{};
}

TableMenuOutcome runTableCmd(int entry) {
    TableMenuOutcome outcome;
    // Tested here too, so a number out of range or a command that is not allowed changes nothing.
    if (entry < 0 || entry >= kTableMenuEntries ||
        !isTableCmdAllowed(kTableMenuItems[static_cast<std::size_t>(entry)].flags))
        return outcome;
    TableCtx& table = g_tableCtx;
    outcome.ran = true;
    // Entries from kTableBlockCopy on are not carried out here. The caller gets the entry's key in
    // handOnKey to act on, with ran false.
    if (entry >= kTableBlockCopy) {
        outcome.ran = false;
        outcome.handOnKey = kTableMenuItems[static_cast<std::size_t>(entry)].key;
        return outcome;
    }
    if (entry == kTableCellShape) {
        cellShapeDlg();
        return outcome;
    }
    if (entry == kTableLines) {
        // The dialog is opened again for as long as it returns true, with the view repainted in
        // between so that the last change is visible.
        while (borderDlg())
            invalidateView(kRepaintView, nullptr, 0);
        return outcome;
    }
    // Set before the questions, so it stays true even when the user leaves one with Esc. Cell
    // shape and lines return above without it.
    outcome.endsLoop = true;
    switch (entry) {
    case kTableSplit: {
        const int axis = askAxis("셀 나누기"_jh, kHelpSplitQuestion);
        if (axis < 0)
            return outcome;
        // The prompt starts at 2 pieces and takes 2 to 10.
        int16_t pieces = kLeastPieces;
        if (promptInt("몇 개로 나눌까요"_jh, 0, 0, &pieces, kLeastPieces, kMostPieces, kHelpSplitCount) == kKeyEscape)
            return outcome;
        splitCells(axis, pieces);
        break;
    }
    case kTableMerge:
        mergeCells();
        break;
    case kTableDeleteStrip: {
        const int axis = askAxis("셀 지우기"_jh, kHelpDeleteQuestion);
        if (axis < 0)
            return outcome;
        if (removeCellStrip(axis, table.curCell))
            noteStructureChanged();
        break;
    }
    default: { // inserting before the current cell or adding at the end
        const int axis = askAxis(entry == kTableInsertStrip ? "셀 삽입"_jh : "셀 추가"_jh, kHelpInsertQuestion);
        if (axis < 0)
            return outcome;
        // The second argument is true for adding at the end and false for inserting before the
        // current cell.
        insertCells(axis, entry == kTableAddStrip);
        noteStructureChanged();
        break;
    }
    }
    // Esc in a question returns before this point, so a cancelled command does not mark the
    // document.
    setDocModified(kDocModified);
    return outcome;
}

// Gives 1 for rows, 0 for columns and 2 for any other answer. askAxis turns the 2 into -1, so its
// callers can test for a negative axis.
int askRowsOrCols(const char* title, int helpTopic) {
    const std::string question = std::string(title) + " : R) 줄  C) 칸 ?"_jh;
    const KeyCode answer = msgBox(question.c_str(), 'R', 'C', helpTopic);
    if (answer == 'R' || answer == 'r')
        return 1;
    if (answer == 'C' || answer == 'c')
        return 0;
    return 2;
}

} // namespace qel
