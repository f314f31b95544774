#include "base/fd_io.h"

#include <cerrno>
#include <cstdint>
#include <unistd.h>
#include <vector>

namespace qel {

namespace {

constexpr std::size_t kCopyPiece = 32768;

constexpr FdCalls kSystemCalls = {
    [](int fd, void* buffer, std::size_t n) { return ::read(fd, buffer, n); },
    [](int fd, const void* data, std::size_t n) { return ::write(fd, data, n); },
    [](int fd) { return ::close(fd); },
    [](int fd) { return ::fsync(fd); },
    [](int fd) { return ::syncfs(fd); },
};

// One per program: every descriptor read and write goes through these calls, which tests replace to make them fail.
const FdCalls* g_fdCalls = &kSystemCalls;
bool (*g_giveUpOnInterrupt)() = nullptr;

} // namespace

void setWriteInterruptCheck(bool (*giveUp)()) {
    g_giveUpOnInterrupt = giveUp;
}

void setFdCalls(const FdCalls* calls) {
    g_fdCalls = calls ? calls : &kSystemCalls;
}

long readFd(int fd, void* buffer, std::size_t n) {
    auto* at = static_cast<uint8_t*>(buffer);
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = g_fdCalls->read(fd, at + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    return static_cast<long>(got);
}

bool writeFd(int fd, const void* data, std::size_t n) {
    const auto* at = static_cast<const uint8_t*>(data);
    while (n > 0) {
        ssize_t r = g_fdCalls->write(fd, at, n);
        if (r < 0 && errno == EINTR) {
            if (g_giveUpOnInterrupt && g_giveUpOnInterrupt()) {
                errno = EINTR;
                return false;
            }
            continue;
        }
        if (r < 0)
            return false;
        if (r == 0) {
            errno = ENOSPC;
            return false;
        }
        at += r;
        n -= static_cast<std::size_t>(r);
        // A signal that comes once some bytes went ends the write short instead of with EINTR.
        if (n > 0 && g_giveUpOnInterrupt && g_giveUpOnInterrupt()) {
            errno = EINTR;
            return false;
        }
    }
    return true;
}

namespace {

bool retrySync(int (*sync)(int), int fd) {
    for (;;) {
        if (sync(fd) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

} // namespace

bool syncFd(int fd) {
    return retrySync(g_fdCalls->sync ? g_fdCalls->sync : kSystemCalls.sync, fd);
}

bool syncFileSystemOf(int fd) {
    return retrySync(g_fdCalls->syncAll ? g_fdCalls->syncAll : kSystemCalls.syncAll, fd);
}

bool closeFd(int fd) {
    // After an interrupted close the descriptor is gone but whether the data arrived is unknown;
    // counting that as failure keeps a save from committing on a guess.
    return g_fdCalls->close(fd) == 0;
}

FdCopy copyFd(int from, int to) {
    std::vector<uint8_t> piece(kCopyPiece);
    for (;;) {
        const long got = readFd(from, piece.data(), piece.size());
        if (got < 0)
            return FdCopy::ReadFailed;
        if (got == 0)
            return FdCopy::Done;
        if (!writeFd(to, piece.data(), static_cast<std::size_t>(got)))
            return FdCopy::WriteFailed;
    }
}

} // namespace qel
