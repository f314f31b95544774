// The questions of the generated documents: the destination list of the contents and index
// commands and the name of the file to write.
#pragma once

#include <string>

namespace qel {

// The centred list "파일로만", "파일과 현재 위치", "현재 위치로만" under the command's title;
// the chosen item, -1 for Esc.
int chooseGenDestination(int command);
// The file-name form under the title, starting empty; false for Esc or an empty name.
bool askGenFileName(const char* title, std::string& name);

} // namespace qel
