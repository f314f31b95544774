// Dialogs that are a menu of items showing their values: the box stays open while the chosen
// item's prompt or list runs beside it, and the items are drawn again with their new values on
// the next round. Also the small pick lists such dialogs open beside themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qel {

class ItemMenu {
public:
    // `hotKeys` holds one upper-case letter per item (null: none); `textKind` the drawStrAt flags
    // of the items (kStrWide for TextCode items). A dialog at x = y = 0 is centred.
    ItemMenu(const char* title, int itemWidth, int count, const char* hotKeys, int helpTopic, uint8_t textKind = 0,
             int x = 0, int y = 0);
    ~ItemMenu();
    ItemMenu(const ItemMenu&) = delete;
    ItemMenu& operator=(const ItemMenu&) = delete;

    // The item's bytes (a TextCode item: its units' bytes), cut to the item width.
    void setItem(int index, const std::string& bytes);
    // The item highlighted when the next round starts.
    void setCurrent(int index);
    // Opens the box on the first call; the chosen item's index, -1 for Esc.
    int run();
    // Where a prompt beside the box goes: its 8-pixel column and the pixel row of an item.
    int sideColumn() const;
    int itemRow(int index) const;

private:
    const char* m_title;
    int m_itemWidth;
    int m_count;
    const char* m_hotKeys;
    int m_helpTopic;
    uint8_t m_textKind;
    int m_x;
    int m_y;
    int m_current = 0;
    bool m_open = false;
    std::vector<char> m_items;
};

// A list of items beside a dialog, at 8-pixel column x and pixel row y (0, 0: centred); the chosen
// index, or -1 for Esc.
int runPickList(const char* title, const std::vector<std::string>& items, const char* hotKeys, int current, int x,
                int y, int helpTopic, uint8_t textKind = 0);

} // namespace qel
