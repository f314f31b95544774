/*
 * Runs the mode in which the arrow keys draw or erase ruled lines made of characters. A step puts
 * a stroke in the cell being left, moves the cursor, and puts the opposite stroke in the cell
 * reached, so that the two pieces join. drawLineAt picks the piece from the strokes that meet a
 * neighbour, and putLineChar fits it into the text where old and new widths differ. Positions
 * across lines are compared in half-width cells. A changed paragraph must be laid out again before
 * the cursor's line or x position is relied on; s_mode carries that need between the steps.
 */
#include "edit/line_draw_mode.h"

#include "base/code_conv.h"
#include "base/johab_literal.h"
#include "base/line_dirs.h"
#include "core/bridge/help_topic_ids.h"
#include "core/char_metrics.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/cursor_moves.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/line_chars.h"
#include "core/page_table.h"
#include "core/para_edit.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/style_table.h"
#include "edit/main_loop.h"
#include "gfx/graphics.h"
#include "gfx/key_code.h"
#include "render/view_services.h"
#include "ui/help/help_topics.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/status_line.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/item_menu.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/win_frame.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace qel {

using namespace literals;

namespace {

// Move mode hands keys to the cursor moves at the start of the editing key table.
constexpr int kLineModeMoveKeys = 28;
// The longest run of blanks a line is padded with to reach a column.
constexpr int kMaxColumnPadding = 400;

// What the mode remembers between keys. drawLineAt sets relayout and relayoutCursorPara clears it;
// kind starts as drawing on each entry.
struct ModeState {
    int kind = kLineModeDraw;
    bool relayout = false;   // the cursor paragraph waits for its relayout
    bool afterArrow = false; // the last key put an arrow head
};
ModeState s_mode;

// Control codes have no strokes, so a box or a paragraph end never joins a line.
int dirsOf(TextCode code) {
    return isCtrlCode(code) ? 0 : getLineDirs(code);
}

// Finds the line above the cursor's, going into the previous paragraph if need be. The outputs are
// written even when the result is false, so use them only on true.
bool lineAbove(ParaNode*& para, int& line) {
    const EditState& state = g_editState;
    para = state.cursorPara;
    line = state.cursorLine;
    if (line > 0) {
        --line;
        return true;
    }
    // The paragraphs form a ring, and the one before the first is the last; without this check the
    // search would wrap to the end of the text.
    if (para == state.curText)
        return false;
    para = para->prev;
    line = para->lineCount - 1;
    return true;
}

// The counterpart of lineAbove; the first paragraph is handed over so that the walk round the ring
// knows where to end.
bool lineBelow(ParaNode*& para, int& line) {
    const EditState& state = g_editState;
    para = state.cursorPara;
    line = state.cursorLine;
    return nextLineInRing(para, line, state.curText);
}

// The width of a half-width blank: line pieces and blanks are counted in these cells.
constexpr int kUnitsPerCell = 125;

int cellsOfWidth(int width) {
    // Rounds to the nearest cell and never gives less than one: 187 units make 1 cell, 188 make 2,
    // and a width of 0 still counts as 1.
    return std::max((width + kUnitsPerCell / 2) / kUnitsPerCell, 1);
}

// The cells the unit takes on its line; 0 for a control code.
int unitCells(const ParaNode* para, int index) {
    const TextCode code = paraText(para)[index];
    return isCtrlCode(code) ? 0 : cellsOfWidth(getCharWidthAt(para, index));
}

// The cells a character written at the unit would take in the unit's shape.
int cellsAsWritten(const ParaNode* para, int index, TextCode ch) {
    // A blank counts as one cell without being measured, as the padding and erasing below rely on.
    if (ch == kFirstCharCode)
        return 1;
    return cellsOfWidth(getCharWidth(&ch, getCharShape(getCharShapeAt(para, index))));
}

// The cells from the line's start to the unit.
int columnOf(ParaNode* para, int line, int index) {
    const TextCode* text = paraText(para);
    int cells = 0;
    for (int i = getLineRec(para, line)->start; i < index; i += getCodeLength(text[i]))
        cells += unitCells(para, i);
    return cells;
}

// The unit covering the column on the line, or the line's last unit; `reached` gets its column.
int indexAtColumn(ParaNode* para, int line, int column, int* reached) {
    const TextCode* text = paraText(para);
    // A line ends where the next one starts; the last line ends at the paragraph's closing code,
    // which is not counted as a cell.
    const int end = line + 1 < para->lineCount ? getLineRec(para, line + 1)->start : para->length - 1;
    int cells = 0, i = getLineRec(para, line)->start;
    while (i < end) {
        const int width = unitCells(para, i);
        // With units of 2 and 2 cells and column 3 the walk stops at the second unit with 2 cells
        // reached. Control codes are 0 cells wide, so one standing right at the column is passed
        // over.
        if (cells + width > column)
            break;
        cells += width;
        i += getCodeLength(text[i]);
    }
    if (reached)
        *reached = cells;
    return std::min(i, para->length - 1);
}

// Gives no strokes when the column falls inside a wide character or beyond the end of a short
// line, since nothing there can join.
int dirsAtColumn(ParaNode* para, int line, int column) {
    int reached = 0;
    const int index = indexAtColumn(para, line, column, &reached);
    return reached == column ? dirsOf(paraText(para)[index]) : 0;
}

// The cursor's place in cells, which unlike its index can be compared with other lines.
int cursorColumn() {
    const EditState& state = g_editState;
    return columnOf(state.cursorPara, state.cursorLine, state.cursorIndex);
}

// The strokes of the character at the cursor that meet a neighbour.
int neighbourDirs(int dirs) {
    const EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    const TextCode* text = paraText(para);
    const int at = state.cursorIndex;
    int kept = 0;
    // A stroke counts only if the neighbour has the opposite stroke: a left stroke is kept when
    // the character before it points right. A loose end is dropped, so it does not turn a later
    // piece into a false corner.
    if ((dirs & kLineLeft) && at > 0 && (dirsOf(text[getPrevCharIndex(text, at)]) & kLineRight))
        kept |= kLineLeft;
    const int next = getNextCharIndex(para, at);
    // The paragraph's closing code is no neighbour, hence the stop before the last unit.
    if ((dirs & kLineRight) && next > at && next < para->length - 1 && (dirsOf(text[next]) & kLineLeft))
        kept |= kLineRight;
    ParaNode* other = nullptr;
    int line = 0;
    if ((dirs & kLineUp) && lineAbove(other, line) && (dirsAtColumn(other, line, cursorColumn()) & kLineDown))
        kept |= kLineUp;
    if ((dirs & kLineDown) && lineBelow(other, line) && (dirsAtColumn(other, line, cursorColumn()) & kLineUp))
        kept |= kLineDown;
    return kept;
}

// Lays the cursor's paragraph out again after its text changed. The index stays, but its line may
// be another one now, so the cursor is set anew and its x position worked out after that.
void relayoutCursorPara() {
    EditState& state = g_editState;
    relayoutPara(state.cursorPara, 0);
    markParaDirty(state.cursorPara, 0);
    setCursor(state.cursorPara, state.cursorIndex);
    calcCursorX();
    s_mode.relayout = false;
}

// The right limit of the cursor's line, on the same scale as cursorX. It is read afresh each time
// because lines can have different limits.
int textRight() {
    const EditState& state = g_editState;
    return getLineRec(state.cursorPara, state.cursorLine)->rightLimit;
}

// Puts the cursor on the line at the column, padding a shorter line with blanks; false when the
// column lies inside a wider character, at or past the text width, or the line cannot be padded.
bool moveToColumn(ParaNode* para, int line, int column) {
    EditState& state = g_editState;
    int reached = 0;
    int index = indexAtColumn(para, line, column, &reached);
    if (reached < column && paraText(para)[index] == kParaEndCode) {
        // Only the paragraph's end is padded: the index found lies on its last line.
        if (column - reached > kMaxColumnPadding || !insParaBlanks(para, line, index, column - reached, 0))
            return false;
        relayoutPara(para, 0);
        // Each blank is one code and one cell, so the index and the column grow alike: a line
        // reaching cell 5 gets 3 blanks for column 8, and the index moves on by 3.
        index += column - reached;
        reached = column;
    }
    if (reached != column)
        return false;
    setCursor(para, index);
    calcCursorX();
    // The cursor has already moved when this turns out false; the caller has to put it back.
    return state.cursorX < textRight();
}

// One character back within the paragraph; false at its first character, which ends the runs that
// call it.
bool stepLeft() {
    EditState& state = g_editState;
    if (state.cursorIndex == 0)
        return false;
    setCursor(state.cursorPara, getPrevCharIndex(paraText(state.cursorPara), state.cursorIndex));
    calcCursorX();
    return true;
}

// One character on within the paragraph; false when there is no next one or no room for it.
bool stepRight() {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    const int at = state.cursorIndex;
    const int next = getNextCharIndex(para, at);
    if (next == at)
        return false;
    const int advance = getCharAdvance(para, state.cursorLine, at, nullptr);
    // Stop before the text width would be passed.
    if (state.cursorX + 2 * advance > textRight())
        return false;
    setCursor(para, next);
    calcCursorX();
    return true;
}

// Tells whether a Ctrl+arrow run may go on past this character. With the user's character as the
// pen the run ends where that character already stands; otherwise it passes blanks and plain
// horizontal pieces and ends at anything else, such as a corner or a letter.
bool isPlainRunChar(TextCode code) {
    if (g_lineDraw.pen == kUserLineSet)
        return code != g_lineDraw.userChar;
    return code == kFirstCharCode || (!isCtrlCode(code) && getLineDirs(code) == kLineHorizontal);
}

// Left, Home and Ctrl+Left (count -1 for the line's start, 0 while the run is blank or plain);
// Right, End and Ctrl+Right the same rightward.
void drawHorizontal(bool left, int count, bool& redraw) {
    EditState& state = g_editState;
    const int away = left ? kLineLeft : kLineRight, back = left ? kLineRight : kLineLeft;
    // A count of 0 or less sets no limit on the steps; the breaks inside end the loop.
    for (int step = 0; count <= 0 || step < count; ++step) {
        if (left && state.cursorIndex == 0)
            break;
        drawLineAt(away, redraw, left);
        // Laid out before the step, since stepRight measures against x positions that the new
        // piece may have changed.
        if (s_mode.relayout)
            relayoutCursorPara();
        if (!(left ? stepLeft() : stepRight()))
            break;
        // Read before the second stroke overwrites it: the run is judged by what stood in the
        // cell, not by the piece just drawn.
        const TextCode arrived = paraText(state.cursorPara)[state.cursorIndex];
        drawLineAt(back, redraw, left);
        if (s_mode.relayout)
            relayoutCursorPara();
        if (count == 0 && !isPlainRunChar(arrived))
            break;
    }
}

// Adds an empty paragraph at the end of the text, so that a line can be drawn down past the last
// one. The cursor is set back where it was; if the split fails nothing is added, and the caller
// finds no line below.
void appendParagraph() {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    const int at = state.cursorIndex;
    // The first paragraph's predecessor in the ring is the last one.
    ParaNode* last = state.curText->prev;
    if (!splitPara(last, last->lineCount - 1, last->length - 1))
        return;
    relayoutPara(last, 0);
    relayoutPara(last->next, 0);
    markParaDirty(last, 0);
    setCursor(para, at);
}

// One step up or down. It applies the line drawing style and lays the paragraph out before looking
// for the other line, as both can change where lines break.
void drawVertical(bool up, bool& redraw) {
    EditState& state = g_editState;
    useBuiltinStyle(kStyleLineDraw, true, 0);
    relayoutCursorPara();
    ParaNode* para = nullptr;
    int line = 0;
    // On the first line there is nowhere to go up, and no stroke is drawn; going down, a missing
    // line is added instead.
    if (up ? !lineAbove(para, line) : false)
        return;
    if (!up && !lineBelow(para, line)) {
        appendParagraph();
        if (!lineBelow(para, line))
            return;
    }
    // Noted before drawing, so that the second stroke goes to the column where the first one was
    // put.
    const int column = cursorColumn();
    drawLineAt(up ? kLineUp : kLineDown, redraw, false);
    relayoutCursorPara();
    ParaNode* fromPara = state.cursorPara;
    const int fromIndex = state.cursorIndex;
    // The line moved to is found again: the relayout may have changed the lines.
    if (!(up ? lineAbove(para, line) : lineBelow(para, line)) || !moveToColumn(para, line, column)) {
        // The target column cannot be reached: the cursor returns to the cell it came from, and
        // the stroke drawn there stays.
        setCursor(fromPara, fromIndex);
        calcCursorX();
        return;
    }
    drawLineAt(up ? kLineDown : kLineUp, redraw, false);
    relayoutCursorPara();
    invalidateView(kRepaintView, nullptr, 0);
}

// Puts an arrow head at the cursor without moving it. The code already there decides between the
// own arrows and the standard ones, so that the head comes from a matching set.
void putArrow(KeyCode key) {
    EditState& state = g_editState;
    const TextCode at = paraText(state.cursorPara)[state.cursorIndex];
    const bool own = at < 13313;
    TextCode arrow = 0;
    switch (key) {
    case kKeyShiftRight:
        arrow = own ? kOwnArrowRight : kStdArrowRight;
        break;
    case kKeyShiftLeft:
        arrow = own ? kOwnArrowLeft : kStdArrowLeft;
        break;
    case kKeyShiftUp:
        arrow = own ? kOwnArrowUp : kStdArrowUp;
        break;
    // Only the four Shift+arrow keys come here, so the default is the downward one.
    default:
        arrow = own ? kOwnArrowDown : kStdArrowDown;
        break;
    }
    if (arrow != at) {
        // No move direction and not leftward: a head wider than the character under it takes room
        // from the next one.
        putLineChar(arrow, 0, false);
        relayoutCursorPara();
        invalidateView(kRepaintFromPara, state.cursorPara, 0);
    }
}

// The keys that draw horizontally or vertically in the mode, including the runs. Right after an
// arrow head they only move, so that the head is not drawn over.
bool isArrowKey(KeyCode key) {
    switch (key) {
    case kKeyLeft:
    case kKeyRight:
    case kKeyUp:
    case kKeyDown:
    case kKeyHome:
    case kKeyEnd:
    case kKeyCtrlLeft:
    case kKeyCtrlRight:
        return true;
    default:
        return false;
    }
}

void drawStatus(int x, int right, const std::string& text) {
    if (!g_graphics.statusLineShown)
        return;
    drawStrAt(x, right, g_graphics.statusLineTop, 0, text.c_str(), kStrResetState);
}

std::string setSample(int set) {
    const TextCode horizontal = getLineJoinChar(kLineHorizontal, set);
    const TextCode corner = getLineJoinChar(kLineLeft | kLineDown, set);
    std::string sample = "(";
    for (TextCode code : {horizontal, corner}) {
        // Johab codes above 0xFF take two bytes, the high one first; others take one.
        const uint16_t johab = intToJohab(code);
        if (johab > 0xFF)
            sample += static_cast<char>(johab >> 8);
        sample += static_cast<char>(johab & 0xFF);
    }
    return sample + ")";
}

// One character for set 7, starting from the current one; Esc or an empty answer keeps it.
void askUserChar() {
    std::array<TextCode, kEditLineCodes> text{};
    text[0] = g_lineDraw.userChar;
    if (promptInput("선긋기 문자"_jh, kEditWide, 12, text.data(), 0, 0, help_topic::kLineDrawChar) == kKeyEscape)
        return;
    // Only the first code of the answer is used. Anything below the first character code, such as
    // the zero of an empty answer, is refused.
    if (text[0] >= kFirstCharCode)
        g_lineDraw.userChar = text[0];
}

} // namespace

