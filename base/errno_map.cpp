#include "base/errno_map.h"

#include "base/error_state.h"

#include <cerrno>

namespace qel {

namespace {

struct ErrnoCode {
    int number;
    int32_t code;
};

// Every errno value a file call (open, read, write, sync, close, rename, unlink, mkdir, stat,
// readlink, exec of a helper) can return, with the code whose text says its cause.
constexpr ErrnoCode kErrnoCodes[] = {
    // The message table's own numbers, whose texts say the cause.
    {EPERM, 1},
    {ENXIO, 6},
    {E2BIG, 7},
    {EAGAIN, 11},
    {EACCES, 13},
    {EBUSY, 16},
    {ENOTDIR, 20},
    {EISDIR, 21},
    {EMFILE, 24},
    {ETXTBSY, 26},
    {EFBIG, 27},
    {ENOSPC, 28},
    {ESPIPE, 29},
    {EROFS, 30},
    {EMLINK, 31},
    {EPIPE, 32},
    {ENAMETOOLONG, 36},
    {ENOLCK, 37},
    {ENOSYS, 38},
    {ENOTEMPTY, 39},
    {ELOOP, 40},
    // Numbers whose table text says something else, or that have a text under another number.
    {ENOENT, kErrFileMissing},
    {EINTR, kErrInterrupted},
    {EIO, kErrIo},
    {ENOEXEC, kErrNotExecutable},
    {ENOMEM, kErrOutOfMemory},
    {EEXIST, kErrFileExists},
    {EXDEV, kErrCrossDevice},
    {ENODEV, ENXIO},
    {EINVAL, kErrInvalidRequest},
    {ENFILE, EMFILE},
    // Beyond the table's system errors.
    {EOVERFLOW, EFBIG},
    {EILSEQ, kErrNameNotAccepted},
    {EOPNOTSUPP, ENOSYS},
    {ENOTCONN, kErrDisconnected},
    {ETIMEDOUT, kErrTimedOut},
    {ESTALE, kErrStaleFile},
    {EUCLEAN, kErrFileSystemDamaged},
    {EREMOTEIO, kErrIo},
    {EDQUOT, kErrQuotaExceeded},
    {ENOMEDIUM, kErrNoMedium},
};

constexpr std::array<int32_t, kErrnoMapSize> makeErrnoCodeMap() {
    std::array<int32_t, kErrnoMapSize> map{};
    for (const ErrnoCode& entry : kErrnoCodes)
        map[static_cast<std::size_t>(entry.number)] = entry.code;
    return map;
}

} // namespace

const std::array<int32_t, kErrnoMapSize> ErrnoCodeMap = makeErrnoCodeMap();

void setErrFromErrno() {
    const int number = errno;
    errno = 0;
    if (number <= 0)
        return;
    const int code = number < kErrnoMapSize ? ErrnoCodeMap[static_cast<std::size_t>(number)] : 0;
    if (code != 0)
        setError(code);
    else
        setCustomError(systemErrorText(number).c_str());
}

} // namespace qel
