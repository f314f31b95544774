/*
 * Manages the one or two document windows: splitting, switching, zooming, closing and redrawing
 * them, and the pane at the bottom. The current window's editing state lives in g_editState and
 * the other's is kept in its slot, so a switch saves one, changes curWin and restores the other.
 * Functions that change the layout set the flags in g_docWindows first and then recalculate the
 * text window and redraw. redrawScreen paints the other window before the current one, while
 * refreshCurWin only prepares and marks the view, leaving the painting to repaintView.
 */
#include "edit/doc_windows.h"

#include "base/johab_literal.h"
#include "core/bridge/status_line_hooks.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/para_edit.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "edit/edit_ctx.h"
#include "gfx/graphics.h"
#include "gfx/key_code.h"
#include "render/print/idle_poll.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "storage/config.h"
#include "ui/files/doc_commands.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_bar.h"
#include "ui/screen/toolbox.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/win_frame.h"
#include "ui/tools/addon_dialogs.h"

#include <algorithm>
#include <csignal>
#include <utility>

namespace qel {

using namespace literals;

namespace {

// Splitter limits and steps, pixels.
constexpr int kSplitXMin = 48;
// The margins are taken from the screen's far edge, so on a screen 640 wide the splitter's x stays
// between 48 and 584.
constexpr int kSplitXMarginRight = 56;
constexpr int kSplitXStep = 8;
constexpr int kSplitYMargin = 88;
constexpr int kSplitYStep = 4;

// Scroll arrows, in the system's own symbol codes.
constexpr int kArrowUp = 0x21E7;
constexpr int kArrowDown = 0x21E9;
constexpr int kArrowLeft = 0x21E6;
constexpr int kArrowRight = 0x21E8;

// Window numbers are 0 and 1. With a single window open this names the free slot, which
// splitWindow relies on.
int otherWin() {
    return 1 - g_docWindows.curWin;
}

bool isVerticalSplit(int kind) {
    return kind == kSplitLeft || kind == kSplitRight;
}

// Draws the other window without leaving what is edited in this one (a sub-text included): the
// other window's state comes and goes around its repaint, and this window's saved state is kept.
void drawOtherWindow() {
    // The callback uses redrawCurWin and not redrawScreen, which would see two windows again and
    // call back here without end.
    withDocWindow(otherWin(), [] {
        loadPageSetup();
        redrawCurWin();
    });
    // The page setup loaded inside the callback belongs to the other document, so this window's
    // has to be loaded again.
    loadPageSetup();
}

// Switches without leaving anything: the windows only trade places.
void exchangeWindows() {
    DocWindows& windows = g_docWindows;
    // The state must be saved before curWin changes and restored after it, or one window's cursor
    // and paragraphs would end up in the other's slot.
    saveEditState(windows.curWin);
    windows.curWin = otherWin();
    restoreEditState(windows.curWin);
    // The read-only mode is set apart from the saved state, so it has to follow the window by
    // hand.
    setReadOnlyMode(curDocSlot().readOnly);
}

// The help line of the splitter move, on the status row.
void showSplitHelp() {
    const GraphicsState& g = g_graphics;
    if (!g.statusLineShown)
        return;
    pushScreenCtx();
    drawStrAt(0, g.screen.width - 1, g.statusLineTop, 0, "크기조절  Enter 설정  Esc 취소"_jh, kStrFillRow);
    popDrawCtx(0);
}

// The splitter in its movable form: an outline inverted on the screen.
void xorSplitBar(int kind) {
    // Drawing by inversion means a second call at the same position removes the bar. Each call
    // that shows it needs one that hides it before splitX or splitY changes.
    const GraphicsState& g = g_graphics;
    const DocWindows& windows = g_docWindows;
    pushScreenCtx();
    if (isVerticalSplit(kind))
        vdXorRect(windows.splitX, 0, kSplitBarSize, g.screen.height - kStatusLineHeight);
    else
        vdXorRect(0, windows.splitY, g.screen.width, kSplitBarSize);
    popDrawCtx(0);
}

} // namespace

// The current window becomes the top or left half, and the new one, with an empty document,
// becomes the other half and the current window. A call with two windows already open or with
// another kind returns false before anything is touched.
bool splitWindow(int kind) {
    DocWindows& windows = g_docWindows;
    if (windows.winCount == 2 || (kind != kSplitTop && kind != kSplitLeft))
        return false;
    leaveSubText(true);
    const int first = windows.curWin;
    saveEditState(first);
    windows.winCount = 2;
    // The partner's kind is one higher, so kSplitTop must be followed by kSplitBottom and
    // kSplitLeft by kSplitRight.
    windows.slots[static_cast<std::size_t>(first)].splitKind = static_cast<uint8_t>(kind);
    windows.curWin = otherWin();
    curDocSlot().splitKind = static_cast<uint8_t>(kind + 1);
    // Nothing of the first window's editing state may point into the new one.
    g_editState = EditState{};
    // When no document can be made, both kinds, the count, the current window and its saved
    // editing state are put back. A sub-text left above is not entered again.
    if (!newEmptyDoc()) {
        curDocSlot().splitKind = kSplitFull;
        windows.winCount = 1;
        windows.curWin = first;
        windows.slots[static_cast<std::size_t>(first)].splitKind = kSplitFull;
        restoreEditState(first);
        return false;
    }
    drawSplitBar(nullptr);
    return true;
}

// The sub-text is left even when there is no second window to switch to.
void switchWindow() {
    leaveSubText(true);
    if (g_docWindows.winCount < 2)
        return;
    exchangeWindows();
}

void switchWindowRedraw() {
    switchWindow();
    calcCursorLineNo(false);
    redrawCurWin();
}

void switchWindowAsShown() {
    switchWindow();
    calcCursorLineNo(false);
    calcTextWin();
    // The view from where the cursor's last scroll left it, which is what the window shows.
    const EditState& state = g_editState;
    // The difference is the document position at the top of the view: a cursor at 1500 in the
    // document and 300 on the screen gives a view from 1200.
    showViewFrom(state.cursorDocY - state.caretScreenY);
    invalidateView(kRepaintViewRulers, nullptr, 0);
    redrawStatusLine();
    drawScrollArrows();
}

// Tells whether a screen point falls in the window that is not current. The splitter itself
// belongs to neither: with splitY at 200 the top window ends at 199 and the bottom one starts at
// 200 + kSplitBarSize. The answer is false whenever the other window is covered by a zoom or a
// pane.
bool isInOtherWindow(int x, int y) {
    const DocWindows& windows = g_docWindows;
    const GraphicsState& g = g_graphics;
    if (windows.winCount < 2 || windows.winZoomed || windows.bottomPaneOpen || windows.subText.eqnPane)
        return false;
    if (x < 0 || y < 0 || x >= g.screen.width || (g.statusLineShown && y >= g.statusLineTop))
        return false;
    switch (windows.slots[static_cast<std::size_t>(otherWin())].splitKind) {
    case kSplitTop:
        return y < windows.splitY;
    case kSplitBottom:
        return y >= windows.splitY + kSplitBarSize;
    case kSplitLeft:
        return x < windows.splitX;
    case kSplitRight:
        return x >= windows.splitX + kSplitBarSize;
    default:
        return false;
    }
}

// With one window this closes the document instead. False after the save question means the window
// and its document stay, though the sub-text has been left.
bool closeWindow() {
    DocWindows& windows = g_docWindows;
    leaveSubText(true);
    if (windows.winCount < 2)
        return closeDocCmd();
    if (!confirmSaveDoc())
        return false;
    // This reference keeps naming the closing window after curWin changes below, when curDocSlot()
    // gives the remaining one.
    DocSlot& slot = curDocSlot();
    clearParaRing(slot.paraList, kOwnerDocument);
    // The head stays as the closed window's ring; what it held goes with the document.
    ParaNode* head = slot.paraList;
    // The codes are released while the head's units are still there to be searched. Cutting the
    // units first would lose track of what they own.
    freeCodesInRange(head, 0, head->length - 1, kOwnerDocument);
    cutParaUnits(head, 0, head->length - 1);
    windows.winCount = 1;
    slot.fileName.clear();
    slot.password = DocPassword{};
    slot.splitKind = kSplitFull;
    windows.curWin = otherWin();
    restoreEditState(windows.curWin);
    curDocSlot().splitKind = kSplitFull;
    setReadOnlyMode(curDocSlot().readOnly);
    windows.winZoomed = false;
    redrawScreen();
    return true;
}

// Turns a side-by-side split into a stacked one and back by moving each kind two places, so the
// kinds must run top, bottom, left, right. Nothing is redrawn here.
void flipSplit() {
    for (int win = 0; win < 2; ++win) {
        uint8_t& kind = g_docWindows.slots[static_cast<std::size_t>(win)].splitKind;
        if (kind == kSplitFull)
            continue;
        kind = static_cast<uint8_t>(kind < kSplitLeft ? kind + 2 : kind - 2);
    }
}

// Moves the splitter by arrow keys until Enter or Esc. The position is stored on every step, so
// Enter has nothing left to save and Esc has to put the old one back.
void resizeSplit() {
    DocWindows& windows = g_docWindows;
    const int kind = curDocSlot().splitKind;
    if (windows.winCount < 2 || kind == kSplitFull)
        return;
    const GraphicsState& g = g_graphics;
    const int oldX = windows.splitX;
    const int oldY = windows.splitY;
    showSplitHelp();
    xorSplitBar(kind);
    bool cancelled = false;
    for (;;) {
        const KeyCode key = waitKey();
        if (key == kKeyReturn)
            break;
        if (key == kKeyEscape) {
            cancelled = true;
            break;
        }
        int x = windows.splitX;
        int y = windows.splitY;
        // Arrows across the split's direction are ignored. At x 580 on a screen 640 wide, a step
        // right would give 588 and is held at 584. The clamps need a screen at least 104 wide and
        // 176 high, otherwise their lower limit exceeds the upper.
        if (isVerticalSplit(kind) && (key == kKeyLeft || key == kKeyRight))
            x = std::clamp(x + (key == kKeyLeft ? -kSplitXStep : kSplitXStep), kSplitXMin,
                           g.screen.width - kSplitXMarginRight);
        else if (!isVerticalSplit(kind) && (key == kKeyUp || key == kKeyDown))
            y = std::clamp(y + (key == kKeyUp ? -kSplitYStep : kSplitYStep), kSplitYMargin,
                           g.screen.height - kSplitYMargin);
        else
            continue;
        // Hide at the old place, move, show at the new one: any other order would leave a stray
        // bar behind.
        xorSplitBar(kind);
        setSplitPos(x, y);
        xorSplitBar(kind);
    }
    xorSplitBar(kind);
    if (cancelled)
        setSplitPos(oldX, oldY);
    redrawScreen();
}

// The place in the sub-text and the cursor are noted before the sub-text is left, because the
// redraw is done from the main text. The sub-text is entered again before the cursor is set, as
// the paragraph may belong to it.
void zoomWindow(bool zoomed) {
    SubTextPos loc;
    getSubTextLoc(loc);
    ParaNode* para = g_editState.cursorPara;
    const int index = g_editState.cursorIndex;
    leaveSubText(true);
    g_docWindows.winZoomed = zoomed;
    redrawScreen();
    gotoSubTextLoc(loc);
    setCursor(para, index);
}

// Asks everything that could keep the program open, and stops asking at the first refusal. An
// interrupt from the keyboard is ignored meanwhile, and the single exit at the end puts the
// previous handling back whatever the answer.
bool confirmQuit() {
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &previous);
    leaveSubText(true);
    bool mayEnd = confirmSaveDoc();
    if (mayEnd && g_docWindows.winCount == 2) {
        // confirmSaveDoc works on the current window, so the windows trade places for the question
        // and trade back even when it is refused.
        exchangeWindows();
        mayEnd = confirmSaveDoc();
        exchangeWindows();
    }
    if (mayEnd)
        mayEnd = confirmAddonsAtExit();
    // Spool jobs still waiting are cancelled, or the program stays.
    if (mayEnd)
        mayEnd = cancelSpoolOnExit();
    sigaction(SIGINT, &previous, nullptr);
    return mayEnd;
}

