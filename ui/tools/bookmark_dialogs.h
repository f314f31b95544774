// The bookmark dialogs: the list of the window's bookmarks, where Enter goes to one, Ins adds one
// at the cursor, Del deletes one and '+' renames one, and the prompt for a bookmark's name.
#pragma once

#include "base/text_code.h"

#include <array>
#include <string>

namespace qel {

// The management list of the current window's bookmarks; onCode preselects the bookmark whose
// code is under the cursor. The chosen bookmark is gone to.
void runBookmarkDlg(bool onCode);
// The pick list of the current window's bookmarks (empty path) or of another document file's, with
// a last row for the document's start; false for Esc or a file whose bookmarks cannot be read.
bool pickBookmark(const std::string& path, std::array<TextCode, 16>& name);
// Asks a bookmark name (at most 15 codes), starting from `name`; false for Esc.
bool askBookmarkName(std::array<TextCode, 16>& name);

} // namespace qel
