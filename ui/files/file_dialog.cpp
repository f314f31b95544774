/*
 * Lists the files and directories matching a pattern, lets the user walk the tree and pick or type
 * a name, and carries out delete, rename, copy and title edits on the listed rows. readFileListing
 * fills g_fileDlg with fixed-width text rows and a parallel array of full names, sortFileRows
 * reorders both together, and runFileDlg shows them and acts on the key that closed the list.
 * selectDocFile and selectFileByExt are thin entries to runFileDlg that differ in where the
 * pattern is kept. The listed-file actions reach the menu engine through installFileDlgHooks and
 * find their file from a row index and the pattern last read, so an index is valid only until the
 * next read or sort.
 */
#include "ui/files/file_dialog.h"

#include "base/byte_text.h"
#include "base/current_dir.h"
#include "base/error_state.h"
#include "base/file_system.h"
#include "base/file_ui_hooks.h"
#include "base/johab_literal.h"
#include "base/path_parts.h"
#include "core/bridge/help_topic_ids.h"
#include "core/doc_slot.h"
#include "storage/config.h"
#include "storage/doc_summary.h"
#include "storage/file_names.h"
#include "ui/files/choice_menu.h"
#include "ui/files/doc_info_dialogs.h"
#include "ui/files/file_manager.h"
#include "ui/files/quick_jump.h"
#include "ui/menus/menu_engine.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/popup_box.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qel {

using namespace literals;

// Outlives each run of the dialog, so opening it again on the same pattern shows the old rows,
// cursor and scroll position without reading the disk.
FileDlgState g_fileDlg;

