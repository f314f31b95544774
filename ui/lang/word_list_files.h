// The file steps the word-list dialogs share: importing a text file of entries with a notice of
// the counts, and asking the name of an export file.
#pragma once

#include <string>

namespace qel {

// Asks "사전에 추가할 파일이름은?" for a file with extension `ext`, adds its entries with `import`
// and shows `noticeFormat` with the counts of added and refused entries; a file that cannot be
// read is reported.
void importWordListFile(const char* ext, int topic, bool (*import)(const std::string&, int&, int&),
                        const char* noticeFormat, int noticeTopic);

// Asks "사전을 저장할 파일이름은?" starting from `name`, and whether to overwrite a file already
// there; false when the user leaves either question.
bool askExportFileName(std::string& name, int topic);

} // namespace qel
