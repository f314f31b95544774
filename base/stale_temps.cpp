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
// A journal is "copy_XXXXXX.jnl": the paths of its copy's replacement temporaries, each ended
// by a zero.
constexpr const char* kJournalPrefix = "copy_";
constexpr const char* kJournalExt = ".jnl";
constexpr const char* kJournalPattern = "copy_*.jnl";
constexpr std::string_view kReplacementExt = ".$$$";
constexpr std::size_t kMaxJournalBytes = 1 << 24;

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

// The replacement temporaries a journal lists that are still there as this user's files.
void removeJournalled(const std::string& journal) {
    const int fd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    const std::size_t size = ::fstat(fd, &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
    std::string entries(std::min(size, kMaxJournalBytes), '\0');
    const long got = readFd(fd, entries.data(), entries.size());
    ::close(fd);
    entries.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    for (std::size_t at = 0; at < entries.size();) {
        const std::size_t end = entries.find('\0', at);
        if (end == std::string::npos)
            break; // an entry cut short by the end of its copy
        const std::string path = entries.substr(at, end - at);
        at = end + 1;
        if (path.size() > kReplacementExt.size() && path.ends_with(kReplacementExt) && isOwnRegularFile(path))
            ::unlink(path.c_str());
    }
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
        removeJournalled(journal);
        ::unlink(journal.c_str());
    }
    for (const std::string& path : leftovers)
        if (isOwnRegularFile(path))
            ::unlink(path.c_str());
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
    StaleTempState& s = g_staleTemps;
    if (s.lockFd < 0 || path.empty())
        return;
    std::string absolute(path);
    if (absolute.front() != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return;
        absolute = std::string(cwd) + "/" + absolute;
    }
    if (absolute.starts_with(s.dir))
        return;
    if (s.journalFd < 0) {
        std::string name = s.dir + kJournalPrefix + "XXXXXX" + kJournalExt;
        s.journalFd = ::mkostemps(name.data(), static_cast<int>(std::strlen(kJournalExt)), O_APPEND | O_CLOEXEC);
        if (s.journalFd < 0)
            return;
        s.journal = name;
    }
    absolute.push_back('\0');
    writeFd(s.journalFd, absolute.data(), absolute.size());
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
