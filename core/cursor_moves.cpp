/*
 * Carries out the cursor, scroll and deletion keys on the shared g_editState. Character, word and
 * line-edge moves work out a target position and set the cursor there; vertical moves go through
 * moveLinesVert, and page moves find their target in the page table after paginating that far.
 * Deletions put the cursor at the start of the run and remove text forward from it, while a
 * paragraph break goes by joining two paragraphs. View scrolling shifts the stored caret with the
 * text and moves the cursor only when it would leave the view.
 */
#include "core/cursor_moves.h"

#include "core/bridge/status_line_hooks.h"
#include "core/char_metrics.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_steps.h"
#include "core/page_table.h"
#include "core/pagination.h"
#include "core/para_edit.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/typing_state.h"
#include "core/undelete.h"
#include "gfx/graphics.h"
#include "gfx/key_code.h"
#include "objects/table_nav.h"
#include "render/view_services.h"
#include "storage/config.h"

#include <algorithm>
#include <array>

namespace qel {

namespace {

// How far the screen moves and the view's last line lies from its bottom edge.
constexpr int kScreenMoveMargin = 251;
constexpr int kScrollStep = 250;

ParaNode* textHead() {
    return g_editState.curText;
}

// The paragraphs form a ring, so the one before the head is the last.
ParaNode* textLast() {
    return g_editState.curText->prev;
}

bool isAtTextStart() {
    const EditState& state = g_editState;
    return state.cursorPara == textHead() && state.cursorIndex == 0;
}

// The last unit of a paragraph is its end code, so an empty paragraph has length 1 and counts as
// at its end from index 0.
bool isAtParaEnd() {
    const EditState& state = g_editState;
    return state.cursorIndex >= state.cursorPara->length - 1;
}

bool isProtected() {
    return g_typing.mode & kTypingProtected;
}

// One code back, crossing into the previous paragraph at its end code; false at the text start.
bool stepBack(CodePos& pos) {
    if (pos.index > 0) {
        pos.index = getPrevCharIndex(paraText(pos.para), pos.index);
        return true;
    }
    if (pos.para == textHead())
        return false;
    pos.para = pos.para->prev;
    pos.index = pos.para->length - 1;
    return true;
}

const TextCode* codeAt(const CodePos& pos) {
    return paraText(pos.para) + pos.index;
}

// The first line of the page, with pagination reaching it first; false when there is none.
bool moveToPage(int page) {
    if (page < 0)
        return false;
    // Lays out further only while pagination is still pending; the test after it refuses a page
    // the text turned out not to have.
    if (page > g_editState.pagination.pagesDone && g_editState.pagination.pending)
        paginateUpTo(-1, false);
    if (page > g_editState.pagination.pagesDone)
        return false;
    const ColumnRec& column = getPageTable()[page].columns[0];
    if (!column.firstPara)
        return false;
    // Set only once the page is known to exist, so a refused move leaves no scroll request behind.
    g_editState.scrollReq |= kScrollPageTop;
    setCursor(column.firstPara, getLineRec(column.firstPara, column.firstLine)->start);
    return true;
}

int cursorPage() {
    LinePos pos = makeTextPos(g_editState.cursorPara, g_editState.cursorLine);
    findPosPage(pos);
    return pos.page;
}

void pageKey(bool up, bool shifted) {
    EditState& state = g_editState;
    // With the setting at 0 the plain key moves by screen and the shifted one by page; any other
    // value swaps them.
    bool byScreen = shifted == (g_config.get(cfg::kPageMove) != 0);
    if (byScreen) {
        state.scrollReq = kScrollPageMove;
        moveLinesVert(state.viewHeight - kScreenMoveMargin, up ? kMoveUp : kMoveDown, false, up ? kKeyPgUp : kKeyPgDn);
        return;
    }
    moveToPage(cursorPage() + (up ? -1 : 1));
}

// Deletes n units at the cursor for a deletion key, kept for undelete.
bool deleteAtCursor(int n, bool keepColumns) {
    return delAtCursor(n, true, true, keepColumns);
}

} // namespace

void moveCharLeft() {
    EditState& state = g_editState;
    CodePos pos{state.cursorPara, state.cursorIndex};
    if (stepBack(pos))
        setCursor(pos.para, pos.index);
}

void moveCharRight() {
    EditState& state = g_editState;
    if (!isAtParaEnd())
        setCursor(state.cursorPara, getNextCharIndex(state.cursorPara, state.cursorIndex));
    else if (state.cursorPara != textLast())
        setCursorParaStart(state.cursorPara->next);
}

// At the first position of a table text, Left leaves for another cell. Elsewhere the step comes
// first and a table is tried at the new position, but only if the cursor really moved.
void moveCharLeftEx() {
    EditState& state = g_editState;
    if (g_docWindows.editCtx == kEditTable && state.cursorPara == state.curText && state.cursorIndex == 0) {
        gotoCellByKey(kKeyLeft);
        return;
    }
    const ParaNode* para = state.cursorPara;
    const int index = state.cursorIndex;
    moveCharLeft();
    if (state.cursorPara != para || state.cursorIndex != index)
        enterTableAtCursor(state.goalX, kKeyLeft);
}

// The table is tried before the step, because moving right passes the code under the cursor, while
// moving left passes the one before it.
void moveCharRightEx() {
    EditState& state = g_editState;
    if (enterTableAtCursor(state.goalX, kKeyRight))
        return;
    if (g_docWindows.editCtx == kEditTable && isAtParaEnd() && state.cursorPara == textLast()) {
        gotoCellByKey(kKeyRight);
        return;
    }
    moveCharRight();
}

void moveLineUp() {
    moveLinesVert(1, kMoveUp, false, kKeyUp);
}

void moveLineDown() {
    moveLinesVert(1, kMoveDown, false, kKeyDown);
}

// Goes back over non-word codes, then over the word before them. `back` looks one code further and
// pos follows only if that code fits, so back restarts from pos for the second loop. In "ab  cd"
// from index 4, pos reaches 2, then 0.
void moveWordLeft() {
    EditState& state = g_editState;
    CodePos pos{state.cursorPara, state.cursorIndex};
    CodePos back = pos;
    while (stepBack(back) && !isWordChar(codeAt(back)))
        pos = back;
    back = pos;
    while (stepBack(back) && isWordChar(codeAt(back)))
        pos = back;
    setCursor(pos.para, pos.index);
}

void moveWordRight() {
    EditState& state = g_editState;
    CodePos pos{state.cursorPara, state.cursorIndex};
    // Needs no bound: the paragraph's end code is not a word character and stops it.
    while (isWordChar(codeAt(pos)))
        pos.index = getNextCharIndex(pos.para, pos.index);
    while (!isWordChar(codeAt(pos))) {
        if (pos.index < pos.para->length - 1) {
            pos.index = getNextCharIndex(pos.para, pos.index);
        } else if (pos.para != textLast()) {
            pos.para = pos.para->next;
            pos.index = 0;
        } else {
            break;
        }
    }
    setCursor(pos.para, pos.index);
}

void moveWordEnd() {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    if (!para)
        return;
    int i = state.cursorIndex;
    while (i < para->length - 1 && isWordChar(paraText(para) + i))
        i = getNextCharIndex(para, i);
    setCursor(para, i);
}

void pageUpKey() {
    pageKey(true, false);
}

void pageDownKey() {
    pageKey(false, false);
}

void shiftPageUpKey() {
    pageKey(true, true);
}

void shiftPageDownKey() {
    pageKey(false, true);
}

void moveViewTop() {
    moveLinesVert(g_editState.caretScreenY, kMoveUp, false, kKeyCtrlHome);
}

void moveViewBottom() {
    const EditState& state = g_editState;
    // The room below the caret less the margin: view height 10000 and caret at 4000 give a move of
    // 5749 units.
    moveLinesVert(state.viewHeight - state.caretScreenY - kScreenMoveMargin, kMoveDown, false, kKeyCtrlEnd);
}

void moveDocStart() {
    setCursorParaStart(textHead());
}

void moveDocTop() {
    g_editState.scrollReq |= kScrollPageTop;
    moveDocStart();
}

void gotoPageIdx(int index) {
    moveToPage(std::max(index, 0));
}

int cursorPageIdx() {
    return cursorPage();
}

void moveDocEnd() {
    setCursorParaEnd(textLast());
}

void moveLineStart() {
    EditState& state = g_editState;
    setCursor(state.cursorPara, state.cursorLineStart);
}

void moveLineEnd() {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    if (state.cursorLine + 1 >= para->lineCount) {
        setCursorParaEnd(para);
        return;
    }
    int next = getLineRec(para, state.cursorLine + 1)->start;
    const TextCode* text = paraText(para);
    int last = state.cursorLineStart;
    // Walks by whole codes, since a control code can take several units and next - 1 could fall
    // inside one. With lines starting at 10 and 20 and a 4-unit code at 16, last ends as 16.
    for (int i = state.cursorLineStart; i < next; i += getCodeLength(text[i]))
        last = i;
    setCursor(para, last);
}

void moveParaStart() {
    setCursorParaStart(g_editState.cursorPara);
}

void moveParaEnd() {
    setCursorParaEnd(g_editState.cursorPara);
}

void scrollViewLeft() {
    EditState& state = g_editState;
    if (state.viewLeft <= 0)
        return;
    // Keeps viewLeft from going below 0: at 100 the step is 100.
    int step = std::min(kScrollStep, state.viewLeft);
    state.viewLeft -= step;
    ParaNode* para = state.cursorPara;
    int width = isCtrlCode(paraText(para)[state.cursorIndex]) ? 0 : getCharWidthAt(para, state.cursorIndex);
    // The text shifts right by step; if the cursor's character would then pass the right edge, the
    // cursor goes back one code.
    if (state.caretScreenX + width + step > state.viewWidth)
        moveCharLeft();
    // The whole view is painted again, the strip that scrolled in with it.
    setCursor(state.cursorPara, state.cursorIndex);
    invalidateView(kRepaintViewRulers, nullptr, 0);
}

void scrollViewRight() {
    EditState& state = g_editState;
    state.viewLeft += kScrollStep;
    // A caret less than one step from the left edge would be scrolled out of view.
    if (state.caretScreenX < kScrollStep)
        moveCharRight();
    setCursor(state.cursorPara, state.cursorIndex);
    invalidateView(kRepaintViewRulers, nullptr, 0);
}

void scrollViewUp() {
    EditState& state = g_editState;
    // cursorDocY - caretScreenY is the view's top in the document; at 0 or less there is nothing
    // above to show.
    if (state.caretScreenY >= state.cursorDocY)
        return;
    // Whole pixels, so that the rows moved and the strip repainted match the shift of the caret.
    int step = roundUpToPixel(kScrollStep);
    showViewFrom(state.cursorDocY - state.caretScreenY - step);
    scrollViewRows(0, step);
    invalidateView(kRepaintStripTop, nullptr, step / std::max(g_graphics.unitsPerPixel, 1));
    // The cursor keeps its place in the text and only its view coordinates shift, until its
    // baseline reaches the bottom edge.
    state.caretScreenY += step;
    state.caretBaseY += step;
    state.statusDirty = true;
    if (state.caretBaseY >= state.viewHeight - 1)
        moveLineUp();
}

void scrollViewDown() {
    EditState& state = g_editState;
    int step = roundUpToPixel(kScrollStep);
    showViewFrom(state.cursorDocY - state.caretScreenY + step);
    scrollViewRows(step, 0);
    invalidateView(kRepaintStripBottom, nullptr, step / std::max(g_graphics.unitsPerPixel, 1));
    // The caret rises with the text; once its y is negative the cursor is sent down a line.
    state.caretScreenY -= step;
    state.caretBaseY -= step;
    state.statusDirty = true;
    if (state.caretScreenY < 0)
        moveLineDown();
}

// Only an unprotected cursor at the paragraph end joins paragraphs; under protection the deletion
// goes to deleteAtCursor even there.
void deleteChar() {
    if (!isAtParaEnd() || isProtected())
        deleteAtCursor(1, true);
    else
        joinWithNext();
}

void joinWithNext() {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    if (para == textLast())
        return;
    // keepForUndo is forced on just while the end code is saved, which must happen before the join
    // takes that code away.
    bool savedKeep = state.keepForUndo;
    state.keepForUndo = true;
    saveForUndelete(para, para->length - 1, 1);
    state.keepForUndo = savedKeep;
    int index = state.cursorIndex;
    joinParaWithNext(para, kOwnerDocument);
    setCursor(para, index);
}

void backspaceChar() {
    EditState& state = g_editState;
    if (isAtTextStart() || (state.cursorIndex == 0 && isProtected()))
        return;
    BackwardDeletion backward;
    {
        // Covers only the step left, which is part of the deletion and not a move of its own. From
        // index 0 it lands on the previous paragraph's end code, and deleteChar then joins the
        // two.
        CursorMoveSuppressor quiet;
        moveCharLeft();
    }
    deleteChar();
}

void deleteWordRight() {
    EditState& state = g_editState;
    if (isAtParaEnd()) {
        joinWithNext();
        return;
    }
    ParaNode* para = state.cursorPara;
    const TextCode* text = paraText(para);
    WordRun run;
    int end = state.cursorIndex;
    // Stops short of the end code, so the paragraph break stays.
    while (end < para->length - 1 && wordRunStep(run, text[end]))
        end += getCodeLength(text[end]);
    deleteAtCursor(end - state.cursorIndex, false);
}

void deleteWordLeft() {
    EditState& state = g_editState;
    if (state.cursorIndex == 0) {
        backspaceChar();
        return;
    }
    ParaNode* para = state.cursorPara;
    const TextCode* text = paraText(para);
    WordRun run;
    int start = state.cursorIndex;
    while (start > 0) {
        int before = getPrevCharIndex(text, start);
        if (!wordRunStep(run, text[before]))
            break;
        start = before;
    }
    // Taken before setCursor changes cursorIndex; the deletion then runs forward from start.
    int end = state.cursorIndex;
    BackwardDeletion backward;
    CursorMoveSuppressor quiet;
    setCursor(para, start);
    deleteAtCursor(end - start, false);
}

void deleteToLineEnd() {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    // A line inside the paragraph is cleared up to the next line's start, the last one up to its
    // end code.
    int end = state.cursorLine + 1 < para->lineCount ? getLineRec(para, state.cursorLine + 1)->start : para->length - 1;
    if (end > state.cursorIndex)
        deleteAtCursor(end - state.cursorIndex, false);
}

void deleteLine() {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    setCursor(para, state.cursorLineStart);
    int line = state.cursorLine;
    bool lastLine = line == para->lineCount - 1;
    int n = getLineLen(para, line);
    // A length of 1 is the end code alone, which leaves only the join below. A failed deletion
    // returns without joining.
    if (para->length > 1 && !deleteAtCursor(n, false))
        return;
    if (lastLine)
        joinWithNext();
    setCursor(state.cursorPara, state.cursorIndex);
    invalidateView(kRepaintPending, state.cursorPara, state.cursorLine);
}

void toggleInsertMode() {
    if (g_config.get(cfg::kInsertLock))
        return;
    // Flips the insert bit alone; the other mode bits, such as protection, stay.
    g_typing.mode ^= kTypingInsert;
    redrawStatusLine();
}

void insertKey() {
    toggleInsertMode();
}

} // namespace qel
