// The bookmark dialogs: the list of the window's bookmarks, where Enter goes to one, Ins adds one
// at the cursor, Del deletes one and '+' renames one, and the prompt for a bookmark's name.
#pragma once

#include "base/text_code.h"

#include <array>

namespace qel {

// The management list of the current window's bookmarks; onCode preselects the bookmark whose
// code is under the cursor. The chosen bookmark is gone to.
void runBookmarkDlg(bool onCode);
// Asks a bookmark name (at most 15 codes), starting from `name`; false for Esc.
bool askBookmarkName(std::array<TextCode, 16>& name);

} // namespace qel
