// The services start-up plugs together before the first key is read: the hooks through which key
// input, the toolkit, the document model and the editor call each other, and the menu bar.
#pragma once

namespace qel {

// Installs every hook in the order the modules expect; key input was reset before the settings
// (and with them the macros) were read.
void installStartupHooks();
// Hands the toolkit what it uses of the rooms above it: help, the path check of file-name fields,
// the input method and the list engine. Part of the program as loaded: resetProgramState puts it back.
void installToolkitHooks();
// Fills the question tables of the engines below the interface: the error reporter's message box,
// the document model's questions and key poll, the file layer's and the password code's prompts,
// the macro dialogs and the status line.
void installQuestionTables();
// Joins the editor together: the engines reach the document windows, key input the cursor, the
// menus the commands, the status line and menu bar read the editing state, the X front end reports
// resizes here. Start-up calls it once, after the toolkit's hooks.
void installEditorHooks();
// The question table of printing and drawing.
void installRenderHooks();
// The fax device's settings from the window settings, once the display has read them.
void takeFaxSettings();
// The tips window reads and keeps its three settings in the window settings.
void takeTipsSettings();
// The menu bar's texts, hot keys and sub-menus (kept apart: the menu bar's header and the window
// frame's header both name their bar height).
void initStartupMenus();

} // namespace qel
