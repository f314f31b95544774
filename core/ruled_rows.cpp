/*
 * Finds cells in paragraphs drawn with line pieces and carries typing from one ruled row to the
 * next. Positions in different rows are compared in text cells, not units, because control codes
 * take units but no cells and a full-width character takes two cells. moveToNextRuledRow locates
 * the current cell's left border, looks up the same column in the next paragraph and compares the
 * room; when the next row has less, it calls addRuledRow for a copy and blankRowText to empty it.
 * The cursor is the shared one in g_editState, so addRuledRow saves and restores it.
 */
#include "core/ruled_rows.h"

#include "base/line_dirs.h"
#include "core/char_metrics.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/cursor_moves.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/line_chars.h"
#include "core/page_table.h"
#include "core/para_edit.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/style_table.h"

#include <algorithm>

namespace qel {

namespace {

int unitCells(TextCode code) {
    return isCtrlCode(code) ? 0 : getCharCells(code);
}

int cellsBetween(const ParaNode* para, int from, int to) {
    const TextCode* text = paraText(para);
    int cells = 0;
    // Steps by whole codes, so the units inside a control code are not counted as text, and stops
    // before the paragraph's closing unit.
    for (int i = from; i < to && i < para->length - 1; i += getCodeLength(text[i]))
        cells += unitCells(text[i]);
    return cells;
}

int roomToPiece(const ParaNode* para, int from) {
    // Without a further piece the room runs to the paragraph's end. If `from` is itself a piece,
    // the room is 0.
    const int piece = findLinePiece(para, from, true, 0);
    return cellsBetween(para, from, piece < 0 ? para->length - 1 : piece);
}

// Where typing goes on in `next`: the first unit after the line piece left of the column.
int cellStartBelow(const ParaNode* para, const ParaNode* next, int column) {
    // The unit found below may itself be a piece, and then it is the border. With pieces at 0 and
    // 10 and `below` at 3, the border is 0 and the target 1; adjoining pieces are stepped over.
    const int below = cellIndexInRow(para, next, column);
    const int border = findLinePiece(next, below, false, 0);
    int target = border < 0 ? 0 : border + 1;
    const TextCode* text = paraText(next);
    while (target < next->length - 1 && isLinePieceOr(text[target], 0))
        ++target;
    return target;
}

} // namespace

bool isLinePieceOr(TextCode code, TextCode want) {
    // A `want` of 0 asks for line pieces only.
    if (want != 0 && code == want)
        return true;
    return !isCtrlCode(code) && getLineDirs(code) != 0;
}

int findLinePiece(const ParaNode* para, int index, bool forward, TextCode want) {
    const TextCode* text = paraText(para);
    if (forward) {
        for (int i = index; i >= 0 && i < para->length - 1; i += getCodeLength(text[i]))
            if (isLinePieceOr(text[i], want))
                return i;
        return -1;
    }
    // Starts no later than the last unit before the closing one, so an index at the paragraph's
    // end is allowed.
    for (int i = std::min(index, para->length - 2); i >= 0; --i)
        if (isLinePieceOr(text[i], want))
            return i;
    return -1;
}

int cellIndexInRow(const ParaNode* para, const ParaNode* other, int count) {
    (void)para;
    const TextCode* text = paraText(other);
    int cells = 0, i = 0;
    // A count that falls inside a full-width character gives the unit after it: 3 cells over two
    // such characters end at unit 2.
    while (i < other->length - 1 && cells < count) {
        cells += unitCells(text[i]);
        i += getCodeLength(text[i]);
    }
    return i;
}

int cellWidthDiff(const ParaNode* para, int n, const ParaNode* other, int m) {
    return roomToPiece(para, n) - roomToPiece(other, m);
}

bool addRuledRow(ParaNode* para, bool below) {
    EditState& state = g_editState;
    // Kept because the cursor must stand in the new row while the style is applied; it is put back
    // at the end.
    ParaNode* cursorPara = state.cursorPara;
    const int cursorIndex = state.cursorIndex;
    const int length = para->length - 1;
    // Splitting at the very end leaves `para` whole and starts an empty paragraph, which then gets
    // as many blanks as the row has units.
    if (!splitPara(para, para->lineCount - 1, length))
        return false;
    ParaNode* row = para->next;
    if (!insParaBlanks(row, 0, 0, length, 0))
        return false;
    const TextCode* from = paraText(para);
    for (int i = 0; i < length;) {
        const TextCode code = from[i];
        const int units = isCtrlCode(code) ? getCodeLength(code) : 1;
        // Control codes carry payloads of their own: the copy holds blanks in their place.
        if (!isCtrlCode(code))
            paraText(row)[i] = code;
        i += units;
    }
    const TextCode opening = below ? kLineUp : kLineDown, closed = below ? kLineDown : kLineUp;
    for (int i = 0; i < row->length - 1; ++i) {
        TextCode* text = paraText(row);
        const TextCode code = text[i];
        const int dirs = isCtrlCode(code) ? 0 : getLineDirs(code);
        if (dirs == 0 || dirs == kLineVertical)
            continue;
        // With `below` false, a corner with strokes down and right turns blank, while a corner
        // with strokes up and right, or a full cross, turns vertical.
        if (dirs == kLineHorizontal || ((dirs & opening) && !(dirs & closed))) {
            const bool wide = getCharCells(code) == 2;
            text[i] = kFirstCharCode;
            // A full-width piece takes two blanks, so that the pieces after it keep their column;
            // the extra one is skipped.
            if (wide && insParaBlanks(row, 0, i, 1, 0))
                ++i;
            continue;
        }
        text[i] = getLineJoinChar(kLineVertical, getLineCharSet(code) - 1);
    }
    setCursor(row, 0);
    useBuiltinStyle(kStyleLineDraw, true, 0);
    relayoutPara(para, 0);
    relayoutPara(row, 0);
    markParaDirty(para, 0);
    setCursor(cursorPara, cursorIndex);
    return true;
}

void blankRowText(ParaNode* para, int from) {
    for (int i = from; i < para->length - 1; ++i) {
        TextCode* text = paraText(para);
        const TextCode code = text[i];
        // Leaves control codes, existing blanks and line pieces as they are.
        if (code <= kFirstCharCode || isLinePieceOr(code, 0))
            continue;
        const bool wide = getCharCells(code) == 2;
        text[i] = kFirstCharCode;
        if (wide && insParaBlanks(para, findLineOfIndex(para, i), i, 1, 0))
            ++i;
    }
}

void clearRowText(ParaNode* para, int to) {
    EditState& state = g_editState;
    setCursor(para, to);
    while (state.cursorPara == para && state.cursorIndex > 0) {
        const TextCode* text = paraText(para);
        const int before = getPrevCharIndex(text, state.cursorIndex);
        if (isLinePieceOr(text[before], 0)) {
            setCursor(para, before);
            continue;
        }
        const int index = state.cursorIndex;
        backspaceChar();
        // Backspace may leave the cursor where it was; without this test the loop would not end.
        if (state.cursorPara == para && state.cursorIndex == index)
            break;
    }
}

bool moveToNextRuledRow(TextCode ch) {
    (void)ch;
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    const int at = state.cursorIndex;
    const int border = at > 0 ? findLinePiece(para, at - 1, false, 0) : -1;
    if (border < 0 && at == 0)
        return false;
    // At the start of a cell there is no filled cell to leave, so the cursor stays.
    if (border >= 0 && at == border + 1)
        return false;
    if (para->next == state.curText)
        return false;
    const int start = border + 1;
    const int column = cellsBetween(para, 0, start);
    ParaNode* next = para->next;
    int target = cellStartBelow(para, next, column);
    // A cell of 10 cells above one of 6 gives 4, so a new row is put between them. The copy brings
    // the text of the whole row along, which is blanked before the target is looked up again.
    if (cellWidthDiff(para, start, next, target) > 0) {
        if (!addRuledRow(para, false))
            return false;
        next = para->next;
        blankRowText(next, 0);
        relayoutPara(next, 0);
        target = cellStartBelow(para, next, column);
    }
    setCursor(next, target);
    return true;
}

} // namespace qel