// Writes a piece at the cursor and keeps the rest of the line in its columns where it can. w is
// the width of the new piece in cells and n that of the old character; the cases below make up the
// difference with blanks or by taking a neighbour's cells. The paragraph is not laid out here, so
// the caller must do that.
void putLineChar(TextCode ch, int moveDirs, bool leftward) {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    const int at = state.cursorIndex;
    TextCode* text = paraText(para);
    const TextCode old = text[at];
    const int w = cellsAsWritten(para, at, ch);
    setDocModified(kDocModified);
    if (isCtrlCode(old)) {
        // A box or picture stays where it is unless the move goes left.
        if ((old == kCodeBox || old == kCodePicture) && !leftward)
            return;
        // The control code is kept: a blank is opened before it and the piece goes into the blank.
        if (insParaBlanks(para, state.cursorLine, at, 1, 0))
            paraText(para)[at] = ch;
        return;
    }
    const int n = unitCells(para, at);
    if (n == w) {
        text[at] = ch;
        return;
    }
    // The old character is wider. The cells left over become blanks: a 1-cell piece over a 2-cell
    // character opens 1 unit and gives piece, blank; a 2-cell piece over 4 cells opens 2 units and
    // gives piece, blank, blank.
    if (n > w || w == 1) {
        int opened = n - 1;
        if (w == 2 && n > 2)
            --opened;
        if (!insParaBlanks(para, state.cursorLine, at, opened, 0))
            return;
        // Fetched again, because inserting may have moved the text.
        text = paraText(para);
        // Going left, the piece fills the right-hand units too, so that no gap opens towards the
        // cell the line came from.
        for (int i = 0; i <= opened; ++i)
            text[at + i] = i == 0 || leftward ? ch : kFirstCharCode;
        return;
    }
    // A two-cell piece over a one-cell character takes the cells of its neighbour too: the one
    // before when the move goes left and the stroke points right, else the next one.
    if (leftward && (moveDirs & kLineRight) && at > 0 && !isCtrlCode(text[at - 1])) {
        const int total = 1 + unitCells(para, at - 1);
        setCursor(para, at - 1);
        // Two 1-cell characters give way to one 2-cell piece: the second is cut and the piece
        // stands at at - 1, where the cursor now is.
        if (total == 2) {
            cutParaUnits(para, at, 1);
            paraText(para)[at - 1] = ch;
        } else {
            // With a 2-cell neighbour there are 3 cells: the neighbour shrinks to a 1-cell blank,
            // the piece takes the other 2, and the cursor returns to it.
            text[at - 1] = kFirstCharCode;
            text[at] = ch;
            setCursor(para, at);
        }
        return;
    }
    const int next = at + 1;
    // A control code after the cursor gives no cells, so total stays 1 and the line simply grows
    // by one cell.
    const int total = 1 + (isCtrlCode(text[next]) ? 0 : unitCells(para, next));
    text[at] = ch;
    if (total == 2)
        cutParaUnits(para, next, 1);
    else if (total > 2)
        text[next] = kFirstCharCode;
}

