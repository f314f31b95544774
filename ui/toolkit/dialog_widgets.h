// Mouse-driven dialogs with a raised, bevelled look, beside the text-mode dialogs: a Dialog with a
// blue title bar, close box, move handle and optional resize grip, holding up to ten children
// (Button, DropDown, RadioGroup, Panel) that it hit-tests in the order they were added.
#pragma once

#include "gfx/input_queue.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace qel {

// Palette indexes the widgets draw in.
enum WidgetColour : int {
    kWidgetBlack = 0,
    kWidgetBlue = 1,
    kWidgetLightGrey = 7,
    kWidgetDarkGrey = 8,
    kWidgetWhite = 15,
};

// Codes a dialog reads and its children's callbacks receive.
enum WidgetEvent : int {
    kWidgetPaint = 0,      // a panel paints its contents
    kWidgetClick = 4098,   // a left press, hit-tested by the dialog
    kWidgetChanged = 4102, // a value changed or a button was pressed
};

inline constexpr int kDialogMaxChildren = 10;
inline constexpr int kWidgetTextSize = 20; // bytes of a title or label, terminator included

class Dialog;

class Widget {
public:
    using Callback = std::function<int(int event)>;

    Widget(int x, int y, int w, int h);
    virtual ~Widget() = default;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    virtual void draw() {}
    virtual void hide() {}
    virtual void click() {}
    // Each of width and height is stored as at least 1.
    void setSize(int w, int h);
    void setPosition(int newX, int newY);
    // Whether (dx, dy) lies on the rectangle, edges included.
    bool holds(int dx, int dy) const { return dx >= x && dx <= x + width && dy >= y && dy <= y + height; }

    int x, y, width, height; // a dialog's are screen pixels, a child's relative to its dialog
    bool shown = false;
    Callback callback; // empty: every event is declined (0)

    int call(int event) { return callback ? callback(event) : 0; }
};

class Dialog : public Widget {
public:
    Dialog(const char* title, int x, int y, int w, int h, bool resizable = false);
    ~Dialog() override;

    // Opens the dialog over the screen and draws it with its children; nothing without a window.
    void draw() override;
    // Closes it and restores the screen under it.
    void hide() override;
    void click() override { run(); }
    // The event loop: the key that ended it (Esc, Alt+X, F4) or, for the close box, width - 20.
    int run();

    // Registers a child; false (and nothing kept) once ten are there.
    bool addChild(Widget* child);
    int childCount() const { return static_cast<int>(m_children.size()); }

    bool resizable;
    std::string title; // byte text, at most 19 bytes
    int focus = -1;    // the child that receives typed characters, -1 none

private:
    void dragOutline(bool resizing);

    std::vector<Widget*> m_children;
    bool m_open = false;
};

// A raised or sunken bevel around (x0, y0)-(x1, y1), in screen pixels.
void drawBevelBox(int x0, int y0, int x1, int y1, bool raised);
// The grey box of a dialog with its title bar, close box, icon and title.
void drawDialogFrame(int x0, int y0, int x1, int y1, const char* title);
// The next key of a dialog: a left press becomes kWidgetClick, or Enter when the input queue
// counted it as the second (or later) press of a multiple click.
int readDialogKey();

// The pointer relative to a dialog at the last mouse key.
struct DialogPoint {
    int dx, dy;
};
DialogPoint pointerInDialog(const Dialog& dialog);

// The next press, release, motion or drag event while the pointer is tracked; false when a key
// came first or no event can come any more (the tracking then ends as if released).
bool waitTrackingEvent(InputEvent& event);

} // namespace qel
