// The check of a file name the user types into a prompt: what the line editor accepts in a field
// for a file to write, a file or pattern to open, or a directory, completing it where it can.
#pragma once

#include <string>

namespace qel {

// The validity test of a file-name field of the line editor: kind 3 a file to write, 4 a file
// or pattern to open, 5 a directory. May rewrite the field; true when accepted. The error code
// is left as it was.
enum PathInputKind : int { kPathInputWrite = 3, kPathInputOpen = 4, kPathInputDir = 5 };
bool checkPathInput(std::string& field, int kind);

} // namespace qel