namespace {

constexpr int kListRows = 15;
constexpr int kRowsGrowth = 128;
constexpr int kRowsExtra = 4;
// The list engine counts items in 16 bits.
constexpr int kRowsMax = 32767;
// A file row is text in fixed columns: name in 0-11, size in 12-16, a blank, date and time in
// 18-31, a blank, title from 33. fileRowText writes this layout and sortKey cuts it apart again,
// so the format string and these numbers must change together.
constexpr std::size_t kNameColumn = 12;
constexpr std::size_t kSizeColumn = 12;
constexpr std::size_t kSizeWidth = 5;
constexpr std::size_t kDateColumn = 18;
constexpr std::size_t kDateWidth = 14;
constexpr std::size_t kTitleColumn = 33;
constexpr std::size_t kTitleBytes = 23;
// The slash and 32 name bytes put a directory's description at column 33, where a file row has its
// title, so descriptionColumn would serve both kinds.
constexpr std::size_t kDirNameWidth = 32;
constexpr std::size_t kDirDescriptionBytes = 24;
// One column of 56 cells with titles and four of 14 without them give the list the same total
// width.
constexpr int kTitledItemCells = 56;
constexpr int kNameItemCells = 14;
constexpr int kNameEntryCells = 60;
constexpr int kTargetCells = 50;
constexpr int kTitleCells = 23;
constexpr std::size_t kFieldBufferSize = 256;
// The largest number the five size digits can hold; a wider one would push the date and title out
// of their columns.
constexpr int kMaxSizeShown = 99999;
constexpr const char* kParentRow = "/..";

// Files with these extensions have their title read by readFileTitle; other names go to
// readFileDescription.
const char* const kTitledExts[] = {".qel", ".frm", ".asv", ".bak", ".sty", ".stb", ".qem", ".qtb"};

// Rows lie end to end with no terminator between them, so a reader must stop at kFileRowSize. The
// pointer goes stale when ensureRowCapacity or sortFileRows replaces the buffer.
char* rowAt(int index) {
    return g_fileDlg.rows.data() + kFileRowSize * static_cast<std::size_t>(index);
}

// A file name cannot contain a slash, so the first byte alone tells the two kinds of row apart.
bool isDirRow(const char* row) {
    return row[0] == '/';
}

// The byte after the dots must be a blank or zero, or a directory whose name merely begins with
// two dots would pass for the parent.
bool isParentRow(const char* row) {
    return std::strncmp(row, kParentRow, 3) == 0 && (row[3] == ' ' || row[3] == 0);
}

// Makes room for needed rows in all three parallel arrays, or returns false and changes nothing
// when that passes kRowsMax.
bool ensureRowCapacity(int needed) {
    FileDlgState& s = g_fileDlg;
    if (needed <= s.rowCapacity)
        return true;
    if (needed > kRowsMax)
        return false;
    // Later growth rounds up to a multiple of 128 and adds 4: needing 300 rows gives 384 + 4 =
    // 388. Near the limit the sum is cut to 32767.
    const int capacity = s.rowCapacity == 0
                             ? std::max(kFileRowsFirst, needed)
                             : std::min(kRowsMax, (needed + kRowsGrowth - 1) / kRowsGrowth * kRowsGrowth + kRowsExtra);
    // The one byte beyond the last row stays zero, so a read running off the final row meets a
    // terminator.
    s.rows.resize(kFileRowSize * static_cast<std::size_t>(capacity) + 1, 0);
    s.fullNames.resize(static_cast<std::size_t>(capacity));
    s.tags.resize(static_cast<std::size_t>(capacity), ' ');
    s.rowCapacity = capacity;
    return true;
}

// Adds one row, or returns false with the list unchanged when it is full. The text is cut or
// padded with blanks to the row size, which is why the uncut name is kept beside it for building
// paths.
bool appendRow(const std::string& text, const std::string& fullName) {
    FileDlgState& s = g_fileDlg;
    if (!ensureRowCapacity(s.rowCount + 1))
        return false;
    // Taken only after the capacity check, since growing may move the buffer.
    char* row = rowAt(s.rowCount);
    std::memset(row, ' ', kFileRowSize);
    std::memcpy(row, text.data(), std::min(text.size(), kFileRowSize));
    s.fullNames[static_cast<std::size_t>(s.rowCount)] = fullName;
    ++s.rowCount;
    return true;
}

std::string dirRowText(const std::string& name, const std::string& description) {
    std::string shown = cutBytes(name, kDirNameWidth);
    shown.resize(kDirNameWidth, ' ');
    return "/" + shown + cutBytes(description, kDirDescriptionBytes - 1);
}

bool hasTitledExt(const std::string& name) {
    PathParts parts;
    splitPath(name, parts);
    for (const char* ext : kTitledExts)
        if (strcasecmp(parts.ext.c_str(), ext) == 0)
            return true;
    return false;
}

// Builds a file's row in the column layout above. Without titles the text ends after the time and
// appendRow pads the rest.
std::string fileRowText(const FindRec& rec, const std::string& dir, bool withTitles) {
    std::string shown = cutBytes(rec.name, kNameColumn);
    // Rounds up to whole kilobytes: 1 byte and 1024 bytes both show 1, 1025 bytes show 2, and an
    // empty file shows 0.
    const long kilobytes = std::min<long>(kMaxSizeShown, static_cast<long>((rec.size + 1023) / 1024));
    const int date = rec.date;
    const int time = rec.time;
    char text[96];
    // The date packs years since 1980 above bit 9, the month in four bits and the day in five;
    // 23143 is 45, 3 and 7, shown as 25/03/07. The time packs the hour above bit 11 and the minute
    // in the six bits from bit 5.
    std::snprintf(text, sizeof text, "%-12s%5ld %02d/%02d/%02d %02d:%02d ", shown.c_str(), kilobytes,
                  (1980 + (date >> 9)) % 100, (date >> 5) & 0x0F, date & 0x1F, (time >> 11) & 0x1F, (time >> 5) & 0x3F);
    std::string row = text;
    if (withTitles) {
        std::string title;
        if (hasTitledExt(rec.name)) {
            // The error code is put back after the read, so one document with an unreadable title
            // does not leave an error behind for the whole listing.
            const int kept = saveErrState();
            readFileTitle(dir + rec.name, title);
            g_errorState.code = kept;
        } else {
            readFileDescription(dir + rec.name, title);
        }
        row += cutBytes(title, kTitleBytes);
    }
    return row;
}

// Adds the rows of the files matching the pattern; false when the rows are full.
bool addFileRows(const std::string& pattern, const std::string& dir, bool withTitles) {
    FindRec rec;
    // Both ways out restore this code, so whatever the search leaves when it runs out of matches
    // is not taken for a failure.
    const int kept = saveErrState();
    for (int found = findFirstFile(pattern, rec, kAttrFile); found == 0; found = findNextFile(rec))
        if (!appendRow(fileRowText(rec, dir, withTitles), rec.name))
            return g_errorState.code = kept, false;
    g_errorState.code = kept;
    return true;
}

std::string descriptionColumn(const char* row) {
    return std::string(row + kTitleColumn, kFileRowSize - kTitleColumn);
}

// The part of a row the order compares; directory rows compare as a single byte.
std::string sortKey(const char* row, int order) {
    // The single byte keeps directories behind the files in each order. 0xFF is high for the
    // ascending orders; size and date are reversed by fileRowBefore, so there the low 0x01 ends up
    // last.
    const bool dir = isDirRow(row);
    switch (order) {
    case kSortByDescription:
        return dir ? std::string(1, '\xFF') : descriptionColumn(row);
    case kSortByExtension: {
        if (dir)
            return std::string(1, '\xFF');
        // The key starts at the row's first dot and has at most four bytes, so "A.QEL" compares as
        // ".QEL". A row with no dot compares whole.
        const char* dot = static_cast<const char*>(std::memchr(row, '.', kFileRowSize));
        return dot ? std::string(dot, std::min<std::size_t>(4, kFileRowSize - static_cast<std::size_t>(dot - row)))
                   : std::string(row, kFileRowSize);
    }
    case kSortBySize:
        // The size is right-aligned with blanks, and a blank is below any digit, so "   12"
        // compares below "  345" as text.
        return dir ? std::string(1, '\x01') : std::string(row + kSizeColumn, kSizeWidth);
    case kSortByDate:
        return dir ? std::string(1, '\x01') : std::string(row + kDateColumn, kDateWidth);
    default:
        return dir ? std::string(1, '\xFF') : std::string(row, kFileRowSize);
    }
}

std::string dirOfPattern(const std::string& pattern) {
    PathParts parts;
    splitPath(pattern, parts);
    return parts.dir;
}

// Uses the pattern the rows were read with, not the name being edited, so the path belongs to the
// directory on show. The caller must have checked the index, as refusedRow does.
std::string listedPath(int index) {
    return dirOfPattern(g_fileDlg.listedPattern) + g_fileDlg.fullNames[static_cast<std::size_t>(index)];
}

// Guards the file actions: an index outside the list, a directory, and any row beginning with '['
// are turned away.
bool refusedRow(int index) {
    const char* row = rowAt(index);
    return index < 0 || index >= g_fileDlg.rowCount || row[0] == '/' || row[0] == '[';
}

// A path that cannot be examined counts as no directory.
bool isDirectory(const std::string& path) {
    struct stat info {};
    return statFile(path, info) && S_ISDIR(info.st_mode);
}

// The answer of a rename or copy prompt with the source's missing parts; empty when the answer
// does nothing (Esc, nothing typed, or the source itself).
std::string askTarget(const char* prompt, int helpTopic, const std::string& remembered, const std::string& source) {
    PathParts from;
    splitPath(source, from);
    std::string proposal = source;
    // The last target's directory is offered with this source's name: after a move to /b/x.qel,
    // the source /a/y.qel is proposed as /b/y.qel.
    if (!remembered.empty()) {
        PathParts target;
        splitPath(remembered, target);
        proposal = mergePath(target.drive, target.dir, from.name, from.ext);
    }
    std::string answer = proposal;
    if (promptFileName(prompt, kEditFileOpen, kTargetCells, answer, 0, 0, helpTopic) == 27 ||
        answer.find_first_not_of(' ') == std::string::npos)
        return {};
    PathParts parts;
    // What was left out comes from the source, not from the proposal: for /a/y.qel, typing "new"
    // gives /a/new.qel and typing "/b/" gives /b/y.qel.
    const int flags = splitPathRaw(answer, parts);
    if (!(flags & kPathName))
        parts.name = from.name;
    if (!(flags & kPathExt))
        parts.ext = from.ext;
    if (parts.dir.empty())
        parts.dir = from.dir;
    const std::string target = mergePath(parts);
    // Only the spelling is compared here; the callers deal with a different spelling of the same
    // file.
    return target == source ? std::string() : target;
}

// Works on copies of the current drive and directory, so dir is untouched when the jump is given
// up. Only the directory is handed back.
bool quickJumpForEditor(std::string& dir) {
    std::string drive = g_curDirState.curDriveStr;
    std::string current = g_curDirState.curDirStr;
    if (!runQuickJumpDlg(drive, current, nullptr))
        return false;
    dir = current;
    return true;
}

} // namespace