// Draws or erases the strokes moveDirs in the cursor's cell. It only sets s_mode.relayout; the
// caller must run relayoutCursorPara before moving on. redraw is set for horizontal strokes only,
// because drawVertical repaints the view itself.
void drawLineAt(int moveDirs, bool& redraw, bool leftward) {
    EditState& state = g_editState;
    const TextCode old = paraText(state.cursorPara)[state.cursorIndex];
    const bool draw = s_mode.kind == kLineModeDraw;
    // Erasing leaves control codes alone; drawing lets putLineChar decide about them.
    if (!draw && isCtrlCode(old))
        return;
    TextCode ch;
    if (g_lineDraw.pen == kUserLineSet) {
        ch = draw ? g_lineDraw.userChar : kFirstCharCode;
    } else {
        const int dirs = neighbourDirs(dirsOf(old));
        int bits, set;
        if (draw) {
            bits = moveDirs | dirs;
            // With no other stroke to join, half a stroke becomes a whole bar: moving right over a
            // blank gives a horizontal piece. If an upward stroke is kept, right and up together
            // give a corner instead.
            if (bits == moveDirs)
                bits = (moveDirs & kLineHorizontal) ? kLineHorizontal : kLineVertical;
            set = composeLineSet(old, dirs, moveDirs, g_lineDraw.pen);
        } else {
            bits = dirs & ~moveDirs;
            // A single stroke left over joins nothing and goes too. Erasing the right stroke of a
            // cross joined on all sides leaves three strokes, a tee; doing so on a plain
            // horizontal bar leaves one, which becomes 0.
            if (__builtin_popcount(static_cast<unsigned>(bits)) <= 1)
                bits = 0;
            // The set number counts from 1, and 0 means that the character belongs to no set.
            set = getLineCharSet(old) - 1;
            if (set < 0)
                set = kUserLineSet;
        }
        ch = getLineJoinChar(bits, set);
    }
    // An unchanged cell is left untouched, so the document is not marked modified and nothing is
    // laid out again.
    if (ch == old)
        return;
    putLineChar(ch, moveDirs, leftward);
    s_mode.relayout = true;
    if (moveDirs & kLineHorizontal)
        redraw = true;
}

