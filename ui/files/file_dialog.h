// The file-selection dialog of every open, save-as and insert command: the listing of one
// directory (directories and the files matching a pattern, with size, date and title), its five
// sort orders, moving between directories, and deleting, renaming, copying and retitling the
// listed files; with the row helpers it sorts and reads by.
#pragma once

#include "core/bridge/help_topic_ids.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

struct DocSummary;
struct MenuDesc;

inline constexpr std::size_t kFileRowSize = 56;
inline constexpr int kFileRowsFirst = 132;

enum FileSortOrder : int {
    kSortByName = 0,
    kSortByDescription = 1,
    kSortByExtension = 2,
    kSortBySize = 3,
    kSortByDate = 4,
};

enum FileDlgResult : int { kFileDlgCancelled = 0, kFileDlgExisting = 1, kFileDlgNewName = 2 };

// The document summary dialog, which the summary module provides: runs it on a summary and its
// 24-byte title (bytes); the ending key (27: cancelled). Unset: a title is asked instead.
struct FileDlgHooks {
    int (*showSummaryDlg)(const char* boxTitle, DocSummary& summary, std::string& title) = nullptr;
};

struct FileDlgState {
    // The rows as the list shows them, kFileRowSize bytes each and one terminator after the last,
    // and the full name of each file or directory row (a name may be longer than its column).
    std::vector<char> rows;
    std::vector<std::string> fullNames;
    std::vector<char> tags;
    int rowCount = 0;
    int rowCapacity = 0;
    std::string listedPattern; // the pattern of the last listing; empty: none yet
    bool titlesRead = false;   // the last listing read titles
    std::string helpLine;      // what the last listing found, shown under the list
    std::string renameTarget;  // remembered targets of rename/move and copy
    std::string copyTarget;
    int16_t current = 0; // kept between runs like the rows
    int16_t scrollRow = 0;
    FileDlgHooks hooks;
};

// One per program: the file dialog keeps its listing and targets from one opening to the next.
extern FileDlgState g_fileDlg;
void resetFileDlg();
// Gives the list engine the file actions and the line editor the quick-jump list.
void installFileDlgHooks();

// Runs the dialog at (x, y) (0, 0 centres it): `name` is the field's start and the chosen name,
// `pattern` the remembered pattern. Returns FileDlgResult.
int runFileDlg(int x, int y, const char* prompt, std::string& name, std::string& pattern, bool treeFirst,
               int helpTopic);
// The open-document dialog over the remembered document pattern.
int selectDocFile(const char* prompt, const char* initialName, std::string& out,
                  int helpTopic = help_topic::kDocFileDialog);
// A dialog for one kind of file; 13 when a name was chosen, 27 when cancelled.
int selectFileByExt(const char* prompt, const char* ext, int helpTopic, std::string& name);

// Reads the listing of the pattern's directory into the rows, sorted. False when the rows could
// not be allocated.
bool readFileListing(const std::string& pattern, bool withTitles);
// The sort of the rows (FileSortOrder) and the comparison behind it.
void sortFileRows(int order);
bool fileRowBefore(const char* a, const char* b, int order);

// Compares texts as unsigned bytes over at most `limit` characters, runs of digits at the same
// place as numbers; -1, 0 or 1.
int natCompare(std::string_view a, std::string_view b, std::size_t limit);
// A row up to its first blank; true for a directory row.
bool rowName(const char* row, std::string& out);
// The path when it is shorter than `size`, else just its name and extension.
std::string shortenPath(std::string_view path, std::size_t size);

// The list actions on a row of the dialog's list (the list engine calls them); each answers
// whether the listing must be read again.
bool deleteListedFile(MenuDesc& list, int index);
bool renameListedFile(MenuDesc& list, int index);
bool copyListedFile(MenuDesc& list, int index);
bool editListedFileTitle(MenuDesc& list, int index);

} // namespace qel
