// What the word-list dialogs (quick-correction pairs, the user dictionary) share: their list, the
// import of a text file of entries with a notice of the counts, and the name of an export file.
#pragma once

#include "base/text_code.h"
#include "ui/menus/menu_engine.h"

#include <string>

namespace qel {

// How a list whose items an owner gives is laid out: items of `itemCodes` codes, `width` cells each.
struct OwnedListLayout {
    int topic = 0; // its help topic, which also names its owner
    const char* title = nullptr;
    const char* helpLine = nullptr;
    int rows = 10;
    int columns = 1;
    int width = 0;
    int itemCodes = 0;
    int current = 0; // the item the list starts on
};

// Runs the owner's list in a box of its own.
void runOwnedList(const OwnedListLayout& layout, const ListOwner& owner);

// Runs the owner's list under help topic `topic`: one column of 10 rows, `width` columns wide, the
// key help "+ 고치기  Ins 추가  Del 지우기  F2 찾기", items of `itemCodes` codes; `current` first.
void runWordList(int topic, const ListOwner& owner, int width, int itemCodes, int current = 0);

// F2 in a word list: asks `question` (a field `width` cells wide) under `topic` and returns the
// index `find` gives for the typed text (-1 none); when none is found it says "찾는 문자열이
// 없습니다." and, like a left question, returns `current`.
int findInWordList(const char* question, int width, int topic, int current, int (*find)(const TextCode* text));

// Asks "사전에 추가할 파일이름은?" for a file with extension `ext`, adds its entries with `import`
// and shows `noticeFormat` with the counts of added and refused entries; a file that cannot be
// read is reported.
void importWordListFile(const char* ext, int topic, bool (*import)(const std::string&, int&, int&),
                        const char* noticeFormat, int noticeTopic);

// Asks "사전을 저장할 파일이름은?" starting from `name`, and whether to overwrite a file already
// there; false when the user leaves either question.
bool askExportFileName(std::string& name, int topic);

} // namespace qel
