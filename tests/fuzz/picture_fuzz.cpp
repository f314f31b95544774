// Feeds arbitrary bytes to the picture readers and row decoders: the identification must refuse
// them cleanly, or every row must decode (LZW strips into a capped scratch buffer first) without a
// read or write out of bounds. The first byte's low bit names the file as a MacPaint picture.
#include "objects/picture_formats.h"
#include "objects/picture_tiff.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const char* name = data[0] & 1 ? "fuzz.mac" : "fuzz.pic";
    qel::PicInput input(std::span<const uint8_t>(data + 1, size - 1));
    qel::PictureState state;
    if (qel::identifyRasterPicture(input, name, state) == 0 || !qel::checkPictureState(state, input.size()))
        return 0;
    // Large pictures decode only their first rows: the readers' checks are what is under test.
    if (state.rowBytes > (1u << 16))
        return 0;
    std::vector<uint8_t> scratch;
    qel::PicInput scratchInput{std::span<const uint8_t>()};
    qel::PicInput* rows = &input;
    if (state.method == qel::kDecodeLzwFile) {
        qel::decodeLzwToFile(input, state, [&](const uint8_t* p, std::size_t n) {
            if (scratch.size() + n > (1u << 22))
                return false;
            scratch.insert(scratch.end(), p, p + n);
            return true;
        });
        scratchInput = qel::PicInput(scratch);
        rows = &scratchInput;
    }
    qel::PictureRowDecoder decoder(*rows, state);
    std::vector<uint8_t> row(state.rowBytes + 8), rgb(std::size_t(state.width) * 3);
    for (int32_t y = 0; y < state.height && y < 512; ++y) {
        decoder.nextRow(row.data());
        qel::sourceRowToRgb(state, row.data(), rgb.data());
    }
    return 0;
}