void pickLineSet() {
    // The own sets in the left column, the standard sets beside them, the user's character last.
    std::vector<std::string> items;
    // Runs parallel to items: the entry at a position is the set shown there, so both must be
    // filled together. Item 5, for instance, is the standard set of row 2.
    std::vector<int> sets;
    for (int row = 0; row < 7; ++row) {
        for (int set : {row, kFirstStandardLineSet + row}) {
            std::string sample;
            for (int bits : {kLineRight | kLineDown, kLineHorizontal, kLineLeft | kLineRight | kLineDown,
                             kLineHorizontal, kLineLeft | kLineDown}) {
                const uint16_t johab = intToJohab(getLineJoinChar(bits, set));
                if (johab > 0xFF)
                    sample += static_cast<char>(johab >> 8);
                sample += static_cast<char>(johab & 0xFF);
            }
            items.push_back(sample);
            sets.push_back(set);
        }
    }
    // The user's character is shown as a single byte, so a code of 128 or more appears as an
    // asterisk.
    items.push_back(std::string("선긋기 문자"_jh) + " " +
                    static_cast<char>(g_lineDraw.userChar < 128 ? g_lineDraw.userChar : '*'));
    sets.push_back(kUserLineSet);
    int current = 0;
    for (std::size_t i = 0; i < sets.size(); ++i)
        if (sets[i] == g_lineDraw.pen)
            current = static_cast<int>(i);
    const int chosen = runPickList("선종류"_jh, items, "", current, 0, 0, help_topic::kLineDrawMode);
    // Leaving the list keeps the present pen.
    if (chosen < 0 || chosen >= static_cast<int>(sets.size()))
        return;
    g_lineDraw.pen = sets[static_cast<std::size_t>(chosen)];
    if (g_lineDraw.pen == kUserLineSet)
        askUserChar();
}

