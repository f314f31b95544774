// The commands of the options menu: each sub-item flips one option of the settings or opens one
// of its dialogs, then the screen follows; the zoom choices and the zoom keys of the editing loop;
// and the edit-screen-only mode that hides everything but the text.
#pragma once

#include "gfx/key_code.h"

namespace qel {

// Runs sub-item `sub` of item `item` of the options menu.
void runOptionsItem(int item, int sub);

// Zoom sub-item 0-5: fit page, fit width, 100, 150, 250 %, a percentage the user types.
void zoomMenuCmd(int sub);
// Keys 518 (one document unit more per pixel: smaller) and 522 (one less: larger); false when the
// step is refused.
bool stepZoom(KeyCode key);

// The input menu's ruled-line protection: flips protection by hand, which ends the automatic kind
// and what it had found.
void flipRuledLineGuard();

// Enters (true) or leaves edit-screen-only mode; only in the main text.
void setEditScreenOnly(bool on);

} // namespace qel
