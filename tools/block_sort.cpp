#include "tools/block_sort.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/bridge/error_report.h"
#include "core/code_pass.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/office_services.h"
#include "core/page_table.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "gfx/key_code.h"
#include "objects/frame_obj.h"
#include "objects/object_services.h"
#include "objects/table_ctx.h"
#include "storage/config.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qel {

using namespace literals;

BlockSortState g_blockSort;

void resetBlockSort() {
    g_blockSort = BlockSortState{};
}

void takeKeptSortMethod() {
    g_blockSort.options.method = g_config.get(cfg::kSortMethod) & (kSortDictionary | kSortRightToLeft);
}

void keepSortMethod() {
    constexpr uint8_t kBits = kSortDictionary | kSortRightToLeft;
    g_config.set(cfg::kSortMethod, static_cast<uint8_t>((g_config.get(cfg::kSortMethod) & ~kBits) |
                                                        (g_blockSort.options.method & kBits)));
}

namespace {

struct Line {
    SortItem item;
    ParaNode* para = nullptr; // a paragraph of the text
    int cell = -1;            // or a cell of the table
};

void showSortMsg(const char* text) {
    showMsgBox(text, kKeyReturn, kKeyEscape, kNoHelpTopic);
}

void sortLines(std::vector<Line>& lines) {
    const SortOptions& options = g_blockSort.options;
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const Line& a, const Line& b) { return compareSortItems(a.item, b.item, options) < 0; });
}

// What a paragraph node holds besides its place in the ring (prev, next, number).
struct ParaContent {
    TextCode* block;
    int16_t capacity, shapeOffset, paraShape, charShape, length, lineCount;
    uint32_t codeMask;
    uint8_t flags, style;
};

ParaContent takeContent(const ParaNode* p) {
    return {p->block,  p->capacity,  p->shapeOffset, p->paraShape, p->charShape,
            p->length, p->lineCount, p->codeMask,    p->flags,     p->style};
}

void putContent(ParaNode* p, const ParaContent& c) {
    p->block = c.block;
    p->capacity = c.capacity;
    p->shapeOffset = c.shapeOffset;
    p->paraShape = c.paraShape;
    p->charShape = c.charShape;
    p->length = c.length;
    p->lineCount = c.lineCount;
    p->codeMask = c.codeMask;
    p->flags = c.flags;
    p->style = c.style;
}

bool sortParas() {
    ParaNode* first = nullptr;
    ParaNode* last = nullptr;
    getBlockParas(first, last);
    std::vector<Line> lines;
    for (ParaNode* para = first; para; para = para->next) {
        Line line;
        line.para = para;
        line.item.text = paraText(para);
        for (int k = 0; k < kSortKeyCount; ++k) {
            const int x = g_blockSort.keyX[static_cast<std::size_t>(k)];
            line.item.keyStart[static_cast<std::size_t>(k)] = x < 0 ? -1 : findIndexAtX(para, 0, x);
        }
        lines.push_back(line);
        if (para == last || para->next == getCurText())
            break;
    }
    if (lines.size() < 2) {
        showSortMsg("두 줄이상을 블록으로 설정하고, 소팅해 주십시오."_jh);
        return false;
    }
    // A line that ends left of key 1's position has nothing to be sorted by: such lines keep their
    // order among themselves, which the user is told rather than left to wonder at.
    const auto withoutKey = std::count_if(lines.begin(), lines.end(), [](const Line& line) {
        return line.item.text[line.item.keyStart[0]] == kParaEndCode;
    });
    sortLines(lines);
    // The nodes keep their places in the ring (the head stays the head, whatever points at a node
    // still finds a paragraph there); their contents take the sorted order.
    std::vector<ParaContent> sorted;
    for (const Line& line : lines)
        sorted.push_back(takeContent(line.para));
    ParaNode* node = first;
    for (const ParaContent& content : sorted) {
        putContent(node, content);
        node = node->next;
    }
    renumberParas(getCurText(), getCurText());
    renumberDoc();
    markPagesDirty(first, 0);
    setCursor(first, 0);
    setDocModified(kDocModified);
    if (withoutKey > 0)
        showSortMsg(("위치1에 글자가 없어 순서를 정하지 못한 줄: "_jh + std::to_string(withoutKey) + "개"_jh).c_str());
    return true;
}

