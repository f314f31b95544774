// The user dictionary editor of the spelling menu: the list of the words a user taught the checker
// with its keys to add, change, delete and find words, and the ".usr" word lists (Johab text, one
// word a line) it reads words from and writes them to.
#pragma once

#include <string>
#include <string_view>

namespace qel {

// The editor; with openDics the spelling dictionaries are opened first and closed at the end.
void runUserDicEditor(bool openDics);

// Adds every word of a ".usr" text as a permanent word: added and refused count the lines.
void importUsrText(std::string_view bytes, int& added, int& refused);
// The same for a file; false when it cannot be read.
bool importUsrFile(const std::string& path, int& added, int& refused);
// Writes every permanent and temporary word in Johab to a ".usr" file, replacing it safely; words
// without a Johab form are left out and counted in skipped. False with the error code set.
bool exportUsrFile(const std::string& path, int& skipped);

} // namespace qel
