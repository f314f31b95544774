// The map from C library error numbers to the program's error codes: a failing system call
// reports error n for errno n, except a missing file, which gets the file-not-found code, a
// file-size limit, which reports a full disk, and a read-only disk, which reports no permission.
#pragma once

#include <array>
#include <cstdint>

namespace qel {

inline constexpr int kErrnoMapSize = 50;

// Entry 0 is never read; entries 1..49 hold their own number except ENOENT (2), which holds 65,
// EFBIG (27), which holds ENOSPC's 28, and EROFS (30), which holds EACCES's 13.
extern const std::array<int32_t, kErrnoMapSize> ErrnoCodeMap;

// Sets the error code from errno when errno is 1..49 and leaves it alone otherwise; errno is 0
// afterwards in every case.
void setErrFromErrno();

} // namespace qel
