// What the word-list dialogs (quick-correction pairs, the user dictionary) share: their list, the
// import of a text file of entries with a notice of the counts, and the name of an export file.
#pragma once

#include "ui/menus/menu_engine.h"

#include <string>

namespace qel {

// Runs the owner's list under help topic `topic`: one column of 10 rows, `width` columns wide, the
// key help "+ 고치기  Ins 추가  Del 지우기  F2 찾기", items of `itemCodes` codes; `current` first.
void runWordList(int topic, const ListOwner& owner, int width, int itemCodes, int current = 0);

// Asks "사전에 추가할 파일이름은?" for a file with extension `ext`, adds its entries with `import`
// and shows `noticeFormat` with the counts of added and refused entries; a file that cannot be
// read is reported.
void importWordListFile(const char* ext, int topic, bool (*import)(const std::string&, int&, int&),
                        const char* noticeFormat, int noticeTopic);

// Asks "사전을 저장할 파일이름은?" starting from `name`, and whether to overwrite a file already
// there; false when the user leaves either question.
bool askExportFileName(std::string& name, int topic);

} // namespace qel
