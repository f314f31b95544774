// The directory-tree file manager: a box showing the directories below the home directory as a
// tree, moved through with keys and a name typed ahead, where directories are looked into, made,
// renamed and deleted; it returns the chosen directory to the file dialog and file-name fields.
#pragma once

#include "gfx/key_code.h"

#include <string>

namespace qel {

// Runs the file manager. With `dir`, it starts in that directory, and on return `dir` holds the
// chosen directory (with its final '/') while the program's current directory is changed back;
// without, choosing a directory changes the current directory to it. Returns 27 (Esc), 13 (Enter)
// or 280 (Alt+O).
KeyCode runFileManager(std::string* dir);
// The service for file-name fields and the file dialog: true with the chosen directory in `dir`
// (empty: start in the remembered current directory).
bool chooseDirInFileManager(std::string& dir);
// The menu command: the file manager over the remembered current directory; a chosen directory
// becomes the current one, and after Alt+O the open-document dialog follows there.
void fileManagerCmd();

} // namespace qel
