/*
 * Wraps dictionary text with inline markup into a table of line entries, then draws, scrolls and
 * searches by that table. layoutText fills it through wrapText and breakLine; the entries point
 * into the text, which must therefore stay in place. Key and mouse handling goes through setLine,
 * setColumn and scrollView, which maintain the top line and caret, while line height, caret
 * position and active pane are shared in g_paneState. Scrolling past the loaded lines calls
 * fetchMore, which a subclass can override to supply more text. The list variant keeps its own
 * texts in fixed slots and shows its current line by inversion.
 */
#include "ui/lang/text_view.h"

#include "gfx/key_code.h"
#include "lang/dict/compressed_dict_format.h"

#include <algorithm>
#include <climits>

namespace qel::pane {

namespace {

constexpr TextCode kKeyEsc = 27;

// The width a code takes in a laid-out line: markup codes with bit 3 set take half a cell.
int layoutWidth(TextCode code) {
    if (isPaneMarkup(code))
        return code & 8 ? g_paneState.halfCell : 0;
    // Codes of width 0 are the ones TextBrowser::onKey steps over when the caret goes left or
    // right.
    if (code == kMoreTextCode || code == paneEndCode())
        return 0;
    return paneCharWidth(code);
}

bool isOpening(TextCode c) {
    return c == '<' || c == '{' || c == 0x31E8 || c == 0x321B || c == 0x341A;
}

bool isClosing(TextCode c) {
    return c == '>' || c == '}' || c == 0x31E9 || c == 0x321D || c == 0x341B;
}

bool isStop(TextCode c) {
    return c == ',' || c == '.' || c == '/' || c == ':' || c == ';' || c == '?' || c == 0x34CF;
}

bool endsText(TextCode c) {
    return c == 0 || c == paneEndCode();
}

bool isAsciiLetter(TextCode c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Capitals become small letters and codes 236 to 239 count as i; other codes are returned
// unchanged.
TextCode folded(TextCode c) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<TextCode>(c - 'A' + 'a');
    if (c >= 236 && c <= 239)
        return 'i';
    return c;
}

bool isActive(const Pane& pane) {
    return g_paneState.active == &pane;
}

} // namespace

bool isBreakCode(TextCode c) {
    // This test must stay ahead of the next one: codes 24 to 31 end a word even where isPaneMarkup
    // would accept them.
    if (c == ' ' || c < 16 || (c >= 24 && c <= 31))
        return true;
    if (isAsciiLetter(c) || c > 0x8040 || c == 132 || c == 133 || c == 160 || c == 183 || (c >= 236 && c <= 239) ||
        isCombiningAccent(c) || isPaneMarkup(c))
        return false;
    return true;
}

// If the table cannot be allocated, wrapText returns 0 and lineCount stays 0, the value that the
// drawing and caret code tests before it touches the table.
TextView::TextView(Point origin, Point size, int colourIndex, void* ownerPointer, int lineCapacity)
    : Pane(origin, size, colourIndex, ownerPointer),
      lines(static_cast<LineEntry*>(newCountedArray(lineCapacity, static_cast<int>(sizeof(LineEntry))))) {}

TextView::~TextView() {
    freeCountedArray(lines);
}

void TextView::drawContents(const PaneRect& rect) {
    Pane::drawContents(rect);
    PaneState& s = g_paneState;
    const int lh = s.lineHeight;
    // Rounded up, so a partly covered row is drawn too: a band from 32 to 72 at line height 16
    // gives (40 + 15) / 16 = 3 rows, starting at topLine + 2.
    const int rows = (rect.bottom - rect.top + lh - 1) / lh;
    const int first = rect.top / lh + topLine;
    s.penY = topLeft.y + topMargin + rect.top / lh * lh + s.baseline;
    for (int k = first; k < first + rows && k < lineCount; ++k) {
        // A band rounded up to whole lines never draws a row below the pane.
        if (topMargin + (k - topLine) * lh >= height())
            break;
        s.penX = topLeft.x + lines[k].indent;
        // Each line can be drawn by itself, because its startAttr carries the markup in force from
        // the lines before it.
        resetPaneAttr();
        drawPaneLine(lines[k].start, lines[k].length, lines[k].startAttr);
        s.penY += lh;
    }
}

int TextView::onKey(int key) {
    switch (key) {
    case kKeyUp:
        // setLine refuses a line outside the visible rows; only then does the view scroll, and
        // scrollView moves the caret along.
        if (!setLine(caretLine - 1))
            scrollView(*this, -1);
        break;
    case kKeyShiftUp:
        scrollView(*this, -1);
        break;
    case kKeyPgUp:
        // One line less than a page, so with 10 rows the view moves by 9 and one old line stays in
        // sight.
        scrollView(*this, -(visibleRows - 1));
        break;
    case kKeyDown:
        if (!setLine(caretLine + 1))
            scrollView(*this, 1);
        break;
    case kKeyShiftDown:
        scrollView(*this, 1);
        break;
    case kKeyPgDn:
        scrollView(*this, visibleRows - 1);
        break;
    default:
        break;
    }
    return 0;
}

void TextView::onMouse(int event, Point point) {
    if (event == kMouseChange) {
        onKey(kKeyReturn);
        return;
    }
    if (event != kMouseClick || lineCount == 0)
        return;
    const int line = std::min(std::max(point.y - topMargin, 0) / g_paneState.lineHeight + topLine, lineCount - 1);
    const int col = columnAtX(lines[line], point.x);
    // The click that activates the pane does not move the caret.
    if (!isActive(*this)) {
        activate();
        return;
    }
    // The line goes first because TextBrowser::setLine picks a column of its own, which setColumn
    // then replaces.
    if (setLine(line))
        setColumn(col);
}

// The plain view has no column caret: it accepts any column and stores nothing, so moveCaret
// succeeds once the line is accepted.
int TextView::setColumn(int) {
    return 1;
}

// INT_MAX stands for the last line. A line outside the table or the visible rows is refused with 0
// and nothing changes; this method never scrolls. The shared caretY is written only for the active
// pane.
int TextView::setLine(int line) {
    if (line == INT_MAX)
        line = lineCount - 1;
    if (line < 0 || line >= lineCount || line < topLine || line >= topLine + visibleRows)
        return 0;
    caretLine = line;
    if (isActive(*this))
        g_paneState.caretY = topLeft.y + topMargin + (line - topLine) * g_paneState.lineHeight;
    return 1;
}

// The result is added to the distance scrolled, so 0 makes scrollView stop at the ends of the
// loaded text.
int TextView::fetchMore(int) {
    return 0;
}

// Returns the end of the line, exclusive, remembering the latest place where a break is allowed.
// With 8-pixel codes and room 44, "abc de" reaches 48 at the e and is cut after "abc"; wrapText
// then skips the blank.
const TextCode* breakLine(const TextCode* p, int room, TextCode& carried) {
    const TextCode* candidate = nullptr;
    const TextCode* q = p;
    int width = 0;
    for (;; ++q) {
        const TextCode c = *q;
        if (endsText(c))
            break;
        if (isPaneMarkup(c)) {
            const int advance = applyMarkupCode(c);
            if (advance) {
                width += advance;
                candidate = q + 1;
            }
            continue;
        }
        // A blank adds to the width but is not tested against the room, so blanks may hang over
        // the edge; the next printing code causes the break.
        if (c == ' ') {
            width += layoutWidth(c);
            candidate = q;
            continue;
        }
        // Any other code below 32 ends the line where it stands, whatever room is left.
        if (c < 32 || c == kMoreTextCode)
            break;
        width += layoutWidth(c);
        // A break place within the first two codes is passed over, so the line is cut at the
        // overflowing code and does not become very short.
        if (width >= room) {
            // A word longer than the line is cut at the code that overflows.
            q = candidate && candidate > p + 2 ? candidate : q;
            break;
        }
        // Lines may break after a stop or closing bracket and before an opening one, which keeps
        // brackets with the text they enclose.
        if (isStop(c) || isClosing(c))
            candidate = q + 1;
        else if (isOpening(c))
            candidate = q;
    }
    if (q == p && !endsText(*q) && *q != kMoreTextCode)
        ++q; // every line takes at least one code
    // Only the codes kept in the line are scanned: the loop above may have applied markup beyond
    // the break, and that belongs to the next line.
    for (const TextCode* m = p; m < q; ++m)
        if (isPaneMarkup(*m))
            carried = *m;
    return q;
}

// Returns the number of counted lines. A finished text ends in a counted entry of length 0 at its
// end code; a text that stops early leaves an uncounted entry at index lineCount, from which a
// later call can go on.
int wrapText(TextView& view, const TextCode* text, int firstIndent, int width, int startLine, TextCode startAttr) {
    if (!view.lines)
        return 0;
    PaneState& s = g_paneState;
    const int capacity = view.capacity();
    int line = std::max(startLine, 0);
    TextCode carried = startAttr;
    int indent = firstIndent;
    const TextCode* p = text;
    if (line > 0) {
        // The line after the last counted one holds where an unfinished text stopped.
        if (line > view.lineCount || line >= capacity || (line == view.lineCount && !text))
            return view.lineCount;
        // When going on, attribute and indent come from the stored entry, not from startAttr and
        // firstIndent.
        carried = view.lines[line].startAttr;
        indent = view.lines[line].indent;
        p = text ? text : view.lines[line].start;
    }
    for (;;) {
        // Blanks and control codes are dropped at the start of a line, but markup among them still
        // sets the line's attribute.
        while (!endsText(*p) && *p != kMoreTextCode && (isPaneMarkup(*p) || *p <= 32)) {
            if (isPaneMarkup(*p))
                carried = *p;
            ++p;
        }
        LineEntry& entry = view.lines[line];
        entry = LineEntry{p, 0, indent, carried};
        if (endsText(*p)) {
            view.lineCount = line + 1;
            break;
        }
        if (*p == kMoreTextCode || line >= capacity - 1) {
            view.lineCount = line;
            break;
        }
        // Applied afresh for each line, since breakLine may have gone past the previous break and
        // left later markup in force.
        applyMarkupCode(carried);
        const TextCode* end = breakLine(p, width - indent, carried);
        if (*end == kMoreTextCode) {
            // The line goes on in text not loaded yet: only the complete lines count.
            view.lineCount = line;
            break;
        }
        entry.length = static_cast<int32_t>(end - p);
        // A line cut for lack of room goes on half a line height further in; one ended by a code
        // up to 15 starts at firstIndent again. With indent 10 and line height 16 that is 18
        // against 10.
        indent = *end > 15 ? firstIndent + s.lineHeight / 2 : firstIndent;
        p = end;
        ++line;
    }
    return view.lineCount;
}

// visibleRows is set before moveCaret, because setLine checks against it. With startLine above 0
// lines are only added, and the top line and caret stay where they are.
void layoutText(TextView& view, const TextCode* text, int startLine, TextCode startAttr) {
    PaneState& s = g_paneState;
    view.topMargin = (s.lineHeight >> 3) + 1;
    view.visibleRows = view.height() / s.lineHeight;
    wrapText(view, text, 10, view.width() - paneCharWidth(' '), startLine, startAttr);
    if (startLine > 0)
        return;
    view.topLine = 0;
    if (isActive(view)) {
        moveCaret(view, 0, 0);
    } else {
        view.caretLine = 0;
        view.caretColumn = 0;
    }
}

int moveCaret(TextView& view, int col, int line) {
    if (!view.setLine(line))
        return 0;
    return view.setColumn(col);
}

void moveCaretTo(TextView& view, const TextCode* p) {
    if (view.lineCount == 0)
        return;
    int line = view.lineCount - 1;
    while (line > 0 && view.lines[line].start > p)
        --line;
    if (line < view.topLine)
        scrollView(view, line - view.topLine);
    else if (line >= view.topLine + view.visibleRows)
        scrollView(view, line + 1 - view.visibleRows - view.topLine);
    moveCaret(view, static_cast<int>(p - view.lines[line].start), line);
}

// The caret is kept as a pointer into the text, because line numbers and columns change with the
// new wrapping. The text must not have moved since the last layout.
void relayoutKeepingCaret(TextView& view) {
    if (view.lineCount == 0)
        return;
    const TextCode* at = view.lines[view.caretLine].start + view.caretColumn;
    const TextCode* text = view.lines[0].start;
    layoutText(view, text, 0, view.lines[0].startAttr);
    moveCaretTo(view, at);
}

int scrollView(TextView& view, int n) {
    // `fetchMore` renumbers the lines it keeps (the top line with them): the move is measured from
    // the top line as it stood before.
    const int oldTop = view.topLine;
    const int newTop = oldTop + n;
    int move = n;
    if (newTop < 0) {
        move = view.fetchMore(newTop) - oldTop;
    } else {
        const int largest = std::max(view.lineCount - view.visibleRows, 0);
        // With 30 lines, 10 rows and oldTop 18, n = 5 asks for 23 where 20 is the largest: the
        // move is 2 plus whatever fetchMore(3) returns.
        if (newTop > largest)
            move = largest - oldTop + view.fetchMore(newTop - largest);
    }
    view.topLine += move;
    // The caret moves by the n asked for, not by the distance scrolled, so paging at the end of
    // the text still takes it towards the last line.
    if (view.lineCount > 0)
        view.setLine(std::clamp(view.caretLine + n, view.topLine, view.lineCount - 1));
    if (move != 0) {
        scrollPane(view, move * g_paneState.lineHeight);
        // The margin above the first row shows no part of a line scrolled into it.
        clearPaneArea(view, {0, 0}, {view.width(), view.topMargin});
    }
    return move;
}

// Returns 0 when the text begins with the pattern, otherwise -1 or 1 for the order of the first
// differing code. Codes 16 to 31 and accents in the text are skipped. Only the text is folded, so
// the pattern must come in small letters: "Cat" matches "ca", not "CA".
int foldedPrefix(const TextCode* text, const TextCode* pattern) {
    for (; *pattern; ++pattern, ++text) {
        while ((*text >= 16 && *text <= 31) || isCombiningAccent(*text))
            ++text;
        const TextCode t = folded(*text);
        if (t < *pattern)
            return -1;
        if (t > *pattern)
            return 1;
    }
    return 0;
}

// The search begins at the caret itself, so a caller that wants the next hit must move the caret
// on first. Without a hit, the view goes to the end of the loaded text.
int findText(TextView& view, const TextCode* pattern) {
    if (view.lineCount == 0 || !pattern[0])
        return 0;
    const LineEntry& from = view.lines[view.caretLine];
    const TextCode* q = from.start + std::min(view.caretColumn, std::max(from.length, 0));
    for (; !endsText(*q) && *q != kMoreTextCode; ++q) {
        const bool first = *q == pattern[0] || folded(*q) == pattern[0];
        if (first && foldedPrefix(q + 1, pattern + 1) == 0) {
            moveCaretTo(view, q);
            return 1;
        }
    }
    moveCaretTo(view, q);
    return 0;
}

// Steps back from the caret to the start of the word, but not past the start of the line. The
// result points into the text and has no 0 after the word. The last counted line is refused; in a
// finished text it is the empty end entry.
const TextCode* wordAtCaret(const TextView& view) {
    if (view.lineCount == 0 || view.caretLine >= view.lineCount - 1)
        return nullptr;
    const LineEntry& entry = view.lines[view.caretLine];
    if (view.caretColumn >= entry.length)
        return nullptr;
    const TextCode* p = entry.start + view.caretColumn;
    for (int k = 0; k < view.caretColumn && !isBreakCode(p[-1]); ++k)
        --p;
    return p;
}

int columnAtX(const LineEntry& entry, int x) {
    int right = entry.indent;
    for (int i = 0; i < entry.length; ++i) {
        right += layoutWidth(entry.start[i]);
        if (right > x)
            return i;
    }
    return std::max(entry.length - 1, 0);
}

// The bottom is pulled up to a whole row: top 100, margin 3, line height 16 and y = 200 give 97 /
// 16 = 6 rows and a bottom at 199.
void setViewBottom(TextView& view, int y) {
    const int lh = g_paneState.lineHeight;
    view.visibleRows = std::max((y - view.topLeft.y - view.topMargin) / lh, 0);
    view.bottomRight.y = view.topLeft.y + view.topMargin + view.visibleRows * lh;
}

// itemCapacity counts codes, not items; addListItem divides it by kItemSlot.
ListView::ListView(Point origin, Point size, int colourIndex, void* ownerPointer, int lineCapacity)
    : TextView(origin, size, colourIndex, ownerPointer, lineCapacity),
      items(static_cast<TextCode*>(newCountedArray(lineCapacity * kItemSlot, 2))),
      itemCapacity(countedArrayCapacity(items)) {}

ListView::~ListView() {
    freeCountedArray(items);
}

void ListView::drawContents(const PaneRect& rect) {
    TextView::drawContents(rect);
    if (lineCount > 0)
        invertPaneRow(*this, (caretLine - topLine) * g_paneState.lineHeight + topMargin);
}

void ListView::activate() {
    Pane::activate();
}

int ListView::onKey(int key) {
    const int lh = g_paneState.lineHeight;
    const int top = topLine;
    // Inverting a row twice restores it, so the bar is taken off the old line before the key moves
    // the caret and put on the new line afterwards. After a scroll nothing is inverted here.
    if (lineCount > 0)
        invertPaneRow(*this, (caretLine - topLine) * lh + topMargin);
    TextView::onKey(key);
    if (lineCount > 0 && topLine == top)
        invertPaneRow(*this, (caretLine - topLine) * lh + topMargin);
    return 0;
}

void ListView::onMouse(int event, Point point) {
    const Point p = subPoints(point, popupOrigin);
    // A click outside the list acts as Esc.
    if (p.x < 0 || p.y < 0 || p.x >= width() || p.y >= height()) {
        onKey(kKeyEsc);
        return;
    }
    const int before = caretLine;
    TextView::onMouse(event, p);
    // A kMouseChange event has gone through onKey, which moves the bar itself; inverting here as
    // well would undo that.
    if (caretLine != before && event != kMouseChange) {
        const int lh = g_paneState.lineHeight;
        invertPaneRow(*this, (before - topLine) * lh + topMargin);
        invertPaneRow(*this, (caretLine - topLine) * lh + topMargin);
    }
}

// Keeps the newest word last. A word already listed moves to the end, and a full list gives up its
// first entry. Words of one code or none are ignored, and longer ones are cut to 21 codes.
void addListItem(ListView& list, const TextCode* word) {
    if (!list.lines || !list.items)
        return;
    int n = 0;
    while (word[n] && n < kItemSlot - 1)
        ++n;
    if (n <= 1)
        return;
    // After removals the order of lines differs from the order of slots, so the slot is worked out
    // from the pointer: a start 44 codes in is slot 2.
    auto slotOf = [&](int k) { return static_cast<int>((list.lines[k].start - list.items) / kItemSlot); };
    auto removeItem = [&](int k) {
        const int slot = slotOf(k);
        std::copy(list.lines + k + 1, list.lines + list.lineCount, list.lines + k);
        --list.lineCount;
        return slot;
    };
    int slot = -1;
    for (int k = list.lineCount - 1; k >= 0 && slot < 0; --k) {
        const TextCode* item = list.lines[k].start;
        if (list.lines[k].length == n + 1 && std::equal(word, word + n, item))
            slot = removeItem(k);
    }
    // The slots hold as many items as the table does, or fewer when the storage is smaller.
    const int room = std::min(list.capacity(), list.itemCapacity / kItemSlot);
    if (slot < 0 && list.lineCount >= room && list.lineCount > 0)
        slot = removeItem(0);
    // A removed item's slot is reused at once, so the items held fill slots 0 to lineCount - 1 and
    // the next one is free.
    if (slot < 0)
        slot = list.lineCount;
    TextCode* stored = list.items + slot * kItemSlot;
    std::copy(word, word + n, stored);
    stored[n] = 0;
    list.lines[list.lineCount++] = LineEntry{stored, n + 1, kItemIndent, 0};
}

void TextBrowser::activate() {
    Pane::activate();
    g_paneState.caretWidth = 3;
    // The shared caret position is written only for the active pane, so it has to be set again
    // after activation.
    moveCaret(*this, caretColumn, caretLine);
}

// INT_MAX stands for the line's last code. An empty line accepts no column, and a refused column
// leaves the caret as it was.
int TextBrowser::setColumn(int col) {
    if (lineCount == 0)
        return 0;
    const LineEntry& entry = lines[caretLine];
    if (col == INT_MAX)
        col = entry.length - 1;
    if (col < 0 || col >= entry.length)
        return 0;
    caretColumn = col;
    if (isActive(*this)) {
        int x = entry.indent;
        for (int i = 0; i < col; ++i)
            x += layoutWidth(entry.start[i]);
        g_paneState.caretX = topLeft.x + x;
    }
    return 1;
}

int TextBrowser::setLine(int line) {
    if (!TextView::setLine(line))
        return 0;
    // The column is chosen from the caret's pixel position, so moving up or down stays as near as
    // possible to the same x.
    caretColumn = columnAtX(lines[caretLine], g_paneState.caretX - topLeft.x);
    return 1;
}

int TextBrowser::onKey(int key) {
    if (lineCount == 0)
        return TextView::onKey(key);
    const LineEntry& entry = lines[caretLine];
    switch (key) {
    case kKeyLeft: {
        int col = caretColumn - 1;
        while (col >= 0 && layoutWidth(entry.start[col]) == 0)
            --col;
        // At the start of a line the caret goes to the last code of the line above, provided that
        // line is visible; moveCaret does not scroll.
        if (col < 0 || !setColumn(col))
            moveCaret(*this, INT_MAX, caretLine - 1);
        return 0;
    }
    case kKeyRight: {
        int col = caretColumn + 1;
        while (col < entry.length && layoutWidth(entry.start[col]) == 0)
            ++col;
        if (col >= entry.length || !setColumn(col))
            moveCaret(*this, 0, caretLine + 1);
        return 0;
    }
    case kKeyHome:
        setColumn(0);
        return 0;
    case kKeyEnd:
        setColumn(INT_MAX);
        return 0;
    case kKeyCtrlHome:
        // Scrolling comes first, since setLine accepts only visible lines.
        scrollView(*this, -topLine);
        setLine(0);
        setColumn(0);
        return 0;
    case kKeyCtrlEnd:
        scrollView(*this, lineCount);
        // INT_MAX is resolved after the scroll, so lines fetched by it are counted.
        setLine(INT_MAX);
        setColumn(INT_MAX);
        return 0;
    case kKeyCtrlLeft: {
        const TextCode* first = lines[0].start;
        const TextCode* p = entry.start + caretColumn;
        // Goes back over non-letters, then over the word, then forward to its first letter, since
        // a word may begin with codes that are neither breaks nor letters. In "red fox", the x
        // leads to the f and the f to the r.
        while (p > first && !isAsciiLetter(p[-1]))
            --p;
        while (p > first && !isBreakCode(p[-1]))
            --p;
        while (!isAsciiLetter(*p) && p < entry.start + caretColumn)
            ++p;
        moveCaretTo(*this, p);
        return 0;
    }
    case kKeyCtrlRight: {
        const TextCode* p = entry.start + caretColumn;
        for (;;) {
            const LineEntry& last = lines[lineCount - 1];
            if (p >= last.start && (endsText(*p) || *p == kMoreTextCode)) {
                // At the end of the loaded text more is asked for, and p is read again from the
                // caret because fetching may renumber the lines.
                if (fetchMore(1) == 0)
                    return 1;
                p = lines[caretLine].start + caretColumn;
                continue;
            }
            if (endsText(*p) || *p == kMoreTextCode)
                return 1;
            break;
        }
        // Skips the rest of the word and then everything up to the next English letter; if the
        // text ends first, the caret stays and 1 is returned.
        while (!endsText(*p) && *p != kMoreTextCode && !isBreakCode(*p))
            ++p;
        while (!endsText(*p) && *p != kMoreTextCode && !isAsciiLetter(*p))
            ++p;
        if (endsText(*p) || *p == kMoreTextCode)
            return 1;
        moveCaretTo(*this, p);
        return 0;
    }
    default:
        return TextView::onKey(key);
    }
}

} // namespace qel::pane