void showLineMode(KeyCode key) {
    // Hangul syllables are two columns wide, so each name with its blanks fills ten columns.
    const char* name = s_mode.kind == kLineModeMove    ? "이동      "_jh
                       : s_mode.kind == kLineModeErase ? "지우기    "_jh
                                                       : "그리기    "_jh;
    std::string text = name;
    if (key == kKeyF4 || key == kKeyF5 || key == kKeyAltD) {
        // The mode keeps to its field left of the key help: a wide sample takes the blanks
        // after the name first.
        const std::string sample = setSample(g_lineDraw.pen);
        // Drops one blank at a time until name and sample fit the field, but always leaves one
        // blank between them.
        while (text.size() > 1 && text.back() == ' ' && text[text.size() - 2] == ' ' &&
               getStrScreenWidth((text + sample).c_str(), 0) > kStatusPosX - kStatusLineX)
            text.pop_back();
        text += sample;
    }
    drawStatus(kStatusLineX, kStatusPosX - 1, text);
}

// Back to drawing, with no relayout pending and no arrow head remembered.
void resetLineDrawMode() {
    s_mode = ModeState{};
}

// The loop of the mode, left only by Esc. Keys are tried in a fixed order: the kind of mode, the
// pen, arrow heads, plain moves, and last the drawing keys.
void runLineDrawMode() {
    EditState& state = g_editState;
    if (!state.cursorPara || isReadOnlyState())
        return;
    s_mode = ModeState{};
    g_lineDraw.lineDrawMode = true;
    state.lineDrawTyping = true;
    drawStatusLine();
    const TextCode under = paraText(state.cursorPara)[state.cursorIndex];
    // Starting on a line piece carries its set on as the pen. Set numbers count from 1 and pens
    // from 0, and the result is held to the last set.
    if (!isCtrlCode(under) && getLineCharSet(under) > 0)
        g_lineDraw.pen = std::min(getLineCharSet(under) - 1, kLineSetCount - 1);
    showLineMode(kKeyF4);
    const HelpTopicGuard help(help_topic::kLineDrawMode);
    for (;;) {
        scrollToCursor();
        const KeyCode key = getInputKey(0, 0, kCaretText);
        if (key == kKeyEscape)
            break;
        bool redraw = false;
        const bool shiftArrow =
            key == kKeyShiftLeft || key == kKeyShiftRight || key == kKeyShiftUp || key == kKeyShiftDown;
        if (key == kKeyF2 || key == kKeyF3 || key == kKeyF4 || key == kKeySpace) {
            s_mode.kind = key == kKeyF2   ? kLineModeMove
                          : key == kKeyF3 ? kLineModeErase
                          : key == kKeyF4 ? kLineModeDraw
                                          : (s_mode.kind + 1) % 3;
            // When the space bar comes round to drawing it is shown as F4 would be, so that the
            // sample of the pen appears.
            showLineMode(key == kKeySpace && s_mode.kind == kLineModeDraw ? kKeyF4 : key);
            continue;
        }
        if (key == kKeyF5 || key == kKeyAltD) {
            pickLineSet();
            showLineMode(kKeyF5);
            invalidateView(kRepaintView, nullptr, 0);
            continue;
        }
        if (shiftArrow) {
            putArrow(key);
            // After Shift+Right a plain Right only leaves the head; the Right after that draws
            // again.
            s_mode.afterArrow = true;
            continue;
        }
        if (s_mode.kind == kLineModeMove || (s_mode.afterArrow && isArrowKey(key))) {
            // Right after an arrow head an arrow key only moves the cursor.
            runKeyTable(key, kLineModeMoveKeys);
            s_mode.afterArrow = false;
            continue;
        }
        s_mode.afterArrow = false;
        switch (key) {
        case kKeyLeft:
            drawHorizontal(true, 1, redraw);
            break;
        case kKeyHome:
            drawHorizontal(true, -1, redraw);
            break;
        case kKeyCtrlLeft:
            drawHorizontal(true, 0, redraw);
            break;
        case kKeyRight:
            drawHorizontal(false, 1, redraw);
            break;
        case kKeyEnd:
            drawHorizontal(false, -1, redraw);
            break;
        case kKeyCtrlRight:
            drawHorizontal(false, 0, redraw);
            break;
        case kKeyUp:
            drawVertical(true, redraw);
            break;
        case kKeyDown:
            drawVertical(false, redraw);
            break;
        // Reached only while drawing or erasing; in move mode the key went to the key table above.
        case kKeyDel:
            deleteChar();
            redraw = true;
            break;
        default:
            break;
        }
        calcCursorX();
        // Back left of the text width when the cursor passed it.
        while (state.cursorX >= textRight() && stepLeft()) {
        }
        if (s_mode.relayout)
            relayoutCursorPara();
        // Set by horizontal strokes and by Del; one repaint covers all steps of a run.
        if (redraw)
            invalidateView(kRepaintFromPara, state.cursorPara, 0);
    }
    // Both flags were set on entry and must go off together, or typing would still be treated as
    // line drawing after the mode ends.
    g_lineDraw.lineDrawMode = false;
    state.lineDrawTyping = false;
    applyAutoRuleGuard();
    invalidateView(kRepaintView, nullptr, 0);
    drawStatusLine();
}

} // namespace qel
