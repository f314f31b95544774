// What the files of the menu bar share beyond ui/menus/menu_bar.h: the item texts (ui/menus/menu_items.cpp),
// the enabled flags (ui/menus/menu_enable.cpp) and the choice of a command (ui/menus/menu_hot_keys.cpp), as
// the interactive run and drawing (ui/menus/menu_bar.cpp) use them.
#pragma once

#include "ui/menus/menu_bar.h"

namespace qel {

// The notation of a main item's hot key fills the last four bytes of its text.
inline constexpr int kHotKeyBytes = 4;

// The text of item `item` of menu `menu` in g_menuBar.
MenuText& mainText(int menu, int item);
bool isSeparator(int menu, int item);
// The title drawn on the bar.
const char* menuTitle(int menu);
// Pull-down edges follow the titles shown before a menu.
void placePullDowns();

bool isMenuEnabled(int menu);

// Reports the command in g_menuChoice.
void chooseCommand(int menu, int item, int sub);

} // namespace qel
