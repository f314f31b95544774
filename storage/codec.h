// The program's one compression stream: the deflate codec that the document stream and the
// compressed dictionaries drive through callbacks. One stream (compressing or decompressing) runs
// at a time; compressed bodies are raw RFC 1951 data followed by the CRC-32 and the length.
#pragma once

#include "base/crc32.h"
#include "storage/codec_callbacks.h"

#include <cstddef>
#include <cstdint>

namespace qel {

// Result of a start whose buffers could not be allocated (error 50 is set as well).
inline constexpr int kCodecNoMemory = 3;

// Starts compressing; output goes to write. A stream still running is dropped. 0, or kCodecNoMemory.
int startDeflate(CodecWriteFn write);
// Compresses the next n bytes; returns n, or -1 when no compression runs.
long deflateData(const uint8_t* data, std::size_t n);
// Compresses what remains, writes the final block and the trailer, and frees the buffers.
// 0, or 1 when a write callback failed on the way (its bytes are lost) or nothing was running.
int finishDeflate();

// Starts decompressing; input comes from read. A stream still running is dropped. 0, or
// kCodecNoMemory. Every time the decompressor refills its input it first clears the program's
// error code, so that a reader that gave up on an earlier error still lets the codec read.
int startInflate(CodecReadFn read);
// Places up to n bytes in buffer: n while data remains, fewer at the end, 0 after the end, -1 on
// bad or truncated data. inflateData(nullptr, 0) restarts block decoding on the current input.
long inflateData(uint8_t* buffer, std::size_t n);
// 0 when the trailer matches the bytes produced, or when decoding stopped before the end of the
// data (no check is possible); non-zero when the trailer differs or the data was bad. Frees the
// buffers.
int finishInflate();

// The register updateCrc32 works on.
uint32_t& codecCrcRegister();
// updateCrc32At on the codec's own register.
uint32_t updateCrc32(const void* bytes, std::size_t n);

// Drops any running stream and resets the CRC register, so tests start clean.
void resetCodecState();

} // namespace qel
