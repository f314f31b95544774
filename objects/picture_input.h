// Where the readers of vector and PostScript pictures take their bytes from: the current input file
// of the document stream, or bytes a test or fuzz target holds.
#pragma once

namespace qel {

struct PictureInput {
    void* ctx = nullptr;
    int (*readByte)(void* ctx) = nullptr; // 0-255, or any other value at the end
};
// Reads the current input file of the document stream.
PictureInput inStreamPictureInput();

} // namespace qel
