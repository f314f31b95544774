/*
 * Routes a mouse press outside the text: clickWinBars tries the ruler rows first, then the status
 * line, then the strip at the left edge. Scroll arrows end in trackRepeatArrow, which runs its own
 * input loop while the button is held and moves through smallStep or largeStep. The other
 * status-line fields come from a table of positions and actions. The pointer position in
 * g_mouseZones is shared by the hit tests here and is kept current by the hold loop.
 */
#include "edit/win_bars.h"

#include "base/clock.h"
#include "core/cursor.h"
#include "core/cursor_moves.h"
#include "core/doc_slot.h"
#include "edit/edit_ctx.h"
#include "gfx/graphics.h"
#include "gfx/input_queue.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "storage/config.h"
#include "ui/files/doc_commands.h"
#include "ui/format/quick_shape.h"
#include "ui/format/style_dialog.h"
#include "ui/input/key_input.h"
#include "ui/mouse/mouse_zones.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/status_line.h"
#include "ui/search/search_commands.h"

namespace qel {

namespace {

constexpr int kRulerRows = 18;
constexpr int kArrowSize = 16;
constexpr int kButtonHeight = 16;

bool verticalRulerShown() {
    return (g_config.get(cfg::kRulers) & kCfgVerticalRuler) != 0;
}

// The view grown by the ruler rows above it (and left of it with the vertical ruler).
bool ptrNearView() {
    const int left = g_docView.x - (verticalRulerShown() ? kRulerRows : 0);
    return isPtrInRect(left, g_docView.y - kRulerRows, g_docView.x + g_docView.width, g_docView.y + g_docView.height);
}

void smallStep(int kind) {
    switch (kind) {
    case kArrowUp:
        scrollViewUp();
        break;
    case kArrowDown:
        scrollViewDown();
        break;
    case kArrowLeft:
        scrollViewLeft();
        break;
    default:
        scrollViewRight();
        break;
    }
}

void largeStep(int kind) {
    switch (kind) {
    case kArrowUp:
        pageUpKey();
        break;
    case kArrowDown:
        pageDownKey();
        break;
    case kArrowLeft:
        moveLineStart();
        break;
    default:
        moveLineEnd();
        break;
    }
}

void toggleLineColDisplay() {
    g_config.set(cfg::kLineColumnDisplay, g_config.get(cfg::kLineColumnDisplay) ? 0 : 1);
    calcCursorLineNo(false);
}

// A status-line button: its action runs when the press is released on it.
struct StatusButton {
    int x;
    int width; // <= 0: the screen width plus it
    bool fromRight;
    void (*action)();
};

void assignKeyboard() {
    ungetKey(kKeyShiftF2);
}

void gotoPage() {
    gotoPageCmd();
    drawStatusLine();
}

void gotoLine() {
    gotoLineCmd();
    drawStatusLine();
}

void flipInsert() {
    if (!isReadOnlyState())
        ungetKey(kKeyIns);
}

void saveUnsaved() {
    if (!isReadOnlyState() && curDocSlot().modified != kDocSaved)
        saveDocCmd(0);
}

void titleField() {
    if (g_docWindows.editCtx == kEditMainText)
        openRecentFileCmd(true);
    else
        leaveSubText(false);
}

void styleField() {
    if (isReadOnlyState())
        return;
    styleDlg();
    drawStatusLine();
}

// x, width, action; a width of 0 or less is the screen width plus it, a negative x counts from
// the right edge.
constexpr StatusButton kStatusButtons[] = {
    {40, 104, false, assignKeyboard},       {152, 56, false, gotoPage},   {216, 40, false, gotoLine},
    {264, 40, false, toggleLineColDisplay}, {328, 32, false, flipInsert}, {376, 8, false, saveUnsaved},
    {384, -512, false, titleField},         {120, 120, true, styleField},
};

bool clickStatusLine(int top) {
    const int width = g_graphics.screen.width;
    // The arrows can be tried one after the other because trackRepeatArrow returns 0 before
    // drawing or scrolling when the pointer is not on the arrow.
    if (trackRepeatArrow(0, top, kArrowSize, kArrowSize, kArrowLeft) ||
        trackRepeatArrow(kArrowSize, top, kArrowSize, kArrowSize, kArrowRight))
        return true;
    for (const StatusButton& b : kStatusButtons) {
        const int x = b.fromRight ? width - b.x : b.x;
        // On a 640-pixel screen the title field's -512 becomes 128, so it covers 384 to 511, and
        // the style field counted from the right starts at 640 - 120 = 520. The gap of 8 pixels
        // stays the same at other widths.
        const int w = b.width > 0 ? b.width : width + b.width;
        if (trackPress(x, top, w, kButtonHeight) == 1)
            b.action();
    }
    // A press between the fields counts as taken too.
    return true;
}

} // namespace

bool clickWinBars() {
    syncPointerWithMouseKey();
    const KeyCode key = kKeyMousePress;
    // With the view starting at y 40, rows 22 to 39 belong to the ruler. A ruler drag that is
    // already on goes to paraAttrCmd wherever the pointer is, and in the read-only state the press
    // falls through to the tests below.
    if (!isReadOnlyState() &&
        (isRulerDragOn() || (g_mouseZones.ptrY < g_docView.y && g_mouseZones.ptrY >= g_docView.y - kRulerRows))) {
        paraAttrCmd(0, key);
        return ptrNearView();
    }
    const int top = g_graphics.statusLineTop;
    if (g_graphics.statusLineShown && g_mouseZones.ptrY >= top)
        return clickStatusLine(top);
    // The two arrows stand on top of each other right above the status line: with top at 465 the
    // up arrow starts at 433 and the down arrow at 449.
    if (g_mouseZones.ptrX <= 15 && verticalRulerShown()) {
        if (trackRepeatArrow(0, top - 2 * kArrowSize, kArrowSize, kArrowSize, kArrowUp) ||
            trackRepeatArrow(0, top - kArrowSize, kArrowSize, kArrowSize, kArrowDown))
            return true;
        return ptrNearView();
    }
    return true;
}

int trackRepeatArrow(int x, int y, int w, int h, int kind) {
    if (!isPtrInRect(x, y, x + w, y + h))
        return 0;
    // The screen state is pushed because x and y are screen coordinates, not the view's. XOR
    // inverts the arrow, so the same call a second time brings it back, and every way out has to
    // leave it drawn an even number of times.
    pushScreenCtx();
    vdXorRect(x, y, w, h);
    popDrawCtx(0);
    // With Ctrl there is one jump and no hold: the arrow is restored and the function returns
    // without waiting for the release.
    if (g_input.pcShiftByte & kPcCtrl) {
        largeStep(kind);
        scrollToCursor();
        repaintView(true);
        pushScreenCtx();
        vdXorRect(x, y, w, h);
        popDrawCtx(0);
        return 1;
    }
    // Mirrors whether the arrow is inverted on the screen now; the XOR below runs only when this
    // and the pointer disagree.
    bool inverted = true;
    // Taken before the first step, so the time that step needs to draw counts towards the repeat
    // interval.
    int64_t lastStep = monotonicMillis();
    smallStep(kind);
    repaintView(false);
    for (;;) {
        const bool inside = isPtrInRect(x, y, x + w, y + h);
        if (inside != inverted) {
            pushScreenCtx();
            vdXorRect(x, y, w, h);
            popDrawCtx(0);
            inverted = inside;
        }
        InputEvent event;
        if (getInputEvent(&event,
                          inputKindBit(kEvButton1Release) | inputKindBit(kEvButton3Press) |
                              inputKindBit(kEvButton3Release) | inputKindBit(kEvDrag1),
                          false)) {
            g_mouseZones.ptrX = event.x;
            g_mouseZones.ptrY = event.y;
            if (event.kind & 0x04)
                break;
            continue;
        }
        // Without a way for input to arrive the release would never come, so the hold ends here; a
        // waiting key ends it as well.
        if (!inputCanArrive() || kbdKeyWaiting())
            break;
        // After a step at 1000 ms the next is due at 1200; at 1150 the loop sleeps for at most 50
        // ms, and input can wake it earlier.
        const int64_t due = lastStep + kArrowRepeatMs;
        const int64_t now = monotonicMillis();
        if (now < due) {
            waitForInput(static_cast<int>(due - now));
            continue;
        }
        if (inverted) {
            smallStep(kind);
            repaintView(false);
        }
        // Renewed even while the pointer is off the arrow, so no steps pile up to be made at once
        // when it returns.
        lastStep = now;
    }
    if (inverted) {
        pushScreenCtx();
        vdXorRect(x, y, w, h);
        popDrawCtx(0);
    }
    return 1;
}

} // namespace qel