// Puts the hooks back to their defaults along with the rows, so installFileDlgHooks has to run
// after it, not before.
void resetFileDlg() {
    g_fileDlg = FileDlgState{};
}

// Connects both directions: the menu engine calls the file actions on a list row, and the line
// editor gets the quick jump and the file manager. runFileDlg itself reaches the manager through
// that same editor hook.
void installFileDlgHooks() {
    FileListActions actions;
    actions.deleteFile = deleteListedFile;
    actions.renameFile = renameListedFile;
    actions.copyFile = copyListedFile;
    actions.editTitle = editListedFileTitle;
    g_menuState.fileActions = actions;
    g_lineEditor.hooks.runQuickJumpDlg = quickJumpForEditor;
    g_fileDlg.hooks.showSummaryDlg = showSummaryDlg;
    g_lineEditor.hooks.runFileManager = chooseDirInFileManager;
}

// Compares text with runs of digits taken as numbers, so "file2" comes before "file10". Returns
// -1, 0 or 1 and looks at no more than limit bytes of either text. Zero does not mean identical:
// "a01" and "a1" are equal here.
int natCompare(std::string_view a, std::string_view b, std::size_t limit) {
    const std::size_t n = std::min(a.size(), limit);
    const std::size_t m = std::min(b.size(), limit);
    std::size_t i = 0;
    std::size_t j = 0;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < n && j < m) {
        if (digit(a[i]) && digit(b[j])) {
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < n && digit(a[endA]))
                ++endA;
            while (endB < m && digit(b[endB]))
                ++endB;
            // Leading zeros do not make a number larger.
            std::size_t startA = i;
            std::size_t startB = j;
            // Stops one short of the end, so a run of zeros keeps a single digit and still counts
            // as 0.
            while (startA + 1 < endA && a[startA] == '0')
                ++startA;
            while (startB + 1 < endB && b[startB] == '0')
                ++startB;
            const std::size_t lengthA = endA - startA;
            const std::size_t lengthB = endB - startB;
            // With leading zeros gone, the longer run is the larger number. No run is converted to
            // an integer, so its length cannot overflow anything.
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            const int order = a.substr(startA, lengthA).compare(b.substr(startB, lengthB));
            if (order != 0)
                return order < 0 ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        // Compared as unsigned, so two-byte characters and the 0xFF directory key sort above
        // ASCII.
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[j]);
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // One text is used up: the one with bytes left is the larger.
    if (i < n)
        return 1;
    if (j < m)
        return -1;
    return 0;
}

