// Where the readers of vector and PostScript pictures take their bytes from: the current input file
// of the document stream, or bytes held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qel {

struct PictureInput {
    void* ctx = nullptr;
    int (*readByte)(void* ctx) = nullptr; // 0-255, or any other value at the end
};
// Reads the current input file of the document stream.
PictureInput inStreamPictureInput();

// Bytes in memory read from `at` on; the object must outlive the input it gives.
struct PictureBytes {
    std::span<const uint8_t> bytes;
    std::size_t at = 0;
    PictureInput input();
};

} // namespace qel
