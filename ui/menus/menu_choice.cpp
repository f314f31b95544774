/*
 * Defines the program-wide last menu choice and the handler table, whose entries start null.
 */
#include "ui/menus/menu_choice.h"

namespace qel {

MenuChoice g_menuChoice;
MenuHandlerTable g_menuHandlers{};

} // namespace qel
