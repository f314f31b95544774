/*
 * Changes paragraph flags and shapes for menu commands and then has the pages or the view
 * refreshed. For protection, getBlockParaFlags reports the range with its old flags, the
 * paragraphs are rewritten, and the old flags decide what happens at the two ends. The column
 * functions read the settings of the cursor's page, limit a gap to the room there is, and write
 * settings into the shape of the paragraph that starts the layout.
 */
#include "core/layout_commands.h"

#include "core/code_edit.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/cursor_moves.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/page_table.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/shape_pool.h"
#include "render/page_setup.h"
#include "render/view_services.h"

#include <algorithm>

namespace qel {

namespace {

// Columns narrower than a quarter inch leave no room for a gap.
constexpr int kMinColumnWidth = 360;
constexpr int16_t kDefaultColumnGap = 355;

constexpr uint8_t kProtectBits = kParaProtFirst | kParaProtInside | kParaProtLast;

// The paragraphs from first to last, inclusive.
template <typename Step>
void forEachPara(ParaNode* first, ParaNode* last, Step step) {
    // The step runs before the test, so a range of one paragraph works; last must be reachable
    // from first through next.
    for (ParaNode* para = first;; para = para->next) {
        step(para);
        if (para == last)
            break;
    }
}

// Protection affects how paragraphs fall on pages, so the pages are marked from the text's top.
void afterProtectionChange() {
    EditState& state = g_editState;
    markPagesDirty(state.curText, 0);
    setCursor(state.cursorPara, state.cursorIndex);
    setDocModified(0);
}

} // namespace

bool insParaBreak(int kind) {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    // The split comes last in the test, so a refusal leaves the text whole. Afterwards para holds
    // the part before the cursor and para->next the rest.
    if (!para || (para->flags & kProtectBits) || !splitParaAtCursor())
        return false;
    if (kind == kParaColumnBreak || kind == kParaPageBreak)
        para->flags |= static_cast<uint8_t>(kind);
    ParaNode* next = para->next;
    setCursor(next, 0);
    if (kind == kParaLayoutBreak)
        next->flags |= kParaLayoutBreak;
    invalidateView(kRepaintView, nullptr, 0);
    return true;
}

bool insNumberCode(int numberKind) {
    ParaNode* para = g_editState.cursorPara;
    // Taken before the insertion, which may move the cursor; the kind then goes into the unit
    // right behind the start of the inserted code.
    const int at = g_editState.cursorIndex;
    if (!insCodeAtCursor(kCodeAutoNumber))
        return false;
    paraText(para)[at + 1] = static_cast<TextCode>(numberKind);
    refreshAfterCodeEdit(true);
    return true;
}

bool getBlockParaFlags(ParaNode*& first, ParaNode*& last, uint8_t& firstFlags, uint8_t& lastFlags) {
    if (g_editState.blockMode != kBlockNone) {
        getBlockParas(first, last);
    } else {
        first = last = g_editState.cursorPara;
    }
    firstFlags = first ? first->flags : 0;
    lastFlags = last ? last->flags : 0;
    return first && last;
}

void protectBlockParas(int kind) {
    ParaNode *first = nullptr, *last = nullptr;
    uint8_t firstFlags = 0, lastFlags = 0;
    if (!getBlockParaFlags(first, last, firstFlags, lastFlags))
        return;
    if (kind == 1) {
        forEachPara(first, last, [](ParaNode* p) { p->flags |= kParaWidowOrphan; });
    } else {
        // The paragraphs all become inner ones first, and the ends are marked afterwards: three
        // unprotected paragraphs end up as First and Inside, Inside, Inside and Last.
        forEachPara(first, last, [](ParaNode* p) {
            p->flags = static_cast<uint8_t>((p->flags & ~(kParaProtFirst | kParaProtLast)) | kParaProtInside);
        });
        // A new range joins a range it starts or ends inside.
        if ((firstFlags & (kParaProtFirst | kParaProtInside)) != kParaProtInside)
            first->flags |= kParaProtFirst;
        // The old flags are needed, as the loop has already overwritten the current ones. A
        // paragraph that was Inside without Last lies within a longer range and gets no end mark.
        if ((lastFlags & (kParaProtInside | kParaProtLast)) != kParaProtInside)
            last->flags |= kParaProtLast;
    }
    afterProtectionChange();
}

void unprotectBlockParas(int kind) {
    ParaNode *first = nullptr, *last = nullptr;
    uint8_t firstFlags = 0, lastFlags = 0;
    if (!getBlockParaFlags(first, last, firstFlags, lastFlags))
        return;
    if (kind == 1) {
        forEachPara(first, last, [](ParaNode* p) { p->flags &= static_cast<uint8_t>(~kParaWidowOrphan); });
    } else {
        forEachPara(first, last, [](ParaNode* p) { p->flags &= static_cast<uint8_t>(~kProtectBits); });
        // In a protected range A B C D, freeing B and C marks A as Last and D as First. The
        // comparison with top keeps the marks from wrapping round the ring of paragraphs.
        ParaNode* top = g_editState.curText;
        // The parts of a range outside the block stay ranges of their own.
        if ((firstFlags & (kParaProtFirst | kParaProtInside)) == kParaProtInside && first != top)
            first->prev->flags |= kParaProtLast;
        if ((lastFlags & (kParaProtInside | kParaProtLast)) == kParaProtInside && last->next != top)
            last->next->flags |= kParaProtFirst;
    }
    afterProtectionChange();
}

ColumnSettings getCursorPageColumns() {
    // Has to run first: it fills the pagination fields copied below.
    calcPageColumns(cursorPageIdx());
    const PaginationState& pages = g_editState.pagination;
    ColumnSettings columns;
    columns.count = static_cast<int16_t>(pages.colCount);
    columns.gap = static_cast<int16_t>(pages.colGap);
    columns.divider = static_cast<uint8_t>(pages.colKind);
    return columns;
}

int getMaxColumnGap(int count) {
    if (count < 2)
        return 0;
    const PageSetup& setup = curDocSlot().pageSetup;
    // With 2520 units left after all margins, two columns leave 2520 - 720 = 1800 for one gap, and
    // three leave (2520 - 1080) / 2 = 720 for each.
    const int across = getPageWidth() - setup.margins[kMarginLeft] - setup.margins[kMarginRight] -
                       setup.margins[kMarginBinding] - count * kMinColumnWidth;
    return std::max(across / (count - 1), 0);
}

int16_t fitColumnGap(int count, int16_t gap) {
    if (count >= 2 && gap == 0)
        gap = kDefaultColumnGap;
    return static_cast<int16_t>(std::min<int>(gap, getMaxColumnGap(count)));
}

bool applyColumns(const ColumnSettings& columns) {
    EditState& state = g_editState;
    ParaNode* head = state.curText;
    ParaNode* para = state.cursorPara;
    if (!head || !para)
        return false;
    // The head ends the walk in a text without layout breaks.
    while (para != head && !(para->flags & kParaLayoutBreak))
        para = para->prev;
    ParaShape shape = getParaShapeOf(para);
    shape.columns = static_cast<uint8_t>(columns.count);
    shape.columnDivider = columns.divider;
    shape.columnGap = columns.gap;
    setDocModified(kDocModified);
    if (!replaceParaShape(para->paraShape, shape))
        return false;
    resetPageTable();
    // Paging resumes one paragraph before the layout's start, except at the head, where nothing
    // comes before.
    markPagesDirty(para == head ? para : para->prev, 0);
    invalidateView(kRepaintViewBackground, nullptr, 0);
    setCursor(state.cursorPara, state.cursorIndex);
    return true;
}

} // namespace qel
