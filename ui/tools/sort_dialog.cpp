/*
 * Shows the sort settings as a menu and changes them directly in the shared g_blockSort until the
 * start row runs the sort. The menu is built anew from that state on each turn, which is how a
 * change becomes visible. Key positions are reset when the dialog opens, but the earlier positions
 * and kinds are kept aside so that one row can bring them back. Leaving with Esc does not undo
 * changes already made.
 */
#include "ui/tools/sort_dialog.h"

#include "base/johab_literal.h"
#include "base/length_units.h"
#include "core/bridge/editor_services.h"
#include "core/bridge/error_report.h"
#include "core/bridge/help_topic_ids.h"
#include "core/bridge/status_line_hooks.h"
#include "core/edit_state.h"
#include "gfx/key_code.h"
#include "tools/block_sort.h"
#include "ui/help/help_topics.h"
#include "ui/screen/status_line.h"
#include "ui/toolkit/item_menu.h"

#include <array>
#include <string>

namespace qel {

using namespace literals;

namespace {

// Row numbers of the menu and indexes into the labels of sortItemText, so both must keep one
// order. The position rows and the kind rows are tested as ranges, so each group of three must
// stay together.
enum SortItemRow : int {
    kRowStart = 0,
    kRowFirstPosition = 1, // to 3
    kRowFirstKind = 4,     // to 6
    kRowAsBefore = 7,
    kRowOrder = 8,
    kRowMethod = 9,
    kRowDirection = 10,
    kRowCount = 11,
};
constexpr int kLabelBytes = 10;
constexpr int kValueColumns = 6;
// The editing keys that move the cursor while a key position is set: the movement keys at the key
// table's start, up to and without Enter, which sets the position.
constexpr int kPositionKeyCount = 27;

std::string sortItemText(int row) {
    static const std::array<const char*, kRowCount> kLabels = {
        "시작 "_jh,      "위치1     "_jh, "위치2     "_jh, "위치3     "_jh, "종류1     "_jh, "종류2     "_jh,
        "종류3     "_jh, "먼저대로  "_jh, "순서      "_jh, "방법      "_jh, "방향      "_jh,
    };
    const BlockSortState& sort = g_blockSort;
    std::string text = kLabels[static_cast<std::size_t>(row)];
    if (row >= kRowFirstPosition && row < kRowFirstKind) {
        const int x = sort.keyX[static_cast<std::size_t>(row - kRowFirstPosition)];
        // A negative position marks a key that is not set; its position and its kind are then left
        // blank.
        if (x >= 0) {
            char value[kLenTextSize];
            formatLen(x, kUnitMillimetre, value, sizeof value);
            text += std::string(value).substr(0, kValueColumns);
        }
    } else if (row >= kRowFirstKind && row < kRowAsBefore) {
        const std::size_t key = static_cast<std::size_t>(row - kRowFirstKind);
        if (sort.keyX[key] >= 0)
            text += sort.options.kinds[key] == kSortKeyNumber ? "숫자"_jh : "글자"_jh;
    } else if (row == kRowOrder) {
        text += sort.options.direction > 0 ? "가나다"_jh : "역순  "_jh;
    } else if (row == kRowMethod) {
        // The method is a set of bits: dictionary order and right-to-left reading are separate
        // flags and can be on together.
        text += sort.options.method & kSortDictionary ? "사전"_jh : "코드"_jh;
    } else if (row == kRowDirection) {
        text += sort.options.method & kSortRightToLeft ? "거꾸로"_jh : "바로  "_jh;
    }
    return text;
}

// The user moves the cursor with the editing keys; the key that ends the moves decides.
void setKeyPosition(int key) {
    drawStatusRight(" 방향키  Enter 설정  Esc 취소 "_jh);
    // Starts as Esc, so without an installed hook the attempt counts as cancelled.
    int ending = kKeyEscape;
    {
        // The inner block limits this help topic to the time the cursor is being moved.
        HelpTopicGuard help(help_topic::kSortKeyPosition);
        if (g_docWindowHooks.moveCursorByKeys)
            ending = g_docWindowHooks.moveCursorByKeys(kPositionKeyCount);
    }
    redrawStatusLine();
    // The second and third keys stay as they were after Esc. The first key is never left unset: it
    // takes the cursor's column whichever key ended the moves.
    if (ending != kKeyEscape || key == 0)
        g_blockSort.keyX[static_cast<std::size_t>(key)] = g_editState.cursorX;
}

} // namespace

void runSortDlg() {
    BlockSortState& sort = g_blockSort;
    const bool inTable = isSortInTable();
    // Both copies must be taken before the positions are reset below, or the row that restores
    // them would bring back the reset values.
    const auto rememberedKinds = sort.options.kinds;
    const auto rememberedX = sort.keyX;
    // With the cursor at 1200 the keys start as 1200, -1, -1; in a table the first is 0, and
    // positions cannot be chosen there.
    sort.keyX = {inTable ? 0 : g_editState.cursorX, -1, -1};
    int current = kRowStart;
    for (;;) {
        // The block ends the menu object's life before the row is acted on, so none exists while
        // the cursor is moved or the sort runs.
        int row;
        {
            ItemMenu menu("소트"_jh, kLabelBytes + kValueColumns, kRowCount, nullptr, help_topic::kSortDialog);
            for (int i = 0; i < kRowCount; ++i)
                menu.setItem(i, sortItemText(i));
            menu.setCurrent(current);
            row = menu.run();
        }
        if (row < 0)
            return;
        current = row;
        if (row == kRowStart) {
            sortBlock();
            return;
        }
        if (row >= kRowFirstPosition && row < kRowFirstKind) {
            if (inTable)
                showMsgBox("도표에서는 위치를 지정하실 수 없습니다."_jh, kKeyReturn, kKeyEscape, kNoHelpTopic);
            else
                setKeyPosition(row - kRowFirstPosition);
        } else if (row >= kRowFirstKind && row < kRowAsBefore) {
            uint8_t& kind = sort.options.kinds[static_cast<std::size_t>(row - kRowFirstKind)];
            kind = kind == kSortKeyNumber ? kSortKeyText : kSortKeyNumber;
        } else if (row == kRowAsBefore) {
            // Restores the kinds and, outside a table, the positions held when the dialog opened;
            // order, method and direction are not touched.
            sort.options.kinds = rememberedKinds;
            if (!inTable)
                sort.keyX = rememberedX;
        } else if (row == kRowOrder) {
            // Only the sign carries the order, so 1 becomes -1 and back; a direction of 0 could
            // not be switched.
            sort.options.direction = -sort.options.direction;
        } else if (row == kRowMethod) {
            sort.options.method ^= kSortDictionary;
        } else if (row == kRowDirection) {
            sort.options.method ^= kSortRightToLeft;
        }
    }
}

} // namespace qel
