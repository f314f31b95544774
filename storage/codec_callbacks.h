// The callbacks through which the codec moves compressed bytes: the compressor hands its output to
// a write callback and the decompressor pulls its input from a read callback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qel {

// Writes all n bytes; returns n, or -1 (or 0) on failure. Every call but the last of a stream
// carries exactly kCodecBufferSize bytes, a multiple of 8, so a block cipher behind the callback
// pads only the last one.
using CodecWriteFn = std::function<long(const uint8_t* bytes, std::size_t n)>;

// Reads up to n bytes into buffer; returns their number, 0 at the end of the data, -1 on failure.
using CodecReadFn = std::function<long(uint8_t* buffer, std::size_t n)>;

// The size of the compressor's output buffer and of the decompressor's input buffer.
inline constexpr std::size_t kCodecBufferSize = 4096;

} // namespace qel
