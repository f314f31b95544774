#include "base/file_system.h"

#include "base/byte_text.h"
#include "base/errno_map.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/file_ui_hooks.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/path_parts.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qel {

using namespace literals;

FileSysState g_fileSysState;

void resetFileSysState() {
    g_fileSysState = FileSysState{};
}

namespace {

// The longest component the file system takes.
constexpr std::size_t kComponentMax = NAME_MAX;

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

unsigned byteAt(std::string_view text, std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

// Second byte of a two-byte character inside a file name. Johab trail bytes include '\\', which
// is then part of the character, as splitPath reads it.
bool isNamePartner(unsigned byte) {
    return byte > 0x20 && byte != ':' && byte != '.' && byte != '/';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

bool failName() {
    setError(kErrBadFileName);
    return false;
}

// Normalises, calls, and sets the error code the way every name wrapper does.
template <class Call>
int callOnName(std::string_view name, std::size_t limit, Call call) {
    std::string path;
    if (!normFilePath(name, path, limit))
        return -1;
    int result = call(path);
    if (result < 0)
        setErrFromErrno();
    else
        setError(kErrNone);
    return result;
}

// Restores the error code when the scope ends.
class ErrorCodeKeeper {
public:
    ErrorCodeKeeper() : m_code(g_errorState.code) {}
    ~ErrorCodeKeeper() { g_errorState.code = m_code; }
    ErrorCodeKeeper(const ErrorCodeKeeper&) = delete;
    ErrorCodeKeeper& operator=(const ErrorCodeKeeper&) = delete;

private:
    int m_code;
};

// Cuts a Johab byte text to at most `limit` bytes without splitting a two-byte character.
void cutText(std::string& text, std::size_t limit) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t step = (static_cast<unsigned char>(text[i]) & 0x80) && i + 1 < text.size() ? 2 : 1;
        if (i + step > limit)
            break;
        i += step;
    }
    text.resize(i);
}

} // namespace

bool normFilePath(std::string_view name, std::string& out, std::size_t limit) {
    out.clear();
    std::string work(trimBlanks(name));
    expandTilde(work);

    const uint8_t mode = g_fileSysState.hangulNameMode;
    const auto diskCode = static_cast<DiskNameCode>(g_fileSysState.diskNameCode);
    std::string disk;
    std::size_t componentLength = 0;
    for (std::size_t i = 0; i < work.size(); ++i) {
        unsigned c = byteAt(work, i);
        if (mode != kHangulNamesOff && (c & 0x80)) {
            unsigned partner = byteAt(work, i + 1);
            if (!isNamePartner(partner))
                continue; // a lone lead byte is dropped
            disk.clear();
            if (!appendDiskNameChar(c, partner, diskCode, disk))
                return failName();
            componentLength += disk.size();
            if (componentLength > kComponentMax)
                return failName();
            if (mode == kHangulNamesConvert)
                out += disk;
            else
                out.append(work, i, 2);
            ++i;
            continue;
        }
        if (c < 0x20)
            return failName();
        if (c == '/' || c == ':' || c == '\\') {
            componentLength = 0;
            out += static_cast<char>(c);
            continue;
        }
        if (componentLength + 1 > kComponentMax)
            return failName();
        out += static_cast<char>(c);
        ++componentLength;
    }
    if (out.size() >= limit)
        return failName();
    return true;
}

void convFileNameForShow(std::string& name) {
    if (g_fileSysState.hangulNameMode != kHangulNamesConvert)
        return;
    name = diskNameToJohab(name, static_cast<DiskNameCode>(g_fileSysState.diskNameCode));
}

int openFile(std::string_view name, int flags) {
    return callOnName(name, kLongPathSize, [&](const std::string& path) { return open(path.c_str(), flags, 0666); });
}

FILE* openFileStream(std::string_view name, const char* mode) {
    std::string path;
    if (!normFilePath(name, path, kLongPathSize))
        return nullptr;
    return std::fopen(path.c_str(), mode);
}

int createFile(std::string_view name) {
    return callOnName(name, kLongPathSize, [](const std::string& path) { return creat(path.c_str(), 0666); });
}

int accessFile(std::string_view name, int mode) {
    return callOnName(name, kShortPathSize, [&](const std::string& path) { return access(path.c_str(), mode); });
}

int removeFile(std::string_view name) {
    int result = callOnName(name, kShortPathSize, [](const std::string& path) { return unlink(path.c_str()); });
    if (result == 0)
        g_fileSysState.fileListChanged = true;
    return result;
}

