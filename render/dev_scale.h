// The scale from document units to the pixels of the current output, per axis as a reduced
// fraction, with the drawing mode it was set for and what the scale is made from (the zoom, the
// printer's resolution and print scale, the previewed page's size). Glyph keys take their pixel
// size and width ratio from it.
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
    int32_t planes = 1; // of the output the scale was set for
};

// What setDevScale makes the scale from besides the zoom: the print job's device and the
// previewed page, written by printing and preview.
struct DevScaleSource {
    int32_t mode = kPrintNone;
    int32_t dpiX = 300;
    int32_t dpiY = 300;
    int32_t scaleX = 100; // print scale in percent
    int32_t scaleY = 100;
    int32_t planes = 1; // of the device
    // Preview: the page's size in pixels and in document units, both at the print scale.
    int32_t previewPixelsX = 0;
    int32_t previewPixelsY = 0;
    int32_t previewUnitsX = 1;
    int32_t previewUnitsY = 1;
};

// One per program: there is one output at a time, the screen or a print job, and this is its scale.
extern DevScale g_devScale;
// One per program: the running print job and the preview say here what the one output scale is made from.
extern DevScaleSource g_devScaleSource;

void resetDevScale();

// A fraction reduced by its greatest common divisor, then while both terms exceed 1000 both are
// divided by 10 with rounding; a zero numerator stays 0.
void reduceScale(int32_t& num, int32_t& den);
// Sets the scale for the source's mode; true when both axes scale alike.
bool setDevScale();
// Document units to device pixels, truncating.
void docToDevXY(int* x, int* y);
int docToDevX(int x);
int docToDevY(int y);

} // namespace qel