void openBottomPane(bool zoomSplit) {
    DocWindows& windows = g_docWindows;
    windows.bottomPaneOpen = true;
    // zoomedForPane records that the zoom came with the pane, so closeBottomPane undoes this zoom
    // but not one that was there before.
    if (zoomSplit && windows.winCount == 2 && !windows.winZoomed) {
        windows.winZoomed = true;
        windows.zoomedForPane = true;
    }
    calcTextWin();
    const GraphicsState& g = g_graphics;
    // The pane lies between the view and the status line, under a rule that keeps its first row
    // from reading as part of the view's last line.
    const int rule = g_docView.y + g_docView.height;
    pushScreenCtx();
    // The extra row is the rule itself, drawn over the first row of the filled area.
    vdFillRect(0, rule, g.screen.width, kBottomPaneHeight + 1, g.current.bg);
    vdLine(0, rule, g.screen.width - 1, rule, g.current.fg);
    popDrawCtx(0);
    setCursor(g_editState.cursorPara, g_editState.cursorIndex);
    // Tested after the zoom above, so it holds only when two windows are still both visible.
    const bool outlineOnSplit = g_config.get(cfg::kPageOutline) && windows.winCount == 2 && !windows.winZoomed;
    invalidateView(outlineOnSplit ? kRepaintViewBackground : kRepaintView, nullptr, 0);
}