int renameFile(std::string_view oldName, std::string_view newName) {
    std::string from;
    if (!normFilePath(oldName, from, kShortPathSize))
        return -1;
    int result =
        callOnName(newName, kShortPathSize, [&](const std::string& to) { return rename(from.c_str(), to.c_str()); });
    if (result == 0)
        g_fileSysState.fileListChanged = true;
    return result;
}

int makeDir(std::string_view dir) {
    int result = callOnName(dir, kShortPathSize, [](std::string path) {
        stripDirSlash(path);
        return mkdir(path.c_str(), 0755);
    });
    if (result == 0)
        g_fileSysState.fileListChanged = true;
    return result;
}

int removeDir(std::string_view dir) {
    int result = callOnName(dir, kShortPathSize, [](std::string path) {
        stripDirSlash(path);
        return rmdir(path.c_str());
    });
    if (result == 0)
        g_fileSysState.fileListChanged = true;
    return result;
}

int changeDir(std::string_view dir) {
    return callOnName(dir, kShortPathSize, [](std::string path) {
        stripDirSlash(path);
        return chdir(path.c_str());
    });
}

bool statFile(std::string_view name, struct stat& info) {
    std::string path;
    if (!normFilePath(name, path, kLongPathSize))
        return false;
    return stat(path.c_str(), &info) == 0;
}

std::size_t stripDirSlash(std::string& path) {
    std::size_t n = path.size();
    if (n > 1 && path[n - 1] == '/' && path[n - 2] != ':')
        path.pop_back();
    return path.size();
}

bool fileExists(std::string_view name) {
    return fileAccessible(name, F_OK);
}

bool fileAccessible(std::string_view name, int mode) {
    if (name.empty())
        return false;
    ErrorCodeKeeper keep;
    return accessFile(name, mode) == 0;
}

bool requireFile(std::string_view name) {
    if (fileExists(name))
        return true;
    setError(kErrFileMissing);
    return false;
}

bool fileExistsInDir(std::string_view name, int dir) {
    return fileExists(installDir(dir) + std::string(name));
}

int askFileQuestion(std::string_view path, std::string_view question, int defaultItem) {
    constexpr std::size_t kQuestionLineMax = 79;
    // A name too long for the line gives up its end, never the question.
    std::string name = getFileNameExt(path, true);
    const std::size_t room = kQuestionLineMax > question.size() ? kQuestionLineMax - question.size() : 0;
    if (name.size() > room) {
        cutText(name, room >= 3 ? room - 3 : 0);
        name += "...";
    }
    std::string line = name + std::string(question);
    cutText(line, kQuestionLineMax);
    return askYesNoHook(line, defaultItem);
}

int createNewFile(std::string_view name) {
    const int fd = callOnName(name, kLongPathSize, [](const std::string& path) {
        return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    });
    if (fd >= 0)
        g_fileSysState.fileListChanged = true;
    else if (g_errorState.code == EEXIST)
        setError(kErrFileExists);
    else if (g_errorState.code == kErrFileMissing)
        setError(kErrNoSuchDir); // only a missing directory keeps a new file from being made
    return fd;
}

int createFileReplacing(std::string_view name) {
    struct stat info {};
    std::string path;
    if (normFilePath(name, path, kLongPathSize) && lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) &&
        removeFile(name) != 0)
        return -1;
    return createNewFile(name);
}

int createFileAsk(std::string_view name) {
    const int kept = g_errorState.code;
    const int fd = createNewFile(name);
    if (fd >= 0 || g_errorState.code != kErrFileExists)
        return fd;
    if (askFileQuestion(name, " 파일을 덮어쓸까요?"_jh, 1) != 0) {
        g_errorState.code = kept;
        return -1;
    }
    return createFileReplacing(name);
}

std::string getFileNameExt(std::string_view path, bool withDrive) {
    PathParts parts;
    splitPath(path, parts);
    return (withDrive ? parts.drive : std::string()) + parts.name + parts.ext;
}

bool getCwdForShow(std::string& out) {
    std::vector<char> buffer(PATH_MAX);
    if (!getcwd(buffer.data(), buffer.size())) {
        out.clear();
        return false;
    }
    out = buffer.data();
    convFileNameForShow(out);
    return true;
}

int64_t getFileLength(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return 0;
    return info.st_size;
}

