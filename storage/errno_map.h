// The map from C library error numbers to the program's error codes: a failing system call
// reports error n for errno n, except a missing file, which gets the file-not-found code.
#pragma once

#include <array>
#include <cstdint>

namespace qel {

inline constexpr int kErrnoMapSize = 50;

// Entry 0 is never read; entries 1..49 hold their own number except ENOENT (2), which holds 65.
extern const std::array<int32_t, kErrnoMapSize> ErrnoCodeMap;

// Sets the error code from errno when errno is 1..49 and leaves it alone otherwise; errno is 0
// afterwards in every case.
void setErrFromErrno();

} // namespace qel
