// Which kind of picture file a file is: the format codes a picture object keeps, and the
// identification of raster pictures by their headers.
#pragma once

#include "objects/picture_input.h"

#include <string_view>

namespace qel {

enum PictureFormat : uint8_t {
    kPicFormatPcx = 1, // PCX or HGE
    kPicFormatLotus = 2,
    kPicFormatBmp = 3,
    kPicFormatMacPaint = 4,
    kPicFormatGif = 5,
    kPicFormatTiff = 6,
    kPicFormatHpgl = 7,
    kPicFormatEps = 8,
    kPicFormatNone = 255,
};

// Identifies a raster picture from the start of the input and fills the state (reset first, so the
// palette starts as the grey ramp): MacPaint for a name containing ".mac" that passes its test,
// else GIF, PCX or HGE, BMP and TIFF in this order. The format code, or 0 when no reader takes the
// file.
int identifyRasterPicture(PicInput& input, std::string_view name, PictureState& state);

// The red, green and blue of each of the row's `width` source pixels, through the palette.
void sourceRowToRgb(const PictureState& state, const uint8_t* row, uint8_t* rgb);

} // namespace qel