// Copies the row's text up to the first blank, zero or the row's end. A directory's name keeps its
// leading slash, and the result is true for it.
bool rowName(const char* row, std::string& out) {
    const char* end = row;
    while (end < row + kFileRowSize && *end && *end != ' ')
        ++end;
    out.assign(row, end);
    return row[0] == '/';
}

// A path has to be shorter than size to stay whole: for size 56, 55 bytes fit and 56 do not.
// Otherwise the directory is dropped, and what remains is not cut further.
std::string shortenPath(std::string_view path, std::size_t size) {
    if (path.size() < size)
        return std::string(path);
    PathParts parts;
    splitPath(path, parts);
    return parts.drive + parts.name + parts.ext;
}

bool fileRowBefore(const char* a, const char* b, int order) {
    const bool parentA = isParentRow(a);
    const bool parentB = isParentRow(b);
    // The parent row leads in every order. Two parent rows give false both ways, as
    // std::stable_sort needs from its comparison.
    if (parentA || parentB)
        return parentA && !parentB;
    const std::string keyA = sortKey(a, order);
    const std::string keyB = sortKey(b, order);
    int result = natCompare(keyA, keyB, kFileRowSize);
    // Larger sizes and dates come first. Only the key's result is turned round; ties below still
    // go by the whole row in ascending order, which also orders the directories by name.
    if (order == kSortBySize || order == kSortByDate)
        result = -result;
    if (result == 0)
        result = natCompare(std::string_view(a, kFileRowSize), std::string_view(b, kFileRowSize), kFileRowSize);
    return result < 0;
}

