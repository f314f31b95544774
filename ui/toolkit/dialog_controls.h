// The children of a mouse-driven dialog: a push button, a drop-down list, a group of radio
// buttons and a panel whose contents its callback paints. Each registers with its dialog when
// built; positions are relative to the dialog.
#pragma once

#include "ui/toolkit/dialog_widgets.h"

#include <string>
#include <vector>

namespace qel {

class Button : public Widget {
public:
    Button(Dialog& parent, const char* label, int x, int y, int w, int h);
    void draw() override;
    // Tracks the pointer until the release; the callback gets kWidgetChanged only for a release
    // over the button.
    void click() override;

    bool pressed = false;
    std::string label;

private:
    void drawFace(bool sunken);
    Dialog& m_parent;
};

// A list of equal-sized text items (at most itemSize - 1 bytes each) and the current one.
class ItemList {
public:
    ItemList(int itemSize, int capacity);
    // Copies the text into the next slot; false when the list is full.
    bool addItem(const char* text);
    int count() const { return m_count; }
    const char* item(int i) const { return m_items.data() + static_cast<std::size_t>(i * m_itemSize); }
    int itemSize() const { return m_itemSize; }
    char* data() { return m_items.data(); }

    int current = 0;

private:
    int m_itemSize;
    int m_capacity;
    int m_count = 0;
    std::vector<char> m_items;
};

class DropDown : public Widget {
public:
    // chars x 8 pixels wide, 20 high, items of chars bytes.
    DropDown(Dialog& parent, const char* label, int x, int y, int chars, int capacity);
    DropDown(Dialog& parent, const char* label, int x, int y, int w, int h, int itemSize, int capacity);
    void draw() override;
    // Runs the item list under the box; a choice becomes the current item and is reported.
    void click() override;

    std::string label;
    ItemList items;

private:
    void drawArrow(bool pressed);
    void drawCurrent();
    Dialog& m_parent;
};

class RadioGroup : public Widget {
public:
    RadioGroup(Dialog& parent, int x, int y, int w, int h, int itemSize, int capacity);
    void draw() override;
    // A press on the circle column of another item marks it and reports the change.
    void click() override;
    // Accepts 0 <= i < count; the mark is drawn when the dialog is open.
    bool setCurrent(int i);

    ItemList items;

private:
    void drawMark(int i, bool on);
    Dialog& m_parent;
};

class Panel : public Widget {
public:
    Panel(Dialog& parent, int x, int y, int w, int h, int bevel);
    // The sunken bevel, the white inside, then the callback with kWidgetPaint.
    void draw() override;
    // The inside as the drawing viewport (screen pixels), for the callback's painting.
    void enterInside() const;

    int absX = 0; // screen position, recomputed at each draw
    int absY = 0;
    int bevel;

private:
    Dialog& m_parent;
};

} // namespace qel
