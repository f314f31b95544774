// Command dispatch: every menu command, chosen on the menu bar or typed as its hot key, reaches the
// handler of its menu through runCmdKey and MenuHandlerTable, which reads the chosen menu, item and
// sub-item from MenuChoice. Commands whose code is not there yet all end in one report.
#pragma once

#include "base/error_state.h"
#include "gfx/key_code.h"
#include "ui/menus/menu_choice.h"
#include "ui/menus/menu_commands.h"

namespace qel {

// The handlers as the program has them (tests replace entries and put them back).
const MenuHandlerTable& defaultMenuHandlers();
void resetCommandDispatch();

inline constexpr KeyCode kFirstStyleKey = kKeyCtrl1; // Ctrl+1 .. Ctrl+0 apply styles 0-9
inline constexpr KeyCode kLastStyleKey = kKeyCtrl0;
inline constexpr KeyCode kEchoKey = kKeyAltShiftG;

// Carries out the key when it is a command; false when it is none. The editing loop, the block loop
// and the table editor hand it every key they do not handle themselves.
bool runCmdKey(KeyCode key);

// For the menu handlers: whether the chosen place holds a command (a separator or an item past the
// menu's end reaching a handler does nothing), and the command MenuChoice names.
bool isCommandItem();
MenuCmd chosenCmd();

void programMenuCmd();
void fileMenuCmd();
void editMenuCmd();
void inputMenuCmd();
void shapeMenuCmd();
void layoutMenuCmd();
void frameMenuCmd();
void windowMenuCmd();
void toolsMenuCmd();
void optionsMenuCmd();
void hiddenMenuCmd();

} // namespace qel
