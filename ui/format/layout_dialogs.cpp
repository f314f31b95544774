/*
 * Runs two menu-driven forms, one for the column settings at the cursor and one for the document's
 * footnote layout. Each loops: it rebuilds the row texts from the current values, runs the menu,
 * and opens a prompt or list beside the chosen row, so an edit shows on the next pass. They differ
 * in when edits take hold. The column form works on a copy that is applied only from its last row,
 * while the footnote form writes straight into the page setup and lays the document out again
 * after it closes.
 */
#include "ui/format/layout_dialogs.h"

#include "base/johab_literal.h"
#include "base/length_units.h"
#include "core/code_pass.h"
#include "core/doc_slot.h"
#include "core/layout_commands.h"
#include "render/page_setup.h"
#include "render/view_services.h"
#include "ui/objects/cell_dialogs.h"
#include "ui/objects/dialog_items.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/item_menu.h"

#include <array>
#include <string>
#include <vector>

namespace qel {

using namespace qel::literals;

namespace {

constexpr int kHelpColumns = 631;
constexpr int kHelpColumnGap = 632;
constexpr int kHelpColumnCount = 633;
constexpr int kHelpLineKind = 446;
constexpr int kHelpFootnoteLayout = 634;
constexpr int kHelpFootnoteGap = 635; // 635-637, one per gap
constexpr int kHelpSeparator = 638;

constexpr int kMaxColumns = 8;
constexpr int kMaxFootnoteGap = 1418;
constexpr uint8_t kNumberWithParen = ')';

// Both boxes stand 21 pixels (the title bar) above their first row; the prompts and lists open at
// these offsets from that corner, in 8-pixel columns and pixels.
constexpr int kTitleBarHeight = 21;
constexpr int kPromptColumn = 10;
constexpr int kListColumn = 11;

// The last enumerator is the row count passed to the menu, so new rows go before it.
enum ColumnsRow : int { kRowCount, kRowGap, kRowDivider, kRowColumnsDone, kColumnsRows };
constexpr int kColumnsItemWidth = 16;
constexpr int kColumnsLabelBytes = 10;
constexpr int kCountPromptRow = 15;
constexpr int kGapPromptRow = 31;
constexpr int kDividerListRow = 67;
constexpr int kGapCells = 5;

enum FootnoteRow : int { kRowTextGap, kRowLineGap, kRowNoteGap, kRowNumberShape, kRowSeparator, kFootnoteRows };
constexpr int kFootnoteItemWidth = 18;
constexpr int kFootnoteLabelBytes = 10;
constexpr int kSeparatorListRow = 82;
constexpr int kFootnoteGapCells = 6;

struct Corner {
    int column;
    int y;
};

// Works back from the menu's own position: with the first row at y 121 the corner is at y 100.
Corner cornerOf(const ItemMenu& menu, int itemWidth) {
    return {menu.sideColumn() - itemWidth - 2, menu.itemRow(0) - kTitleBarHeight};
}

// The string is blank-filled to `cells` bytes first because fmtUnitField writes into its buffer;
// `cells` must match the size given there.
std::string unitField(int value, LengthUnit unit, int cells) {
    std::string text(static_cast<std::size_t>(cells), ' ');
    fmtUnitField(text.data(), cells, value, unit);
    return text;
}

} // namespace

bool columnsDlg() {
    // A copy, so leaving with Esc drops every edit made here.
    ColumnSettings columns = getCursorPageColumns();
    LengthUnit unit = kUnitMillimetre;
    ItemMenu menu("다단"_jh, kColumnsItemWidth, kColumnsRows, nullptr, kHelpColumns);
    for (;;) {
        // Done on each pass because the gap's limit depends on the column count: after a new count
        // the gap is refitted before it is shown or applied.
        columns.gap = fitColumnGap(columns.count, columns.gap);
        menu.setItem(kRowCount, labelledItem("단  수"_jh, std::to_string(columns.count), kColumnsLabelBytes));
        menu.setItem(kRowGap, labelledItem("단간격"_jh, unitField(columns.gap, unit, kGapCells), kColumnsLabelBytes));
        menu.setItem(kRowDivider, labelledItem("단구분선"_jh, toggleMark(columns.divider != 0), kColumnsLabelBytes));
        menu.setItem(kRowColumnsDone, "- 완료 -"_jh);
        const int row = menu.run();
        if (row < 0)
            return false;
        const Corner corner = cornerOf(menu, kColumnsItemWidth);
        switch (row) {
        case kRowCount:
            promptInt("단 수는"_jh, corner.column + kPromptColumn, corner.y + kCountPromptRow, &columns.count, 1,
                      kMaxColumns, kHelpColumnCount);
            break;
        case kRowGap: {
            NumField field;
            field.label = "단 사이의 간격은"_jh;
            field.x = static_cast<int16_t>(corner.column + kPromptColumn);
            field.y = static_cast<int16_t>(corner.y + kGapPromptRow);
            field.minimum = 0;
            field.maximum = static_cast<int16_t>(getMaxColumnGap(columns.count));
            field.unit = unit;
            field.value = &columns.gap;
            field.helpTopic = kHelpColumnGap;
            // The unit is kept only when the prompt ends with Return; the gap row then shows its
            // value in that unit.
            if (promptNumber(field) == kKeyReturn)
                unit = field.unit;
            break;
        }
        case kRowDivider: {
            const int kind =
                runPickList("선 종류"_jh, lineKindItems(), nullptr, columns.divider, corner.column + kListColumn,
                            corner.y + kDividerListRow, kHelpLineKind, kStrWide);
            // A negative result keeps the old line. The list position is stored as the divider
            // kind, and 0 shows as off in the row's toggle mark.
            if (kind >= 0)
                columns.divider = static_cast<uint8_t>(kind);
            break;
        }
        default:
            // Only the done row gets here; the caller receives applyColumns' own result.
            return applyColumns(columns);
        }
    }
}

void footnoteLayoutDlg() {
    // A reference into the document's slot: accepted changes are live at once, and Esc ends the
    // form without undoing them.
    PageSetup& setup = curDocSlot().pageSetup;
    LengthUnit unit = kUnitMillimetre;
    static const std::array<const char*, 3> kGapLabels = {"본문, 선"_jh, "각주, 선"_jh, "각주사이"_jh};
    static const std::array<const char*, 3> kGapPrompts = {
        "본문과 분리선 사이의 간격은"_jh, "각주와 분리선 사이의 간격은"_jh, "각주와 각주 사이의 간격은"_jh};
    static const std::array<const char*, 5> kSeparatorNames = {"5 cm", "2 cm", "1/3선"_jh, "단너비"_jh, "빈줄"_jh};
    ItemMenu menu("각주 옵션"_jh, kFootnoteItemWidth, kFootnoteRows, nullptr, kHelpFootnoteLayout);
    bool layoutChanged = false;
    for (;;) {
        // The first three rows index the gaps, labels, prompts and help topics directly, so their
        // enum values must stay 0-2 in this order.
        for (int row = kRowTextGap; row <= kRowNoteGap; ++row)
            menu.setItem(
                row, labelledItem(kGapLabels[static_cast<std::size_t>(row)],
                                  unitField(setup.footnoteGaps[static_cast<std::size_t>(row)], unit, kFootnoteGapCells),
                                  kFootnoteLabelBytes));
        menu.setItem(kRowNumberShape,
                     "번호모양  1"_jh +
                         std::string(1, setup.footnoteSuffix ? static_cast<char>(kNumberWithParen) : ' '));
        // The remainder keeps the index inside the five names: a stored 7 shows the name at index
        // 2.
        menu.setItem(kRowSeparator,
                     labelledItem("선  모양"_jh, kSeparatorNames[setup.footnoteSeparator % kSeparatorNames.size()],
                                  kFootnoteLabelBytes));
        const int row = menu.run();
        if (row < 0)
            break;
        const Corner corner = cornerOf(menu, kFootnoteItemWidth);
        if (row <= kRowNoteGap) {
            // The prompt edits a local copy, so ending it without Return leaves the page setup as
            // it was.
            int16_t value = setup.footnoteGaps[static_cast<std::size_t>(row)];
            NumField field;
            field.label = kGapPrompts[static_cast<std::size_t>(row)];
            field.x = static_cast<int16_t>(corner.column + kPromptColumn);
            // Puts the prompt level with its row, 16 pixels apart: offsets 14, 30 and 46 for rows
            // 0, 1 and 2.
            field.y = static_cast<int16_t>(corner.y + 16 * (row + 1) - 2);
            field.minimum = 0;
            field.maximum = kMaxFootnoteGap;
            field.unit = unit;
            field.value = &value;
            field.helpTopic = static_cast<int16_t>(kHelpFootnoteGap + row);
            if (promptNumber(field) != kKeyReturn)
                continue;
            unit = field.unit;
            setup.footnoteGaps[static_cast<std::size_t>(row)] = value;
            layoutChanged = true;
        } else if (row == kRowNumberShape) {
            // Flips between no suffix (0) and the closing parenthesis, with no prompt.
            setup.footnoteSuffix = setup.footnoteSuffix ? 0 : kNumberWithParen;
            layoutChanged = true;
        } else {
            std::vector<std::string> names(kSeparatorNames.begin(), kSeparatorNames.end());
            const int kind = runPickList(nullptr, names, nullptr, setup.footnoteSeparator, corner.column + kListColumn,
                                         corner.y + kSeparatorListRow, kHelpSeparator);
            if (kind < 0)
                continue;
            // Leaves layoutChanged alone, so a new separator by itself is repainted without laying
            // the document out again.
            setup.footnoteSeparator = static_cast<uint8_t>(kind);
        }
        // Reached only after an accepted choice, since the cancelled branches above continue past
        // it.
        invalidateView(kRepaintView, nullptr, 0);
        setDocModified(kDocModified);
    }
    // Waits until the form closes, so several changes cost one layout pass.
    if (layoutChanged)
        relayoutDoc();
}

} // namespace qel