bool isFdAtEof(int fd) {
    struct stat info {};
    off_t position = lseek(fd, 0, SEEK_CUR);
    if (position < 0 || fstat(fd, &info) != 0)
        return false;
    return position >= info.st_size;
}

int compareFileTimes(std::string_view a, std::string_view b) {
    struct stat infoA {};
    struct stat infoB {};
    if (!statFile(a, infoA)) {
        setError(kErrNone);
        return -1;
    }
    if (!statFile(b, infoB)) {
        setError(kErrNone);
        return 1;
    }
    const timespec& ta = infoA.st_mtim;
    const timespec& tb = infoB.st_mtim;
    if (ta.tv_sec != tb.tv_sec)
        return ta.tv_sec > tb.tv_sec ? 1 : -1;
    if (ta.tv_nsec != tb.tv_nsec)
        return ta.tv_nsec > tb.tv_nsec ? 1 : -1;
    return 0;
}

bool copyFile(std::string_view destination, std::string_view source) {
    std::string from;
    std::string to;
    if (!normFilePath(source, from, kLongPathSize) || !normFilePath(destination, to, kLongPathSize))
        return false;
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        setErrFromErrno();
        return false;
    }
    // The copy replaces the destination only when complete, so neither an existing destination
    // nor the source (when both are one file) is ever cut short.
    const bool copied = replaceFileAtomically(to, [&](int out) {
        const FdCopy copy = copyFd(in, out);
        if (copy == FdCopy::ReadFailed)
            setErrFromErrno();
        return copy == FdCopy::Done;
    });
    close(in);
    if (!copied)
        return false;
    setError(kErrNone);
    g_fileSysState.fileListChanged = true;
    return true;
}

int removeMatchingFiles(std::string_view dir, std::string_view pattern) {
    std::string base(dir);
    FindRec rec;
    int removed = 0;
    for (int found = findFirstFile(base + std::string(pattern), rec, 0); found == 0; found = findNextFile(rec))
        if (removeFile(base + rec.name) == 0)
            ++removed;
    freeFindRec(rec);
    return removed;
}

int findFirstFile(std::string_view pattern, FindRec& rec, unsigned attrMask) {
    std::string path;
    if (!normFilePath(pattern, path, kLongPathSize)) {
        rec = FindRec{};
        return -1;
    }
    if (scanDirFirst(path, attrMask, rec) != 0)
        return -1;
    convFileNameForShow(rec.name);
    return 0;
}

int findNextFile(FindRec& rec) {
    if (scanDirNext(rec) != 0)
        return -1;
    convFileNameForShow(rec.name);
    return 0;
}

namespace {
template <class ChangeCase>
void changeFileNameCase(std::string& name, ChangeCase change) {
    if (g_fileSysState.hangulNameMode == kHangulNamesOff) {
        change(name);
        return;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (static_cast<unsigned char>(name[i]) & 0x80) {
            ++i; // the second byte of a two-byte character
            continue;
        }
        std::string one(1, name[i]);
        name[i] = change(one)[0];
    }
}
} // namespace

void lowerFileName(std::string& name) {
    changeFileNameCase(name, [](std::string& text) -> std::string& { return lowerStr(text); });
}

void upperFileName(std::string& name) {
    changeFileNameCase(name, [](std::string& text) -> std::string& { return upperStr(text); });
}

std::string getHomeDirOnDisk() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

std::string getHomeDir() {
    std::string home = getHomeDirOnDisk();
    convFileNameForShow(home);
    return home;
}

bool expandTilde(std::string& path) {
    if (path.empty() || path[0] != '~')
        return false;
    std::size_t slash = path.find('/');
    std::string user = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    if (user.empty()) {
        std::string home = getHomeDir();
        if (home.empty())
            return false;
        std::string rest = slash == std::string::npos ? std::string() : path.substr(slash + 1);
        path = home + "/" + rest;
        return true;
    }
    std::string diskUser;
    if (!normFilePath(user, diskUser))
        return false;
    const passwd* entry = getpwnam(diskUser.c_str());
    if (!entry || !entry->pw_dir)
        return false;
    std::string home = entry->pw_dir;
    convFileNameForShow(home);
    path = home + (slash == std::string::npos ? std::string() : path.substr(slash));
    return true;
}