// Sorts indexes rather than the rows, which are slices of one buffer, then copies rows and names
// in that order so that both arrays still agree at each index.
void sortFileRows(int order) {
    FileDlgState& s = g_fileDlg;
    std::vector<int> indexes(static_cast<std::size_t>(s.rowCount));
    std::iota(indexes.begin(), indexes.end(), 0);
    std::stable_sort(indexes.begin(), indexes.end(),
                     [order](int x, int y) { return fileRowBefore(rowAt(x), rowAt(y), order); });
    // Built at full capacity and not at rowCount, since ensureRowCapacity trusts rowCapacity and
    // would not enlarge a shortened buffer.
    std::vector<char> rows(s.rows.size(), 0);
    std::vector<std::string> names(s.fullNames.size());
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        std::memcpy(rows.data() + i * kFileRowSize, rowAt(indexes[i]), kFileRowSize);
        names[i] = std::move(s.fullNames[static_cast<std::size_t>(indexes[i])]);
    }
    s.rows = std::move(rows);
    s.fullNames = std::move(names);
    // Tags belong to positions, which now hold other files, so they are cleared.
    std::fill(s.tags.begin(), s.tags.end(), ' ');
}

// Replaces the list with the parent row, the directories and the matching files, then sorts it. A
// list that fills up is still a success: what fitted is shown and the help line says so.
bool readFileListing(const std::string& pattern, bool withTitles) {
    FileDlgState& s = g_fileDlg;
    if (!ensureRowCapacity(kFileRowsFirst))
        return false;
    s.rowCount = 0;
    s.listedPattern = pattern;
    // Lets runFileDlg see that rows read without titles must be read again once titles are
    // switched on.
    s.titlesRead = withTitles;
    g_fileNameState.descriptionFlag = true;
    PathParts parts;
    splitPath(pattern, parts);
    const std::string dir = parts.dir;
    bool complete = true;
    // The root has no parent, so only there can the list come out empty.
    if (dir != "/")
        complete = appendRow(kParentRow, "..");

    FindRec rec;
    const int kept = saveErrState();
    // Directories are searched with "*", whatever the pattern, so that the user can always walk
    // on. Names starting with a dot are skipped, which also drops the "." and ".." entries.
    for (int found = findFirstFile(dir + "*", rec, kAttrDir); complete && found == 0; found = findNextFile(rec)) {
        if (!(rec.attrib & kAttrDir) || rec.name.empty() || rec.name[0] == '.')
            continue;
        std::string description;
        readFileDescription(dir + rec.name, description);
        complete = appendRow(dirRowText(rec.name, description), rec.name);
    }
    g_errorState.code = kept;
    if (complete)
        complete = addFileRows(pattern, dir, withTitles);
    if (complete && strcasecmp(parts.ext.c_str(), ".qel") == 0)
        complete = addFileRows(mergePath(parts.drive, parts.dir, parts.name, ".frm"), dir, withTitles);

    if (!complete)
        s.helpLine = "파일이 많아서 일부만 보여줍니다."_jh;
    else if (s.rowCount == 0)
        s.helpLine = "해당 파일이 없습니다."_jh;
    else
        s.helpLine = "     @O 이름  ~F10 경로  @Q 빨리가기        "_jh;
    sortFileRows(g_config.get(cfg::kFileSortOrder));
    return true;
}