// The index range of the cells of the rows from y = top to y = bottom (cells ordered by row).
std::pair<int, int> cellsOfRows(const BoxObj* box, int top, int bottom) {
    int first = -1, last = -1;
    for (int i = 0; i < box->cellCount; ++i)
        if (box->cells[i].live && box->cells[i].y >= top && box->cells[i].y <= bottom) {
            first = first < 0 ? i : first;
            last = i;
        }
    return {first, last};
}

// Takes out again the k rows pasted below the block's last cell, leaving the table as it was.
void removePastedRows(int blockLastCell, int pastedCells) {
    if (pastedCells <= 0)
        return;
    const int first = blockLastCell + 1, last = blockLastCell + pastedCells;
    if (!deleteCellRows(first, last))
        deleteLastRows(first);
}

bool sortCells() {
    TableCtx& table = g_tableCtx;
    BoxObj* box = table.box;
    std::vector<Line> lines;
    std::vector<int> rows;
    bool twoWide = false;
    CellWalk walk;
    while (selectNextCell(walk)) {
        const int cell = table.curCell;
        const int y = box->cells[cell].y;
        if (std::find(rows.begin(), rows.end(), y) != rows.end()) {
            twoWide = true;
            continue; // the walk goes on to its end, which returns to the starting cell
        }
        rows.push_back(y);
        Line line;
        line.cell = cell;
        line.item.text = paraText(box->cells[cell].text);
        for (int k = 0; k < kSortKeyCount; ++k)
            line.item.keyStart[static_cast<std::size_t>(k)] =
                g_blockSort.keyX[static_cast<std::size_t>(k)] < 0 ? -1 : 0;
        lines.push_back(line);
    }
    if (twoWide) {
        showSortMsg("가로로 두 칸 이상을 설정하면, 소트를 할 수 없습니다."_jh);
        return false;
    }
    if (lines.size() < 2) {
        showSortMsg("두 줄이상을 블록으로 설정하고, 소팅해 주십시오."_jh);
        return false;
    }
    sortLines(lines);
    const int n = static_cast<int>(lines.size());
    const int firstCell = std::min_element(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
                              return a.cell < b.cell;
                          })->cell;
    // Every row must be movable before any is moved: a refusal half-way would leave the table half
    // sorted.
    for (const Line& line : lines)
        if (!g_blockSort.moveRow(firstCell, line.cell, true))
            return false;
    const auto [top, bottom] = std::minmax_element(rows.begin(), rows.end());
    const int blockLastCell = cellsOfRows(box, *top, *bottom).second;
    const int cellsBefore = box->cellCount;
    for (int k = 0; k < n; ++k) {
        CellRec* dest = gotoTableRow(firstCell, n + k);
        const int destCell = dest ? static_cast<int>(dest - table.box->cells) : -1;
        if (destCell < 0 || !g_blockSort.moveRow(destCell, lines[static_cast<std::size_t>(k)].cell, false)) {
            // Put the table back as it was rather than leave it half moved.
            removePastedRows(blockLastCell, table.box->cellCount - cellsBefore);
            setCurBox(box);
            table.curCell = firstCell;
            table.needsRelayout = true;
            relayoutTable(0);
            return false;
        }
    }
    const auto [blockFirst, blockLast] = cellsOfRows(table.box, *top, *bottom);
    deleteCellRows(blockFirst, blockLast);
    table.curCell = firstCell;
    table.needsRelayout = true;
    relayoutTable(0);
    setDocModified(kDocModified);
    return true;
}

} // namespace

bool isSortInTable() {
    return g_docWindows.editCtx == kEditTable && g_tableCtx.box && getCurCell();
}

bool sortBlock() {
    return isSortInTable() ? sortCells() : sortParas();
}

} // namespace qel
