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

// What one word list gives the editor: its entries and the questions and files of its keys.
struct WordListDesc {
    int topic = 0;     // the list's help topic
    int width = 0;     // the items' width in cells
    int itemCodes = 0; // the items' size in codes
    int (*count)() = nullptr;
    void (*itemText)(int index, TextCode* out, int size) = nullptr;
    void (*title)(char* out, int size) = nullptr;
    // Ins and Del, as ListOwner's.
    int (*insert)(int index) = nullptr;
    bool (*remove)(int index) = nullptr;
    // "+" on an existing entry: the new current entry.
    int (*edit)(int index) = nullptr;
    // F2: the question, its help topic and the search (see findInWordList).
    const char* findQuestion = nullptr;
    int findTopic = 0;
    int (*find)(const TextCode* text) = nullptr;
    // Alt-O: the files' extension, the question's help topic, the reader and the notice of the
    // counts with its help topic (see importWordListFile).
    const char* importExt = nullptr;
    int importTopic = 0;
    bool (*import)(const std::string& path, int& added, int& refused) = nullptr;
    const char* importNotice = nullptr;
    int importNoticeTopic = 0;
    // Alt-S: the name offered, the question's help topic and the writer, which reports its own
    // failure (see askExportFileName).
    const char* exportName = nullptr;
    int exportTopic = 0;
    void (*exportTo)(const std::string& path) = nullptr;
    // Enter keeps the list open instead of closing it.
    bool enterKeepsOpen = false;
};

// Runs the editor on the list: one column of 10 rows under the key help "+ 고치기  Ins 추가
// Del 지우기  F2 찾기", starting on entry `current`. Esc closes it.
void runWordListEditor(const WordListDesc& list, int current = 0);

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