void closeBottomPane() {
    DocWindows& windows = g_docWindows;
    windows.bottomPaneOpen = false;
    // Reading and clearing the flag in one step keeps a later close from ending a zoom it did not
    // start. zoomWindow redraws the screen itself.
    if (std::exchange(windows.zoomedForPane, false)) {
        zoomWindow(false);
    } else {
        calcTextWin();
        redrawScreen();
    }
    redrawToolbox();
}

// The text window is calculated first because the cursor and the scrolling are measured against
// it.
void refreshCurWin() {
    calcTextWin();
    invalidateView(kRepaintViewRulers, nullptr, 0);
    setCursor(g_editState.cursorPara, g_editState.cursorIndex);
    scrollToCursor();
    redrawStatusLine();
    drawScrollArrows();
}

void redrawCurWin() {
    refreshCurWin();
    repaintView(false);
}

void redrawScreen() {
    DocWindows& windows = g_docWindows;
    if (g_keyInput.options.menuBarShown)
        drawMenuBar();
    redrawToolbox();
    if (windows.winCount == 2 && !windows.winZoomed) {
        drawSplitBar(nullptr);
        // The current window is painted last, so shared view data such as g_docView is left
        // describing it.
        drawOtherWindow();
    }
    redrawCurWin();
}

// In the main text the whole screen is redrawn at once; in other contexts the view is only marked
// and is painted by the next repaint.
void refreshView() {
    EditState& state = g_editState;
    setCursor(state.cursorPara, state.cursorIndex);
    if (g_docWindows.editCtx == kEditMainText)
        redrawScreen();
    else
        invalidateView(kRepaintViewBackground, nullptr, 0);
}

