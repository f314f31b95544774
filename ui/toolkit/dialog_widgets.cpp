/*
 * Opens dialogs over the screen, reads their mouse and keyboard input and passes it to the child
 * widgets. Dialog::draw opens the popup, sets shown and lets the children draw. run then loops
 * over readDialogKey: typed characters go to the focused child, a press to the child under the
 * pointer, and other keys to the children in turn until one takes them. waitTrackingEvent serves
 * the loops that follow a held button, here and in the controls. run returns without closing the
 * dialog, which is left to the caller's hide or the destructor.
 */
#include "ui/toolkit/dialog_widgets.h"

#include "gfx/graphics.h"
#include "gfx/input_queue.h"
#include "gfx/key_code.h"
#include "ui/input/key_input.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/dialog_icons.h"
#include "ui/toolkit/popup_box.h"
#include "ui/toolkit/toolkit_hooks.h"

#include <algorithm>
#include <cstring>

namespace qel {

namespace {

constexpr int kTitleBarHeight = 20;
constexpr int kCloseBoxReach = 20; // the close box lies this far in from the right edge
constexpr int kMoveHandleRows = 23;
constexpr int kGripSize = 8;
constexpr int kOutlineBar = 3;
constexpr int kMinResize = 50;

std::string boundedText(const char* text) {
    if (!text)
        return {};
    return std::string(text, strnlen(text, kWidgetTextSize - 1));
}

bool windowless() {
    return !g_graphics.videoOpen || g_graphics.frontEnd.noInput;
}

void xorOutline(int x, int y, int w, int h) {
    vdXorRect(x, y, w, kOutlineBar);
    vdXorRect(x, y + h - kOutlineBar, w, kOutlineBar);
    // The side bars leave out the rows of the top and bottom bars: a pixel inverted twice returns
    // to its old colour, which would leave holes at the corners.
    vdXorRect(x, y + kOutlineBar, kOutlineBar, h - 2 * kOutlineBar);
    vdXorRect(x + w - kOutlineBar, y + kOutlineBar, kOutlineBar, h - 2 * kOutlineBar);
}

} // namespace

Widget::Widget(int x, int y, int w, int h) : x(x), y(y), width(1), height(1) {
    setSize(w, h);
}

void Widget::setSize(int w, int h) {
    width = std::max(w, 1);
    height = std::max(h, 1);
}

void Widget::setPosition(int newX, int newY) {
    x = newX;
    y = newY;
}

void drawBevelBox(int x0, int y0, int x1, int y1, bool raised) {
    const int light = raised ? kWidgetWhite : kWidgetDarkGrey;
    const int dark = raised ? kWidgetDarkGrey : kWidgetWhite;
    vdLine(x0, y0, x1, y0, kWidgetBlack);
    vdLine(x0, y1, x1, y1, kWidgetBlack);
    vdLine(x0, y0, x0, y1, kWidgetBlack);
    vdLine(x1, y0, x1, y1, kWidgetBlack);
    const int X0 = x0 + 1, Y0 = y0 + 1, X1 = x1 - 1, Y1 = y1 - 1;
    vdLine(X0, Y0, X1 - 1, Y0, light);
    vdLine(X0, Y0, X0, Y1 - 1, light);
    vdLine(X1, Y0 + 1, X1, Y1, dark);
    vdLine(X0 + 1, Y1, X1, Y1, dark);
}

void drawDialogFrame(int x0, int y0, int x1, int y1, const char* title) {
    DrawState& st = g_graphics.current;
    const DrawState saved = st;
    const int width = x1 - x0;
    vdFillRect(x0, y0, width + 1, y1 - y0 + 1, kWidgetLightGrey);
    drawBevelBox(x0, y0, x1, y1, true);
    vdFillRect(x0 + 4, y0 + 4, width - 8, kTitleBarHeight, kWidgetBlue);
    vdFillRect(x1 - 20, y0 + 6, 14, 14, kWidgetLightGrey);
    drawBevelBox(x1 - 20, y0 + 6, x1 - 6, y0 + 20, true);
    vdLine(x1 - 16, y0 + 10, x1 - 10, y0 + 16, kWidgetBlack);
    vdLine(x1 - 16, y0 + 16, x1 - 10, y0 + 10, kWidgetBlack);
    // A frame 27 pixels wide or less gets neither icon nor title. Otherwise the title may run from
    // 34 pixels in to the left edge of the close box.
    if (width > 27) {
        st.mode = kDrawTransparent;
        st.fg = kWidgetWhite;
        vdPutBits(kTitleIcon0.bits, x0 + 10, y0 + 7, kTitleIcon0.width, kTitleIcon0.height);
        st.fg = kWidgetDarkGrey;
        vdPutBits(kTitleIcon1.bits, x0 + 10, y0 + 7, kTitleIcon1.width, kTitleIcon1.height);
        st.mode = kDrawCopy;
        st.fg = kWidgetWhite;
        st.bg = kWidgetBlue;
        if (title)
            drawStrAt(x0 + 34, x1 - 20, y0 + 5, 0, title, 0);
    }
    st = saved;
}

bool waitTrackingEvent(InputEvent& event) {
    constexpr uint32_t kinds = inputKindBit(kEvButton1Press) | inputKindBit(kEvButton1Release) |
                               inputKindBit(kEvMotion) | inputKindBit(kEvDrag1) | inputKindBit(kEvSelectionReady);
    // The mask is widened only for this wait, so that the tracked kinds are queued, and is put
    // back on every way out of the loop.
    const uint32_t savedKinds = g_input.queuedKinds;
    g_input.queuedKinds |= kinds;
    bool got = false;
    for (;;) {
        if (getInputEvent(&event, kinds, false)) {
            got = true;
            break;
        }
        // Tested once the queue has nothing to give and before the wait, which has no time limit.
        // A waiting key is not read here, so it stays for the next key read.
        if (!inputCanArrive() || kbdKeyWaiting())
            break;
        waitForInput(-1);
    }
    g_input.queuedKinds = savedKinds;
    if (got) {
        g_input.pointerX = event.x;
        g_input.pointerY = event.y;
    }
    return got;
}

int readDialogKey() {
    DrawState& st = g_graphics.current;
    const int savedFg = st.fg;
    st.fg = kWidgetBlack;
    int key = waitKeyNoHelp();
    st.fg = savedFg;
    if (key == kKeyMousePress)
        return g_keyInput.mouseClicks >= 2 ? static_cast<int>(kKeyReturn) : static_cast<int>(kWidgetClick);
    return key;
}

DialogPoint pointerInDialog(const Dialog& dialog) {
    return {g_keyInput.mouseX - dialog.x, g_keyInput.mouseY - dialog.y};
}

Dialog::Dialog(const char* title, int x, int y, int w, int h, bool resizable)
    : Widget(x, y, w, h), resizable(resizable), title(boundedText(title)) {}

Dialog::~Dialog() {
    if (m_open)
        hide();
}

bool Dialog::addChild(Widget* child) {
    if (!child || childCount() >= kDialogMaxChildren)
        return false;
    // Only the pointer is kept, so a child must stay alive for as long as the dialog may draw,
    // hide or hit-test it.
    m_children.push_back(child);
    return true;
}

void Dialog::draw() {
    if (windowless() || m_open)
        return;
    const int screenW = g_graphics.screen.width;
    const int screenH = g_graphics.screen.height;
    pushScreenCtx();
    const int x1 = std::min(x + width, screenW - 1);
    const int y1 = std::min(y + height, screenH - 1);
    openPopupRect(x, y, x1, y1, true);
    pushScreenCtx();
    drawDialogFrame(x, y, x1, y1, title.c_str());
    if (resizable) {
        DrawState& st = g_graphics.current;
        st.fg = kWidgetBlack;
        st.bg = kWidgetLightGrey;
        vdPutBits(kResizeGrip.bits, x + width - kGripSize, y + height - kGripSize, kGripSize, kGripSize);
    }
    if (toolkitHooks().pushHelpTopic)
        toolkitHooks().pushHelpTopic(-1);
    // Must be set before the children draw, because their drawing methods return early while the
    // parent's shown is false.
    shown = true;
    m_open = true;
    for (Widget* child : m_children)
        child->draw();
}

void Dialog::hide() {
    if (!m_open)
        return;
    for (Widget* child : m_children)
        child->hide();
    if (toolkitHooks().popHelpTopic)
        toolkitHooks().popHelpTopic();
    // Undoes draw in reverse: the context pushed after the popup, the popup itself, then the
    // context pushed before it.
    popDrawCtx(0);
    closePopup();
    popDrawCtx(0);
    shown = false;
    m_open = false;
}

int Dialog::run() {
    for (;;) {
        const int key = readDialogKey();
        // A focused child receives these codes alone, and its answer is ignored: a character it
        // declines goes to no other child.
        if (focus >= 0 && focus < childCount() && ((key >= 32 && key <= 127) || key >= 32833)) {
            m_children[static_cast<std::size_t>(focus)]->call(key);
            continue;
        }
        if (key == kWidgetClick) {
            const DialogPoint p = pointerInDialog(*this);
            if (p.dx < 0 || p.dy < 0 || p.dx > width || p.dy > height)
                continue;
            // Children come before the dialog's own areas, so one placed over the title bar takes
            // the press. In a dialog 300 wide with no child hit, a press at (290, 10) closes it
            // and returns 280, while one at (100, 10) starts a move.
            auto hit = std::find_if(m_children.begin(), m_children.end(),
                                    [&](const Widget* child) { return child->holds(p.dx, p.dy); });
            if (hit != m_children.end())
                (*hit)->click();
            else if (p.dx > width - kCloseBoxReach && p.dy < kCloseBoxReach)
                return width - kCloseBoxReach;
            else if (p.dx < width - kCloseBoxReach && p.dy <= kMoveHandleRows)
                dragOutline(false);
            else if (resizable && p.dx > width - kGripSize && p.dy > height - kGripSize)
                dragOutline(true);
            continue;
        }
        // The children are asked in the order they were added, up to the first non-zero answer. An
        // ending key closes the loop only if all of them declined it.
        const bool taken =
            std::any_of(m_children.begin(), m_children.end(), [&](Widget* child) { return child->call(key) != 0; });
        if (!taken && (key == kKeyEscape || key == kKeyAltX || key == kKeyF4))
            return key;
    }
}

// Moving drags the whole outline by the grab offset; resizing drags its bottom-right corner.
// The dialog is drawn again at the outline's place when the button is released.
void Dialog::dragOutline(bool resizing) {
    const int screenW = g_graphics.screen.width;
    const int screenH = g_graphics.screen.height;
    const int grabX = g_keyInput.mouseX - x;
    const int grabY = g_keyInput.mouseY - y;
    int newX = x, newY = y, newW = width, newH = height;
    pushScreenCtx();
    for (;;) {
        xorOutline(newX, newY, newW, newH);
        InputEvent event;
        const bool gotEvent = waitTrackingEvent(event);
        // Inverting the same rectangle again restores the screen, so this must come before the
        // position changes and before any exit from the loop.
        xorOutline(newX, newY, newW, newH);
        if (!gotEvent || event.kind == kEvButton1Release)
            break;
        if (event.kind != kEvMotion && event.kind != kEvDrag1)
            continue;
        if (resizing) {
            // The inner max keeps the upper limit from falling below the lower one, which
            // std::clamp requires, when the dialog starts near the right edge.
            const int right = std::clamp(event.x, newX + kMinResize, std::max(newX + kMinResize, screenW));
            const int bottom = std::clamp(event.y, newY + kMinResize, std::max(newY + kMinResize, screenH - 20));
            newW = right - newX;
            newH = bottom - newY;
        } else {
            // The pointer is limited, not the dialog: on a screen 640 wide, grabbed 30 pixels in,
            // a pointer at 700 counts as 630 and x becomes 600. Part of the dialog may thus lie
            // off the screen.
            newX = std::clamp(event.x, 1, screenW - 10) - grabX;
            newY = std::clamp(event.y, 1, screenH - 20) - grabY;
        }
    }
    // The drag's context goes first, since hide pops those that draw pushed. hide must also
    // precede draw, which does nothing while the dialog is open. A drag ended by a key still takes
    // the outline's last place.
    popDrawCtx(0);
    hide();
    setPosition(newX, newY);
    setSize(newW, newH);
    draw();
}

} // namespace qel
