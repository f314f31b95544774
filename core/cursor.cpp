/*
 * Turns a paragraph and an index in its text into a line, a place on a page, a caret on the screen
 * and a view that shows it. Movement goes through setCursor, which records the place in
 * g_editState and adds scroll request flags; scrollToCursor later finds the page, measures x,
 * scrolls or repaints, and clears the flags. The calls are tied together by cursorDocY and
 * caretScreenY, whose difference is the document position of the view's top edge. Pointer clicks
 * and vertical moves reuse the same line and index helpers and end in setCursor.
 */
#include "core/cursor.h"

#include "base/length_units.h"
#include "base/line_dirs.h"
#include "core/bridge/status_line_hooks.h"
#include "core/code_text.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_steps.h"
#include "core/main_text_scope.h"
#include "core/page_table.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "core/shape_pool.h"
#include "core/typing_state.h"
#include "core/undelete.h"
#include "gfx/graphics.h"
#include "gfx/key_code.h"
#include "objects/object_services.h"
#include "objects/table_nav.h"
#include "render/page_setup.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "storage/config.h"

#include <algorithm>

namespace qel {

namespace {

// No text shown in a frame is this tall; measuring a ring stops past it.
constexpr int kMaxMeasuredHeight = 20000;
// Serves twice in scrollX: as the room left of the caret after a scroll to the left, and as the
// width assumed for a caret on a code without one.
constexpr int kDefaultScrollMargin = 50;

// The lower bound of 1 keeps the divisions and remainders by this value defined when no scale is
// set.
int unitsPerPixel() {
    return std::max(g_graphics.unitsPerPixel, 1);
}

// The page stride and the text's top on a page as the view draws them (the page view shows the
// paper and its margins, the other views a shortened page), so that the cursor's scroll and the
// drawn pages agree.
int paperLength() {
    return g_pageGeom.pageLength;
}

int headerAreaHeight() {
    return g_pageGeom.textTop;
}

bool isMainText() {
    return g_docWindows.editCtx == kEditMainText;
}

// An exact match: corners, tees and crosses also have a left or right arm but do not count, so
// they are treated as characters by the word functions.
bool isHorizontalPiece(TextCode code) {
    return getLineDirs(code) == (kLineLeft | kLineRight);
}

} // namespace

// Both directions are skipped while a box is edited, so the horizontal scroll in viewLeft is not
// passed to the view then either.
void showViewFrom(int top) {
    // A box's cells are edited where the box stands: the main text's pages keep their place.
    if (getEditedBox())
        return;
    setViewTop(top);
    g_docView.scrollX = g_editState.viewLeft;
}

namespace {

// Puts the cursor line where it stands on its page; true when that moved the caret.
bool pageViewTop(int lineHeight) {
    EditState& state = g_editState;
    if (!(state.scrollReq & kScrollPageTop) || !isMainText())
        return false;
    // The line keeps the distance from the view's top that it has from the page's top, so the page
    // starts at the view's top. The clamp holds a line far down the page inside the view: with a
    // view of 1000 and a line height of 39, y is at most 960.
    int y = headerAreaHeight() + state.cursorPos.y;
    y = std::clamp(y, 0, std::max(state.viewHeight - lineHeight - 1, 0));
    if (y == state.caretScreenY)
        return false;
    state.caretScreenY = y;
    return true;
}

// The vertical scroll of step 4 when the line does not fit the view; false when a cheaper scroll
// than a full repaint was found.
bool scrollLineIntoView(int docY, int newY, int h, int gap) {
    // Entered with newY < 0 or newY + h >= viewHeight. Each path sets caretScreenY, from which
    // scrollToCursor derives the view's top; a false result means the strips to redraw are already
    // invalidated here.
    EditState& state = g_editState;
    const uint8_t request = state.scrollReq;
    if ((request & kScrollPageTop) && isMainText()) {
        pageViewTop(h);
        return true;
    }
    if (request & kScrollToTop) {
        state.caretScreenY = 0;
        return true;
    }
    if (request & kScrollCentre) {
        state.caretScreenY = state.viewHeight / 2;
        return true;
    }
    const int upp = unitsPerPixel();
    if (newY + h < state.viewHeight) {
        // The line starts above the view.
        if (request & kScrollPageMove) {
            // A page move keeps the caret at its screen height, limited so that the view's top,
            // docY - caretScreenY, is not negative: docY 120 with a caret at 300 gives 120 and a
            // top of 0.
            state.caretScreenY = std::min(state.caretScreenY, docY);
            return true;
        }
        if (request & kScrollPageTop) {
            state.caretScreenY = 0;
            return true;
        }
        // True for a line that fits the view or lies wholly above it. What remains is a line
        // taller than the view and still partly visible, which is aligned by its bottom edge
        // below.
        if (newY + h < 1 || h < state.viewHeight) {
            state.caretScreenY = 0;
            // Pixel rows can only be moved whole, so the distance is rounded up and the rest stays
            // above the line. With 4 units per pixel and newY = -10, d is 12, three rows are
            // redrawn and the caret stands at 2.
            int d = roundUpToPixel(-newY);
            if (!state.lineDrawTyping && d < state.viewHeight) {
                showViewFrom(docY - newY - d);
                scrollViewRows(0, d);
                invalidateView(kRepaintStripTop, nullptr, d / upp);
                state.caretScreenY = d + newY;
                return false;
            }
            return true;
        }
        int y = state.viewHeight - gap - h - 1;
        bool same = state.caretScreenY == y;
        state.caretScreenY = y;
        return !same;
    }
    // The line reaches below the view.
    if (state.lineDrawTyping) {
        state.caretScreenY = state.viewHeight / 2;
        return true;
    }
    // The caret keeps its screen height, so the view advances by the full distance between the old
    // and the new line.
    if (request & kScrollPageMove)
        return true;
    // The lowest caret position that still shows the line and its gap. With a view of 1000, h 39
    // and gap 20, c is 940; a newY of 970 gives over = 30, and d = 32 at 4 units per pixel.
    int c = state.viewHeight - (gap + h + 1);
    int over = newY - c;
    int d = roundUpToPixel(over);
    state.caretScreenY = c;
    if (d >= state.viewHeight)
        return true;
    // The view moves by whole pixels, so the line ends a little above the view's bottom and the
    // next line's top reaches into the last pixel row, whose ink (the top strokes of its glyphs)
    // would stand there alone. A pixel less leaves the line's spacing reaching past the bottom
    // instead, when that spacing takes up the difference.
    if (d > over && upp - (d - over) <= gap)
        d -= upp;
    // Rows already waiting to be redrawn would be moved with stale content. In a column other than
    // the last, a full repaint replaces the scroll; in a single column scrolled by about one line,
    // redrawing from the cursor line on covers both.
    bool pending = isRepaintPending();
    int columns = getPageColumnCount(state.cursorPos.page);
    if (pending && state.cursorPos.column != columns - 1)
        return true;
    showViewFrom(docY - newY + d);
    scrollViewRows(d, 0);
    if (pending && columns == 1 && over <= h + gap + 1)
        invalidateView(kRepaintPending, state.cursorPara, state.cursorLine);
    else
        invalidateView(kRepaintStripBottom, nullptr, d / upp);
    // Corrects for the rounding so that the caret matches the scrolled rows. In the example above
    // d drops to 28, and the caret ends at 940 + 2 = 942.
    state.caretScreenY -= d - over;
    return false;
}

} // namespace

int findLineOfIndex(const ParaNode* para, int index) {
    int line = 0;
    while (line + 1 < para->lineCount && getLineRec(para, line + 1)->start <= index)
        ++line;
    return line;
}

bool isWordChar(const TextCode* code) {
    return *code > kFirstCharCode && !isHorizontalPiece(*code);
}

// Classes for wordRunStep: 2 for blanks and horizontal rules, 1 for the other control codes, 0 for
// the remaining characters. Tab and fixed blank have control code values themselves, so they must
// be tested before isCtrlCode.
int getEditClass(TextCode code) {
    if (code == kCodeTab || code == kCodeFixedBlank || code == kFirstCharCode || isHorizontalPiece(code))
        return 2;
    return isCtrlCode(code) ? 1 : 0;
}

// Accepts one word and the blanks behind it, returning false at the first code that is not part of
// the run. For "ab c" the states go 1, 1, 2 and then c is refused. The first code is accepted
// whatever its class, so a run makes progress even from a control code.
bool wordRunStep(WordRun& run, TextCode code) {
    int kind = getEditClass(code);
    switch (run.state) {
    case 0:
        run.state = kind == 0 ? 1 : 2;
        return true;
    case 1:
        if (kind == 1)
            return false;
        if (kind == 2)
            run.state = 2;
        return true;
    default:
        return kind == 2;
    }
}

// Has two results: for x >= 0 the index of the code under x, for a negative x the position where
// the line's last code starts. With leftStart 100 and four codes 20 wide, x = 130 gives the second
// code, and x = -1 gives 160. An x past the end gives the last code, not the next line's start.
int findIndexAtX(ParaNode* para, int line, int x) {
    const LineRec* record = getLineRec(para, line);
    const TextCode* text = paraText(para);
    int end = line + 1 < para->lineCount ? getLineRec(para, line + 1)->start : para->length;
    int last = end - 1;
    // The line's last code: the one whose end reaches the next line's start.
    for (int i = record->start; i < end; i += getCodeLength(text[i]))
        last = i;
    int pen = record->leftStart;
    int i = record->start;
    while (i < last) {
        int advance = getCharAdvance(para, line, i, nullptr);
        if (x >= 0 && pen + advance > x)
            return i;
        pen += advance;
        i += getCodeLength(text[i]);
    }
    return x < 0 ? pen : last;
}

// With heights the lines are summed, otherwise the largest start position of a line's last code is
// taken. Two lines of height 40, a gap of 10 and 5 above the paragraph give 95, as the gap under
// the final line is left out. The walk also ends at paragraph number 0, so a start inside the ring
// does not wrap round to its head.
int measureParaRing(ParaNode* first, bool heights) {
    if (!first)
        return 0;
    int result = 0;
    ParaNode* para = first;
    do {
        for (int line = 0; line < para->lineCount; ++line) {
            if (!heights) {
                result = std::max(result, findIndexAtX(para, line, -1));
                continue;
            }
            result += getLineHeight(para, line);
            if (line == 0)
                result += getParaShapeOf(para).spaceAbove;
            bool veryLast = para->next == first && line == para->lineCount - 1;
            if (!veryLast)
                result += getLineGap(para, line);
            // The sum is partial here: it tells that the text is taller than the limit, not how
            // tall it is.
            if (result > kMaxMeasuredHeight)
                return result;
        }
        para = para->next;
    } while (para != first && para->number != 0);
    return result;
}

int getTextHeight(ParaNode* first) {
    return measureParaRing(first, true);
}

// Counts from the first line of the cursor's column, which is number 1, by walking line by line.
// As that costs time on long columns, it is skipped when neither the line display nor the ruler
// unit calls for it; cursorLineNo then keeps its old value.
void calcCursorLineNo(bool force) {
    EditState& state = g_editState;
    if (!force && !g_config.get(cfg::kLineColumnDisplay) && g_config.get(cfg::kRulerUnit) <= 1)
        return;
    if (!state.cursorPara)
        return;
    LinePos pos = makeTextPos(state.cursorPara, state.cursorLine);
    findPosPage(pos);
    const ColumnRec& column = getPageTable()[pos.page].columns[static_cast<std::size_t>(pos.column)];
    ParaNode* para = column.firstPara ? column.firstPara : state.cursorPara;
    int line = column.firstPara ? column.firstLine : 0;
    int count = 1;
    while (para != state.cursorPara || line != state.cursorLine) {
        if (!nextLineInRing(para, line, state.curText))
            break;
        ++count;
    }
    state.cursorLineNo = count;
}

// Takes x within the column and moves viewLeft when the caret or the w units after it fall outside
// the view. With viewLeft 0 and a width of 800, x = 790 and w = 30 give viewLeft 20; x = 900 gives
// 130, since a jump past the edge adds at most a quarter view. Returns whether a scroll was
// needed.
bool scrollX(int x, int w, int* screenX) {
    EditState& state = g_editState;
    // The view draws the text being edited (a sub-text as a page of its own) from the page's left
    // edge on.
    x += state.cursorPos.column * state.pagination.colPitch + g_pageGeom.viewLeft;
    if (!(state.scrollReq & kScrollKeepGoalX))
        state.goalViewX = x;
    if (w == 0)
        w = kDefaultScrollMargin;
    bool scrolled = true;
    if (x < state.viewLeft)
        // A view never starts left of the text's edge.
        state.viewLeft = std::max(x - kDefaultScrollMargin, 0);
    else if (x > state.viewLeft + state.viewWidth)
        state.viewLeft = x - state.viewWidth + std::min(state.viewWidth / 4, w);
    else if (x + w > state.viewLeft + state.viewWidth)
        state.viewLeft = x + w - state.viewWidth;
    else
        scrolled = false;
    if (screenX)
        *screenX = x - state.viewLeft;
    return scrolled;
}

// Relies on cursorLine and cursorLineStart being current, which scrollToCursor sees to before the
// call.
void calcCursorX() {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    if (!para)
        return;
    const LineRec* record = getLineRec(para, state.cursorLine);
    if (record->leftLimit != state.shownLeftLimit) {
        state.shownLeftLimit = record->leftLimit;
        state.statusDirty = true;
    }
    const TextCode* text = paraText(para);
    int x = record->leftStart;
    int i = state.cursorLineStart;
    // The caret stands where the view drew the character: codes shown as names take their room.
    while (i < state.cursorIndex && i < para->length - 1) {
        x += getCharShownAdvance(para, state.cursorLine, i);
        i += getCodeLength(text[i]);
    }
    // The walk goes by whole codes, so an index inside one is moved to the code's end: index 12 in
    // a code of 4 units at 10 becomes 14. The last unit of the paragraph is the limit.
    state.cursorIndex = std::min(i, para->length - 1);
    state.cursorX = x;
    state.caretX = x;
    // In an area block or while drawing lines the caret may stand right of a short paragraph's
    // end, at the goal column; cursorX still holds the end of the text.
    bool atParaEnd = state.cursorIndex == para->length - 1;
    if ((state.scrollReq & kScrollKeepGoalX) && atParaEnd && (state.blockMode == kBlockArea || state.lineDrawTyping))
        state.caretX = state.goalX;
    TextCode code = text[state.cursorIndex];
    int width = isCtrlCode(code) ? 0 : getCharWidthAt(para, state.cursorIndex);
    if (scrollX(state.caretX, width, &state.caretScreenX))
        invalidateView(kRepaintViewRulers, nullptr, 0);
    // Vertical moves leave goalX alone, so passing through a short line does not lose the column
    // the move started from.
    if (!(state.scrollReq & kScrollKeepGoalX))
        state.goalX = state.caretX;
}

// 10 units at 4 per pixel become 12, and 12 stays 12. The calls in scrollLineIntoView pass
// positive distances.
int roundUpToPixel(int length) {
    int upp = unitsPerPixel();
    return length % upp ? (length / upp + 1) * upp : length;
}

// Does nothing without a scroll request, so repeated calls are cheap. The request is cleared only
// near the end because calcCursorX, scrollLineIntoView and pageViewTop still read it.
void scrollToCursor() {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    if (!state.scrollReq || !para)
        return;
    LinePos pos = makeTextPos(para, state.cursorLine);
    findPosPage(pos);
    // Pagination may have laid the paragraph out again.
    state.cursorIndex = std::clamp(state.cursorIndex, 0, para->length - 1);
    state.cursorLine = findLineOfIndex(para, state.cursorIndex);
    pos.line = static_cast<int16_t>(state.cursorLine);
    const LineRec* record = getLineRec(para, state.cursorLine);
    state.cursorLineStart = record->start;
    pos.y = record->y;
    state.cursorPos = pos;
    int h = std::max(getLineHeight(para, state.cursorLine) - 1, 0);
    calcCursorX();

    int docY = pos.page * paperLength() + pos.y + headerAreaHeight();
    int gap = std::max(getLineGap(para, state.cursorLine), 0);
    // Where the line would stand if the view did not move. If the last cursor line was at 3000 and
    // 200 down the screen, the view's top is 2800, and a line at 3100 comes to 300.
    int newY = docY + state.caretScreenY - state.cursorDocY;
    bool repaint;
    if (newY < 0 || newY + h >= state.viewHeight) {
        repaint = scrollLineIntoView(docY, newY, h, gap);
    } else {
        state.caretScreenY = newY;
        repaint = pageViewTop(h);
    }
    if (repaint)
        invalidateView(kRepaintView, nullptr, 0);

    // The baseline is taken at 85 percent of the line height, 85 for a height of 100. In a
    // paragraph whose code mask has the box bit, the line's ascent is measured instead.
    int baseline = mulDivRound(h + 1, 85, 100);
    if (para->codeMask & (1u << kCodeBox)) {
        int ascent = 0;
        int height = 0;
        const LineRec* line = getLineRec(para, state.cursorLine);
        measureRunHeight(para, paraText(para) + line->start, getLineLen(para, state.cursorLine), &ascent, &height);
        baseline = ascent;
    }
    state.caretBaseY = state.caretScreenY + baseline - 1;
    // Must run before cursorDocY is overwritten, as the comparison is what detects the changed
    // line.
    if (docY != state.cursorDocY)
        calcCursorLineNo(false);
    state.cursorDocY = docY;
    state.scrollReq = 0;
    showViewFrom(docY - state.caretScreenY);

    if (pos.column != state.shownColumn || state.caretX != state.shownX || pos.y != state.shownY ||
        state.cursorLineNo != state.shownLineNo) {
        state.shownColumn = pos.column;
        state.shownX = state.caretX;
        state.shownY = pos.y;
        state.shownLineNo = state.cursorLineNo;
        state.statusDirty = true;
    }
    // The position field names the page, and with the page outline the horizontal ruler depends
    // on it too.
    if (pos.page != state.shownPage) {
        state.shownPage = pos.page;
        state.statusDirty = true;
    }
    // The view's top relative to the page's top. Scrolling within a page changes it even when the
    // caret's place on the page is unchanged, and just the vertical ruler depends on it.
    int pageOffset = pos.y + headerAreaHeight() - state.caretScreenY;
    if (pageOffset != state.shownPageOffset) {
        state.shownPageOffset = pageOffset;
        if (g_config.get(cfg::kRulers) & kCfgVerticalRuler)
            state.statusDirty = true;
    }
}

void loadCursorCharShape() {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    if (!para)
        return;
    // The character before the cursor decides, so typing goes on in the shape of the text just
    // passed; at index 0 the first character is used.
    int shape = getCharShapeAt(para, state.cursorIndex > 0 ? state.cursorIndex - 1 : 0);
    state.pendingCharShapeIdx = static_cast<int16_t>(shape);
    state.pendingCharShape = getCharShape(shape);
}

// Scans the cursor's line for ruled pieces and sets kTypingProtected when there is one other than
// a plain horizontal. Protection is lifted again where the cursor is before a lone top border,
// after a lone bottom border, or in the last paragraph with no piece ahead. It reads cursorLine
// and cursorLineStart, so setCursor sets those first.
void applyAutoRuleGuard() {
    EditState& state = g_editState;
    TypingState& typing = g_typing;
    if (!g_config.get(cfg::kBorderProtection) || state.lineDrawTyping || !state.cursorPara)
        return;
    bool wasProtected = typing.mode & kTypingProtected;
    typing.mode &= static_cast<uint8_t>(~kTypingProtected);
    typing.ruledBoxState = kRuledBoxNone;
    ParaNode* para = state.cursorPara;
    const TextCode* text = paraText(para);
    int start = state.cursorLineStart;
    int end = state.cursorLine + 1 < para->lineCount ? getLineRec(para, state.cursorLine + 1)->start : para->length;
    auto pieceFollows = [&](int from) {
        for (int k = from; k < end; k += getCodeLength(text[k]))
            if (!isCtrlCode(text[k]) && getLineDirs(text[k]))
                return true;
        return false;
    };
    bool topOpen = false;
    bool topSeen = false;
    bool bottomOpen = false;
    bool bottomSeen = false;
    int firstTopLeft = -1;
    for (int i = start; i < end; i += getCodeLength(text[i])) {
        if (isCtrlCode(text[i]))
            continue;
        int dirs = getLineDirs(text[i]);
        if (!dirs || dirs == (kLineLeft | kLineRight))
            continue;
        // Protection is assumed at the first such piece; a stop without a change below leaves it
        // in force.
        typing.mode |= kTypingProtected;
        bool stop = false;
        switch (dirs) {
        case kLineUp | kLineDown:
            stop = true;
            break;
        case kLineRight | kLineDown:
            if (topSeen || bottomSeen) {
                stop = true;
                break;
            }
            topOpen = true;
            if (firstTopLeft < 0)
                firstTopLeft = i;
            break;
        case kLineLeft | kLineRight | kLineDown:
            stop = !topOpen;
            break;
        case kLineLeft | kLineDown:
            if (!topOpen || bottomSeen) {
                stop = true;
                break;
            }
            topOpen = false;
            topSeen = true;
            // For a top border at indexes 0 to 3 a cursor at 0 stands before the box and may type,
            // while one at 2 stays protected. A further piece on the line also keeps the
            // protection.
            if (!pieceFollows(i + 1) && state.cursorIndex <= firstTopLeft) {
                typing.mode &= static_cast<uint8_t>(~kTypingProtected);
                typing.ruledBoxState = kRuledBoxAbove;
                stop = true;
            }
            break;
        case kLineRight | kLineUp:
            if (topSeen || bottomSeen) {
                stop = true;
                break;
            }
            bottomOpen = true;
            break;
        case kLineLeft | kLineRight | kLineUp:
            stop = !bottomOpen;
            break;
        case kLineLeft | kLineUp:
            if (!bottomOpen) {
                stop = true;
                break;
            }
            bottomOpen = false;
            bottomSeen = true;
            // The mirror case: with a bottom border at 0 to 3, a cursor at 4 is past the box, one
            // at 3 is still on its corner.
            if (!pieceFollows(i + 1) && state.cursorIndex > i) {
                typing.mode &= static_cast<uint8_t>(~kTypingProtected);
                typing.ruledBoxState = kRuledBoxBelow;
                stop = true;
            }
            break;
        default: // side tees and crosses
            break;
        }
        if (stop)
            break;
    }
    if ((typing.mode & kTypingProtected) && para->next == state.curText && !pieceFollows(state.cursorIndex)) {
        typing.mode &= static_cast<uint8_t>(~kTypingProtected);
        typing.ruledBoxState = kRuledBoxBelow;
    }
    if (wasProtected != static_cast<bool>(typing.mode & kTypingProtected))
        redrawStatusLine();
}

// Stores the place but does not scroll; the page and y in cursorPos stay as they were until
// scrollToCursor. The index is clamped, so the paragraph's last unit is the furthest position.
void setCursor(ParaNode* para, int index) {
    EditState& state = g_editState;
    if (!para)
        return;
    // With a scroll still pending the earlier origin is kept, so a chain of calls does not replace
    // it with an intermediate place.
    if (!state.scrollReq) {
        state.prevPara = state.cursorPara;
        state.prevIndex = state.cursorIndex;
    }
    index = std::clamp(index, 0, para->length - 1);
    // Suppression affects just the moved flag and the undelete note; the cursor itself still
    // moves.
    if ((para != state.cursorPara || index != state.cursorIndex) && state.movesSuppressed == 0) {
        state.cursorMoved = true;
        noteCursorMoveForUndelete();
    }
    if (para->paraShape != state.shownParaShape) {
        state.shownParaShape = para->paraShape;
        state.statusDirty = true;
    }
    state.cursorPara = para;
    state.cursorIndex = index;
    state.cursorLine = findLineOfIndex(para, index);
    // A paragraph that has no lines yet has no line record to read.
    state.cursorLineStart = para->lineCount ? getLineRec(para, state.cursorLine)->start : 0;
    state.cursorPos.para = para;
    state.cursorPos.line = static_cast<int16_t>(state.cursorLine);
    applyAutoRuleGuard();
    if (state.reloadShapeOnMove)
        loadCursorCharShape();
    state.scrollReq |= kScrollCursorSet;
}

void setCursorParaStart(ParaNode* para) {
    setCursor(para, 0);
}

void setCursorParaEnd(ParaNode* para) {
    if (para)
        setCursor(para, para->length - 1);
}

// The view's rectangle is in pixels, the text in units, hence the factor upp. It uses cursorDocY
// and caretScreenY, so these must match the view on the screen. Returns false, leaving the cursor
// alone, for a point outside the view or a column without text.
bool placeCursorAtPixel(int x, int y) {
    EditState& state = g_editState;
    const DocView& view = g_docView;
    if (!state.cursorPara || x < view.x || y < view.y || x >= view.x + view.width || y >= view.y + view.height)
        return false;
    // The inverse of the caret's placement in scrollToCursor and calcCursorX.
    const int upp = unitsPerPixel();
    const int docY = state.cursorDocY - state.caretScreenY + (y - view.y) * upp;
    const int docX = state.viewLeft + (x - view.x) * upp - (isMainText() ? g_pageGeom.viewLeft : 0);
    PaginationState& layout = state.pagination;
    const int page = std::clamp(docY / std::max(paperLength(), 1), 0, std::max(layout.pagesDone, 0));
    const int yInColumn = docY - page * paperLength() - headerAreaHeight();
    calcPageColumns(page);
    int columns = layout.singleColumnLayout ? 1 : std::max(layout.colCount, 1);
    // The last page may have fewer filled columns than the layout has, and a click right of them
    // goes to the last filled one.
    if (page == layout.pagesDone)
        columns = std::clamp(layout.lastPageCols, 1, columns);
    const int column = layout.colPitch > 0 ? std::clamp(docX / layout.colPitch, 0, columns - 1) : 0;
    const ColumnRec& rec = getPageTable()[page].columns[static_cast<std::size_t>(column)];
    if (!rec.firstPara || !rec.lastPara)
        return false;
    // The last line of the column that starts at or above the pointer.
    ParaNode* para = rec.firstPara;
    int line = rec.firstLine;
    ParaNode* hitPara = para;
    int hitLine = line;
    // With lines at 0, 50 and 100, a pointer at 70 hits the second. A pointer above the first line
    // keeps the first, one below the column's text keeps its last.
    while (getLineRec(para, line)->y <= yInColumn) {
        hitPara = para;
        hitLine = line;
        if (para == rec.lastPara && line == rec.lastLine)
            break;
        if (++line >= para->lineCount) {
            para = para->next;
            line = 0;
            if (para->number == 0)
                break; // past the ring's last paragraph
        }
    }
    setCursor(hitPara, findIndexAtX(hitPara, hitLine, docX - column * layout.colPitch));
    return true;
}

// Computes the target without moving the cursor: the paragraph and index go to out, the line is
// returned so that the caller can tell whether the move leads anywhere.
int getLineMoveTarget(int distance, int dir, CodePos* out, bool oneLine) {
    EditState& state = g_editState;
    LinePos pos = makeTextPos(state.cursorPara, state.cursorLine);
    if (dir == kMoveUp)
        findLineAbove(pos, distance, oneLine);
    else
        findLineBelow(pos, distance, oneLine);
    out->para = pos.para;
    out->index = findIndexAtX(pos.para, pos.line, state.goalX);
    return pos.line;
}

void moveLinesVert(int distance, int dir, bool oneLine, int key) {
    EditState& state = g_editState;
    if (distance < 1 || !state.cursorPara)
        return;
    CodePos target;
    int line = getLineMoveTarget(distance, dir, &target, oneLine);
    // Set before setCursor, which adds its own flag to it, so the following scrollToCursor keeps
    // goalX.
    state.scrollReq |= kScrollKeepGoalX;
    // The first or last line of the text: in a table cell the neighbouring cell lies that way.
    const bool cellKey = key == kKeyUp || key == kKeyDown || key == kKeyPgUp || key == kKeyPgDn;
    if (target.para == state.cursorPara && line == state.cursorLine) {
        if (cellKey)
            gotoCellByKey(key);
        return;
    }
    setCursor(target.para, target.index);
    if (key == kKeyUp || key == kKeyDown)
        enterTableAtCursor(state.goalX, key);
}

// A counter rather than a flag, so nested suppressors work: moves count again when the outermost
// one is destroyed.
CursorMoveSuppressor::CursorMoveSuppressor() {
    ++g_editState.movesSuppressed;
}

CursorMoveSuppressor::~CursorMoveSuppressor() {
    --g_editState.movesSuppressed;
}

} // namespace qel
