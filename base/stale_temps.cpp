#include "base/stale_temps.h"

#include "base/fd_io.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qel {

StaleTempState g_staleTemps;

namespace {

constexpr const char* kLockName = "qel.run";
// A journal is "copy_XXXXXX.jnl": the absolute paths of its copy's replacement temporaries and
// keepable files, each ended by a zero; a path after kEndedMark says the copy is done with that
// keepable file.
constexpr const char* kJournalPrefix = "copy_";
constexpr const char* kJournalExt = ".jnl";
constexpr const char* kJournalPattern = "copy_*.jnl";
constexpr std::string_view kReplacementExt = ".$$$";
constexpr std::size_t kMaxJournalBytes = 1 << 24;
constexpr char kEndedMark = '-';

bool isOwnRegularFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

void closeQuietly(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool lockFile(int fd, int how) {
    int result;
    while ((result = ::flock(fd, how)) != 0 && errno == EINTR) {
    }
    return result == 0;
}

// Whether the path names a file directly in the directory `dir` (given with its slash).
bool isDirectlyIn(std::string_view path, std::string_view dir) {
    return path.size() > dir.size() && path.starts_with(dir) && path.find('/', dir.size()) == std::string_view::npos;
}

// The replacement temporaries a journal lists, and the keepable files of the directory `dir` it
// lists that its copy was not done with, that are still there as this user's files.
void removeJournalled(const std::string& journal, const std::string& dir) {
    const int fd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    const std::size_t size = ::fstat(fd, &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
    std::string entries(std::min(size, kMaxJournalBytes), '\0');
    const long got = readFd(fd, entries.data(), entries.size());
    ::close(fd);
    entries.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    std::vector<std::string> keepable; // noted and not ended, in the journal's order
    for (std::size_t at = 0; at < entries.size();) {
        const std::size_t end = entries.find('\0', at);
        if (end == std::string::npos)
            break; // an entry cut short by the end of its copy
        std::string path = entries.substr(at, end - at);
        at = end + 1;
        if (path.starts_with(kEndedMark))
            std::erase(keepable, path.substr(1));
        else if (path.size() > kReplacementExt.size() && path.ends_with(kReplacementExt) && isOwnRegularFile(path))
            ::unlink(path.c_str());
        else if (isDirectlyIn(path, dir))
            keepable.push_back(std::move(path));
    }
    for (const std::string& path : keepable)
        if (isOwnRegularFile(path))
            ::unlink(path.c_str());
}

// With no other copy running: every journal of an ended copy is worked off and removed, and the
// files of the directory that match the patterns go.
void removeLeftovers(const std::string& dir, const std::vector<std::string>& patterns) {
    DIR* stream = ::opendir(dir.c_str());
    if (!stream)
        return;
    std::vector<std::string> journals, leftovers;
    while (const dirent* entry = ::readdir(stream)) {
        const char* name = entry->d_name;
        if (::fnmatch(kJournalPattern, name, FNM_PERIOD) == 0) {
            journals.push_back(dir + name);
            continue;
        }
        for (const std::string& pattern : patterns)
            if (::fnmatch(pattern.c_str(), name, FNM_PERIOD) == 0) {
                leftovers.push_back(dir + name);
                break;
            }
    }
    ::closedir(stream);
    for (const std::string& journal : journals) {
        if (journal == g_staleTemps.journal || !isOwnRegularFile(journal))
            continue;
        removeJournalled(journal, dir);
        ::unlink(journal.c_str());
    }
    for (const std::string& path : leftovers)
        if (isOwnRegularFile(path))
            ::unlink(path.c_str());
}

// The path from the current directory when it is relative; empty when that is not known.
std::string absolutePath(std::string_view path) {
    if (path.starts_with('/'))
        return std::string(path);
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd))
        return {};
    return std::string(cwd) + "/" + std::string(path);
}

// Adds an entry to this copy's journal, which its first entry creates.
void appendJournal(std::string entry) {
    StaleTempState& s = g_staleTemps;
    if (s.journalFd < 0) {
        std::string name = s.dir + kJournalPrefix + "XXXXXX" + kJournalExt;
        s.journalFd = ::mkostemps(name.data(), static_cast<int>(std::strlen(kJournalExt)), O_APPEND | O_CLOEXEC);
        if (s.journalFd < 0)
            return;
        s.journal = name;
    }
    entry.push_back('\0');
    writeFd(s.journalFd, entry.data(), entry.size());
}

// The absolute path of a file directly in the temporary directory joined; empty for any other.
std::string pathInTempDir(std::string_view path) {
    const StaleTempState& s = g_staleTemps;
    if (s.lockFd < 0 || path.empty())
        return {};
    std::string absolute = absolutePath(path);
    return isDirectlyIn(absolute, s.dir) ? absolute : std::string();
}

} // namespace

void resetStaleTemps() {
    closeQuietly(g_staleTemps.lockFd);
    closeQuietly(g_staleTemps.journalFd);
    g_staleTemps = StaleTempState{};
}

bool joinRunningCopies(const std::string& dir, const std::vector<std::string>& patterns) {
    if (dir.empty() || g_staleTemps.lockFd >= 0)
        return false;
    const std::string path = dir + kLockName;
    bool alone = false;
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        alone = lockFile(fd, LOCK_EX | LOCK_NB);
        if (!alone && !lockFile(fd, LOCK_SH)) {
            ::close(fd);
            return false;
        }
        // A copy that was alone at its end removed the file it locked: the lock must be on the
        // file the name has now.
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            g_staleTemps.lockFd = fd;
            break;
        }
        ::close(fd);
    }
    g_staleTemps.dir = dir;
    if (alone) {
        removeLeftovers(dir, patterns);
        lockFile(g_staleTemps.lockFd, LOCK_SH);
    }
    return alone;
}

void noteReplacementTemp(std::string_view path) {
    if (g_staleTemps.lockFd < 0 || path.empty())
        return;
    const std::string absolute = absolutePath(path);
    if (absolute.empty() || absolute.starts_with(g_staleTemps.dir))
        return;
    appendJournal(absolute);
}

void noteKeepableTemp(std::string_view path) {
    const std::string absolute = pathInTempDir(path);
    if (!absolute.empty())
        appendJournal(absolute);
}

void endKeepableTemp(std::string_view path) {
    const std::string absolute = pathInTempDir(path);
    if (!absolute.empty() && g_staleTemps.journalFd >= 0)
        appendJournal(kEndedMark + absolute);
}

void leaveRunningCopies(const std::vector<std::string>& patterns) {
    StaleTempState& s = g_staleTemps;
    if (s.journalFd >= 0) {
        closeQuietly(s.journalFd);
        ::unlink(s.journal.c_str());
    }
    s.journal.clear();
    if (s.lockFd < 0)
        return;
    // Giving up the shared lock for an exclusive one that is refused leaves none: the copy is
    // leaving anyway.
    if (lockFile(s.lockFd, LOCK_EX | LOCK_NB)) {
        removeLeftovers(s.dir, patterns);
        ::unlink((s.dir + kLockName).c_str());
    }
    resetStaleTemps();
}

} // namespace qel
