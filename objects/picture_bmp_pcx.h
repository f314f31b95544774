// Recognizers of the BMP, PCX, HGE and MacPaint picture files and the PCX row decoder. Each
// recognizer reads its header from the start of the input, fills the picture state and answers
// whether the file is of its format.
#pragma once

#include "objects/picture_input.h"

namespace qel {

// The 16 colours of four-plane displays, red, green, blue; index bits: 1 blue, 2 green, 4 red,
// 8 intensity.
extern const std::array<uint8_t, 48> kStandardPalette16;

bool readBmpHeader(PicInput& input, PictureState& state);
// A PCX file; a file that is not one is tried as an HGE picture.
bool readPcxHeader(PicInput& input, PictureState& state);
bool readHgeHeader(PicInput& input, PictureState& state);
bool readMacPaintHeader(PicInput& input, PictureState& state);

// Fills one row of rowBytes bytes from the PCX run-length code: a byte with both top bits set
// repeats the next byte (its low 6 bits) times, any other byte stands for itself; a run past the row
// end is cut. False when the input ends before the row is full.
bool decodePcxRow(PicInput& input, uint8_t* row, std::size_t rowBytes);

} // namespace qel
