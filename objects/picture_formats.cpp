/*
 * Finds the format of a raster picture by letting header readers try the input in turn, and turns
 * source rows into RGB triplets. The reader that accepts leaves layout, palette and data position
 * in the PictureState, and sourceRowToRgb reads rows by that state. The state is reset after a
 * refusal because a reader may have changed it before giving up.
 */
#include "objects/picture_formats.h"

#include "objects/picture_bmp_pcx.h"
#include "objects/picture_gif.h"
#include "objects/picture_tiff.h"

#include <cstring>

namespace qel {

int identifyRasterPicture(PicInput& input, std::string_view name, PictureState& state) {
    resetPictureState(state);
    if (name.find(".mac") != std::string_view::npos) {
        if (readMacPaintHeader(input, state))
            return kPicFormatMacPaint;
        resetPictureState(state);
    }
    struct Reader {
        int format;
        bool (*read)(PicInput&, PictureState&);
    };
    static constexpr Reader kReaders[] = {
        {kPicFormatGif, readGifHeader},
        {kPicFormatPcx, readPcxHeader},
        {kPicFormatBmp, readBmpHeader},
        {kPicFormatTiff, [](PicInput& in, PictureState& st) { return readTiffHeader(in, st) != 0; }},
    };
    for (const Reader& reader : kReaders) {
        if (reader.read(input, state))
            return reader.format;
        resetPictureState(state);
    }
    return 0;
}

void sourceRowToRgb(const PictureState& state, const uint8_t* row, uint8_t* rgb) {
    const std::size_t plane = state.planeBytes;
    for (int32_t x = 0; x < state.width; ++x) {
        const std::size_t i = static_cast<std::size_t>(x);
        int index = 0;
        switch (state.format) {
        case kPicMono:
            index = row[i >> 3] >> (7 - (i & 7)) & 1;
            break;
        case kPicPlanar16:
        case kPicPlanar16v5:
            // Plane k gives bit k of the index. Pixel 10 is bit 5 of byte 1 in each plane; set in
            // planes 0 and 2 it makes index 1 + 4 = 5.
            for (int k = 0; k < 4; ++k)
                index |= (row[k * plane + (i >> 3)] >> (7 - (i & 7)) & 1) << k;
            break;
        case kPicPacked16:
            // The even pixel is the high half: byte 0xA3 holds index 10, then 3.
            index = i & 1 ? row[i >> 1] & 15 : row[i >> 1] >> 4;
            break;
        case kPicGrey256:
        case kPicPalette256:
            index = row[i];
            break;
        case kPicRgb24:
            std::memcpy(rgb + 3 * i, row + 3 * i, 3);
            // The row already holds colours, so the palette lookup below is passed by.
            continue;
        case kPicPlanarRgb24:
            for (int k = 0; k < 3; ++k)
                rgb[3 * i + k] = row[k * plane + i];
            continue;
        default:
            break;
        }
        std::memcpy(rgb + 3 * i, &state.palette[3 * index], 3);
    }
}

} // namespace qel
