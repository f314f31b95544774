#include "edit/block_select.h"

#include "core/bridge/status_line_hooks.h"
#include "core/cursor.h"
#include "core/cursor_moves.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_steps.h"
#include "core/page_table.h"
#include "core/para_node.h"
#include "core/undelete.h"
#include "edit/command_dispatch.h"
#include "edit/main_loop.h"
#include "edit/pointer_pick.h"
#include "gfx/graphics.h"
#include "gfx/key_code.h"
#include "render/hit_test.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_bar.h"

#include <cstdlib>

namespace qel {

namespace {

constexpr int kHighlightPending = 10;
constexpr int kHighlightStart = 4;
constexpr int kHighlightLimit = 3;

struct TextPoint {
    ParaNode* para = nullptr;
    int index = 0;
};

bool isBefore(const TextPoint& a, const TextPoint& b) {
    return a.para->number < b.para->number || (a.para == b.para && a.index < b.index);
}

TextPoint cursorPoint() {
    return {g_editState.cursorPara, g_editState.cursorIndex};
}

bool isViewScrollKey(KeyCode key) {
    return key == 516 || key == 519 || key == 521 || key == 524;
}

// An area's columns may change on every line of it: its repaints start at the paragraph's start.
void markBlockRepaintFromCursor(int kind) {
    const EditState& state = g_editState;
    invalidateView(kind, state.cursorPara, state.blockMode == kBlockArea ? 0 : state.cursorLine);
}

// The line the highlight changes down to as the cursor moves: a block's changes between the
// cursor's line before and after a key, an area's (whose columns follow the cursor on all of its
// lines) down to the later of its lower ends before and after.
BlockMark highlightReach() {
    const EditState& state = g_editState;
    if (state.blockMode == kBlockArea)
        return {state.blockEndPara->number, findLineOfIndex(state.blockEndPara, state.blockEndIndex)};
    return {state.cursorPara->number, state.cursorLine};
}

BlockMark laterMark(const BlockMark& a, const BlockMark& b) {
    return a.paraNumber > b.paraNumber || (a.paraNumber == b.paraNumber && a.line > b.line) ? a : b;
}

// The view's repaint marks as they stood before the loop asked for the cursor line, put back when
// the key changed nothing on the screen.
struct RepaintMarks {
    uint8_t pending = g_repaint.pending;
    ParaNode* startPara = g_repaint.startPara;
    int startLine = g_repaint.startLine;