void drawScrollArrows() {
    const GraphicsState& g = g_graphics;
    if (!(g_config.get(cfg::kRulers) & kCfgVerticalRuler))
        return;
    // The arrows take the last rows of the text window, below the vertical ruler.
    const int bottom = g_docView.y + g_docView.height;
    pushScreenCtx();
    const int fg = g.current.fg;
    // Two cells of 16 rows, each under a rule: with bottom at 400 the rules are at 367 and 383 and
    // the arrows are placed at 383 and 399.
    drawUiChar(kArrowUp, 0, 0, bottom - 32 + 15);
    drawUiChar(kArrowDown, 0, 0, bottom - 16 + 15);
    vdLine(0, bottom - 33, kRulerSize - 1, bottom - 33, fg);
    vdLine(0, bottom - 17, kRulerSize - 1, bottom - 17, fg);
    if (g.statusLineShown) {
        const int top = g.statusLineTop;
        drawUiChar(kArrowLeft, 0, 0, top + 15);
        drawUiChar(kArrowRight, 0, 16, top + 15);
        vdLine(32, top, 32, top + 15, fg);
    }
    popDrawCtx(0);
}

// Returns the live frame list for the current window while its context is kEditMainText or above,
// and otherwise the list in the slot's saved state.
FrameObj* getSlotFrames(int slot) {
    const DocWindows& windows = g_docWindows;
    if (slot == windows.curWin && windows.editCtx >= kEditMainText)
        return g_editState.pageFrames;
    return windows.slots[static_cast<std::size_t>(slot)].savedState.pageFrames;
}

// Only stores the position: keeping it within the limits and redrawing are up to the caller.
void setSplitPos(int x, int y) {
    g_docWindows.splitX = x;
    g_docWindows.splitY = y;
}

} // namespace qel
