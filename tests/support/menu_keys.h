// The keys a user presses to choose a menu command in the menus shown now (short or full): F10,
// the menu's digit, Home, Down to the item among those shown and enabled, Enter, and the same in
// the sub-menu. The menu bar must be shown for F10 to reach it.
#pragma once

#include "gfx/scripted_keyboard.h"
#include "ui/menus/menu_bar.h"

#include <X11/keysym.h>

#include <cstring>
#include <string>

namespace qel::test {

inline void pressMenuChoice(ScriptedKeyboard& keys, int menu, int item, int sub = -1) {
    updateMenuStates(true);
    keys.key(XK_F10).text(std::to_string((menu + 1) % 10)).key(XK_Home);
    for (int i = 0; i < item; ++i) {
        const char* text = g_menuBar.itemTexts[static_cast<std::size_t>(globalItemNumber(menu, i))].data();
        if (isMenuItemVisible(menu, i) && isMenuItemEnabled(menu, i) && std::strcmp(text, "-") != 0)
            keys.key(XK_Down);
    }
    keys.key(XK_Return);
    if (sub >= 0) {
        keys.key(XK_Home);
        for (int i = 0; i < sub; ++i)
            keys.key(XK_Down);
        keys.key(XK_Return);
    }
}

} // namespace qel::test
