// The word-list editor that the quick-correction pairs and the user dictionary both use: a list with
// keys to add, change, delete and find entries, to read entries from a text file and to write them
// to one; and the parts of it other lists share (the owned list, the search, the file questions).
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

// F2 in a word list: the question, its help topic and the search (see findInWordList).
struct WordListFind {
    const char* question = nullptr;
    int topic = 0;
    int (*find)(const TextCode* text) = nullptr;
};

// Alt-O: the files' extension, the question's help topic, the reader and the notice of the counts
// with its help topic (see importWordListFile).
struct WordListImport {
    const char* ext = nullptr;
    int topic = 0;
    bool (*read)(const std::string& path, int& added, int& refused) = nullptr;
    const char* notice = nullptr;
    int noticeTopic = 0;
};

// Alt-S: the name offered, the question's help topic (see askExportFileName) and the writer of the
// named file, which reports its own failure.
struct WordListExport {
    const char* name = nullptr;
    int topic = 0;
    void (*write)(const std::string& path) = nullptr;
};

// What one word list gives the editor: its entries, the change of one, and its keys' questions and
// files. The entries' otherKey is the editor's own.
struct WordListDesc {
    OwnedListLayout layout;           // topic, title, width, itemCodes and current; the rest is the editor's
    ListOwner entries;                // count, itemText, title, insert and remove
    int (*edit)(int index) = nullptr; // "+" on an existing entry: the new current entry
    WordListFind find;
    WordListImport import;
    WordListExport exportTo;
    bool enterKeepsOpen = false; // Enter keeps the list open instead of closing it
};

// Runs the editor on the list: one column of 10 rows under the key help "+ 고치기  Ins 추가
// Del 지우기  F2 찾기". Esc closes it.
void runWordListEditor(const WordListDesc& list);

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
