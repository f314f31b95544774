// The menu command last chosen (on the menu bar, by hot key or through a toolbox button) and the
// handler each menu's commands run through.
#pragma once

#include <array>

namespace qel {

struct MenuChoice {
    int menu = 0; // 0-10
    int item = 0; // within the menu, separator lines counted
    int sub = 0;  // within the item's sub-menu; 0 without one
};

// One per program: the menu bar is one, and a command reads the item the user last chose in it.
extern MenuChoice g_menuChoice;

using MenuHandler = void (*)();

// The handler of each menu in menu order; empty until the editor installs its commands.
using MenuHandlerTable = std::array<MenuHandler, 11>;
// One per program: the menu bar is one, and the editor installs one handler for each of its menus.
extern MenuHandlerTable g_menuHandlers;

} // namespace qel
