// The standard CRC-32 (reflected polynomial 0xEDB88320, register starting at all ones, result
// inverted) that checks compressed bodies and the password check block. Callers keep the running
// register (the codec keeps one of its own).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qel {

inline constexpr uint32_t kCrc32Start = 0xFFFFFFFFu;

// Adds n bytes to a running register and returns the CRC-32 of everything added since the
// register was reset. Passing no bytes (a null pointer) resets the register and returns 0.
// Runs of 64 bytes or more are folded with the CPU's carry-less multiply where it has one.
uint32_t updateCrc32At(uint32_t& reg, const void* bytes, std::size_t n);

// The same through the byte tables alone, whatever the CPU offers: the path of every other CPU,
// kept callable so that both paths can be checked on any machine. bytes must not be null.
uint32_t updateCrc32ByTables(uint32_t& reg, const void* bytes, std::size_t n);

} // namespace qel