// Each turn of the outer loop completes name; one with a wildcard opens the list, any other is the
// answer. On return name holds the full choice and pattern the wildcard to start from next time.
int runFileDlg(int x, int y, const char* prompt, std::string& name, std::string& pattern, bool treeFirst,
               int helpTopic) {
    FileDlgState& s = g_fileDlg;
    if (!g_curDirState.curDirStr.empty())
        setCurDir(g_curDirState.curDriveStr, g_curDirState.curDirStr);
    // A failure to get the current directory waits here until the list has been shown once; -1
    // means none.
    int pendingError = -1;
    bool typed = false;
    bool runTreeFirst = treeFirst;

    for (;;) {
        // Step 2: the name field made whole.
        PathParts parts;
        int flags = splitPath(name, parts);
        if ((flags & kPathName) && !(flags & (kPathExt | kPathWildcard)) && isDirectory(mergePath(parts))) {
            name = mergePath(parts) + "/";
            flags = splitPath(name, parts);
        }
        if (parts.dir.empty() || (parts.dir[0] != '/' && parts.dir[0] != '~')) {
            std::string current;
            if (!fetchCurDir(parts.drive, current)) {
                current = "/";
                pendingError = g_errorState.code;
            }
            parts.dir = current + parts.dir;
        }
        if (!(flags & kPathName))
            parts.name = "*";
        if (!(flags & kPathExt))
            parts.ext = g_fileNameState.dlgDefaultExt;
        name = mergePath(parts);
        const bool wildcard = name.find_first_of("*?") != std::string::npos;

        if (wildcard) {
            pattern = name;
            // The old rows serve again only if the pattern is the same and no file change was
            // signalled.
            bool reread = g_fileSysState.fileListChanged || name != s.listedPattern;
            g_fileSysState.fileListChanged = false;
            std::string leftDir;
            bool nameEntry = false;
            while (!nameEntry) {
                // The preset key sends a tree-first run straight to the file manager case without
                // reading or showing a list.
                int result = kMenuShiftF10;
                if (!runTreeFirst) {
                    const bool titles = g_config.get(cfg::kShowFileTitles) != 0;
                    // Switching titles off needs no new read, since the names are in the same
                    // rows; switching them on does if the last read left titles out.
                    if (reread || (titles && !s.titlesRead)) {
                        if (!readFileListing(name, titles))
                            return kFileDlgCancelled;
                        reread = false;
                        s.current = 0;
                        s.scrollRow = 0;
                        // After a step up, the cursor goes to the directory just left; leftDir is
                        // empty in other cases and the loop does not run.
                        for (int i = 0; i < s.rowCount && !leftDir.empty(); ++i)
                            if (isDirRow(rowAt(i)) && s.fullNames[static_cast<std::size_t>(i)] == leftDir)
                                s.current = static_cast<int16_t>(i);
                        leftDir.clear();
                    }
                    // desc keeps bare pointers, so this string must live until runListDlg returns.
                    const std::string title = shortenPath(name, kTitledItemCells);
                    GridDlgDesc desc;
                    desc.title = title.c_str();
                    desc.helpLine = s.helpLine.c_str();
                    desc.items = s.rows.data();
                    desc.current = s.current;
                    desc.columns = titles ? 1 : 4;
                    desc.rows = kListRows;
                    desc.x = static_cast<int16_t>(x / 8);
                    desc.y = static_cast<int16_t>(y);
                    desc.itemWidth = titles ? kTitledItemCells : kNameItemCells;
                    // Without titles an item shows its row's name and none of the size after it.
                    desc.textCells = titles ? 0 : static_cast<int32_t>(kNameColumn);
                    desc.stride = static_cast<int32_t>(kFileRowSize);
                    desc.last = static_cast<int16_t>(s.rowCount - 1);
                    desc.flags = kMenuFileList | kMenuFindMoves | kMenuOwnBox;
                    desc.helpTopic = help_topic::kFileDialog;
                    desc.scrollRow = s.scrollRow;
                    result = runListDlg(desc);
                    s.current = desc.current;
                    s.scrollRow = desc.scrollRow;
                    if (pendingError >= 0) {
                        g_errorState.code = pendingError;
                        pendingError = -1;
                    }
                }
                // Remembered because giving up the opening tree cancels the whole dialog, while
                // giving up a later one returns to the list.
                const bool managerFirst = runTreeFirst;
                runTreeFirst = false;
                PathParts listed;
                splitPath(name, listed);
                if (result >= 0) {
                    const std::string chosen = s.fullNames[static_cast<std::size_t>(result)];
                    if (!isDirRow(rowAt(result))) {
                        name = listed.dir + chosen;
                        // Leaves the list loop with nameEntry false and so reaches step 9. The
                        // breaks inside the switch below only go round the list loop again.
                        break;
                    }
                    std::string dir = listed.dir;
                    if (isParentRow(rowAt(result))) {
                        // From /a/b/ this gives leftDir "b" and the directory /a/; from /a/ it
                        // gives "a" and the root.
                        stripSlash(dir);
                        const std::size_t cut = dir.find_last_of('/');
                        leftDir = dir.substr(cut + 1);
                        dir = cut == std::string::npos || cut == 0 ? "/" : dir.substr(0, cut + 1);
                    } else {
                        dir += chosen + "/";
                    }
                    if (setCurDir(listed.drive, dir))
                        name = mergePath(listed.drive, dir, listed.name, listed.ext);
                    else
                        leftDir.clear();
                    // Also set when the directory could not be entered: name is then unchanged and
                    // the same directory is read again.
                    reread = true;
                    continue;
                }
                switch (result) {
                case kMenuEsc:
                    g_fileSysState.fileListChanged = false;
                    return kFileDlgCancelled;
                case kMenuTab:
                    g_config.set(cfg::kShowFileTitles, g_config.get(cfg::kShowFileTitles) ? 0 : 1);
                    break;
                case kMenuShiftTab: {
                    const int order =
                        runChoiceMenu("소트"_jh, {"이름순"_jh, "설명순"_jh, "확장자"_jh, "크기순"_jh, "날짜순"_jh},
                                      g_config.get(cfg::kFileSortOrder), help_topic::kFileSort);
                    if (order >= 0) {
                        g_config.set(cfg::kFileSortOrder, static_cast<uint8_t>(order));
                        // The rows in memory are enough for a new order, so the disk is not read.
                        sortFileRows(order);
                    }
                    break;
                }
                case kMenuInsert:
                case kMenuCopied:
                case kMenuTitleEdited:
                case kMenuDeleted:
                    reread = true;
                    break;
                case kMenuAltO: {
                    std::string typedName = name;
                    if (promptFileName(prompt, kEditFileOpen, kNameEntryCells, typedName, 0, 0, helpTopic) != 27) {
                        name = typedName;
                        typed = true;
                        // Ends the list loop and restarts the outer one, so a typed name is
                        // completed like the first; a typed wildcard or directory opens a new
                        // list.
                        nameEntry = true;
                    }
                    break;
                }
                case kMenuAltQ: {
                    std::string drive = g_curDirState.curDriveStr;
                    std::string dir = listed.dir;
                    std::string ext = listed.ext;
                    if (runQuickJumpDlg(drive, dir, &ext)) {
                        name = mergePath(drive, dir, listed.name, ext);
                        reread = true;
                    }
                    break;
                }
                case kMenuShiftF10: {
                    std::string dir = listed.dir;
                    const auto manager = g_lineEditor.hooks.runFileManager;
                    if (!manager || !manager(dir)) {
                        if (managerFirst)
                            return kFileDlgCancelled;
                        break;
                    }
                    addDirSlash(dir);
                    // With the two tree-only topics the program's current directory stays as it
                    // was; only the name moves to the chosen one.
                    if (helpTopic != help_topic::kTreeOnlyA && helpTopic != help_topic::kTreeOnlyB)
                        setCurDir(listed.drive, dir);
                    name = mergePath(listed.drive, dir, listed.name, listed.ext);
                    reread = true;
                    break;
                }
                default:
                    break;
                }
            }
            if (nameEntry)
                continue;
        }

        // Step 9: a name was chosen or typed.
        const int result = fileAccessible(name, R_OK) ? kFileDlgExisting : kFileDlgNewName;
        if (result == kFileDlgExisting && typed) {
            PathParts chosen;
            PathParts remembered;
            splitPath(name, chosen);
            splitPath(pattern, remembered);
            pattern = mergePath(chosen.drive, chosen.dir, remembered.name, remembered.ext);
        }
        g_fileSysState.fileListChanged = false;
        return result;
    }
}

