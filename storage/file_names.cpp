/*
 * Builds, changes and resolves file names, and opens side files by searching for them. The
 * extension and untitled-name rules split a path with splitPath and look at or change its parts,
 * while makeRelPath and makeAbsPath work on the characters themselves. g_fileNameState carries
 * data between calls: the temporary-name counter, the directory that enterFileDir saves for
 * leaveFileDir, and the flag by which readFileDescription remembers that there is no list to read.
 * findAndOpenFile tries a fixed series of places and then prompts in a loop; locateFile wraps it
 * for callers that need just the location.
 */
#include "storage/file_names.h"

#include "base/temp_registry.h"
#include "core/doc_slot.h"

#include "base/byte_text.h"
#include "base/current_dir.h"
#include "base/errno_map.h"
#include "base/error_state.h"
#include "base/file_system.h"
#include "base/file_ui_hooks.h"
#include "base/ini_reader.h"
#include "base/path_parts.h"
#include "storage/doc_writer.h"
#include "storage/file_history.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qel {

FileNameState g_fileNameState;

// Besides restarting the counter and the dialog patterns, this sets descriptionFlag again and
// forgets any directory enterFileDir saved.
void resetFileNameState() {
    g_fileNameState = FileNameState{};
}

namespace {

// Twenty bits, so that the counter fits the five hex digits of the name.
constexpr uint32_t kTempCounterMask = 0xFFFFF;
// The read buffer is one byte larger, for the terminator fgets adds.
constexpr std::size_t kDescriptionLineMax = 511;
// Untitled names run from noname01.qel to noname99.qel.
constexpr int kNonameNumbers = 99;

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Fills the first two "%s" of a question with name and extension; nothing else is interpreted.
std::string fillQuestion(std::string_view format, std::string_view name, std::string_view ext) {
    std::string out;
    int filled = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Inserted text is not scanned again, so a "%s" inside a file name stays as it is. "Find
        // %s%s" with "logo" and ".pcx" gives "Find logo.pcx"; a third "%s" would be copied
        // literally.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && filled < 2) {
            out += filled++ == 0 ? name : ext;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

} // namespace

// The file is created at the normalized path, but the caller gets the name as composed from its
// prefix. With prefix "a", window 0 and counter 0x1f the name is "a_0P0001f.$$$". The empty file
// stays on disk to reserve the name, and removing it is up to the caller.
int makeTempName(std::string_view prefix, std::string& out, const char* ext) {
    std::string extension = ext ? ext : ".$$$";
    int win = g_docWindows.curWin;
    // Keeps the window part to one digit; a number outside 0..9 counts as window 0.
    if (win < 0 || win > 9)
        win = 0;
    // At most one pass over all 2^20 counter values, so a directory where each name is taken ends
    // in EEXIST instead of looping forever.
    for (uint32_t tries = 0; tries <= kTempCounterMask; ++tries) {
        char middle[16];
        std::snprintf(middle, sizeof middle, "_%1.1dP%5.5x", win, g_fileNameState.tempCounter);
        // Advanced before the attempt, so a name that was taken or failed is not the first one
        // tried by the next call.
        g_fileNameState.tempCounter = (g_fileNameState.tempCounter + 1) & kTempCounterMask;
        std::string name = std::string(prefix) + middle + extension;
        std::string path;
        if (!normFilePath(name, path, kLongPathSize))
            return -1;
        const int fd = createNamedTempFile(path);
        if (fd >= 0) {
            close(fd);
            out = name;
            return 0;
        }
        // A name already in use just moves on to the next number; another cause, such as a missing
        // directory, would fail for each number alike.
        if (errno != EEXIST) {
            setErrFromErrno();
            return -1;
        }
    }
    errno = EEXIST;
    setErrFromErrno();
    return -1;
}

// A null requiredOld accepts whatever extension the path has: "a/b.txt" with ".qel" gives
// "a/b.qel".
int changeFileExt(std::string_view path, std::string& out, const char* requiredOld, std::string_view newExt) {
    PathParts parts;
    splitPath(path, parts);
    if (requiredOld && !equalsIgnoreCase(parts.ext, requiredOld)) {
        out = mergePath(parts);
        return 0;
    }
    // The mismatch test above has already returned for other paths, so this one does end in
    // ".frm". Its directory is dropped along with its name.
    if (requiredOld && equalsIgnoreCase(requiredOld, ".frm") && equalsIgnoreCase(newExt, ".qel")) {
        out = "untitiled.qel";
        return 1;
    }
    // An extension that differs in case alone keeps its spelling: "A.QEL" asked for ".qel" stays
    // "A.QEL" and still returns 1.
    if (!equalsIgnoreCase(parts.ext, newExt))
        parts.ext = std::string(newExt);
    out = mergePath(parts);
    return 1;
}

bool hasFileExt(std::string_view name, std::string_view ext) {
    if (name.empty())
        return false;
    std::string_view wanted = ext.substr(0, 4);
    // The sum stands on the left because name.size() - wanted.size() would wrap around for a name
    // shorter than the extension. The match need not be at the end: "a.qel.bak" has ".qel".
    for (std::size_t i = 0; i + wanted.size() <= name.size(); ++i)
        if (equalsIgnoreCase(name.substr(i, wanted.size()), wanted))
            return true;
    return false;
}

// No digits are required, so "noname_old.qel" counts as well; the directory plays no part.
bool isNonameName(std::string_view path) {
    PathParts parts;
    splitPath(path, parts);
    return startsWithIgnoreCase(parts.name, "noname") && equalsIgnoreCase(parts.ext, ".qel");
}

std::string makeNonameName() {
    const std::string other = docWinFileName(1 - g_docWindows.curWin);
    int first = 1;
    if (isNonameName(other)) {
        PathParts parts;
        splitPath(other, parts);
        // Only the last digit is looked at: "noname01" in the other window makes this one start at
        // 2, and so does "noname11".
        if (!parts.name.empty() && parts.name.back() == '1')
            first = 2;
    }
    // The two windows alternate between the first two names; a name that a file, an auto-save
    // copy or a copy waiting to be offered back already has is passed over, so that the new
    // document's copy never takes the place of another's.
    const std::vector<std::string> waiting = autoSavedFileNames();
    std::string preferred;
    for (int step = 0; step < kNonameNumbers; ++step) {
        char base[16];
        // Wraps around so that each number is tried once: starting from 2, step 97 gives 99 and
        // step 98 gives 01.
        std::snprintf(base, sizeof base, "noname%02d.qel", (first - 1 + step) % kNonameNumbers + 1);
        std::string name = base;
        makeFullPath(name);
        if (step == 0)
            preferred = name;
        if (name != other && !fileExists(name) && !fileExists(getAsvName(name)) &&
            std::find(waiting.begin(), waiting.end(), name) == waiting.end())
            return name;
    }
    // With all 99 names refused, the first one tried is returned.
    return preferred;
}

// Each separator left in the base after the common part becomes one "../", so the base must be a
// directory ending in a separator, or a file path. "/a/b/x.qel" against "/a/c/" shares "/a/" and
// becomes "../b/x.qel". The comparison is exact, case included; a size of 0 means no cut.
void makeRelPath(std::string& path, std::string_view base, std::size_t size) {
    std::size_t common = 0;
    while (common < path.size() && common < base.size() && path[common] == base[common])
        ++common;
    // Backs up to a whole directory: "/doc/x" and "/dog/" share "/do", but only "/" is a common
    // directory.
    while (common > 0 && !isSeparator(path[common - 1]))
        --common;
    std::string out;
    for (std::size_t i = common; i < base.size(); ++i)
        if (isSeparator(base[i]))
            out += "../";
    out += path.substr(common);
    if (size > 0 && out.size() > size - 1)
        out.resize(size - 1);
    path = out;
}

// The whole base is taken as a directory, unlike in makeRelPath, so a file name at its end would
// become part of the result. "../d/x.qel" against "/a/b/" starts from "/a/b/", drops "b/" at the
// "..", and ends as "/a/d/x.qel".
void makeAbsPath(std::string& path, std::string_view base, std::size_t size) {
    std::string rest = path;
    std::string built(base);
    if (rest.size() >= 2 && rest[1] == ':' &&
        ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
        // A target on another drive cannot be resolved against this base and is left as stored,
        // without the cut to size.
        if (base.empty() || lowerAscii(base[0]) != lowerAscii(rest[0]))
            return;
        rest.erase(0, 2);
    }
    // A target that starts at the root keeps just the first character of the base: "/etc/x"
    // against "/home/u/" starts from "/".
    if (!rest.empty() && isSeparator(rest[0])) {
        built = base.empty() ? std::string("/") : std::string(base.substr(0, 1));
        rest.erase(0, 1);
    }
    if (!built.empty() && !isSeparator(built.back()))
        built += '/';

    std::size_t at = 0;
    while (at < rest.size()) {
        std::size_t end = rest.find_first_of("/\\", at);
        bool hasSeparator = end != std::string::npos;
        std::string component = rest.substr(at, hasSeparator ? end - at : std::string::npos);
        at = hasSeparator ? end + 1 : rest.size();
        if (component.empty() || component == ".")
            continue;
        if (component == "..") {
            // Drop the last directory built, never the first character of the base.
            std::size_t cut = built.size() > 1 ? built.find_last_of("/\\", built.size() - 2) : std::string::npos;
            built.resize(cut == std::string::npos ? std::min<std::size_t>(built.size(), 1)
                                                  : std::max<std::size_t>(cut + 1, 1));
            continue;
        }
        built += component;
        if (hasSeparator)
            built += rest[end];
    }
    if (size > 0 && built.size() > size - 1)
        built.resize(size - 1);
    path = built;
}

namespace {
std::string dirOf(std::string_view path, std::string_view defaultPath) {
    PathParts parts;
    splitPath(path, parts);
    if (parts.dir.empty()) {
        PathParts fallback;
        splitPath(defaultPath, fallback);
        return fallback.dir;
    }
    return parts.dir;
}
} // namespace

bool enterFileDir(std::string_view path, std::string_view defaultPath) {
    std::string chosen = dirOf(path, defaultPath);
    // There is a single save slot, so a second enterFileDir before leaveFileDir would lose the
    // first directory.
    getCurDir("", g_fileNameState.savedDir);
    // With no directory in either path, the current one is set again.
    return setCurDir("", chosen.empty() ? g_fileNameState.savedDir : chosen);
}

void leaveFileDir(std::string_view path, std::string& defaultPath) {
    // The directory just used becomes the default for the next dialog; when the path has none, the
    // default is reduced to its own directory.
    defaultPath = dirOf(path, defaultPath);
    if (!g_fileNameState.savedDir.empty())
        setCurDir("", g_fileNameState.savedDir);
}

bool readFileDescription(std::string_view path, std::string& out) {
    out.clear();
    if (!g_fileNameState.descriptionFlag)
        return false;
    PathParts parts;
    splitPath(path, parts);
    FILE* file = openRegularFileStream(mergePath("", parts.dir, "descript", ".ion"));
    // A list larger than any text list file the program reads is damaged at once: it is not read,
    // and the directory's files are listed without descriptions.
    if (file && getFileLength(::fileno(file)) > static_cast<int64_t>(kIniFileMaxBytes)) {
        std::fclose(file);
        file = nullptr;
    }
    if (!file) {
        // Spares the remaining files of the directory another attempt to open the list. The flag
        // must be set again before a directory that may have a list is shown.
        g_fileNameState.descriptionFlag = false;
        return false;
    }
    std::string key = parts.name + parts.ext;
    adjustFileName(key);

    char line[kDescriptionLineMax + 1];
    // A line over 511 bytes arrives in pieces, and each further piece is parsed as a line of its
    // own.
    while (std::fgets(line, sizeof line, file)) {
        std::string_view text(line);
        std::size_t end = text.find_first_of("\n\r\x04");
        if (end != std::string_view::npos)
            text = text.substr(0, end);
        std::size_t blank = text.find(' ');
        if (blank == std::string_view::npos)
            continue;
        // The first entry for the name wins, even one with an empty description, which makes the
        // result false. The line "a.qel My notes" gives "My notes" for "a.qel".
        if (text.substr(0, blank) == key) {
            out = std::string(text.substr(blank + 1));
            break;
        }
    }
    std::fclose(file);
    return !out.empty();
}

// Only the name and extension of the incoming path are used; its directory is ignored. On success
// the caller owns the descriptor. On failure path is unchanged, but dir may already hold the last
// directory typed.
int findAndOpenFile(std::string& dir, std::string& path, std::string_view questionFormat, int helpTopic) {
    PathParts wanted;
    splitPath(path, wanted);
    std::string name = wanted.name;
    std::string ext = wanted.ext;
    for (int attempt = 0;; ++attempt) {
        std::string place;
        if (attempt == 0) {
            PathParts doc;
            splitPath(docWinFileName(g_docWindows.curWin), doc);
            place = doc.drive + doc.dir;
        } else if (attempt == 1) {
            place = g_curDirState.curDriveStr + g_curDirState.curDirStr;
        } else if (attempt == 2) {
            place = dir;
        } else {
            PathParts offered;
            splitPath(dir, offered);
            std::string answer = offered.drive + offered.dir;
            // Attempts from the fourth on come here, so the prompt repeats until a file opens, the
            // user gives up, or the name turns out to be no regular file.
            if (!promptDirHook(fillQuestion(questionFormat, name, ext), answer, helpTopic))
                return -1;
            struct stat info {};
            // An answer that names an existing file stands for the directory it is in.
            if (statFile(answer, info) && S_ISREG(info.st_mode)) {
                PathParts typed;
                splitPath(answer, typed);
                answer = typed.drive + typed.dir;
            }
            addSlash(answer);
            // Kept even if the file is not there, so that the next prompt offers what was typed
            // last.
            dir = answer;
            place = answer;
        }
        std::string candidate = mergePath("", place, name, ext);
        if (!fileExists(candidate)) {
            lowerFileName(name);
            lowerFileName(ext);
            candidate = mergePath("", place, name, ext);
        }
        // Set before the open, so that an error reported for it names the path tried.
        setErrorFileName(candidate.c_str());
        const int fd = openRegularFile(candidate);
        if (fd >= 0) {
            path = candidate;
            dir = place;
            return fd;
        }
        // Something under the name that is no file ends the search with its error.
        if (fd == kNotRegularFile)
            return -1;
        // A failed open is no error of the search as a whole; its code is cleared before the next
        // place is tried.
        setError(kErrNone);
    }
}

bool locateFile(std::string& dir, std::string& path, std::string_view questionFormat, int helpTopic) {
    int fd = findAndOpenFile(dir, path, questionFormat, helpTopic);
    if (fd >= 0)
        close(fd);
    // Cleared on failure too, so false does not tell a user who gave up from a name that is no
    // regular file.
    setError(kErrNone);
    return fd >= 0;
}

} // namespace qel
