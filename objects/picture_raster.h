// Drawing an identified raster picture: nearest-neighbour scaling to the output size, grey mapping
// with ordered or error-diffusion dithering for black-and-white outputs, thresholds into the planes
// of colour outputs, and the picture's three render slots.
#pragma once

#include "objects/picture_input.h"

#include <array>
#include <vector>

namespace qel {

struct PictureObj;
struct PictureArea;

// The grey of each palette entry, stretched to the full 0..255 range.
std::array<uint8_t, 256> buildGreyTable(const std::array<uint8_t, 768>& palette);

// Turns sampled source rows into output rows (planes of (width + 7) / 8 bytes, a set bit is ink).
class RowConverter {
public:
    // halftone: 4 (screen), 8 (printers below 600 dpi), 12, 16 (clustered screens); planes 1 or 4.
    RowConverter(const PictureState& state, int outWidth, int planes, int halftone);
    std::size_t rowLength() const { return m_rowLength; }
    // Builds output row y from the source row (state.rowBytes bytes) into out (rowLength bytes).
    void convert(const uint8_t* source, int y, uint8_t* out);

private:
    int grey(const uint8_t* source, int sx) const;
    void rgb(const uint8_t* source, int sx, int out[3]) const;
    void stucki(const uint8_t* source, int y, uint8_t* out);

    const PictureState& m_state;
    int m_width;
    int m_planes;
    int m_halftone;
    std::size_t m_rowLength;
    std::vector<int> m_columns; // source pixel of each output column
    std::array<uint8_t, 256> m_grey{};
    int m_colours; // 2, 16, 256 or more (true colour)
    std::vector<int> m_error[3];
};

// Draws the identified picture from its input into the area with the given halftone kind, reusing
// or filling one of the object's render slots. False when drawing stopped (a key, an abort, memory).
bool drawRasterPicture(PicInput& input, PictureState& state, PictureObj* picture, const PictureArea& area,
                       int halftone);

// Inverts the first n bytes of a row.
void invertRowBuf(uint8_t* row, std::size_t n);

} // namespace qel
