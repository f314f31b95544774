// Whole reads, writes, syncs, copies and checked closes on descriptors: every file the program
// reads or writes goes through them. They ride over interrupted and partial system calls, and they
// are the one place where tests put a failing disk under the program.
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace qel {

// The system calls beneath. Tests install versions that fail part-way; null restores read, write,
// close, fsync and syncfs. A table without its own syncs uses the system's.
struct FdCalls {
    ssize_t (*read)(int fd, void* buffer, std::size_t n);
    ssize_t (*write)(int fd, const void* data, std::size_t n);
    int (*close)(int fd);
    int (*sync)(int fd) = nullptr;
    int (*syncAll)(int fd) = nullptr; // syncfs: the whole file system holding the descriptor's file
};
void setFdCalls(const FdCalls* calls);

// Asked when a write was interrupted by a signal (EINTR, or a short write when some bytes had
// gone): true gives the write up (errno EINTR), false writes on. Null (the start) always writes on.
void setWriteInterruptCheck(bool (*giveUp)());

// Reads until n bytes came or the data ended; the count, or -1 on a read error (errno tells).
long readFd(int fd, void* buffer, std::size_t n);
// Writes all n bytes; false on failure (errno tells; ENOSPC when the system took nothing).
bool writeFd(int fd, const void* data, std::size_t n);
// Makes the file's data durable (fsync); false on failure (errno tells).
bool syncFd(int fd);
// Makes everything written to the file system holding the descriptor's file durable at once
// (syncfs): one sync for a job of many files. False on failure (errno tells).
bool syncFileSystemOf(int fd);
// Closes the descriptor; false when the close reported an error, which may mean lost data.
bool closeFd(int fd);

// Copies what `from` holds from its position on to `to`, in pieces, until the data ends.
enum class FdCopy { Done, ReadFailed, WriteFailed }; // a failure leaves errno telling why
FdCopy copyFd(int from, int to);

} // namespace qel
