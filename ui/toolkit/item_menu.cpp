/*
 * Runs a boxed menu whose item texts lie in one flat buffer, so that a caller can change them
 * between rounds while the box stays on the screen. The caller fills the items with setItem, may
 * choose the highlight with setCurrent, then calls run once per round; the first run opens the box
 * and the destructor closes it. runPickList wraps a single round for a plain list of strings.
 */
#include "ui/toolkit/item_menu.h"

#include "ui/screen/ui_screen.h"
#include "ui/toolkit/popup_box.h"
#include "ui/toolkit/toolkit_hooks.h"
#include "ui/toolkit/win_frame.h"

#include <algorithm>
#include <cstring>

namespace qel {

namespace {

// Room for the terminator of the widest item (two bytes for TextCode items).
constexpr int kItemSlack = 2;

} // namespace

// Each item gets 2 * itemWidth + kItemSlack zeroed bytes: 10 cells give 22, enough for ten
// TextCodes and their terminator. The title and hotKeys pointers are kept as they are, so their
// text must outlive the menu.
ItemMenu::ItemMenu(const char* title, int itemWidth, int count, const char* hotKeys, int helpTopic, uint8_t textKind,
                   int x, int y)
    : m_title(title), m_itemWidth(itemWidth), m_count(count), m_hotKeys(hotKeys), m_helpTopic(helpTopic),
      m_textKind(textKind), m_x(x), m_y(y),
      m_items(static_cast<std::size_t>(count) * static_cast<std::size_t>(2 * itemWidth + kItemSlack), 0) {}

ItemMenu::~ItemMenu() {
    if (m_open)
        closePopup();
}

void ItemMenu::setItem(int index, const std::string& bytes) {
    if (index < 0 || index >= m_count)
        return;
    const std::size_t stride = static_cast<std::size_t>(2 * m_itemWidth + kItemSlack);
    char* item = m_items.data() + stride * static_cast<std::size_t>(index);
    std::memset(item, 0, stride);
    // A byte item longer than its row ends in the ellipsis where it is cut.
    const std::string shown = (m_textKind & kStrWide) ? bytes : fitStrToScreenWidth(bytes, 8 * m_itemWidth);
    std::memcpy(item, shown.data(), std::min(shown.size(), stride - kItemSlack));
}

int ItemMenu::run() {
    MenuDesc desc;
    desc.title = m_title;
    desc.items = m_items.data();
    desc.current = static_cast<int16_t>(m_current);
    desc.rows = static_cast<uint8_t>(m_count);
    desc.itemWidth = m_itemWidth;
    desc.stride = 2 * m_itemWidth + kItemSlack;
    desc.last = static_cast<int16_t>(m_count - 1);
    desc.textKind = (m_textKind & kStrWide) ? m_textKind : static_cast<uint8_t>(m_textKind | kStrEllipsis);
    desc.hotKeys = m_hotKeys;
    desc.helpTopic = static_cast<int16_t>(m_helpTopic);
    desc.x = static_cast<int16_t>(m_x);
    desc.y = static_cast<int16_t>(m_y);
    if (!m_open) {
        if (toolkitHooks().openMenuBox)
            toolkitHooks().openMenuBox(desc);
        // Opening may have changed the position, as for a centred box. Keeping it makes later
        // rounds, sideColumn and itemRow agree with the box on the screen.
        m_x = desc.x;
        m_y = desc.y;
        m_open = true;
    }
    const int chosen = runToolkitMenu(desc);
    // Taken over after Esc too, so the next round starts from the row this one left.
    m_current = desc.current;
    return chosen >= 0 ? chosen : -1;
}

void ItemMenu::setCurrent(int index) {
    m_current = std::clamp(index, 0, std::max(m_count - 1, 0));
}

int ItemMenu::sideColumn() const {
    return m_x + m_itemWidth + 2;
}

int ItemMenu::itemRow(int index) const {
    return m_y + 16 * index;
}

int runPickList(const char* title, const std::vector<std::string>& items, const char* hotKeys, int current, int x,
                int y, int helpTopic, uint8_t textKind) {
    std::size_t widest = title ? std::strlen(title) : 0;
    for (const std::string& item : items)
        widest = std::max(widest, item.size());
    ItemMenu list(title, static_cast<int>(widest) + 1, static_cast<int>(items.size()), hotKeys, helpTopic, textKind, x,
                  y);
    for (std::size_t i = 0; i < items.size(); ++i)
        list.setItem(static_cast<int>(i), items[i]);
    list.setCurrent(current);
    return list.run();
}

} // namespace qel
