// Shared pieces of the stream, record and typed-file tests: a disk that fails on demand under the
// descriptor calls, a real file-size limit in a child process, and a fixture that starts the
// stream, the codec and the cipher clean.
#pragma once

#include "base/byte_order.h"
#include "base/fd_io.h"
#include "storage/codec.h"
#include "storage/doc_password.h"
#include "storage/doc_stream.h"
#include "tests/support/storage_test_support.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qel::test {

using Bytes = std::vector<uint8_t>;

inline Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The little-endian 32-bit number at a byte offset of a file image.
inline uint32_t le32At(const Bytes& bytes, std::size_t at) {
    return loadLe32(bytes.data() + at);
}

// Every descriptor call of the program goes through here while installed. Writes take at most
// `writeBudget` bytes in all and then fail with ENOSPC, for good or, with `recovers`, only once
// (someone freed space); likewise the write call numbered `failWriteAt` (from 1) fails, and with
// it every later one unless the disk `recovers`; reads fail with EIO once `readBudget` bytes were
// read; a close fails with EIO when `failClose` is set (the descriptor is still closed); a sync
// fails with EIO when `failSync` is set. With `onlyUnder` set, only descriptors of files in that
// directory meet the faults, and only their writes are recorded.
struct FailingDisk {
    static inline long writeBudget = -1; // -1: no limit
    static inline long failWriteAt = 0;  // 0: no such call
    static inline bool recovers = false;
    static inline long readBudget = -1;
    static inline bool failClose = false;
    static inline bool failSync = false;
    static inline int syncs = 0;             // sync calls
    static inline std::vector<Bytes> writes; // what each write call was handed
    static inline int reads = 0;             // read calls
    static inline std::string onlyUnder;     // a directory; empty: every descriptor

    static void install() {
        writeBudget = -1;
        failWriteAt = 0;
        recovers = false;
        readBudget = -1;
        failClose = false;
        failSync = false;
        syncs = 0;
        writes.clear();
        reads = 0;
        onlyUnder.clear();
        static const FdCalls calls = {&read, &write, &close, &sync};
        setFdCalls(&calls);
    }
    static void remove() { setFdCalls(nullptr); }

    static std::size_t bytesWritten() {
        std::size_t n = 0;
        for (const Bytes& w : writes)
            n += w.size();
        return n;
    }

private:
    // Whether the descriptor meets the faults: it names a file directly in `onlyUnder`.
    static bool faulty(int fd) {
        if (onlyUnder.empty())
            return true;
        std::error_code error;
        const std::filesystem::path file = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
        return !error && file.parent_path() == std::filesystem::path(onlyUnder).lexically_normal();
    }
    static ssize_t read(int fd, void* buffer, std::size_t n) {
        ++reads;
        if (readBudget >= 0) {
            if (readBudget == 0) {
                errno = EIO;
                return -1;
            }
            n = std::min(n, static_cast<std::size_t>(readBudget));
        }
        ssize_t got = ::read(fd, buffer, n);
        if (readBudget >= 0 && got > 0)
            readBudget -= got;
        return got;
    }
    static ssize_t write(int fd, const void* data, std::size_t n) {
        if (!faulty(fd))
            return ::write(fd, data, n);
        writes.emplace_back(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
        const long call = static_cast<long>(writes.size());
        if (failWriteAt > 0 && (call == failWriteAt || (call > failWriteAt && !recovers))) {
            errno = ENOSPC;
            return -1;
        }
        if (writeBudget >= 0) {
            if (writeBudget == 0) {
                if (recovers)
                    writeBudget = -1;
                errno = ENOSPC;
                return -1;
            }
            n = std::min(n, static_cast<std::size_t>(writeBudget));
        }
        ssize_t put = ::write(fd, data, n);
        if (writeBudget >= 0 && put > 0)
            writeBudget -= put;
        return put;
    }
    static int sync(int fd) {
        ++syncs;
        if (failSync && faulty(fd)) {
            errno = EIO;
            return -1;
        }
        return ::fsync(fd);
    }
    static int close(int fd) {
        const bool fails = failClose && faulty(fd);
        int result = ::close(fd);
        if (fails) {
            errno = EIO;
            return -1;
        }
        return result;
    }
};

// Runs `body` in a child process whose files may not grow past `limit` bytes, with SIGXFSZ
// ignored so that a write beyond it fails with EFBIG as on a full disk; the body may lift the
// limit again (liftFileSizeLimit) as if space had been freed. The child's exit status is the
// result; -1 when the child did not exit normally.
template <class Body>
int runWithFileSizeLimit(rlim_t limit, Body body) {
    pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit cap {};
        if (getrlimit(RLIMIT_FSIZE, &cap) != 0)
            _exit(201);
        cap.rlim_cur = limit;
        if (setrlimit(RLIMIT_FSIZE, &cap) != 0)
            _exit(201);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool liftFileSizeLimit() {
    struct rlimit cap {};
    if (getrlimit(RLIMIT_FSIZE, &cap) != 0)
        return false;
    cap.rlim_cur = cap.rlim_max;
    return setrlimit(RLIMIT_FSIZE, &cap) == 0;
}

// The names in a directory that end in the temporary extension.
inline std::vector<std::string> tempFilesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".$$$") == 0)
            names.push_back(name);
    }
    return names;
}

// The stream tests need nothing beyond the storage fixture; the failing disk goes with the rest of
// the program state after each test.
using StreamFixture = StorageFixture;

} // namespace qel::test
