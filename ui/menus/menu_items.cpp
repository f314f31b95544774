/*
 * Lays the menu table out at compile time and fills the menu bar's state from it. The rows are
 * grouped by layOutMenus into menus, items and sub-menus, with the place of each command;
 * initMenus then composes the texts, hot keys and widths in g_menuBar. Counts, titles and the way
 * between commands and places come from the constant layout and do not depend on initMenus.
 * mainText, isSeparator and findSubMenu read the state it fills, so it has to run before them.
 */
#include "ui/menus/menu_bar.h"

#include "base/johab_literal.h"
#include "ui/menus/menu_bar_internal.h"
#include "ui/menus/menu_commands.h"
#include "ui/screen/ui_screen.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <string>

namespace qel {

using namespace literals;

MenuBarState g_menuBar;

namespace {

enum class RowKind : uint8_t { kMenu, kItem, kSeparator, kSub };

// A row of the menu table.
struct MenuRow {
    RowKind kind;
    MenuCmd cmd;
    const char* text; // a menu's title; "-" for a separator
    bool ellipsis;
    const char* hotKey; // the notation shown in the last bytes
    KeyCode key;        // a sub-item's: the key the notation stands for
    // The letter that follows `key` in a two-key command, 0 for none. Menu items leave both at 0
    // here, since parseItemHotKey derives theirs from the text.
    char second;
    int titleWidth; // a menu's: pixels on the bar
    int columns;    // a menu's: pull-down width in 8-pixel columns
};

// The same table generates MenuCmd, so a row added there gains its id and its place together. The
// initialisers follow the field order of MenuRow.
constexpr MenuRow kMenuRows[] = {
#define QEL_MENU(title, titleWidth, columns)                                                                           \
    {RowKind::kMenu, MenuCmd::kNone, title, false, "", 0, 0, titleWidth, columns},
#define QEL_ITEM(id, text, ellipsis, hotKey) {RowKind::kItem, MenuCmd::id, text, ellipsis, hotKey, 0, 0, 0, 0},
#define QEL_SEPARATOR() {RowKind::kSeparator, MenuCmd::kNone, "-", false, "", 0, 0, 0, 0},
#define QEL_SUB(id, text, ellipsis, shownKey, key, second)                                                             \
    {RowKind::kSub, MenuCmd::id, text, ellipsis, shownKey, key, second, 0, 0},
#include "ui/menus/menu_table.h"
};

struct MenuDef {
    const char* title = nullptr;
    int titleWidth = 0;
    int columns = 0;
    int firstItem = 0; // its first item's number over all menus
    int itemCount = 0;
};

struct SubMenuDef {
    int menu = 0;
    int item = 0;
    int firstRow = 0; // of kMenuRows
    int count = 0;
};

// The table's rows by menu, item number and sub-menu, and each command's place.
struct MenuLayout {
    std::array<MenuDef, kMenuCount> menus{};
    std::array<int, kMainItemCount> itemRows{}; // the row of each item by its number over all menus
    std::array<SubMenuDef, kSubMenuCount> subMenus{};
    // Indexed by command. The entry of kNone is not written and keeps its -1 values.
    std::array<MenuPlace, static_cast<std::size_t>(MenuCmd::kCount)> places{};
    int subItems = 0;
};

// One pass in table order, so a sub-item row must come after its item and an item after its menu.
// An index past the end of an array makes .at() throw, which in a constant expression stops the
// build.
constexpr MenuLayout layOutMenus() {
    MenuLayout layout;
    int menu = -1;
    int item = -1;
    int items = 0;
    int subMenu = -1;
    for (int r = 0; r < static_cast<int>(std::size(kMenuRows)); ++r) {
        const MenuRow& row = kMenuRows[r];
        const auto cmd = static_cast<std::size_t>(row.cmd);
        if (row.kind == RowKind::kMenu) {
            ++menu;
            item = -1;
            // The number of items so far becomes the menu's first item: if the first menu has 12
            // rows, the second starts at 12.
            layout.menus.at(static_cast<std::size_t>(menu)) = {row.text, row.titleWidth, row.columns, items, 0};
        } else if (row.kind != RowKind::kSub) {
            // Separators are numbered like items, which keeps item numbers equal to the lines of
            // the pull-down.
            ++item;
            ++layout.menus.at(static_cast<std::size_t>(menu)).itemCount;
            layout.itemRows.at(static_cast<std::size_t>(items++)) = r;
            if (row.kind == RowKind::kItem)
                layout.places.at(cmd) = {menu, item, -1};
        } else {
            // The first sub-item row after an item opens a new sub-menu; further rows of the same
            // item join it.
            if (subMenu < 0 || layout.subMenus.at(static_cast<std::size_t>(subMenu)).item != item ||
                layout.subMenus.at(static_cast<std::size_t>(subMenu)).menu != menu)
                layout.subMenus.at(static_cast<std::size_t>(++subMenu)) = {menu, item, r, 0};
            // The count before the increment is the sub-item's number: the third row gets 2 and
            // leaves the count at 3.
            layout.places.at(cmd) = {menu, item, layout.subMenus.at(static_cast<std::size_t>(subMenu)).count++};
            ++layout.subItems;
        }
    }
    // The array sizes are constants kept apart from the table. A table that fills them only partly
    // ends the build here, where .at() catches one that is too long.
    if (menu + 1 != kMenuCount || items != kMainItemCount || subMenu + 1 != kSubMenuCount)
        throw "the menu table does not fill the menu bar";
    return layout;
}

constexpr MenuLayout kLayout = layOutMenus();
static_assert(kLayout.subItems == kSubItemCount);

const MenuDef& menuDef(int menu) {
    return kLayout.menus[static_cast<std::size_t>(menu)];
}

const MenuRow& itemRow(int globalItem) {
    return kMenuRows[kLayout.itemRows[static_cast<std::size_t>(globalItem)]];
}

// The sub-menu of an item; null for none.
const SubMenuDef* subMenuDefOf(int menu, int item) {
    for (const SubMenuDef& def : kLayout.subMenus)
        if (def.menu == menu && def.item == item)
            return &def;
    return nullptr;
}

int firstItemOf(int menu) {
    return menuDef(menu).firstItem;
}

int textLength(int menu) {
    return menuDef(menu).columns - 3;
}

// name, the ellipsis, blanks, and the notation ending at byte `length`.
MenuText composeText(const char* name, bool ellipsis, const char* hotKey, int length) {
    std::string text = name;
    if (ellipsis)
        text += kEllipsisMarkText;
    const std::string key = hotKey;
    if (!key.empty() || static_cast<int>(text.size()) < length) {
        const int keyWidth = key.empty() ? 0 : kHotKeyBytes;
        // The notation's own field starts with a blank unless it fills all four bytes.
        const int least = key.size() >= kHotKeyBytes || key.empty() ? 1 : 0;
        // For a name of 6 bytes, length 20 and key "^B", 20 - 6 - 4 = 10 blanks come first, then
        // two more and the key, ending at byte 20. A long name pushes the notation past `length`
        // instead of being cut to fit.
        const int blanks = std::max(least, length - static_cast<int>(text.size()) - keyWidth);
        text.append(static_cast<std::size_t>(blanks), ' ');
        // The key is padded on the left to kHotKeyBytes, the fixed field parseItemHotKey reads. A
        // longer notation would make the number of blanks negative, so it must not exceed that
        // size.
        if (!key.empty())
            text.append(static_cast<std::size_t>(kHotKeyBytes - static_cast<int>(key.size())), ' ').append(key);
    }
    MenuText out{};
    std::memcpy(out.data(), text.data(), std::min<std::size_t>(text.size(), kMenuTextSize - 1));
    return out;
}

} // namespace

// There is no range check; the caller must pass a menu and item that exist.
MenuText& mainText(int menu, int item) {
    return g_menuBar.itemTexts[static_cast<std::size_t>(firstItemOf(menu) + item)];
}

bool isSeparator(int menu, int item) {
    return std::strcmp(mainText(menu, item).data(), "-") == 0;
}

const char* menuTitle(int menu) {
    return menuDef(menu).title;
}

// Pull-down edges follow the titles shown before a menu.
void placePullDowns() {
    int left = 8;
    for (int menu = 0; menu < kMenuCount; ++menu) {
        MenuBarMenu& m = g_menuBar.menus[static_cast<std::size_t>(menu)];
        m.left = left;
        // With 20 columns and left 8, the right edge is 160 + 8 - 5 = 163.
        m.right = menuPullDownColumns(menu) * 8 + left - 5;
        // A menu not on the bar gets edges too, but takes no width from those after it.
        if (menu < kShownMenuCount && m.shown)
            left += menuTitleWidth(menu);
    }
}

void resetMenuBar() {
    g_menuBar = MenuBarState{};
}

// The 0 for an unknown menu makes the item range tests of the callers fail, so they need no test
// of their own.
int menuItemCount(int menu) {
    if (menu < 0 || menu >= kMenuCount)
        return 0;
    return menuDef(menu).itemCount;
}

int menuTitleWidth(int menu) {
    return menuDef(menu).titleWidth;
}

int menuPullDownColumns(int menu) {
    return menuDef(menu).columns;
}

int globalItemNumber(int menu, int item) {
    if (item < 0 || item >= menuItemCount(menu))
        return -1;
    return firstItemOf(menu) + item;
}

// Returns the index into g_menuBar.subMenus, or -1. An entry without sub-items is passed over even
// when its place matches.
int findSubMenu(int menu, int item) {
    for (int i = 0; i < kSubMenuCount; ++i) {
        const SubMenu& sm = g_menuBar.subMenus[static_cast<std::size_t>(i)];
        if (sm.menu == menu && sm.item == item && sm.count > 0)
            return i;
    }
    return -1;
}

void initMenus() {
    MenuBarState& s = g_menuBar;
    for (int menu = 0; menu < kMenuCount; ++menu) {
        for (int item = 0; item < menuItemCount(menu); ++item) {
            const MenuRow& d = itemRow(firstItemOf(menu) + item);
            MenuText& text = mainText(menu, item);
            if (d.kind == RowKind::kSeparator)
                text = composeText("-", false, "", 1);
            else
                text = composeText(d.text, d.ellipsis, d.hotKey, textLength(menu));
        }
    }
    // The hot keys are read out of the composed texts, so this must follow the loop above.
    for (int n = 0; n < kMainItemCount; ++n)
        s.hotKeys[static_cast<std::size_t>(n)] = parseItemHotKey(n);

    int text = 0;
    int hotKey = 0;
    for (int i = 0; i < kSubMenuCount; ++i) {
        const SubMenuDef& def = kLayout.subMenus[static_cast<std::size_t>(i)];
        const std::span<const MenuRow> items(kMenuRows + def.firstRow, static_cast<std::size_t>(def.count));
        SubMenu& sm = s.subMenus[static_cast<std::size_t>(i)];
        sm = SubMenu{def.menu, def.item, text, def.count, 0, 0, 0};
        std::size_t nameWidth = 0;
        std::size_t keyWidth = 0;
        for (const MenuRow& d : items) {
            // The ellipsis mark counts as two bytes, and the padding below relies on that to line
            // up the keys.
            nameWidth = std::max(nameWidth, std::strlen(d.text) + (d.ellipsis ? 2 : 0));
            keyWidth = std::max(keyWidth, std::strlen(d.hotKey));
        }
        const int length = static_cast<int>(nameWidth + (keyWidth ? keyWidth + 1 : 0));
        int longest = 0;
        for (int k = 0; k < sm.count; ++k) {
            const MenuRow& d = items[static_cast<std::size_t>(k)];
            std::string t = d.text;
            if (d.ellipsis)
                t += kEllipsisMarkText;
            if (keyWidth) {
                // Right-aligns the key. With nameWidth 10 and keyWidth 3, a name of 6 bytes and
                // "^B" get 10 - 6 + 1 + 3 - 2 = 6 blanks, 14 bytes in all.
                t.append(nameWidth - t.size() + 1 + keyWidth - std::strlen(d.hotKey), ' ');
                t += d.hotKey;
            }
            MenuText& out = s.subTexts[static_cast<std::size_t>(text + k)];
            out.fill(0);
            std::memcpy(out.data(), t.data(), std::min<std::size_t>(t.size(), kMenuTextSize - 1));
            longest = std::max(longest, std::max(length, static_cast<int>(t.size())));
            // Keys beyond kSubHotKeyCount are left out. The text number is stored so that
            // findMenuHotKey can list the sub-item by its text.
            if (d.key != 0 && hotKey < kSubHotKeyCount)
                s.subHotKeys[static_cast<std::size_t>(hotKey++)] = {def.menu, def.item, k, text + k, d.key, d.second};
        }
        // Eight pixels for each byte plus 20: 14 bytes give 132.
        sm.width = longest * 8 + 20;
        text += sm.count;
    }
    for (MenuBarMenu& m : s.menus) {
        m.enabled = true;
        m.shown = true;
    }
    s.menus[kHiddenMenu].shown = false;
    s.initialised = true;
    // The sub-menus must be filled by now, as this looks up the zoom sub-menu and its texts. -1
    // marks the current scale.
    markZoomItem(-1);
    placePullDowns();
}

MenuCmd menuCmdAt(int menu, int item, int sub) {
    const int n = globalItemNumber(menu, item);
    if (n < 0)
        return MenuCmd::kNone;
    const SubMenuDef* def = subMenuDefOf(menu, item);
    if (def && sub >= 0)
        return sub < def->count ? kMenuRows[def->firstRow + sub].cmd : MenuCmd::kNone;
    return itemRow(n).cmd;
}

MenuPlace menuPlaceOf(MenuCmd cmd) {
    const auto n = static_cast<std::size_t>(cmd);
    // A value past the last command gives a place of -1 values. menuCmdAt answers kNone for such a
    // place, so subMenuCmdOf passes kNone through.
    return n < kLayout.places.size() ? kLayout.places[n] : MenuPlace{};
}

MenuCmd subMenuCmdOf(MenuCmd item, int sub) {
    const MenuPlace place = menuPlaceOf(item);
    return menuCmdAt(place.menu, place.item, sub);
}

} // namespace qel
