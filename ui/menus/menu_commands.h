// The menu commands by name: one id for every item and sub-item of the menu bar, generated from the
// rows of ui/menus/menu_table.h, and the way between an id and its place in the menus.
#pragma once

#include <cstdint>

namespace qel {

enum class MenuCmd : uint16_t {
    kNone, // a separator, or a place no item stands at
#define QEL_MENU(title, titleWidth, columns)
#define QEL_ITEM(id, text, ellipsis, hotKey) id,
#define QEL_SEPARATOR()
#define QEL_SUB(id, text, ellipsis, shownKey, key, second) id,
#include "ui/menus/menu_table.h"
    kCount
};

// Where a command stands: its menu, its item within the menu (separators counted) and its place in
// the item's sub-menu; -1 for an item itself.
struct MenuPlace {
    int menu = -1;
    int item = -1;
    int sub = -1;
};

// The command at a place: for an item with a sub-menu the sub-item `sub` (the item itself for -1),
// for any other item the item whatever `sub` is; kNone for a separator or a place past the end.
MenuCmd menuCmdAt(int menu, int item, int sub);
MenuPlace menuPlaceOf(MenuCmd cmd);
// The command of sub-item `sub` in the sub-menu of the item `item` names: a handler handed a sub-item
// number switches on this instead of on the number.
MenuCmd subMenuCmdOf(MenuCmd item, int sub);

} // namespace qel