    void restore() const {
        g_repaint.pending = pending;
        g_repaint.startPara = startPara;
        g_repaint.startLine = startLine;
    }
};

void setBlockEnds(const TextPoint& anchor) {
    EditState& state = g_editState;
    TextPoint cursor = cursorPoint();
    TextPoint start = isBefore(cursor, anchor) ? cursor : anchor;
    TextPoint end = isBefore(cursor, anchor) ? anchor : cursor;
    state.blockStartPara = start.para;
    state.blockStartIndex = start.index;
    state.blockEndPara = end.para;
    state.blockEndIndex = end.index;
}

int viewTopPixel() {
    return g_graphics.docViewport.originY;
}

int viewBottomPixel() {
    return g_graphics.docViewport.originY + g_graphics.docViewport.clipH - 1;
}

// A drag with the pointer above or below the view scrolls line by line until it comes back.
void autoScrollDrag() {
    EditState& state = g_editState;
    bool wholeViewAsked = false;
    for (;;) {
        int y = g_keyInput.mouseY;
        int direction = y < viewTopPixel() ? 1 : y > viewBottomPixel() ? 2 : 0;
        if (direction == 0)
            break;
        if (direction == 1)
            moveLineUp();
        else
            moveLineDown();
        bool atEnd = extendBlockTo(direction);
        clearBlockMark();
        scrollToCursor();
        if (atEnd && !wholeViewAsked) {
            invalidateView(kRepaintView, nullptr, 0);
            wholeViewAsked = true;
        }
        repaintView(true);
        KeyCode key = getKey(0, 0, kCaretNone);
        if (key == kKeyMouseRelease || (key != kKeyMouseDrag && key != kKeyMousePress))
            break;
    }
    state.scrollReq |= kScrollCursorSet;
    invalidateView(kRepaintView, nullptr, 0);
}

void handleBlockDrag() {
    if (curDocSlot().readOnly)
        return;
    int y = g_keyInput.mouseY;
    if (y < viewTopPixel() || y > viewBottomPixel()) {
        autoScrollDrag();
        return;
    }
    placeCursorAtPixel(g_keyInput.mouseX, g_keyInput.mouseY);
}

} // namespace

void blockKey() {
    blockModeLoop(false, false);
}

void areaKey() {
    blockModeLoop(true, false);
}

void selectMarkedBlock() {
    EditState& state = g_editState;
    if (!state.blockStartPara || !state.blockEndPara)
        return;
    state.blockMode = kBlockOrdinary;
    invalidateView(kRepaintFromPara, state.blockStartPara, 0);
    blockModeLoop(false, true);
}

namespace {

// The menus a block leaves open differ from those of plain editing: the bar's titles show which,
// as the block starts and ends. The ruler's top line lies over the bar's bottom row and is drawn
// again after it.
void showBlockMenus() {
    if (!g_keyInput.options.menuBarShown)
        return;
    refreshMenuBar();
    invalidateView(kRepaintViewRulers, nullptr, 0);
}

} // namespace

void endBlockMode() {
    EditState& state = g_editState;
    state.blockMode = kBlockNone;
    clearBlockMark();
    if (state.blockStartPara)
        invalidateView(kRepaintFromPara, state.blockStartPara, 0);
    redrawStatusLine();
    showBlockMenus();
}

bool extendBlockTo(int direction) {
    EditState& state = g_editState;
    TextPoint cursor = cursorPoint();
    TextPoint start{state.blockStartPara, state.blockStartIndex};
    TextPoint end{state.blockEndPara, state.blockEndIndex};
    if (direction == 1 && cursor.para == start.para && cursor.index == start.index)
        return true;
    if (direction == 2 && cursor.para == end.para && cursor.index == end.index)
        return true;
    if (isBefore(cursor, start)) {
        state.blockStartPara = cursor.para;
        state.blockStartIndex = cursor.index;
    } else {
        state.blockEndPara = cursor.para;
        state.blockEndIndex = cursor.index;
    }
    return false;
}

void blockModeLoop(bool area, bool existing) {
    EditState& state = g_editState;
    if (curDocSlot().readOnly || !state.cursorPara)
        return;
    state.blockMode = area ? kBlockArea : kBlockOrdinary;
    redrawStatusLine();
    showBlockMenus();
    scrollToCursor();
    TextPoint anchor = existing ? TextPoint{state.blockStartPara, state.blockStartIndex} : cursorPoint();
    int anchorX = state.caretX;
    state.highlightRepaint = kHighlightStart;
    // Only the cursor's moves leave the text and the rest of the view as they were: after any
    // other key the repaint goes on to the bottom of the view.
    bool cursorKey = false;
    BlockMark reach;
    for (;;) {
        setBlockEnds(anchor);
        scrollToCursor();
        clearBlockMark();
        const BlockMark reachNow = highlightReach();
        if (cursorKey && state.highlightRepaint <= kHighlightLimit)
            state.blockMark = laterMark(reach, reachNow);
        reach = reachNow;
        if (area) {
            bool anchorLeft = state.caretX + 1 >= anchorX;
            state.areaLeftX = anchorLeft ? anchorX : state.caretX;
            state.areaRightX = anchorLeft ? state.caretX : anchorX;
            if (state.cursorPara->number > anchor.para->number)
                invalidateView(kRepaintFromPara, anchor.para, 0);
        }
        KeyCode key = getInputKey(0, 0, kCaretText);
        if (key == kKeyEscape)
            break;
        TextPoint before = cursorPoint();
        const RepaintMarks waiting;
        markBlockRepaintFromCursor(kRepaintPending);
        const int asked = g_repaint.invalidateCount;
        state.highlightRepaint = waiting.pending ? kHighlightPending : 0;
        clearBlockMark();
        const EditKey* binding = findEditKey(key, kMoveKeyCount);
        bool movementKey = binding != nullptr;
        if (key == kKeyMousePress) {
            // A press in the text places the cursor there and ends marking.
            dragSelect(true);
            break;
        } else if (key == kKeyMouseDrag) {
            handleBlockDrag();
            movementKey = true;
        } else if (key == kKeyAltG) {
            state.highlightRepaint = kHighlightPending;
        } else if (movementKey) {
            binding->handler();
        } else if (runCmdKey(key)) {
        } else if (key == kKeyDel) {
            deleteBlockToBuffers();
        }
        if (state.blockMode == kBlockNone)
            return;
        cursorKey = movementKey;
        TextPoint after = cursorPoint();
        bool moved = after.para != before.para || after.index != before.index;
        if (moved || !movementKey || isViewScrollKey(key))
            markBlockRepaintFromCursor(area ? kRepaintFromPara : kRepaintFromLine);
        else if (g_repaint.invalidateCount == asked)
            waiting.restore();
    }
    endBlockMode();
}

void columnJump(int direction) {
    EditState& state = g_editState;
    if (!state.cursorPara)
        return;
    state.scrollReq |= kScrollCursorSet;
    scrollToCursor();
    int page = state.cursorPos.page;
    int target = state.cursorPos.column + direction;
    if (target < 0 || target >= getPageColumnCount(page))
        return;
    const ColumnRec& column = getPageTable()[page].columns[static_cast<std::size_t>(target)];
    if (!column.firstPara || !column.lastPara)
        return;
    int cursorY = state.cursorPos.y;
    ParaNode* para = column.firstPara;
    int line = column.firstLine;
    for (;;) {
        if (getLineRec(para, line)->y >= cursorY)
            break;
        if (para == column.lastPara && line == column.lastLine)
            break;
        if (!nextLineInRing(para, line, state.curText))
            break;
    }
    setCursor(para, getLineRec(para, line)->start);
}

KeyCode dragSelect(bool fromBlockLoop) {
    KeyInputState& input = g_keyInput;
    int pressX = input.mouseX;
    int pressY = input.mouseY;
    // The pick places the cursor on text (a press there may go on as a drag) or takes the object
    // under the pointer.
    const bool mayDrag = pickAtPointer(false) == kHitTextPos;
    if (fromBlockLoop || !mayDrag)
        return 0;
    for (;;) {
        KeyCode key = getKey(0, 0, kCaretText);
        if (key != kKeyMouseDrag)
            return key;
        if (std::abs(input.mouseX - pressX) > kDragThreshold || std::abs(input.mouseY - pressY) > kDragThreshold) {
            ungetKey(kKeyMouseDrag);
            blockKey();
            return 0;
        }
    }
}

} // namespace qel
