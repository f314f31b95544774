/*
 * Works out which rectangle of the screen is left for the document, draws the rulers and the
 * splitter around it, and measures or cuts strings in pixels. calcTextWin stores the rectangle in
 * g_docView and its size in units in g_editState; the ruler and caret code reads g_docView, so a
 * layout change has to pass through calcTextWin before anything is drawn. updateDocView brings
 * scrolling, status line, rulers and repainting together in one fixed order. The timed waits at
 * the end work on whole clock seconds.
 */
#include "ui/toolkit/win_frame.h"

#include "base/clock.h"
#include "base/code_conv.h"
#include "base/fatal_exit.h"
#include "core/bridge/keyboard_macro.h"
#include "core/bridge/status_line_hooks.h"
#include "core/char_metrics.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/page_table.h"
#include "core/para_edit.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/shape_pool.h"
#include "gfx/graphics.h"
#include "gfx/input_queue.h"
#include "render/page_setup.h"
#include "render/print/idle_poll.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "storage/config.h"
#include "ui/input/key_input.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/icon_font.h"
#include "ui/toolkit/toolkit_hooks.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace qel {

namespace {

// The values are those of the ruler unit setting; getRulerScale takes any value it does not list
// as 10 cpi.
enum RulerUnit : int { kRulerMillimetres = 0, kRulerInches = 1, kRuler15Cpi = 2, kRuler12Cpi = 3, kRuler10Cpi = 4 };

// The pause with the start-up picture.
constexpr int kStartPauseMs = 1000;
// Vertical ruler: room left at its bottom for the scroll arrows.
constexpr int kScrollArrowsHeight = 33;
constexpr int kMarkWidth = 8;
constexpr int kMarkHeight = 16;
// Icons of the interface's icon font for the tab stops: left, right, centre, decimal, then the
// same with a dot leader.
constexpr int kFirstTabIcon = 9;
constexpr int kLeaderTabIcons = 4;
// A Johab code above this is converted before it is measured.
constexpr uint16_t kLastPlainJohab = 0xD900;

using MarkImage = std::array<uint8_t, kMarkHeight>;
// The first-line indent: a triangle pointing down at the top of the ruler.
constexpr MarkImage kIndentMark = {0xFF, 0x7E, 0x3C, 0x18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// The left and right margins: wedges standing on the lower half, open towards the text.
constexpr MarkImage kLeftMarginMark = {0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};
constexpr MarkImage kRightMarginMark = {0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F, 0xFF};

bool isStatusLineShown() {
    return g_graphics.statusLineShown;
}

bool isMenuBarShown() {
    return g_keyInput.options.menuBarShown;
}

// The setting alone is not enough: with no buttons the toolbox takes no room, which agrees with
// getToolboxRows returning 0.
bool isToolboxShown() {
    return g_config.get(cfg::kToolbox) != 0 && g_docWindows.toolboxButtons > 0;
}

// Kept at 1 or more because the callers divide by it.
int unitsPerPixel() {
    return std::max(g_graphics.unitsPerPixel, 1);
}

// How one ruler unit walks: where tick h lies, how far h steps, which ticks carry a number and
// what it shows.
struct RulerScale {
    int increment = 1;
    int step = 1; // units between ticks of index 1 apart, for a negative start
    int numberEvery = 10;
    int numberDivisor = 1;
    int cpi = 0; // 0: millimetres or inches

    // An increment of 2 marks the millimetre scale here. The product is taken before the division
    // so that rounding does not pile up along the ruler: tick 50 lies at 450000 / 127 = 3543
    // units, while 50 steps of a rounded 70 would give 3500.
    int unitsAt(int h) const {
        if (cpi)
            return h * (1800 / cpi);
        return increment == 2 ? h * 9000 / 127 : h * 180;
    }
};

// In the millimetre scale ticks come every 2, numbers every 50, and the number is divided by 10,
// so tick 50 shows 5. The cpi scales count characters: at 12 cpi a tick is 150 units and tick 10
// shows 10.
RulerScale getRulerScale() {
    switch (g_config.get(cfg::kRulerUnit)) {
    case kRulerMillimetres:
        return RulerScale{2, 71, 50, 10, 0};
    case kRulerInches:
        return RulerScale{1, 180, 10, 10, 0};
    case kRuler15Cpi:
        return RulerScale{1, 1800 / 15, 10, 1, 15};
    case kRuler12Cpi:
        return RulerScale{1, 1800 / 12, 10, 1, 12};
    default:
        return RulerScale{1, 1800 / 10, 10, 1, 10};
    }
}

void drawMark(const MarkImage& image, int x) {
    vdPutBits(image.data(), x, 0, kMarkWidth, kMarkHeight);
}

void drawHorizontalRuler(const ParaShape& shape, const TabSet& tabs, const RulerView& view) {
    const DocView& text = g_docView;
    const int u = unitsPerPixel();
    const int width = text.width;
    setViewport(text.x, text.y - kRulerSize, width, kRulerSize);
    const int fg = g_graphics.current.fg;
    vdFillRect(0, 0, width, kRulerSize, g_graphics.current.bg);
    vdLine(0, 0, width - 1, 0, fg);
    vdLine(0, kRulerSize - 1, width - 1, kRulerSize - 1, fg);
    drawRulerScale(true, view.viewLeft, 0, width);

    const int base = getRulerMarginOrigin(view) - text.x;
    // The indent counts from the left margin, not from the base: a left margin of 1000 and an
    // indent of -400 put the triangle 600 units right of the base.
    drawMark(kIndentMark, base + (shape.leftMargin + shape.indent) / u);
    drawMark(kLeftMarginMark, base + shape.leftMargin / u);
    // The right margin is measured back from the column width, and the mark's own width is taken
    // off so that the wedge ends at the margin instead of starting there.
    drawMark(kRightMarginMark, base + (view.colWidth - shape.rightMargin) / u - kMarkWidth);
    for (const TabStop& stop : tabs.stops) {
        if (stop.position <= 0)
            continue;
        // A left tab's icon starts at the stop itself; the other kinds are moved back so that
        // their icon sits around it.
        int x = base + stop.position / u;
        if (stop.kind == kTabRight)
            x -= 4;
        else if (stop.kind == kTabCentre || stop.kind == kTabDecimal)
            x -= 3;
        // The icon number is a sum: a stop of kind 1 with a leader gives 9 + 1 + 4 = 14. A kind
        // added later needs its icon in both groups.
        drawUiChar(kFirstTabIcon + stop.kind + (stop.leader ? kLeaderTabIcons : 0), 0, x, kUiCellHeight - 1);
    }
    // The marks and tab icons are drawn opaque over the ruler's top row; the line goes back over
    // them (it is also the menu bar's bottom line).
    vdLine(0, 0, width - 1, 0, fg);
}

void drawVerticalRuler(const RulerView& view, bool withHorizontal) {
    const DocWindows& windows = g_docWindows;
    const int kind = curDocSlot().splitKind;
    // Only an unzoomed top or right half runs its ruler down to the bottom of the view; otherwise
    // the last 33 pixels are left to the scroll arrows.
    const bool reachesBottom = !windows.winZoomed && (kind == kSplitTop || kind == kSplitRight);
    const int corner = withHorizontal ? kRulerSize : 0;
    const DocView& text = g_docView;
    // With both rulers shown this one starts a ruler's height higher and so takes in the corner
    // square where they meet.
    const int top = text.y - corner;
    const int bottom = text.y + text.height - (reachesBottom ? 0 : kScrollArrowsHeight);
    // A very low view can leave less than the arrows need; the height then becomes 0 instead of
    // negative.
    const int height = std::max(bottom - top, 0);
    setViewport(text.x - kRulerSize, top, kRulerSize, height);
    const int fg = g_graphics.current.fg;
    vdFillRect(0, 0, kRulerSize, height, g_graphics.current.bg);
    vdLine(0, 0, 0, height - 1, fg);
    vdLine(kRulerSize - 1, 0, kRulerSize - 1, height - 1, fg);
    if (withHorizontal) {
        vdLine(0, 0, kRulerSize - 1, 0, fg);
        vdLine(0, kRulerSize - 1, kRulerSize - 1, kRulerSize - 1, fg);
    }
    // The scale is shifted down by the corner and shortened by as much, so that its start stays
    // level with the top of the text.
    drawRulerScale(false, view.viewTop, corner, height - corner);
}

} // namespace

// Rounds up to full rows: at a width of 640 a row holds 640 / 33 = 19 buttons, so 19 buttons give
// 18 / 19 + 1 = 1 row and 20 give 2. A screen narrower than one button still counts one per row,
// which avoids a division by zero.
int getToolboxRows() {
    const int buttons = g_docWindows.toolboxButtons;
    if (buttons <= 0)
        return 0;
    const int perRow = std::max(getScreenWidth() / kToolboxButtonWidth, 1);
    return (buttons - 1) / perRow + 1;
}

int getScreenWidth() {
    return g_graphics.screen.width;
}

// Starts from the whole screen and takes off, in turn, the other half of a split, the rulers, the
// bars at the top and the panes. The edges are inclusive, hence the + 1 where they become a width
// and height.
void calcTextWin() {
    DocWindows& windows = g_docWindows;
    const ScreenInfo& screen = g_graphics.screen;
    const uint8_t rulers = g_config.get(cfg::kRulers);
    const bool horizontalRuler = rulers & kCfgHorizontalRuler;
    const bool verticalRuler = rulers & kCfgVerticalRuler;

    int left = 0;
    int top = 0;
    int right = screen.width - 1;
    int bottom = screen.height - (isStatusLineShown() ? kStatusLineHeight : 0);
    // A zoomed window, the equation pane and the bottom pane all use the full screen, whatever
    // split the slot still records.
    const bool alone = windows.winZoomed || windows.subText.eqnPane || windows.bottomPaneOpen;
    const int split = alone ? static_cast<int>(kSplitFull) : curDocSlot().splitKind;
    switch (split) {
    case kSplitTop:
        bottom = windows.splitY - 1;
        break;
    case kSplitBottom:
        // With a horizontal ruler the ruler's top line lies on the splitter's last row (splitY +
        // 3); without one the text starts just below the bar, at splitY + 4.
        top = windows.splitY + 3 + (horizontalRuler ? 0 : 1);
        break;
    case kSplitLeft:
        right = windows.splitX - 1;
        break;
    case kSplitRight:
        left = windows.splitX + kSplitBarSize;
        break;
    default:
        break;
    }
    if (horizontalRuler)
        top += kRulerSize;
    if (verticalRuler)
        left += kRulerSize;
    // The bottom half of a split lies below the bars at the screen's top.
    if (split != kSplitBottom) {
        if (isToolboxShown())
            top += kToolboxRowHeight * getToolboxRows() + (isMenuBarShown() ? 1 : 0);
        // The bar's last row doubles as the ruler's top line, so with a ruler only 16 of its 17
        // rows are added.
        if (isMenuBarShown())
            top += horizontalRuler ? kMenuBarRows - 1 : kMenuBarRows;
    }
    // The equation pane gets the lowest quarter: a top of 40 and a bottom of 440 move the top to
    // 340. This has to follow the steps above, since it divides what they leave.
    if (windows.subText.eqnPane)
        top += (bottom - top) * 3 / 4;
    // The bottom pane and the rule above it that sets it apart from the view.
    if (windows.bottomPaneOpen)
        bottom -= kBottomPaneHeight + 1;

    // The renderer draws into this rectangle and the cursor scrolls within its size in units.
    DocView& view = g_docView;
    setDocViewport(left, top, right - left + 1, bottom - top + 1);
    // What the screen cuts off is no part of the view.
    view.shown = true;
    view.x = left;
    view.y = top;
    // Taken from the clipped viewport, so setDocViewport must have run; a window wholly cut off
    // ends with size 0.
    view.width = std::max(g_graphics.docViewport.clipW, 0);
    view.height = std::max(g_graphics.docViewport.clipH, 0);
    g_editState.viewWidth = getViewWidthUnits();
    g_editState.viewHeight = getViewHeightUnits();
}

void relayoutTextWin() {
    calcTextWin();
    invalidateView(kRepaintViewBackground, nullptr, 0);
}

// The cursor is scrolled into view first because the rulers are computed from the scroll position,
// and the repaint comes last so that it shows the final one.
void updateDocView(int caretKind, bool repaint) {
    EditState& state = g_editState;
    if (caretKind == kCaretText && state.cursorPara)
        scrollToCursor();
    // Asked for on every call, not only when the status line is stale, because the hook itself
    // brings the titles up to date.
    const bool barDrawn = toolkitHooks().refreshMenuBarTitles && toolkitHooks().refreshMenuBarTitles();
    if (state.statusDirty) {
        // Cleared before the drawing, so that a request raised while drawing is kept for the next
        // call.
        state.statusDirty = false;
        redrawStatusLine();
        drawRulersAtCursor();
    } else if (barDrawn) {
        // The horizontal ruler's top line lies over the bar's bottom line.
        drawRulersAtCursor();
    }
    if (repaint && isRepaintPending())
        repaintView(true);
}

// Coordinates arrive in document units relative to the view, are divided down to pixels, checked
// against the view and only then moved by its screen position. out is written only when true is
// returned.
bool getTextCaretRect(int caretKind, Rect& out) {
    constexpr int kCaretWidth = 2;
    const EditState& state = g_editState;
    const DocView& view = g_docView;
    const int upp = unitsPerPixel();
    int cellX = 0, cellY = 0, cellW = 0, cellH = 0;
    if (caretKind == kCaretCell) {
        // The table key loop marks the current cell itself, as far as the view shows it.
        if (!view.shown || !getEditedCellRect(&cellX, &cellY, &cellW, &cellH))
            return false;
        // A cell partly scrolled out is cut to its visible part; when nothing remains, the next
        // test reports no caret.
        const int left = std::max(cellX / upp, 0), top = std::max(cellY / upp, 0);
        const int right = std::min((cellX + cellW) / upp, view.width);
        const int bottom = std::min((cellY + cellH) / upp, view.height);
        if (right <= left || bottom <= top)
            return false;
        out = Rect{view.x + left, view.y + top, right - left + 1, bottom - top + 1};
        return true;
    }
    // A paragraph without lines has no line record to read, so it is turned away before getLineRec
    // is reached.
    if (caretKind != kCaretText || !view.shown || !state.cursorPara || state.cursorPara->lineCount == 0)
        return false;
    int x = state.caretScreenX / upp;
    int y = state.caretScreenY / upp;
    // The cell's origin replaces the scrolled caret position: x adds the caret's offset within the
    // text, y the offset of its line.
    if (getEditedCellTextOrigin(&cellX, &cellY)) {
        // In a box's cell the caret stands where the box shows the cell's text.
        x = (cellX + state.caretX) / upp;
        y = (cellY + getLineRec(state.cursorPara, state.cursorLine)->y) / upp;
    }
    const int height = std::max(getLineHeight(state.cursorPara, state.cursorLine) / upp, 1);
    if (x < 0 || y < 0 || x >= view.width || y >= view.height)
        return false;
    // The caret is cut at the view's bottom: at y 470 in a view 480 high, a line of 16 pixels
    // gives a caret of 10.
    out = Rect{view.x + x, view.y + y, kCaretWidth, std::min(height, view.height - y)};
    return true;
}

RulerView getRulerViewAtCursor() {
    const EditState& state = g_editState;
    RulerView view;
    if (!state.cursorPara)
        return view;
    // Without lines the left limit stays 0, and the rulers can still be drawn.
    const LineRec* line = state.cursorPara->lineCount ? getLineRec(state.cursorPara, state.cursorLine) : nullptr;
    view.leftLimit = line ? line->leftLimit : 0;
    view.colWidth = state.colWidth;
    // The ruler's 0 stands where the renderer puts the cursor column's left edge, or the edited
    // cell's text.
    int cellX = 0, cellY = 0;
    if (getEditedCellTextOrigin(&cellX, &cellY)) {
        // The scale subtracts viewLeft from each tick, so the negated cell position puts tick 0
        // exactly at the cell's text.
        view.viewLeft = -cellX;
        return view;
    }
    const PageGeometry& geom = g_pageGeom;
    int columnLeft = state.cursorPos.column * state.pagination.colPitch + geom.viewLeft;
    const int page = state.cursorPos.page;
    // In page view, odd-numbered pages are shifted right by the binding margin. The range check
    // comes before the page table is read, as the cursor's page may not be laid out.
    if (geom.pageView && page >= 0 && page <= state.lastPage && (getPageTable()[page].pageNumber & 1))
        columnLeft += curDocSlot().pageSetup.margins[kMarginBinding];
    // Negative when the column starts inside the view: a scroll of 300 and a column at 1200 give
    // -900, so tick 0 lands 900 units from the view's left edge.
    view.viewLeft = g_docView.scrollX - columnLeft;
    return view;
}

// With a left limit of 0, a viewLeft of -900 and 6 units per pixel, the origin is 150 pixels right
// of the view's edge.
int getRulerMarginOrigin(const RulerView& view) {
    return g_docView.x + (view.leftLimit - view.viewLeft) / unitsPerPixel();
}

void drawRulersAtCursor() {
    const EditState& state = g_editState;
    if (!state.cursorPara)
        return;
    const ParaShape& shape = getParaShapeOf(state.cursorPara);
    drawRulers(shape, getTabSet(shape.tabSet), getRulerViewAtCursor());
}

void drawRulers(const ParaShape& shape, const TabSet& tabs, const RulerView& view) {
    const uint8_t rulers = g_config.get(cfg::kRulers);
    const bool horizontal = rulers & kCfgHorizontalRuler;
    const bool vertical = rulers & kCfgVerticalRuler;
    // Leaves before the context is pushed, so that each push below meets its pop.
    if (!horizontal && !vertical)
        return;
    pushScreenCtx();
    if (horizontal)
        drawHorizontalRuler(shape, tabs, view);
    if (vertical)
        drawVerticalRuler(view, horizontal);
    popDrawCtx(0);
}

int drawRulerScale(bool horizontal, int start, int offset, int length) {
    const RulerScale scale = getRulerScale();
    const int u = unitsPerPixel();
    const int fg = g_graphics.current.fg;
    // With a start of 0 or more, tick 0 is not drawn; the walk begins at the first tick and passes
    // over those left of the view.
    int h = scale.increment;
    if (start < 0) {
        // Begins near the view's edge instead of at 0. In millimetres a start of -900 gives -900 /
        // 71 = -12, which lies at -850 units, 50 into the ruler.
        h = start / scale.step;
        // Brought to a multiple of the increment; from an odd tick a walk in twos would never meet
        // the tens and fifties that get long lines and numbers.
        h -= h % scale.increment;
    }
    for (;; h += scale.increment) {
        const int pos = (scale.unitsAt(h) - start) / u;
        // The only way out of the loop: positions grow with h, so a tick reaches the length sooner
        // or later, and even a length of 0 ends it.
        if (pos >= length)
            return pos;
        if (pos < 0)
            continue;
        const int at = pos + offset;
        // Every tenth tick is drawn from 9 to 15, the others from 13 to 15.
        const int from = h % 10 == 0 ? 9 : 13;
        if (horizontal)
            vdLine(at, from, at, 15, fg);
        else
            vdLine(from, at, 15, at, fg);
        // Ticks before the origin get lines but no numbers.
        if (h < 0 || h % scale.numberEvery != 0)
            continue;
        const int shown = h / scale.numberDivisor;
        // Holds the longest 32-bit number: ten digits, a sign and the closing zero.
        char number[12];
        std::snprintf(number, sizeof number, "%d", shown);
        // On the vertical ruler a number of 100 or more gets a span of 0 to 15 instead of 2 to 9,
        // as it has three digits or more.
        if (horizontal)
            drawStrAt(at + 8, at + 31, 1, 0, number, 0);
        else if (shown < 100)
            drawStrAt(2, 9, at - 15, 0, number, 0);
        else
            drawStrAt(0, 15, at - 15, 0, number, 0);
    }
}

void drawSplitBar(ScreenSave* saved) {
    const DocWindows& windows = g_docWindows;
    const ScreenInfo& screen = g_graphics.screen;
    // Either slot may hold the split. Which half it names does not matter here, since left and
    // right give the same upright bar, and top and bottom the same level one.
    const int kind = windows.slots[0].splitKind ? windows.slots[0].splitKind : windows.slots[1].splitKind;
    if (kind == kSplitFull)
        return;
    int x = 0;
    int y = windows.splitY;
    int w = screen.width;
    int h = kSplitBarSize;
    const bool vertical = kind == kSplitLeft || kind == kSplitRight;
    if (vertical) {
        x = windows.splitX;
        // An upright bar starts below the menu bar and toolbox; the level one spans the full
        // screen width at splitY.
        y = (isMenuBarShown() ? kMenuBarRows : 0) + (isToolboxShown() ? kToolboxRowHeight * getToolboxRows() + 1 : 0);
        w = kSplitBarSize;
        h = screen.height - kStatusLineHeight - y;
    }
    pushScreenCtx();
    // Saved before the fill, or the copy would hold the bar itself. The caller owns the saved
    // rectangle.
    if (saved)
        *saved = saveScreenRect(x, y, w, h);
    const int fg = g_graphics.current.fg;
    vdFillRect(x, y, w, h, g_graphics.current.bg);
    if (vertical) {
        vdLine(x, y, x, y + h - 1, fg);
        vdLine(x + w - 1, y, x + w - 1, y + h - 1, fg);
    } else {
        vdLine(x, y, x + w - 1, y, fg);
        vdLine(x, y + h - 1, x + w - 1, y + h - 1, fg);
    }
    popDrawCtx(0);
}

void initDocWins(bool quiet) {
    DocWindows& windows = g_docWindows;
    for (int win = 0; win < 2; ++win) {
        DocSlot& slot = windows.slots[static_cast<std::size_t>(win)];
        // A list that is already there is kept, so a second call does not allocate again. Running
        // out of memory here ends the program, as no window can work without a list.
        if (!slot.paraList)
            slot.paraList = newParaRing();
        if (!slot.paraList)
            fatalExit("Out of Memory...");
        slot.splitKind = kSplitFull;
    }
    windows.curWin = 0;
    windows.winCount = 1;
    windows.editCtx = kEditMainText;
    ParaNode* ring = windows.slots[0].paraList;
    useParaList(ring);
    // The cursor is placed on the ring node itself, after that ring has been made the one in use.
    g_editState.cursorPara = ring;
    g_editState.cursorIndex = 0;
    g_editState.cursorLine = 0;
    const ScreenInfo& screen = g_graphics.screen;
    windows.splitY = (screen.height - (isStatusLineShown() ? kStatusLineHeight : 0)) / 2;
    // Rounded down to a multiple of 8 pixels: a width of 1366 gives 683 and then 680.
    windows.splitX = screen.width / 2 / 8 * 8;
    if (!quiet)
        delayMs(kStartPauseMs, kWaitEndsOnInput);
}

void waitMs(int ms, WaitMode mode) {
    // A run nobody answers has nobody to wait for, and no input to sleep on.
    if (!inputCanArrive())
        return;
    constexpr int64_t kSecond = 1000;
    // Both times are cut to whole seconds, so the wait can be shorter than asked: started at 5700
    // with 1000 ms it ends at 6000, after 300 ms.
    const int64_t end = (monotonicMillis() / kSecond + ms / kSecond) * kSecond;
    pollIdleInput(true, 0);
    for (int64_t now = monotonicMillis(); now < end; now = monotonicMillis()) {
        if (pollIdleInput(false, 0) == 0)
            break;
        // The loop condition keeps this time above 0. The sleep may end early, so the clock and
        // the input are checked again after it.
        waitForInput(static_cast<int>(end - now));
    }
    // Done after a full wait too, not only when input has ended it.
    if (mode == kWaitDiscardsInput)
        flushInput();
}

void delayMs(int ms, WaitMode mode) {
    if (g_macros.mode == kMacroPlaying || g_macros.mode == kMacroRecording)
        return;
    waitMs(ms, mode);
}

namespace {

// The drawn width of the byte character at `at` (0 for one that ends the text) and its length.
int byteCharWidth(const unsigned char* bytes, std::size_t at, std::size_t& length) {
    if (bytes[at] < 0x80) {
        length = 1;
        return getScreenCharWidth(bytes[at]);
    }
    length = 2;
    // A zero second byte is the end of the text, so this stops the callers before they step over
    // it. Other bytes up to 32 cannot complete a character and end the text as well.
    if (bytes[at + 1] <= 32)
        return 0;
    auto code = static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
    return getScreenCharWidth(code > kLastPlainJohab ? convCharFromExtOf(code, kExtCodeJohab) : code);
}

} // namespace

// The mode must match the text's type, as the pointer is simply cast. Both forms end at a zero;
// byte text also ends at the first character of width 0.
int getStrScreenWidth(const void* text, int mode) {
    int width = 0;
    if (mode == 1) {
        for (const TextCode* code = static_cast<const TextCode*>(text); *code; ++code)
            width += getScreenCharWidth(*code);
        return width;
    }
    const auto* bytes = static_cast<const unsigned char*>(text);
    std::size_t length = 0;
    for (std::size_t i = 0; bytes[i]; i += length) {
        const int step = byteCharWidth(bytes, i, length);
        if (step == 0)
            break;
        width += step;
    }
    return width;
}

std::string cutStrToScreenWidth(const std::string& text, int width) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.c_str());
    int used = 0;
    std::size_t at = 0, length = 0;
    for (; at < text.size(); at += length) {
        const int step = byteCharWidth(bytes, at, length);
        // Tested before the character is counted: with 30 pixels, three characters of 8 make 24,
        // and a following one of 16 would reach 40, so the cut falls before it.
        if (step == 0 || used + step > width)
            break;
        used += step;
    }
    return text.substr(0, at);
}

std::string fitStrToScreenWidth(const std::string& text, int width) {
    // For an empty or all-blank text the search gives npos, and adding 1 wraps it to 0, so the
    // measured part is empty.
    const std::size_t end = text.find_last_not_of(' ') + 1;
    // Blanks at the end do not count towards the width, yet the text is returned with them.
    if (getStrScreenWidth(text.substr(0, end).c_str(), 0) <= width)
        return text;
    // Room for the mark is taken off first. A field narrower than the mark gets 0 pixels of text
    // and the mark alone.
    return cutStrToScreenWidth(text, std::max(width - kEllipsisSize, 0)) + kEllipsisMarkText;
}

} // namespace qel
