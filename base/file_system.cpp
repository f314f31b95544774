/*
 * Turns a name into a disk path, makes the system call on it and turns errno into the program-wide
 * error code. Most name wrappers run through callOnName, while quiet tests put the earlier code
 * back with an ErrorCodeKeeper. The name, stream, whole-file and copy functions share
 * openRegularDiskFile, so each turns away what is not a regular file. Removing, renaming, copying
 * and making or removing directories raise g_fileSysState.fileListChanged on success. The find
 * pair hands back names already converted for display.
 */
#include "base/file_system.h"

#include "base/errno_map.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/install_dirs.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qel {

FileSysState g_fileSysState;

void resetFileSysState() {
    g_fileSysState = FileSysState{};
}

namespace {

// Normalises, calls, and sets the error code the way every name wrapper does.
template <class Call>
int callOnName(std::string_view name, std::size_t limit, Call call) {
    std::string path;
    // A name that fails here returns before the call, so errno, which may hold something older, is
    // not consulted.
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
    // Only the code is saved and put back; an error file name set meanwhile is not undone.
    ErrorCodeKeeper() : m_code(g_errorState.code) {}
    ~ErrorCodeKeeper() { g_errorState.code = m_code; }
    // A copy would write the saved code back a second time, when its own scope ends.
    ErrorCodeKeeper(const ErrorCodeKeeper&) = delete;
    ErrorCodeKeeper& operator=(const ErrorCodeKeeper&) = delete;

private:
    int m_code;
};

} // namespace

int openFile(std::string_view name, int flags) {
    // The 0666 counts only when `flags` asks for creation, and the umask still takes its bits
    // away.
    return callOnName(name, kLongPathSize, [&](const std::string& path) { return open(path.c_str(), flags, 0666); });
}

