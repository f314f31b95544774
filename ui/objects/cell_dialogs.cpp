/*
 * Edits the look of table cells through two menu dialogs. cellShapeDlg works on a copy of the
 * current cell's values and collects a bit for each item touched; only Done hands both to
 * applyCellShape, which writes just the touched items to the selected cells. borderDlg asks for a
 * direction and a line kind and passes them to setBlockBorders, which compares cell edges with the
 * block's edges. Both paths work on the box in g_tableCtx and end by requesting a table redraw
 * through its redrawBits.
 */
#include "ui/objects/cell_dialogs.h"

#include "base/johab_literal.h"
#include "base/text_code.h"
#include "core/bridge/help_topic_ids.h"
#include "core/doc_slot.h"
#include "objects/frame_obj.h"
#include "objects/table_ctx.h"
#include "render/view_services.h"
#include "ui/format/colour_picker.h"
#include "ui/objects/dialog_items.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/item_menu.h"

#include <string>
#include <vector>

namespace qel {

using namespace qel::literals;

namespace {

constexpr int kHelpCellShape = 441;
constexpr int kHelpShadeRatio = 448;
constexpr int kHelpBorderDirection = 444;

constexpr int kMaxShade = 100;
constexpr int kSampleLength = 6;

// The interface font's mark of an item already changed while a cell block is marked.
constexpr char kChangedMark = 6;

// The values serve both as menu positions and as bit numbers in the changed mask, so the order
// here is the order on screen.
enum CellShapeItem : int {
    kItemCentring,
    kItemShade,
    kItemColour,
    kItemBackDiagonal,
    kItemDiagonal,
    kItemProtection,
    kItemDone,
    kCellShapeItems,
};

enum BorderSide : int { kSideLeft, kSideRight, kSideTop, kSideBottom };

enum DiagonalBit : uint8_t { kBackDiagonal = 0x01, kForwardDiagonal = 0x02 };

constexpr int kCellShapeItemWidth = 16;
// The prompts of the shade and the colour stand 9 columns right of the dialog's corner and 31 and
// 50 pixels below it; the corner is 21 pixels above the first item (the title bar).
constexpr int kPromptColumn = 9;
constexpr int kShadePromptRow = 31;
constexpr int kColourListRow = 50;
constexpr int kTitleBarHeight = 21;

struct CellShapeValues {
    uint8_t centred = 0;
    uint8_t shading = 0;
    int16_t colour = 0;
    uint8_t diagonals = 0;
    uint8_t isProtected = 0;
};

// The mark replaces the label's first byte, so a label must start with a space kept for it; that
// way the text does not shift when the mark appears.
std::string cellShapeItem(const char* label, bool changed, const std::string& value) {
    std::string text = label;
    if (changed)
        text[0] = kChangedMark;
    return text + value;
}

// Bits of changed are numbered by CellShapeItem. An item whose bit is clear keeps each cell's own
// value, so a block of differing cells is not levelled to the current cell.
void applyCellShape(const CellShapeValues& values, unsigned changed) {
    TableCtx& table = g_tableCtx;
    BoxObj* box = table.box;
    if (!box || !box->cells)
        return;
    int index = 0;
    for (int i = nextSelectedCell(index); i >= 0; i = nextSelectedCell(index)) {
        CellRec& cell = box->cells[i];
        if (changed & (1u << kItemCentring))
            cell.centred = values.centred;
        if (changed & (1u << kItemShade))
            cell.shading = values.shading;
        if (changed & (1u << kItemColour))
            cell.colour = values.colour;
        if (changed & (1u << kItemBackDiagonal))
            cell.diagonals =
                static_cast<uint8_t>((cell.diagonals & ~kBackDiagonal) | (values.diagonals & kBackDiagonal));
        if (changed & (1u << kItemDiagonal))
            cell.diagonals =
                static_cast<uint8_t>((cell.diagonals & ~kForwardDiagonal) | (values.diagonals & kForwardDiagonal));
        if (changed & (1u << kItemProtection))
            cell.isProtected = values.isProtected;
        cell.marks |= kCellMarkForRedraw;
    }
    table.redrawBits |= kTableRedrawAll;
}

// Tests an edge position p against the block's first and last edge positions. The comparisons are
// exclusive of one another for first < last, so an edge on the outline never counts as inside.
bool qualifies(int p, int first, int last, int nibble) {
    return (p == first && (nibble & kBorderFirstEdge)) || (p == last && (nibble & kBorderLastEdge)) ||
           (p > first && p < last && (nibble & kBorderInside));
}

// `count` codes as the bytes of a TextCode item.
std::string codeRun(TextCode code, int count) {
    const std::vector<TextCode> codes(static_cast<std::size_t>(count), code);
    // The explicit byte count matters: the code of a blank contains zero bytes, at which a plain C
    // string constructor would stop.
    return std::string(reinterpret_cast<const char*>(codes.data()), codes.size() * sizeof(TextCode));
}

} // namespace

// The picked menu position indexes this table, so the order is that of the list. In each byte both
// nibbles agree, because a line between two cells is stored in both of them: 0x33 means first and
// last edge (0x1 | 0x2) for either side of a cell.
const std::array<BorderDirection, kBorderDirections> kBorderDirectionTable = {{
    {"위"_jh, 0x00, 0x11},
    {"아래"_jh, 0x00, 0x22},
    {"왼쪽"_jh, 0x11, 0x00},
    {"오른쪽"_jh, 0x22, 0x00},
    {"바깥쪽"_jh, 0x33, 0x33},
    {"안쪽"_jh, 0x44, 0x44},
    {"전부"_jh, 0x77, 0x77},
}};

bool cellShapeDlg() {
    const CellRec* cur = getCurCell();
    if (!cur)
        return false;
    // A copy, so leaving with Esc changes no cell.
    CellShapeValues values{cur->centred, cur->shading, cur->colour, cur->diagonals, cur->isProtected};
    unsigned changed = 0;
    const bool block = g_tableCtx.blockActive;
    // The mark is shown only for a block, where the displayed values come from the current cell
    // and the other cells may differ.
    auto isChanged = [&](int item) { return block && (changed & (1u << item)) != 0; };
    ItemMenu menu("셀 모양"_jh, kCellShapeItemWidth, kCellShapeItems, nullptr, kHelpCellShape);
    for (;;) {
        menu.setItem(kItemCentring,
                     cellShapeItem(" 가운데로  "_jh, isChanged(kItemCentring), toggleMark(values.centred != 0)));
        menu.setItem(kItemShade,
                     cellShapeItem(" 음영      "_jh, isChanged(kItemShade), std::to_string(values.shading)));
        menu.setItem(kItemColour,
                     cellShapeItem(" 색깔      "_jh, isChanged(kItemColour), getColourName(values.colour)));
        menu.setItem(kItemBackDiagonal, cellShapeItem(" 대각선(\\) "_jh, isChanged(kItemBackDiagonal),
                                                      toggleMark(values.diagonals & kBackDiagonal)));
        menu.setItem(kItemDiagonal, cellShapeItem(" 대각선(/) "_jh, isChanged(kItemDiagonal),
                                                  toggleMark(values.diagonals & kForwardDiagonal)));
        menu.setItem(kItemProtection,
                     cellShapeItem(" 셀보호    "_jh, isChanged(kItemProtection), toggleMark(values.isProtected != 0)));
        menu.setItem(kItemDone, "- 완료 -   "_jh);
        const int chosen = menu.run();
        if (chosen < 0)
            return false;
        if (chosen == kItemDone) {
            applyCellShape(values, changed);
            return true;
        }
        // Works back from the menu's position to its corner: a side column of 40 gives 40 - 16 - 2
        // = 22, and the prompts start at column 31.
        const int cornerX = menu.sideColumn() - kCellShapeItemWidth - 2;
        const int cornerY = menu.itemRow(0) - kTitleBarHeight;
        switch (chosen) {
        case kItemCentring:
            values.centred = values.centred ? 0 : 1;
            break;
        case kItemShade: {
            int16_t shade = values.shading;
            if (promptInt("음영 비율은"_jh, cornerX + kPromptColumn, cornerY + kShadePromptRow, &shade, 0, kMaxShade,
                          kHelpShadeRatio) == kKeyEscape)
                continue;
            // The prompt's range of 0 to 100 makes the narrowing lossless.
            values.shading = static_cast<uint8_t>(shade);
            break;
        }
        case kItemColour: {
            const int colour = pickColor(cornerX + kPromptColumn, cornerY + kColourListRow, values.colour);
            if (colour < 0)
                continue;
            values.colour = static_cast<int16_t>(colour);
            break;
        }
        case kItemBackDiagonal:
            values.diagonals ^= kBackDiagonal;
            break;
        case kItemDiagonal:
            values.diagonals ^= kForwardDiagonal;
            break;
        // Only protection is left here, as Done has returned before the switch.
        default:
            values.isProtected = values.isProtected ? 0 : 1;
            break;
        }
        // The bit is set and not toggled: switching an item on and off again still writes its
        // final value to all selected cells on Done.
        changed |= 1u << chosen;
        setDocModified(kDocModified);
    }
}

std::vector<std::string> lineKindItems() {
    // List position equals line kind, so the blank must stay first and the samples must follow in
    // the order of kinds 1 to 4.
    std::vector<std::string> kinds = {codeRun(' ', 1)}; // the first kind draws no line
    for (uint16_t code : kLineKindSamples)
        kinds.push_back(codeRun(code, kSampleLength));
    return kinds;
}

bool borderDlg() {
    ItemMenu directions("선 방향"_jh, 7, kBorderDirections, nullptr, kHelpBorderDirection);
    for (int i = 0; i < kBorderDirections; ++i)
        directions.setItem(i, kBorderDirectionTable[static_cast<std::size_t>(i)].name);
    const int direction = directions.run();
    if (direction < 0)
        return false;
    // Opens beside the direction list, level with the chosen row. The returned position is stored
    // unchanged as the line kind, 0 being no line.
    const int kind = runPickList("선 종류"_jh, lineKindItems(), nullptr, 0, directions.sideColumn(),
                                 directions.itemRow(direction), help_topic::kBorderLineKind, kStrWide);
    if (kind < 0)
        return false;
    setDocModified(kDocModified);
    setBlockBorders(kBorderDirectionTable[static_cast<std::size_t>(direction)], kind);
    return true;
}

void setBlockBorders(const BorderDirection& direction, int kind) {
    TableCtx& table = g_tableCtx;
    BoxObj* box = table.box;
    const CellRec* cur = getCurCell();
    if (!box || !box->cells || !cur)
        return;
    int x1 = cur->x;
    int y1 = cur->y;
    // x2 and y2 are the last column and row inside the area, while the edge tests below use x2 + 1
    // and y2 + 1, the position just past it.
    int x2 = cur->x + cur->width - 1;
    int y2 = cur->y + cur->height - 1;
    if (table.blockActive) {
        x1 = table.blockX1;
        y1 = table.blockY1;
        x2 = table.blockX2;
        y2 = table.blockY2;
    }
    const auto line = static_cast<uint8_t>(kind);
    for (int i = 0; i < box->cellCount; ++i) {
        CellRec& cell = box->cells[i];
        if (!cell.live)
            continue;
        const int right = cell.x + cell.width;
        const int bottom = cell.y + cell.height;
        // A side that does not qualify keeps its line, and the cell is marked for redraw only when
        // one of its sides is set.
        auto setSide = [&](int side, bool set) {
            if (!set)
                return;
            cell.borders[static_cast<std::size_t>(side)] = line;
            cell.marks |= kCellRedraw;
        };
        // Cells within the block's rows take the vertical lines, cells within its columns the
        // horizontal ones; the cells beside the block meet its edge lines too.
        if (cell.y >= y1 && bottom <= y2 + 1) {
            // For a block of column 1 alone and the left direction (0x11), the cell at x 1 gets
            // its left side, and the cell at x 0 with width 1 gets its right side, since its right
            // edge is also 1. Both cells then agree on the shared line.
            setSide(kSideLeft, qualifies(cell.x, x1, x2 + 1, direction.vertical & 0x0F));
            setSide(kSideRight, qualifies(right, x1, x2 + 1, direction.vertical >> 4));
        }
        // A cell reaching outside the block's columns is skipped, as its top or bottom line would
        // extend beyond the block.
        if (cell.x >= x1 && right <= x2 + 1) {
            setSide(kSideTop, qualifies(cell.y, y1, y2 + 1, direction.horizontal & 0x0F));
            setSide(kSideBottom, qualifies(bottom, y1, y2 + 1, direction.horizontal >> 4));
        }
    }
    table.redrawBits |= kTableRedrawAll;
}

} // namespace qel