// Works directly on the stored document pattern, so the directory chosen now is where the next
// call starts. A null initialName lists that pattern, and a first byte of 26 drops its directory
// first; other text, even an empty one, is the starting name.
int selectDocFile(const char* prompt, const char* initialName, std::string& out, int helpTopic) {
    std::string& pattern = g_fileNameState.docPattern;
    if (initialName && initialName[0] != 26) {
        out = initialName;
    } else {
        if (initialName) {
            PathParts parts;
            splitPath(pattern, parts);
            pattern = parts.name + parts.ext;
        }
        out = pattern;
        makePathInCurDir(pattern);
    }
    return runFileDlg(0, 0, prompt, out, pattern, false, helpTopic);
}

// Runs on a local pattern, so the stored document pattern is untouched. Returns 27 when cancelled
// and 13 for an existing or a new name alike.
int selectFileByExt(const char* prompt, const char* ext, int helpTopic, std::string& name) {
    g_fileNameState.dlgDefaultExt = ext;
    if (name.empty())
        name = std::string("*") + ext;
    std::string pattern = name;
    const int result = runFileDlg(0, 0, prompt, name, pattern, false, helpTopic);
    // Names typed in later dialogs are completed with this extension, so it must not keep the
    // value set for this run.
    g_fileNameState.dlgDefaultExt = ".qel";
    return result == kFileDlgCancelled ? 27 : 13;
}

