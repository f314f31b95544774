// The map from Linux error numbers to the program's error codes, whose texts say the cause: a
// number keeps its own code where the message table's text of that number states its cause, and
// goes to the code of its cause where that text tells another (the table's numbers keep the texts
// that refer to them) or where the number lies beyond the table's system errors.
#pragma once

#include <array>
#include <cstdint>

namespace qel {

// Covers every Linux errno value (EHWPOISON, 133, is the last).
inline constexpr int kErrnoMapSize = 134;

// The error code of each errno value; 0 for a value without a text of its cause (no file call
// returns it), which is reported as the system error of its number. Entry 0 is never read.
extern const std::array<int32_t, kErrnoMapSize> ErrnoCodeMap;

// Sets the error from errno: its code, or for a value without one the text "시스템 에러(n)"
// (error 199); errno 0 leaves the error alone. errno is 0 afterwards in every case.
void setErrFromErrno();

} // namespace qel