int openRegularDiskFile(const std::string& diskPath, int access) {
    // O_NONBLOCK makes the open of a FIFO without a writer return at once; O_NOCTTY keeps a
    // terminal named here from becoming the program's.
    const int fd = open(diskPath.c_str(), (access == O_RDWR ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    // The kind is checked on the open descriptor, not on the name, so the file examined is the one
    // later read even if the name changes hands in between. A directory opens read-only and is
    // turned away here; with O_RDWR its open already fails with -1.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return kNotRegularFile;
    }
    // Reads of a regular file wait for the disk as ever.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int openRegularFile(std::string_view name, int access) {
    std::string path;
    if (!normFilePath(name, path, kLongPathSize))
        return -1;
    const int fd = openRegularDiskFile(path, access);
    // Tested before the general failure: kNotRegularFile is negative too, but errno does not tell
    // its cause.
    if (fd == kNotRegularFile) {
        setErrorFileName(std::string(name).c_str());
        setError(kErrNotRegularFile);
    } else if (fd < 0) {
        setErrFromErrno();
    } else {
        setError(kErrNone);
    }
    return fd;
}

FILE* openRegularFileStream(std::string_view name) {
    // Stands before the open because openRegularFile sets the code on success as well as on
    // failure.
    ErrorCodeKeeper keep;
    const int fd = openRegularFile(name);
    if (fd < 0)
        return nullptr;
    FILE* stream = fdopen(fd, "rb");
    // Without a stream nobody else owns the descriptor; with one, fclose closes it.
    if (!stream)
        close(fd);
    return stream;
}

bool readRegularFile(std::string_view name, std::size_t maxBytes, std::string& out) {
    out.clear();
    const int fd = openRegularFile(name);
    if (fd < 0)
        return false;
    // The size is known before a byte is read; a file that grows meanwhile still stops at the limit.
    bool whole = getFileLength(fd) <= static_cast<int64_t>(maxBytes);
    char piece[16384];
    // Starts at 0 so that a file refused by its size, for which the loop never runs, is not taken
    // for a failed read below.
    long got = 0;
    while (whole && (got = readFd(fd, piece, sizeof piece)) > 0) {
        // Tested before the append, so `out` never grows past maxBytes. With a limit of 20000, a
        // first piece of 16384 fits; a second of 5000 would make 21384 and ends the loop. Exactly
        // maxBytes is still accepted.
        whole = out.size() + static_cast<std::size_t>(got) <= maxBytes;
        if (whole)
            out.append(piece, static_cast<std::size_t>(got));
    }
    // Comes before the close, which may change errno.
    if (got < 0)
        setErrFromErrno();
    close(fd);
    if (!whole) {
        setErrorFileName(std::string(name).c_str());
        setError(kErrFileTooLarge);
    }
    if (!whole || got < 0) {
        out.clear();
        return false;
    }
    setError(kErrNone);
    return true;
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
    // callOnName normalises one name only, so the old one is done first; if it is invalid, nothing
    // is renamed.
    if (!normFilePath(oldName, from, kShortPathSize))
        return -1;
    int result =
        callOnName(newName, kShortPathSize, [&](const std::string& to) { return rename(from.c_str(), to.c_str()); });
    if (result == 0)
        g_fileSysState.fileListChanged = true;
    return result;
}

int makeDir(std::string_view dir) {
    // The path is taken by value because stripDirSlash changes it, while callOnName passes its own
    // string.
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

bool isSameFile(std::string_view a, std::string_view b) {
    struct stat first {};
    struct stat second {};
    // Inode numbers are unique only within one device, so both must agree.
    return statFile(a, first) && statFile(b, second) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool fileExists(std::string_view name) {
    return fileAccessible(name, F_OK);
}

bool fileAccessible(std::string_view name, int mode) {
    // An empty name is answered at once and never reaches normalisation.
    if (name.empty())
        return false;
    ErrorCodeKeeper keep;
    return accessFile(name, mode) == 0;
}

bool requireFile(std::string_view name) {
    if (fileExists(name))
        return true;
    // fileExists has put the earlier code back by now, so this is the one the caller sees.
    setError(kErrFileMissing);
    return false;
}

bool fileExistsInDir(std::string_view name, int dir) {
    return fileExists(installDir(dir) + std::string(name));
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
    // Moving by 0 only asks for the position; on a pipe it fails and the answer is false.
    off_t position = lseek(fd, 0, SEEK_CUR);
    if (position < 0 || fstat(fd, &info) != 0)
        return false;
    return position >= info.st_size;
}

int compareFileTimes(std::string_view a, std::string_view b) {
    struct stat infoA {};
    struct stat infoB {};
    // `a` is tried first, so when neither can be read the result is -1.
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
    // Nanoseconds decide only within the same second: 100 s + 5 ns against 100 s + 9 ns gives -1.
    if (ta.tv_nsec != tb.tv_nsec)
        return ta.tv_nsec > tb.tv_nsec ? 1 : -1;
    return 0;
}

bool copyFile(std::string_view destination, std::string_view source) {
    std::string from;
    std::string to;
    if (!normFilePath(source, from, kLongPathSize) || !normFilePath(destination, to, kLongPathSize))
        return false;
    const int in = openRegularDiskFile(from);
    if (in == kNotRegularFile) {
        setErrorFileName(std::string(source).c_str());
        return setError(kErrNotRegularFile), false;
    }
    if (in < 0) {
        setErrFromErrno();
        return false;
    }
    // The copy replaces the destination only when complete, so neither an existing destination
    // nor the source (when both are one file) is ever cut short.
    const bool copied = replaceFileAtomically(to, [&](int out) {
        // A read failure is recorded while errno is fresh; replaceFileAtomically sets the
        // disk-full code only where none is set, so the cause survives.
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
    // `dir` is joined as it stands, so it must bring its own closing slash. A file that cannot be
    // removed is passed over uncounted and the search goes on.
    for (int found = findFirstFile(base + std::string(pattern), rec, 0); found == 0; found = findNextFile(rec))
        if (removeFile(base + rec.name) == 0)
            ++removed;
    freeFindRec(rec);
    return removed;
}

int findFirstFile(std::string_view pattern, FindRec& rec, unsigned attrMask) {
    std::string path;
    if (!normFilePath(pattern, path, kLongPathSize)) {
        // Leaves an empty record, so the caller does not see an earlier search's results in it.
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

} // namespace qel