bool abbrevHomeDir(std::string& path) {
    std::string home = getHomeDir();
    if (home.empty())
        return false;
    if (path == home) {
        path = "~/";
        return true;
    }
    if (path.size() > home.size() && path.compare(0, home.size(), home) == 0 && path[home.size()] == '/') {
        path = "~" + path.substr(home.size());
        return true;
    }
    return false;
}

void adjustFileName(std::string&) {}

std::string& addSlash(std::string& path) {
    if (!path.empty() && !isSeparator(path.back()))
        path += '/';
    return path;
}

void stripSlash(std::string& path) {
    if (!path.empty() && isSeparator(path.back()))
        path.pop_back();
}

namespace {

std::string trimField(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text);
}

// Fields the directory and open kinds take at once, before any lookup.
bool acceptAtOnce(std::string& field) {
    std::size_t n = field.size();
    if (field == "/" || field == "\\")
        return true;
    if (n >= 2 && field[0] == '~' && isSeparator(field[1])) {
        addSlash(field);
        expandTilde(field);
        addSlash(field);
        return true;
    }
    if (n >= 2 && field[0] >= 'A' && field[0] <= 'Z' && field[1] == ':' &&
        (n == 2 || (n == 3 && isSeparator(field[2]))))
        return true;
    if (field == ".." || (n == 3 && field[0] == '.' && field[1] == '.' && isSeparator(field[2]))) {
        addSlash(field);
        return true;
    }
    return false;
}

// An extension typed alone after a separator ("dir/.qel") stands for every name with it; the
// components "." and ".." are directories, not extensions.
std::string widenBareExtensions(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        out += field[i];
        if (!isSeparator(field[i]) || i + 1 >= field.size() || field[i + 1] != '.')
            continue;
        std::size_t end = field.find_first_of("/\\", i + 1);
        std::string_view component =
            std::string_view(field).substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        if (component != "." && component != "..")
            out += '*';
    }
    return out;
}

bool canCreateInUserDir(const std::string& working) {
    PathParts parts;
    splitPath(working, parts);
    std::string candidate = installDir(kDirUser) + parts.name + parts.ext;
    if (fileExists(candidate))
        return true;
    bool listChanged = g_fileSysState.fileListChanged;
    int fd = createFile(candidate);
    if (fd >= 0) {
        close(fd);
        removeFile(candidate);
    }
    g_fileSysState.fileListChanged = listChanged;
    return fd >= 0;
}

} // namespace

bool checkPathInput(std::string& field, int kind) {
    ErrorCodeKeeper keep;
    field = trimField(field);
    if (field.empty())
        return true;
    const bool openOrDir = kind == kPathInputOpen || kind == kPathInputDir;
    if (openOrDir && acceptAtOnce(field))
        return true;

    if (g_fileSysState.hangulNameMode != kHangulNamesOff) {
        uint8_t mode = g_fileSysState.hangulNameMode;
        g_fileSysState.hangulNameMode = kHangulNamesValidate;
        std::string normalised;
        bool ok = normFilePath(field, normalised);
        g_fileSysState.hangulNameMode = mode;
        if (!ok)
            return false;
        field = normalised;
    }

    if (kind == kPathInputDir) {
        addSlash(field);
    } else if (kind == kPathInputOpen) {
        bool hasSeparator = field.find_first_of("/\\") != std::string::npos;
        if (field[0] == '.' && !hasSeparator && field != "." && field != "..")
            field = "*" + field;
        else
            field = widenBareExtensions(field);
    }
    std::string working = field;
    if (openOrDir && working.size() > 1 && isSeparator(working.back()))
        working.pop_back();
    if (kind == kPathInputOpen)
        for (char& c : working)
            if (c == '*' || c == '?')
                c = '_';

    struct stat info {};
    bool found = statFile(working, info);
    bool isDir = found && S_ISDIR(info.st_mode);
    switch (kind) {
    case kPathInputWrite:
        if (found)
            return !isDir;
        break;
    case kPathInputOpen: {
        if (found) {
            if (isDir)
                addSlash(field);
            return true;
        }
        std::size_t lastSep = working.find_last_of("/\\");
        if (lastSep == std::string::npos)
            break;
        std::string dir = working.substr(0, lastSep + 1);
        if (dir.size() > 2) {
            dir.pop_back();
            struct stat dirInfo {};
            if (!statFile(dir, dirInfo))
                return false;
        }
        break;
    }
    case kPathInputDir:
        return found;
    default:
        return true;
    }
    return canCreateInUserDir(working);
}

} // namespace qel
