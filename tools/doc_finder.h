// The document finder's engine: its options, the list of found documents and its file
// "finddocd.lst", the walk over a directory tree and the step that tests (or indexes) each file
// it meets. Everything the walk shows or asks goes through FinderHooks, which the finder's
// dialogs fill.
#pragma once

#include "base/dir_scan.h"
#include "base/text_code.h"
#include "tools/quick_finder.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qel {

inline constexpr char kFoundListName[] = "finddocd.lst";
inline constexpr int kFoundPathBytes = 80;  // a path and its NUL
inline constexpr int kFoundTitleBytes = 25; // a title and its NUL
inline constexpr int kFoundEntrySize = 109;
inline constexpr int kFinderDirBytes = 60;
inline constexpr int kFinderTextBytes = 50;
// Directories deeper than this below the start are not entered.
inline constexpr int kFinderMaxDepth = 32;

enum FinderLocation : int { kFinderOneDir = 0, kFinderSubDirs = 1, kFinderAllDirs = 2 };
enum FinderKind : int { kFindByText = 0, kFindBySummary = 1, kFindByName = 2 };
enum FinderMethod : int { kFindNoIndex = 0, kFindWordIndex = 1, kFindCharIndex = 2 };
enum FinderFiles : int { kFinderDocs = 0, kFinderAllFiles = 1 };

struct FinderOptions {
    int location = kFinderOneDir;
    int kind = kFindByText;
    int method = kFindNoIndex;
    bool dateOn = false;
    int files = kFinderDocs;
    uint16_t dateFrom = 0; // DOS date words; 0: never set
    uint16_t dateTo = 0;
    std::string dir; // empty: the current directory
};

// A kind other than text takes the method back to no index; an index method takes the kind to text.
void setFinderKind(FinderOptions& options, int kind);
void setFinderMethod(FinderOptions& options, int method);

struct FoundDoc {
    std::string path;  // may be longer than the list file keeps
    std::string title; // at most 24 bytes
    uint16_t para = 0; // of the hit; 0 when the file was not opened
    uint16_t index = 0;
};

// What the walk asks of the screen; any may be null.
struct FinderHooks {
    std::function<void(int found)> showCount;              // the counter of found documents
    std::function<void(const std::string& path)> showFile; // the file being indexed
    std::function<void(int paragraphs)> showParagraphs;
    std::function<void()> indexStopped; // Esc stopped an index build
    std::function<void()> loadCancelled;
};

struct DocFinderState;

// The finder's options, its list of found documents and the walk that fills it or the word index.
class DocFinder {
public:
    DocFinder();
    ~DocFinder();
    DocFinder(const DocFinder&) = delete;
    DocFinder& operator=(const DocFinder&) = delete;

    // Back to the options and the empty list of a fresh start.
    void reset();

    // What the dialog shows and changes: the options and the found documents.
    FinderOptions& options();
    std::vector<FoundDoc>& found();
    // The text (or name pattern) searched, without its 0.
    const std::vector<TextCode>& findText() const;
    void setFindText(std::vector<TextCode> text);
    // What the walk tells the screen; an empty set when the dialog is done.
    void setHooks(FinderHooks hooks);

    // While the finder's dialog runs, the key-help line leaves the status row alone.
    bool isRunning() const;
    void setRunning(bool running);
    // An index build or tidy: the walk indexes the files it meets instead of searching them.
    void startIndexRun();
    void endIndexRun();
    // The files indexed since startIndexRun.
    int indexedThisRun() const;

    // "finddocd.lst" in the user directory: the found list, or false (the list emptied) when the
    // file is missing or not a list; the list written as 100 entries, paths of 80 bytes or more
    // left out.
    bool loadFoundList();
    bool saveFoundList();

    // Tests one file (searching) or indexes it (building): false stops the walk, the error code
    // telling why (none: the list is full).
    bool addFoundDoc(const std::string& path, const FindEntry& entry);
    // Walks the directory (ending in '/'), and with `recursive` its subdirectories: false when the
    // walk was stopped.
    bool scanDir(const std::string& dir, bool recursive);
    // The walk of the options' location.
    bool scanLocation();

private:
    std::unique_ptr<DocFinderState> m_state;
};

// The one finder of the program: its options and its last list of found documents stay from one
// opening of the dialog to the next.
DocFinder& docFinder();

// The name pattern of a name search: the text with "*" for an empty name part and ".*" for an
// empty extension.
std::string namePatternOf(const std::string& text);

// Whether the text of the ring (or of a text embedded in it) holds the find string of the search
// state; the paragraph number and index of the first hit in the main text (of the holder code for
// an embedded hit).
bool findInDoc(const ParaNode* ring, int& para, int& index);

} // namespace qel
