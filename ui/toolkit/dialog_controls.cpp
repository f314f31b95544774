/*
 * Draws the controls of a mouse-driven dialog and carries out a press on them. Each control
 * registers with its parent dialog in its constructor, and the dialog later calls its draw and
 * click. The controls' drawing methods return at once while the parent is not shown, so values can
 * be set before it opens; otherwise they add the parent's position to their own and paint in a
 * short-lived screen context. A click that changes a value stores it before running the callback,
 * which can therefore read it.
 */
#include "ui/toolkit/dialog_controls.h"

#include "gfx/graphics.h"
#include "render/doc_draw.h"
#include "ui/input/key_input.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/dialog_icons.h"
#include "ui/toolkit/toolkit_hooks.h"

#include <algorithm>
#include <cstring>

namespace qel {

namespace {

constexpr int kItemRowStep = 20;

std::string boundedLabel(const char* text) {
    return text ? std::string(text, strnlen(text, kWidgetTextSize - 1)) : std::string();
}

// Draws in screen pixels with the dialog colours, black on light grey.
class ScreenDrawing {
public:
    ScreenDrawing() {
        pushScreenCtx();
        g_graphics.current.fg = kWidgetBlack;
        g_graphics.current.bg = kWidgetLightGrey;
    }
    // Undoes the push, so an object must go out of scope before code that needs the earlier
    // context; the inner braces in the draw methods see to that.
    ~ScreenDrawing() { popDrawCtx(0); }
    ScreenDrawing(const ScreenDrawing&) = delete;
    ScreenDrawing& operator=(const ScreenDrawing&) = delete;
};

void putImage(const DialogImage& image, int x, int y) {
    putDevBitmap(x, y, image.width, image.height, image.bits, image.planes);
}

} // namespace

Button::Button(Dialog& parent, const char* label, int x, int y, int w, int h)
    : Widget(x, y, w, h), label(boundedLabel(label)), m_parent(parent) {
    parent.addChild(this);
}

void Button::drawFace(bool sunken) {
    if (!m_parent.shown)
        return;
    ScreenDrawing drawing;
    const int left = m_parent.x + x, top = m_parent.y + y;
    vdFillRect(left, top, width, height, kWidgetLightGrey);
    drawBevelBox(left, top, left + width, top + height, !sunken);
    drawStrAt(left + 8, left + width - 2, top + 3, 0, label.c_str(), 0);
}

void Button::draw() {
    drawFace(pressed);
}

// Keeps pressed equal to whether the pointer is over the button and redraws only when that
// changes. If tracking ends without a release event, released stays false and no callback runs.
void Button::click() {
    pressed = true;
    drawFace(true);
    InputEvent event;
    bool released = false;
    while (waitTrackingEvent(event)) {
        const bool inside = holds(event.x - m_parent.x, event.y - m_parent.y);
        if (event.kind == kEvButton1Release) {
            released = inside && pressed;
            break;
        }
        if (inside != pressed) {
            pressed = inside;
            drawFace(pressed);
        }
    }
    // The state is reset and the face raised before the callback, which thus finds the button at
    // rest. If the pointer had already left, the face is up and needs no redraw.
    const bool wasPressed = pressed;
    pressed = false;
    if (wasPressed)
        drawFace(false);
    if (released)
        call(kWidgetChanged);
}

ItemList::ItemList(int itemSize, int capacity)
    : m_itemSize(std::max(itemSize, 1)), m_capacity(std::max(capacity, 0)),
      m_items(static_cast<std::size_t>(m_itemSize * m_capacity), '\0') {}

bool ItemList::addItem(const char* text) {
    if (m_count >= m_capacity || !text)
        return false;
    // Slots lie back to back: with an itemSize of 12 the third item starts at byte 24 and holds up
    // to 11 bytes of text before its terminator.
    char* slot = m_items.data() + static_cast<std::size_t>(m_count * m_itemSize);
    const std::size_t n = strnlen(text, static_cast<std::size_t>(m_itemSize - 1));
    std::memcpy(slot, text, n);
    slot[n] = '\0';
    ++m_count;
    return true;
}

DropDown::DropDown(Dialog& parent, const char* label, int x, int y, int chars, int capacity)
    : DropDown(parent, label, x, y, chars * 8, 20, chars, capacity) {}

DropDown::DropDown(Dialog& parent, const char* label, int x, int y, int w, int h, int itemSize, int capacity)
    : Widget(x, y, w, h), label(boundedLabel(label)), items(itemSize, capacity), m_parent(parent) {
    parent.addChild(this);
}

void DropDown::drawArrow(bool pressed) {
    if (!m_parent.shown)
        return;
    ScreenDrawing drawing;
    // The text box ends 24 pixels short of the widget's right edge: for a width of 96 it stops at
    // 72 and the arrow starts at 78.
    putImage(pressed ? kArrowButtonPressed : kArrowButton, m_parent.x + x + width - 18, m_parent.y + y + 1);
}

void DropDown::drawCurrent() {
    if (!m_parent.shown)
        return;
    ScreenDrawing drawing;
    const int left = m_parent.x + x, top = m_parent.y + y;
    const char* text = items.current < items.count() ? items.item(items.current) : "";
    drawStrAt(left + 4, left + width - 26, top + 2, 0, text, kStrFillRow);
}

void DropDown::draw() {
    if (!m_parent.shown)
        return;
    {
        ScreenDrawing drawing;
        const int left = m_parent.x + x, top = m_parent.y + y;
        vdFillRect(left, top, width - 24, height, kWidgetLightGrey);
        drawBevelBox(left, top, left + width - 24, top + height, true);
        // The label stands to the right of the arrow, outside the widget's rectangle, so a press
        // on it does not hit the drop-down.
        if (!label.empty())
            drawStrAt(left + width + 6, left + width + 6 + 8 * static_cast<int>(label.size()), top + 2, 0,
                      label.c_str(), 0);
        vdLine(left, top + height, left + width - 24, top + height, kWidgetWhite);
    }
    drawArrow(false);
    drawCurrent();
}

void DropDown::click() {
    drawArrow(true);
    // The list gets a highlighted row that exists, or 0 when there are no items. Without the hook
    // the choice is -1, which changes nothing.
    const int current = std::clamp(items.current, 0, std::max(items.count() - 1, 0));
    const int choice = toolkitHooks().runDropDownList
                           ? toolkitHooks().runDropDownList(items.data(), current, items.count(), items.itemSize(),
                                                            (m_parent.x + x + 8) / 8, m_parent.y + y + height + 8)
                           : -1;
    // Picking the item that is already current still reports kWidgetChanged; a radio group stays
    // silent in that case.
    if (choice >= 0 && choice < items.count()) {
        items.current = choice;
        drawCurrent();
        call(kWidgetChanged);
    }
    drawArrow(false);
}

RadioGroup::RadioGroup(Dialog& parent, int x, int y, int w, int h, int itemSize, int capacity)
    : Widget(x, y, w, h), items(itemSize, capacity), m_parent(parent) {
    parent.addChild(this);
}

void RadioGroup::drawMark(int i, bool on) {
    if (!m_parent.shown)
        return;
    ScreenDrawing drawing;
    const int left = m_parent.x + x, top = m_parent.y + y + i * kItemRowStep;
    // The circle is drawn for both states, so a call with on false covers the old dot with the
    // bare circle.
    putImage(kRadioCircle, left + 5, top + 8);
    if (on) {
        DrawState& st = g_graphics.current;
        st.fg = g_graphics.screen.planes > 1 ? kWidgetBlue : kWidgetBlack;
        st.mode = kDrawTransparent;
        vdPutBits(kRadioDot.bits, left + 9, top + 12, kRadioDot.width, kRadioDot.height);
    }
}

void RadioGroup::draw() {
    if (!m_parent.shown)
        return;
    {
        ScreenDrawing drawing;
        const int left = m_parent.x + x, top = m_parent.y + y;
        vdFillRect(left, top, width, height, kWidgetLightGrey);
        drawBevelBox(left, top, left + width, top + height, true);
        for (int i = 0; i < items.count(); ++i)
            drawStrAt(left + 25, left + width - 5, top + 6 + i * kItemRowStep, 0, items.item(i), 0);
    }
    for (int i = 0; i < items.count(); ++i)
        drawMark(i, i == items.current);
}

void RadioGroup::click() {
    const DialogPoint p = pointerInDialog(m_parent);
    const int dx = p.dx - x, dy = p.dy - y;
    if (items.count() == 0 || dx < 6 || dx > 17)
        return;
    for (int i = 0; i < items.count(); ++i) {
        // The offset is taken from the top of row i. A press at dy 52 gives 52, 32 and then 12 for
        // rows 0 to 2, and 12 lies within 9 to 20, so item 2 is hit. The gaps between circles
        // match no row.
        const int row = dy - i * kItemRowStep;
        if (row >= 9 && row <= 20) {
            if (i != items.current) {
                drawMark(items.current, false);
                items.current = i;
                drawMark(i, true);
                call(kWidgetChanged);
            }
            return;
        }
    }
}

// Unlike a click, this runs no callback, so a callback may use it without being called again.
bool RadioGroup::setCurrent(int i) {
    if (i < 0 || i >= items.count())
        return false;
    if (i != items.current) {
        drawMark(items.current, false);
        items.current = i;
        drawMark(i, true);
    }
    return true;
}

Panel::Panel(Dialog& parent, int x, int y, int w, int h, int bevel)
    : Widget(x, y, w, h), bevel(bevel), m_parent(parent) {
    parent.addChild(this);
}

void Panel::enterInside() const {
    setViewport(absX + 1, absY + 1, width - 2, height - 2);
}

void Panel::draw() {
    if (!m_parent.shown)
        return;
    absX = m_parent.x + x;
    absY = m_parent.y + y;
    {
        ScreenDrawing drawing;
        if (bevel > 0) {
            // A bevel of 2 puts the sunken box 3 pixels outside the panel on every side, so
            // neighbouring widgets must leave that room.
            const int grow = bevel + 1;
            drawBevelBox(absX - grow, absY - grow, absX + width + grow, absY + height + grow, false);
        }
        vdLine(absX, absY, absX + width, absY, kWidgetBlack);
        vdLine(absX, absY + height, absX + width, absY + height, kWidgetBlack);
        vdLine(absX, absY, absX, absY + height, kWidgetBlack);
        vdLine(absX + width, absY, absX + width, absY + height, kWidgetBlack);
        vdFillRect(absX + 1, absY + 1, width - 1, height - 1, kWidgetWhite);
    }
    // Runs after absX and absY are set, which enterInside depends on, and after the screen context
    // is popped, so the colours set for the frame no longer apply.
    call(kWidgetPaint);
}

} // namespace qel
