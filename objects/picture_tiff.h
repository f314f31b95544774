// The TIFF recognizer and the three row codes TIFF files use: CCITT one-dimensional modified
// Huffman rows, PackBits rows (which MacPaint shares) and LZW, which is decoded strip by strip into a
// byte sink before drawing.
#pragma once

#include "objects/picture_input.h"

#include <functional>

namespace qel {

// Reads the header and the first directory: the bytes of one row, or 0 when the file is not a TIFF
// picture this program draws (one image, black and white, 8-bit grey, 8-bit palette or RGB).
std::size_t readTiffHeader(PicInput& input, PictureState& state);

// Decodes one modified-Huffman row of `width` pixels into row (white 0 bits, black 1 bits), starting
// on a byte boundary: 1 when done, -1 at an end-of-line code, 0 on a bad code or when the data ends.
int decodeG3Row(PicInput& input, uint8_t* row, int32_t width);

// Decodes one PackBits row of rowBytes bytes; false when the data ends first. A run that would pass
// the row's end ends the row before it.
bool decodePackBitsRow(PicInput& input, uint8_t* row, std::size_t rowBytes);

// Receives decoded bytes; false stops the decoding.
using PicByteSink = std::function<bool(const uint8_t* bytes, std::size_t n)>;
// Decodes every LZW strip of the picture (the first kMaxPictureStrips from their offsets, the rest
// from where the one before ended) and hands the bytes on, never more than rowBytes x height of them.
// False when the sink refused bytes.
bool decodeLzwToFile(PicInput& input, const PictureState& state, const PicByteSink& sink);

} // namespace qel
