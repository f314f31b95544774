#include "base/errno_map.h"

#include "base/error_state.h"

#include <cerrno>

namespace qel {

namespace {
constexpr std::array<int32_t, kErrnoMapSize> makeErrnoCodeMap() {
    std::array<int32_t, kErrnoMapSize> map{};
    for (int n = 1; n < kErrnoMapSize; ++n)
        map[n] = n;
    map[ENOENT] = kErrFileMissing;
    // A file-size limit stops a write as a full disk does, and a read-only disk refuses as a
    // protected file does; their own numbers have no message.
    map[EFBIG] = ENOSPC;
    map[EROFS] = EACCES;
    return map;
}
} // namespace

const std::array<int32_t, kErrnoMapSize> ErrnoCodeMap = makeErrnoCodeMap();

void setErrFromErrno() {
    if (errno >= 1 && errno < kErrnoMapSize)
        setError(ErrnoCodeMap[errno]);
    errno = 0;
}

} // namespace qel