bool deleteListedFile(MenuDesc&, int index) {
    if (refusedRow(index))
        return false;
    const std::string path = listedPath(index);
    if (askFileQuestion(path, " 파일을 지울까요?"_jh, 1) != 0)
        return false;
    return removeFile(path) == 0;
}

bool renameListedFile(MenuDesc&, int index) {
    if (refusedRow(index))
        return false;
    FileDlgState& s = g_fileDlg;
    const std::string source = listedPath(index);
    const std::string target =
        askTarget("파일이름 바꾸기, 파일 옮기기"_jh, help_topic::kFileRename, s.renameTarget, source);
    if (target.empty())
        return false;
    // An existing target is refused outright, without the overwrite question that copying asks.
    if (fileExists(target))
        return setError(kErrFileExists), false;
    if (renameFile(source, target) != 0) {
        if (g_errorState.code == EACCES)
            setError(kErrFileExists);
        return false;
    }
    // Remembered only after success, so a failed try does not change the next proposal.
    s.renameTarget = target;
    return true;
}

bool copyListedFile(MenuDesc&, int index) {
    if (refusedRow(index))
        return false;
    FileDlgState& s = g_fileDlg;
    const std::string source = listedPath(index);
    const std::string target = askTarget("파일 복사하기"_jh, -1, s.copyTarget, source);
    if (target.empty())
        return false;
    // Copying a file onto itself by another spelling of its name would empty it.
    if (isSameFile(source, target))
        return setError(kErrFileExists), false;
    if (fileExists(target) && askFileQuestion(target, " 파일을 덮어쓸까요?"_jh, 1) != 0)
        return false;
    if (!copyFile(target, source)) {
        if (g_errorState.code == EACCES)
            setError(kErrFileExists);
        return false;
    }
    s.copyTarget = target;
    // True only if the copy landed in the listed directory, where the list has to show it; a good
    // copy to another directory returns false.
    return isSameFile(dirOfPattern(target), dirOfPattern(source));
}

bool editListedFileTitle(MenuDesc&, int index) {
    if (refusedRow(index))
        return false;
    const std::string path = listedPath(index);
    DocSummary summary;
    std::string title;
    // A document brings its whole summary; for another file only the title is read, and one
    // without a readable title cannot be edited.
    const bool isDoc = readDocSummary(path, summary, title);
    if (!isDoc && !readFileTitle(path, title))
        return false;
    const FileDlgHooks& hooks = g_fileDlg.hooks;
    if (isDoc && hooks.showSummaryDlg) {
        if (hooks.showSummaryDlg(path.c_str(), summary, title) == 27)
            return false;
    } else {
        char prompt[kFieldBufferSize];
        std::snprintf(prompt, sizeof prompt, "%s  제목"_jh, getFileNameExt(path, false).c_str());
        std::array<char, kFieldBufferSize> buffer{};
        // The title is cut to the prompt's 23 cells first, so confirming a longer one stores the
        // cut text.
        std::snprintf(buffer.data(), buffer.size(), "%s", cutBytes(title, kTitleCells).c_str());
        if (promptInput(prompt, kEditBytes, kTitleCells, buffer.data(), 0, 0, help_topic::kFileRename) == 27)
            return false;
        title = buffer.data();
        // The prompt changes only the title, so the summary's own title line is brought into step
        // before both are written.
        if (isDoc)
            setSummaryTitle(summary, title);
    }
    const bool written = isDoc ? writeFileSummary(path, summary, title) : writeFileTitle(title, path);
    return isDoc ? written : true;
}

} // namespace qel
