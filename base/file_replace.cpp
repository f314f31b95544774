#include "base/file_replace.h"

#include "base/errno_map.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "base/johab_literal.h"
#include "base/path_text.h"
#include "base/stale_temps.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qel {

using namespace literals;

namespace {

constexpr const char* kReplacementExt = ".$$$";
constexpr mode_t kPermissionBits = 0777;
// Links followed one after another before the chain counts as a loop (the system's own limit).
constexpr int kMaxLinks = 40;

// The error code from errno where it names the cause, else the disk-full code.
void failFromErrno() {
    setErrFromErrno();
    if (g_errorState.code == kErrNone)
        setError(kErrDiskFull);
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

int openExclusive(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// A temporary a crashed save left: a plain file of this user, not a link or anyone else's file.
bool isOwnRegularFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

// The new file's permissions: those of the file it stands for, whose group it takes too where the
// user may give it (else nobody of its own group gains access); 0666 less the umask for a new one.
bool givePermissions(int fd, const std::string& permissionsOf, int fixedMode) {
    if (fixedMode != kKeepPermissions)
        return ::fchmod(fd, static_cast<mode_t>(fixedMode) & kPermissionBits) == 0;
    struct stat model {};
    if (::stat(permissionsOf.c_str(), &model) != 0 || !S_ISREG(model.st_mode))
        return ::fchmod(fd, 0666 & ~currentUmask()) == 0;
    mode_t mode = model.st_mode & kPermissionBits;
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        return false;
    if (made.st_gid != model.st_gid && ::fchown(fd, static_cast<uid_t>(-1), model.st_gid) != 0)
        mode &= ~static_cast<mode_t>(S_IRWXG);
    return ::fchmod(fd, mode) == 0;
}

// In a shared directory (its sticky bit lets each user replace or move only their own entries) a
// name held by another user's file or link cannot be replaced: says which, naming it, in place of
// the bare "not permitted". False when the name is this user's or gone.
bool explainForeignEntry(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || info.st_uid == ::geteuid())
        return false;
    setCustomError(S_ISLNK(info.st_mode) ? "다른 사용자의 링크가 그 이름에 있어 바꿀 수 없습니다."_jh
                                         : "다른 사용자의 파일이라 바꿀 수 없습니다."_jh);
    std::string shown = path;
    convFileNameForShow(shown);
    setErrorDetail("(" + shown + ")");
    return true;
}

// A failed rename or removal of `path` (and, for a rename, of `other`): what stands in the way
// when the system refused it, else the error from errno.
void failOnEntries(const std::string& path, const std::string& other = {}) {
    if (errno == EPERM && (explainForeignEntry(path) || (!other.empty() && explainForeignEntry(other)))) {
        errno = 0;
        return;
    }
    failFromErrno();
}

// In a directory everybody may write to that has the sticky bit (the /tmp kind) a link may have
// been planted to turn a save onto another file: only the user's own link there is followed.
bool mayFollowLink(const std::string& link, const struct stat& info) {
    if (info.st_uid == ::geteuid())
        return true;
    const std::size_t slash = link.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : link.substr(0, slash);
    struct stat dirInfo {};
    if (::stat(dir.c_str(), &dirInfo) != 0)
        return false;
    return !((dirInfo.st_mode & S_ISVTX) && (dirInfo.st_mode & S_IWOTH));
}

// The text of a symbolic link; false with errno set when it cannot be read.
bool readLink(const std::string& link, std::string& text) {
    std::string buffer(PATH_MAX, '\0');
    const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (n < 0)
        return false;
    if (n == 0 || static_cast<std::size_t>(n) >= buffer.size()) {
        errno = n == 0 ? ENOENT : ENAMETOOLONG;
        return false;
    }
    text.assign(buffer.data(), static_cast<std::size_t>(n));
    return true;
}

bool renamePath(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    failOnEntries(to, from);
    return false;
}

} // namespace

std::string replacementNameOf(std::string_view target) {
    const std::size_t slash = target.find_last_of('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = target.find_last_of('.');
    const std::size_t stemEnd = dot != std::string_view::npos && dot > nameStart ? dot : target.size();
    std::string temp = std::string(target.substr(0, stemEnd)) + kReplacementExt;
    return temp == target ? temp + kReplacementExt : temp;
}

bool findReplacementPlace(const std::string& target, ReplacementPlace& place) {
    std::string file = target;
    for (int links = 0;; ++links) {
        struct stat info {};
        // What is not a link (or not there) is the file; so is a link the user may not follow.
        if (::lstat(file.c_str(), &info) != 0 || !S_ISLNK(info.st_mode) || !mayFollowLink(file, info))
            break;
        std::string named;
        if (links == kMaxLinks || !readLink(file, named)) {
            if (links == kMaxLinks)
                errno = ELOOP;
            std::string shown = target;
            convFileNameForShow(shown);
            failFromErrno();
            setErrorDetail("(" + shown + ")");
            return false;
        }
        file = named.front() == '/' ? named : file.substr(0, file.find_last_of('/') + 1) + named;
    }
    place.temp = replacementNameOf(file);
    place.file = std::move(file);
    return true;
}

int createReplacement(const std::string& temp, const std::string& permissionsOf, int fixedMode) {
    // Listed until the run ends, and before the file exists: a copy killed between making the file
    // and listing it would leave a name no journal holds. (A name stands there already only as a
    // file this very function removes as its own.)
    noteReplacementTemp(temp);
    int fd = openExclusive(temp);
    if (fd < 0 && errno == EEXIST && isOwnRegularFile(temp) && ::unlink(temp.c_str()) == 0)
        fd = openExclusive(temp);
    if (fd < 0) {
        // EEXIST: what stands there is not ours to remove. ELOOP: a link, as O_NOFOLLOW reports it.
        if (errno == EEXIST || errno == ELOOP) {
            errno = 0;
            setError(kErrFileExists);
        } else if (errno == ENOENT || errno == ENOTDIR) {
            // The directory the file goes into is missing: it is named, not whatever file the
            // error state named last.
            errno = 0;
            setError(kErrNoSuchDir);
            std::string dir = temp.substr(0, temp.find_last_of('/') + 1);
            convFileNameForShow(dir);
            setErrorDetail("(" + dir + ")");
        } else {
            failFromErrno();
        }
        return -1;
    }
    if (!givePermissions(fd, permissionsOf, fixedMode)) {
        failFromErrno();
        ::close(fd);
        ::unlink(temp.c_str());
        return -1;
    }
    g_fileSysState.fileListChanged = true;
    return fd;
}

bool syncReplacement(int fd) {
    return syncFd(fd) || errno == EINVAL || errno == ENOTSUP;
}

bool finishReplacement(int fd) {
    return closeReplacement(fd, true);
}

bool closeReplacement(int fd, bool sync) {
    const bool synced = !sync || syncReplacement(fd);
    const bool closed = closeFd(fd);
    if (synced && closed)
        return true;
    // Bytes that never reached the disk: whatever errno says, the save ran out of room for them.
    errno = 0;
    if (g_errorState.code == kErrNone)
        setError(kErrDiskFull);
    return false;
}

bool commitReplacement(const std::string& temp, const std::string& target, const std::string& backup) {
    bool movedOld = false;
    bool ok = true;
    struct stat info {};
    if (!backup.empty() && backup != target && ::lstat(target.c_str(), &info) == 0) {
        if (backup != temp && ::unlink(backup.c_str()) != 0 && errno != ENOENT) {
            failOnEntries(backup);
            ok = false;
        }
        ok = ok && renamePath(target, backup);
        movedOld = ok;
    }
    // Renaming over the old file replaces it in one step: there is never a moment without it.
    ok = ok && renamePath(temp, target);
    if (!ok) {
        if (movedOld)
            ::rename(backup.c_str(), target.c_str());
        discardReplacement(temp);
        return false;
    }
    g_fileSysState.fileListChanged = true;
    return true;
}

void discardReplacement(const std::string& temp) {
    const int cause = errno;
    ::unlink(temp.c_str());
    errno = cause;
    g_fileSysState.fileListChanged = true;
}

bool replaceFileAtomically(const std::string& target, const std::function<bool(int fd)>& writer, int fixedMode) {
    ReplacementPlace place;
    if (!findReplacementPlace(target, place))
        return false;
    const int fd = createReplacement(place.temp, place.file, fixedMode);
    if (fd < 0)
        return false;
    const bool written = writer(fd);
    const bool finished = finishReplacement(fd);
    if (!written || !finished) {
        if (g_errorState.code == kErrNone)
            setError(kErrDiskFull);
        discardReplacement(place.temp);
        return false;
    }
    return commitReplacement(place.temp, place.file);
}

} // namespace qel
