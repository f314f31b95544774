/*
 * Edits a line object through a menu that is filled again from a working copy on every round, so a
 * change shows at once. lineDlg hands the chosen item to a prompt, the colour picker or a pick
 * list, and only the menu's last item brings the copy back to the caller. On that way
 * placeLineFrame derives the frame from the two end points: the ends are the master data and the
 * frame follows them. Esc in the menu drops the copy.
 */
#include "ui/objects/line_dialog.h"

#include "base/johab_literal.h"
#include "base/length_units.h"
#include "core/doc_slot.h"
#include "core/frame_size.h"
#include "objects/frame_obj.h"
#include "objects/length_text.h"
#include "objects/table_cells.h"
#include "ui/format/colour_picker.h"
#include "ui/objects/dialog_items.h"
#include "ui/objects/frame_dialogs.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/item_menu.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace qel {

using namespace qel::literals;

namespace {

constexpr int kHelpLineDlg = 889;
constexpr int kHelpStartPoint = 891;
constexpr int kHelpEndPoint = 892;
constexpr int kHelpThickness = 893;
constexpr int kHelpShade = 894;
constexpr int kHelpAnchor = 861;

constexpr int kMaxPosition = 27000;
constexpr int kMaxThickness = 18000;
constexpr int kSolidShade = 100;

constexpr int kLabelBytes = 10;
constexpr int kPointColumns = 5;
// Two coordinates of five columns with a comma between them: 2 * 5 + 1 = 11.
constexpr int kValueColumns = 2 * kPointColumns + 1;

// The order is also that of the hot keys "SETACPD", one letter for each item, and kLineItems is
// their count. A new item needs its letter at the same place.
enum LineItem : int {
    kItemStart,
    kItemEnd,
    kItemThickness,
    kItemShade,
    kItemColour,
    kItemAnchor,
    kItemDone,
    kLineItems,
};

std::string itemText(const char* label, const std::string& value) {
    return labelledItem(label, value, kLabelBytes);
}

std::string pointText(int x, int y) {
    return formatLenTrim(x, kUnitMillimetre, kPointColumns) + "," + formatLenTrim(y, kUnitMillimetre, kPointColumns);
}

// Indexed by anchorKind & 3, so the names must stay in the order of the anchor kinds.
const std::array<const char*, 4>& anchorNames() {
    static const std::array<const char*, 4> names = {"글자"_jh, "문단"_jh, "쪽  "_jh, "종이"_jh};
    return names;
}

} // namespace

void placeLineFrame(LineObj& line) {
    line.hPos = std::min(line.x1, line.x2);
    line.vPos = std::min(line.y1, line.y2);
    // Ends at x 100 and 40 give hPos 40 and width 61. A level line still gets height 1, not 0.
    line.contentWidth = static_cast<int16_t>(std::abs(line.x2 - line.x1) + 1);
    line.contentHeight = static_cast<int16_t>(std::abs(line.y2 - line.y1) + 1);
    calcFrameSize(&line);
}

int lineDlg(LineObj* line, bool) {
    if (!line)
        return 0;
    LineObj copy = *line;
    // Outside the main text a line stands where its character does.
    const bool mainText = g_docWindows.editCtx == kEditMainText;
    // This goes into the caller's line as well when the dialog is accepted.
    if (!mainText)
        copy.anchorKind = kAnchorChar;
    ItemMenu menu("선"_jh, kLabelBytes + kValueColumns, kLineItems, "SETACPD", kHelpLineDlg);
    LengthUnit thicknessUnit = kUnitMillimetre;
    for (;;) {
        // Thickness is shown and asked only at shade 100. At other shades its text is blank, but
        // the value stays in the copy and shows again when the shade returns to 100.
        const bool solid = copy.shade == kSolidShade;
        menu.setItem(kItemStart, itemText("시작점"_jh, pointText(copy.x1, copy.y1)));
        menu.setItem(kItemEnd, itemText("끝점"_jh, pointText(copy.x2, copy.y2)));
        menu.setItem(kItemThickness,
                     itemText("굵기"_jh, solid ? formatLenTrim(copy.thickness, kUnitMillimetre, kPointColumns) : ""));
        menu.setItem(kItemShade, itemText("음영"_jh, std::to_string(copy.shade) + "  "));
        menu.setItem(kItemColour, itemText("색깔"_jh, getColourName(copy.colour)));
        menu.setItem(kItemAnchor, itemText("기준위치"_jh, anchorNames()[copy.anchorKind & 3]));
        menu.setItem(kItemDone, "- 완료 -"_jh);
        const int chosen = menu.run();
        if (chosen < 0)
            return 0;
        menu.setCurrent(chosen);
        const int x = menu.sideColumn();
        const int y = menu.itemRow(chosen);
        switch (chosen) {
        case kItemStart:
            askAcrossDown("시작점 위치 "_jh, kHelpStartPoint, kMaxPosition, kUnitMillimetre, copy.x1, copy.y1);
            break;
        case kItemEnd:
            askAcrossDown("끝점 위치"_jh, kHelpEndPoint, kMaxPosition, kUnitMillimetre, copy.x2, copy.y2);
            break;
        case kItemThickness:
            if (solid) {
                int16_t value = copy.thickness;
                if (promptLength("선의 굵기는"_jh, x, y, &value, 0, kMaxThickness, kHelpThickness, thicknessUnit) !=
                    kKeyEscape)
                    copy.thickness = value;
            }
            break;
        case kItemShade: {
            // The prompt takes 1 to 100, so a stored shade of 0 is offered as 1. Esc leaves the
            // stored value, not the clamped one.
            int16_t value = static_cast<int16_t>(std::clamp<int>(copy.shade, 1, kSolidShade));
            if (promptInt("음영 비율은"_jh, x, y, &value, 1, kSolidShade, kHelpShade) != kKeyEscape)
                copy.shade = value;
            break;
        }
        case kItemColour: {
            const int colour = pickColor(x, y, copy.colour);
            if (colour >= 0)
                copy.colour = static_cast<int16_t>(colour);
            break;
        }
        case kItemAnchor: {
            if (!mainText)
                break;
            const std::vector<std::string> names(anchorNames().begin(), anchorNames().end());
            const int anchor = runPickList(nullptr, names, nullptr, copy.anchorKind & 3, x, y, kHelpAnchor);
            if (anchor >= 0 && anchor != (copy.anchorKind & 3)) {
                // The ends keep their place on the page: they move into the new anchor's coordinates.
                const int shift = getCursorYFromAnchor(anchor) - getCursorYFromAnchor(copy.anchorKind & 3);
                // With the cursor at 500 from the old anchor and 1200 from the new one, the shift
                // is 700 and y1 = 300 becomes 1000. Each end is clamped by itself, so a line
                // pushed past 0 or 27000 changes its height.
                copy.y1 = static_cast<int16_t>(std::clamp(copy.y1 + shift, 0, kMaxPosition));
                copy.y2 = static_cast<int16_t>(std::clamp(copy.y2 + shift, 0, kMaxPosition));
                // Set last, because the shift is measured from the old anchor kind.
                copy.anchorKind = static_cast<uint8_t>(anchor);
            }
            break;
        }
        default:
            // The frame is worked out on the copy, so the caller's line gets ends and frame that
            // agree.
            placeLineFrame(copy);
            *line = copy;
            return kFrameDlgAccepted;
        }
    }
}

} // namespace qel
