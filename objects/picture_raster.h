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
struct PicCacheSlot;

// The grey of each palette entry, stretched to the full 0..255 range.
std::array<uint8_t, 256> buildGreyTable(const std::array<uint8_t, 768>& palette);

// Turns sampled source rows into output rows (planes of (width + 7) / 8 bytes, a set bit is ink;
// on a 24-bit device three byte planes of width bytes: blue, green, red).
class RowConverter {
public:
    // halftone: 4 (screen), 8 (printers below 600 dpi), 12, 16 (clustered screens); planes 1, 4 or
    // 24 (24 only for true-colour sources: the device scales, so outWidth is the source width).
    // With `blocks`, a four-plane output of a source of 256 or more colours is made two rows at a
    // time in 2 x 2 blocks (convertPair) instead of row by row.
    RowConverter(const PictureState& state, int outWidth, int planes, int halftone, bool blocks = false);
    std::size_t rowLength() const { return m_rowLength; }
    int planes() const { return m_planes; }
    // 16 colours copied straight into the planes (the palette is one of the display's layouts).
    bool direct() const { return m_direct; }
    bool usesBlocks() const { return m_blocks; }
    // Builds output row y from the source row (state.rowBytes bytes) into out (rowLength bytes).
    void convert(const uint8_t* source, int y, uint8_t* out);
    // Builds output rows y and y + 1 from their two sampled source rows (block method).
    void convertPair(const uint8_t* top, const uint8_t* bottom, int y, uint8_t* outTop, uint8_t* outBottom);

private:
    int grey(const uint8_t* source, int sx) const;
    int index16(const uint8_t* source, int sx) const;
    void rgb(const uint8_t* source, int sx, int out[3]) const;
    void stucki(const uint8_t* source, int y, uint8_t* out);
    void setupDirect();

    const PictureState& m_state;
    int m_width;
    int m_planes;
    int m_halftone;
    std::size_t m_rowLength;
    std::vector<int> m_columns; // source pixel of each output column
    std::array<uint8_t, 256> m_grey{};
    int m_colours; // 2, 16, 256 or more (true colour)
    std::vector<int> m_error[3];
    bool m_direct = false;
    bool m_swap78 = false;    // the picture's 7 and 8 are the display's 8 and 7
    bool m_redLowBit = false; // index bit 1 is red (bit 4 blue), the other layout of the 16 colours
    bool m_blocks = false;
};

// Draws the identified picture from its input into the area with the given halftone kind, reusing
// or filling one of the object's render slots. False when drawing stopped (a key, an abort, memory).
bool drawRasterPicture(PicInput& input, PictureState& state, PictureObj* picture, const PictureArea& area,
                       int halftone);

// Puts a render of the picture kept at the size and planes the area needs on the current output
// (drawn tells whether that went well). False when none is kept: the picture must be decoded.
bool putCachedRender(PictureObj* picture, const PictureState& state, const PictureArea& area, int halftone,
                     bool* drawn);

// Empties a render slot: frees its rows in memory and deletes its spill file.
void releasePicSlot(PicCacheSlot* slot);
// Deletes every spill file of printed renders (at the end of each print job); the slots that
// named them are filled again when next drawn.
void dropPictureSpills();

// Inverts the first n bytes of a row.
void invertRowBuf(uint8_t* row, std::size_t n);

} // namespace qel
