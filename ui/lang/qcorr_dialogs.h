// The quick-correction screens: the list of pairs with its entry box, search and ".QCR" import
// and export, and the menu command that opens the list or switches the options.
#pragma once

#include <string>

namespace qel {

// The list of pairs; Esc closes it.
void runQcorrList();
// The menu command by sub-item: 0 the list, 1 the beep, 2 quick correction, 3 automatic
// Hangul/English switching (each switched on or off).
void runQcorrMenu(int sub);
// The input method's switches follow the quick-correction settings.
void syncQcorrSettings();

// Adds the pairs of a ".QCR" file: false when it cannot be read; added and refused count the lines.
bool importQcrFile(const std::string& path, int& added, int& refused);
// Writes every pair to a ".QCR" file, replacing it safely; false with the error code set.
bool exportQcrFile(const std::string& path);

} // namespace qel
