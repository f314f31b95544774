/*
 * Edits the units of a paragraph in place and keeps its shape array and line starts in step with
 * them. Insertion and deletion come down to two primitives, insParaBlanks and cutParaUnits; the
 * cursor and replace functions build on these and then have the paragraph laid out again. In a
 * one-line paragraph with line-drawing characters behind the edit point, blanks are added or used
 * up instead, so that the drawing keeps its column. The last unit of a paragraph is its end code,
 * which the primitives move but never cut or overwrite.
 */
#include "core/para_edit.h"

#include "base/length_units.h"
#include "base/line_dirs.h"
#include "core/bridge/editor_services.h"
#include "core/char_metrics.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/cursor_moves.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/office_services.h"
#include "core/page_table.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/shape_pool.h"
#include "objects/frame_obj.h"
#include "objects/object_services.h"

#include <algorithm>

namespace qel {

namespace {

// The line-drawing shift keeps its work bounded.
constexpr int kMaxLineDrawSpan = 400;
constexpr int kUnitsPerCell = 125;

int findLineOfUnit(const ParaNode* node, int index) {
    int line = 0;
    while (line + 1 < node->lineCount && getLineRec(node, line + 1)->start <= index)
        ++line;
    return line;
}

// The shift moves bare units only, so a paragraph with a shape array, codes or several lines is
// refused. A lineDraw of -1 fails too, being below any valid index.
bool qualifiesForLineDrawShift(const ParaNode* node, int at, int lineDraw) {
    return node->lineCount == 1 && !node->shapeOffset && node->codeMask == 0 && lineDraw >= at &&
           lineDraw - at <= kMaxLineDrawSpan;
}

} // namespace

// Steps by code length, so that the inner units of a code are not measured as characters. An empty
// range gives 0.
int getRunHeight(const ParaNode* node, int from, int to) {
    const TextCode* text = paraText(node);
    int tallest = 0;
    to = std::min(to, static_cast<int>(node->length));
    for (int i = std::max(from, 0); i < to; i += getCodeLength(text[i])) {
        const CharShape& shape = getCharShape(getCharShapeAt(node, i));
        int height = getCharHeight(text + i, shape);
        if (text[i] == kCodeBox || text[i] == kCodePicture) {
            // A frame that keeps the text's line spacing counts with the size of its character
            // shape, so it does not push the line apart.
            const FrameObj* frame = getCodeFrame(text + i);
            if (frame && keepsTextLineSpacing(*frame))
                height = shape.size;
        }
        tallest = std::max(tallest, height);
    }
    return tallest;
}

// The height already recorded for the line is enough unless the paragraph holds boxes or pictures;
// only then is the line walked again.
int measureLineHeight(ParaNode* node, int line) {
    LineRec* record = getLineRec(node, line);
    int height = record->tallest;
    if (node->codeMask & (1u << kCodeBox | 1u << kCodePicture))
        height = getRunHeight(node, record->start, record->start + getLineLen(node, line));
    record->height = static_cast<int16_t>(height);
    return height;
}

int getLineGap(ParaNode* node, int line) {
    const ParaShape& shape = getParaShapeOf(node);
    int gap = applyLineSpacing(getLineHeight(node, line), shape.lineSpacing);
    // The space below the paragraph belongs to its last line alone.
    if (line == node->lineCount - 1)
        gap += shape.spaceBelow;
    return gap;
}

// The last line has no successor to measure against and runs to the paragraph's length, end code
// included. Starts 0 and 30 with length 50 give 30 and 20.
int getLineLen(const ParaNode* node, int line) {
    int start = getLineRec(node, line)->start;
    if (line + 1 < node->lineCount)
        return getLineRec(node, line + 1)->start - start;
    return node->length - start;
}

// Opens n blank units in front of unit `at`, which may be the end code but nothing behind it.
// `line` must be the line holding `at`, because only the starts of later lines are moved. A false
// return leaves the units as they were.
bool insParaBlanks(ParaNode* node, int line, int at, int n, int extra) {
    if (n <= 0)
        return true;
    if (at < 0 || at > node->length - 1)
        return false;
    bool wasEmpty = node->length == 1;
    // The blanks take the shape of the unit they push back, so it is read before anything moves.
    int shape = getCharShapeAt(node, at);
    if (!ensureParaCap(node, node->length + n, extra))
        return false;
    TextCode* text = paraText(node);
    // Source and target overlap, so the tail is moved from its end. With at 2, length 5 and n 3,
    // units 2 to 4 go to 5 to 7 and the blanks fill 2 to 4.
    std::copy_backward(text + at, text + node->length, text + node->length + n);
    std::fill_n(text + at, n, kFirstCharCode);
    if (int16_t* shapes = paraShapes(node)) {
        std::copy_backward(shapes + at, shapes + node->length, shapes + node->length + n);
        std::fill_n(shapes + at, n, static_cast<int16_t>(shape));
    }
    for (int k = line + 1; k < node->lineCount; ++k)
        getLineRec(node, k)->start = static_cast<int16_t>(getLineRec(node, k)->start + n);
    node->length = static_cast<int16_t>(node->length + n);
    setDocModified(kDocModified);
    if (wasEmpty && node == g_editState.cursorPara && isParaAtColumnTop())
        markParaDirty(node, 0);
    return true;
}

// Overwrites units without changing the length, so line starts stay right. The whole stretch takes
// the shape of its first unit.
void blankParaCodes(ParaNode* node, int at, int n) {
    n = std::min(n, node->length - at - 1);
    if (n <= 0 || at < 0)
        return;
    int shape = getCharShapeAt(node, at);
    std::fill_n(paraText(node) + at, n, kFirstCharCode);
    if (int16_t* shapes = paraShapes(node))
        std::fill_n(shapes + at, n, static_cast<int16_t>(shape));
}

void cutParaUnits(ParaNode* node, int at, int n) {
    // The count is clipped so that the end code always remains.
    n = std::min(n, node->length - 1 - at);
    if (n <= 0 || at < 0)
        return;
    TextCode* text = paraText(node);
    std::copy(text + at + n, text + node->length, text + at);
    if (int16_t* shapes = paraShapes(node))
        std::copy(shapes + at + n, shapes + node->length, shapes + at);
    node->length = static_cast<int16_t>(node->length - n);
    // The units behind the text stay defined: the block never shows stale values past the end code.
    std::fill_n(text + node->length, n, 0);
    for (int k = 1; k < node->lineCount; ++k) {
        LineRec* record = getLineRec(node, k);
        // A start behind the cut moves back, but not in front of it. Cutting 5 units at 10 turns
        // start 20 into 15 and start 12 into 10, so lines may share a start until the next layout.
        if (record->start > at)
            record->start = static_cast<int16_t>(std::max(at, record->start - n));
    }
}

// The request is clipped in place, so the caller finds the adjusted count in it afterwards.
bool delParaCodes(DelCodesReq& request) {
    ParaNode* node = request.para;
    if (!node || request.index < 0 || request.index >= node->length - 1)
        return false;
    request.count = std::min(request.count, node->length - 1 - request.index);
    if (request.count <= 0)
        return false;
    // The count is tested again after the confirmation, so a deletion reduced to nothing there is
    // treated as refused.
    if (!confirmDelCodes(node, request.index, request.count, request.owner) || request.count <= 0)
        return false;
    // When the drawing cannot be kept in its column, the units are simply cut and the rest closes
    // up.
    int lineDraw = request.keepColumns ? findLineDrawChar(node, request.index) : -1;
    if (lineDraw < 0 || !shiftLineDrawRun(node, request.index, request.count, lineDraw))
        cutParaUnits(node, request.index, request.count);
    // Cutting whole codes out of a paragraph without codes leaves it without codes.
    if (node->codeMask)
        updateCodeMask(node);
    setDocModified(kDocModified);
    return true;
}

bool delAtCursor(int n, bool keepForUndo, bool relayout, bool keepColumns) {
    EditState& state = g_editState;
    DelCodesReq request;
    request.para = state.cursorPara;
    request.index = state.cursorIndex;
    request.count = n;
    request.keepColumns = keepColumns;
    request.owner = kOwnerDocument;
    bool savedKeep = state.keepForUndo;
    // The undo setting applies to this one deletion and is put back before the result is looked
    // at, so a refusal restores it as well.
    state.keepForUndo = keepForUndo;
    // Cleared first, so that a flag found set below stems from this deletion.
    state.bookmarkPartnerPending = false;
    bool deleted = delParaCodes(request);
    state.keepForUndo = savedKeep;
    if (!deleted)
        return false;
    setCursor(request.para, request.index);
    if (relayout) {
        fixEmptyColumnTop();
        relayoutPara(request.para, state.cursorLine);
    }
    if (state.bookmarkPartnerPending) {
        state.bookmarkPartnerPending = false;
        delBookmarkPartner(state.bookmarkPartner.name.data(), state.bookmarkPartner.kind);
    } else {
        reinsQueuedBookmarks(g_docWindows.curWin);
    }
    return true;
}

// Gives the first line-drawing character at or behind the index, or -1. A control code in between
// ends the search, and so does a paragraph of several lines.
int findLineDrawChar(const ParaNode* node, int index) {
    if (!g_editState.lineDrawTyping || node->lineCount > 1)
        return -1;
    const TextCode* text = paraText(node);
    for (int i = std::max(index, 0); i < node->length - 1; ++i) {
        if (isCtrlCode(text[i]))
            return -1;
        if (getLineDirs(text[i]))
            return i;
    }
    return -1;
}

int widthInCells(const ParaNode* node, int from, int count) {
    int width = 0;
    for (int i = from; i < from + count && i < node->length - 1; ++i)
        width += getCharWidthAt(node, i);
    // Rounds down: a width of 300 is 2 cells.
    return width / kUnitsPerCell;
}

// Deletes the units and puts blanks of the same width directly in front of the drawing. With at 2,
// count 3 and lineDraw 10, the cut brings the drawing to 7, and three one-cell characters give
// three blanks that return it to 10.
bool shiftLineDrawRun(ParaNode* node, int at, int count, int lineDraw) {
    if (!qualifiesForLineDrawShift(node, at, lineDraw) || at + count > lineDraw)
        return false;
    int cells = widthInCells(node, at, count);
    // Room is secured before the cut. A failure after it would make delParaCodes cut a second
    // time.
    if (!ensureParaCap(node, node->length - count + cells, 0))
        return false;
    cutParaUnits(node, at, count);
    return insParaBlanks(node, 0, lineDraw - count, cells, 0);
}

// Opens cells at `at` by using up blanks just before the drawing, so neither the length nor the
// drawing's index changes. With at 2, cells 2 and lineDraw 10, units 2 to 7 move to 4 to 9 over
// the blanks at 8 and 9.
bool shiftIntoLineDrawBlanks(ParaNode* node, int at, int cells, int lineDraw) {
    if (!qualifiesForLineDrawShift(node, at, lineDraw))
        return false;
    TextCode* text = paraText(node);
    int blanks = 0;
    while (blanks < cells && lineDraw - 1 - blanks >= at && text[lineDraw - 1 - blanks] == kFirstCharCode)
        ++blanks;
    if (blanks < cells)
        return false;
    std::copy_backward(text + at, text + lineDraw - cells, text + lineDraw);
    std::fill_n(text + at, cells, kFirstCharCode);
    setDocModified(kDocModified);
    return true;
}

// Makes room for one character, as many blank units as it has cells. When overwriting, nothing is
// moved and the text is only marked as modified.
bool openRoomAtCursor(TextCode ch, bool insert) {
    EditState& state = g_editState;
    ParaNode* node = state.cursorPara;
    int at = state.cursorIndex;
    int cells = getCharCells(ch);
    int lineDraw = findLineDrawChar(node, at);
    bool done;
    if (!insert)
        done = true;
    else if (lineDraw < 0)
        done = insParaBlanks(node, state.cursorLine, at, cells, 0);
    else
        // Without blanks in front of the drawn line, the picture is opened by a row first; when
        // even that gives no room the line moves like ordinary text.
        done = shiftIntoLineDrawBlanks(node, at, cells, lineDraw) ||
               (openLineDrawRow() && shiftIntoLineDrawBlanks(node, at, cells, lineDraw)) ||
               insParaBlanks(node, state.cursorLine, at, cells, 0);
    if (done)
        setDocModified(kDocModified);
    return done;
}

bool insTextRunAtCursor(const TextCode* text, int n) {
    EditState& state = g_editState;
    ParaNode* node = state.cursorPara;
    int at = state.cursorIndex;
    if (n <= 0)
        return true;
    if (!insParaBlanks(node, state.cursorLine, at, n, 0))
        return false;
    int shape = state.pendingCharShapeIdx;
    // A negative index means the pending shape has not been interned yet. If interning fails,
    // index 0 is remembered for later, while this run keeps the shape the blanks took over.
    if (shape < 0) {
        shape = internShape(state.pendingCharShape);
        state.pendingCharShapeIdx = static_cast<int16_t>(shape < 0 ? 0 : shape);
    }
    TextCode* units = paraText(node) + at;
    // Control codes become blanks, since a plain run must not bring codes into the paragraph.
    for (int k = 0; k < n; ++k)
        units[k] = isCtrlCode(text[k]) ? kFirstCharCode : text[k];
    // Setting a shape may replace the block (to add a shape array), so it comes after the text.
    for (int k = 0; shape >= 0 && k < n; ++k)
        setCharShapeAt(node, at + k, shape);
    relayoutPara(node, state.cursorLine);
    setCursor(node, at + n);
    return true;
}

// Inserts zero-terminated text in which each end code starts a new paragraph: AB, end code, CD
// puts in AB, splits, and puts CD at the start of the next paragraph. Mode 0 first moves to the
// word's end, mode 1 past the next character. On failure, runs already inserted stay.
bool insTextAtCursor(const TextCode* text, int mode) {
    EditState& state = g_editState;
    if (!state.cursorPara)
        return false;
    if (mode == 0)
        moveWordEnd();
    else if (mode == 1)
        setCursor(state.cursorPara, getNextCharIndex(state.cursorPara, state.cursorIndex));
    for (int start = 0;;) {
        int end = start;
        while (text[end] && text[end] != kParaEndCode)
            ++end;
        if (!insTextRunAtCursor(text + start, end - start))
            return false;
        if (text[end] != kParaEndCode)
            return true;
        if (!splitParaAtCursor())
            return false;
        setCursor(state.cursorPara->next, 0);
        start = end + 1;
    }
}

// Puts n new characters in place of those in [from, to) while control codes between them keep
// their order. The range must end at or before the end code.
bool replaceParaText(ParaNode* node, int from, int to, const TextCode* text, int n) {
    if (to < from || from < 0 || to > node->length - 1 || n < 0)
        return false;
    EditState& state = g_editState;
    bool cursorHere = state.cursorPara == node;
    const TextCode* units = paraText(node);
    int characters = 0;
    for (int i = from; i < to; i += getCodeLength(units[i]))
        characters += isCtrlCode(units[i]) ? 0 : 1;

    if (characters < n) {
        int added = n - characters;
        // Added characters take the shape of the unit before `to`, not of the text that follows
        // the range.
        int shapeBefore = getCharShapeAt(node, to > 0 ? to - 1 : to);
        if (!insParaBlanks(node, findLineOfUnit(node, to), to, added, 0))
            return false;
        for (int k = to; k < to + added; ++k)
            setCharShapeAt(node, k, shapeBefore);
        // A cursor at or behind the insertion point moves along, so it stays in front of the same
        // unit.
        if (cursorHere && state.cursorIndex >= to)
            state.cursorIndex += added;
        to += added;
    } else if (characters > n) {
        // Characters after the n-th go; codes among them stay.
        int kept = 0;
        for (int i = from; i < to;) {
            TextCode unit = paraText(node)[i];
            if (isCtrlCode(unit)) {
                i += getCodeLength(unit);
            } else if (kept < n) {
                ++kept;
                ++i;
            } else {
                // The next unit slides into position i, so i stays and the end of the range comes
                // nearer.
                cutParaUnits(node, i, 1);
                --to;
                if (cursorHere && state.cursorIndex > i)
                    --state.cursorIndex;
            }
        }
    }

    // Fetched anew, because setting shapes above may have replaced the block.
    TextCode* writable = paraText(node);
    int written = 0;
    // The range now holds exactly n characters, so each gets its new value and codes are stepped
    // over.
    for (int i = from; i < to && written < n; i += getCodeLength(writable[i]))
        if (!isCtrlCode(writable[i])) {
            writable[i] = isCtrlCode(text[written]) ? kFirstCharCode : text[written];
            ++written;
        }
    setDocModified(kDocModified);
    relayoutPara(node, findLineOfUnit(node, from));
    return true;
}

} // namespace qel
