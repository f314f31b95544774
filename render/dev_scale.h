// The scale from document units to the pixels of the current output, per axis as a reduced
// fraction, with the drawing mode it was set for. Glyph keys take their pixel size and width
// ratio from it.
#pragma once

#include <cstdint>

namespace qel {

enum PrintMode : int32_t {
    kPrintNone = 0, // the screen
    kPrintPreview = 1,
    kPrintPrinter = 2,
    kPrintFax = 3,
    kPrintPictureFiles = 4,
};

struct DevScale {
    int32_t xNum = 1;
    int32_t xDen = 15; // the screen at 100 %: 15 document units per pixel
    int32_t yNum = 1;
    int32_t yDen = 15;
    bool equal = true; // both axes scale alike
    int32_t mode = kPrintNone;
};

extern DevScale g_devScale;

void resetDevScale();

} // namespace qel
