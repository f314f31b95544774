// What the menu bar, the command dispatcher and the status line read of the editing states of
// core/bridge/editor_modes.h: the answers of the installed queries, or, where none is installed, what a
// freshly started editor shows (no block, insert mode, the cursor at the top of page 1).
#pragma once

#include "core/bridge/editor_modes.h"

namespace qel {

// The answers of the queries, or their defaults.
int getBlockMode();
bool isInsertMode();
bool isLineProtected();
bool canUndelete();
int getTempKeyboard();
int getKeyHelpMode();
int getBoxKind();
bool isCellBlockMarked();
bool isBottomPaneOpen();
bool isWindowZoomed();
bool isDictionaryInstalled(int kind);
int getOptionChecked(int menu, int item, int sub);
bool isToolboxEditing();
CursorPlace getCursorPlace();

// The read-only state: the program runs view-only or the window's document is protected.
bool isReadOnlyState();
bool isMailMode();

} // namespace qel
