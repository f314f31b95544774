// Vector pictures drawn as lines scaled into the picture's frame: HP-GL plotter files and Lotus PIC
// graphs. Only lines are drawn; their texts, fills and arcs are passed over.
#pragma once

#include "objects/picture_input.h"

#include <cstdint>

namespace qel {

// Where the lines go: document units inside the frame (0, 0 its top left, y downwards) in a
// document colour 0-7. stop is asked before each line (HP-GL) or opcode (PIC); null never stops.
struct PlotCanvas {
    void* ctx = nullptr;
    void (*drawLine)(void* ctx, int x1, int y1, int x2, int y2, int colour) = nullptr;
    bool (*stop)(void* ctx) = nullptr;
};

// The renderer as a canvas: lines through the document line drawing, moved by the frame's origin
// in document units; drawing stops when checkDrawAbort reports a key or a cancelled job.
struct DocPlotCanvas {
    int originX = 0;
    int originY = 0;
    PlotCanvas canvas();
};

struct PlotSize {
    int width = 0;
    int height = 0;
};
// The frame size of a plot in document units: with a scale (percent, nonzero) from the plot's
// nominal size, else the frame's content size.
PlotSize hpglPlotSize(int hScale, int vScale, int contentWidth, int contentHeight);
PlotSize lotusPicSize(int hScale, int vScale, int contentWidth, int contentHeight);
// The sizes in source pixels the picture measuring reports.
inline constexpr PlotSize kHpglNominalPixels = {1404, 1016};
inline constexpr PlotSize kLotusPicNominalPixels = {1633, 1183};

// HP-GL plot space: x 0-14040, y 0-10169 upwards.
inline constexpr int kHpglSpaceX = 14040;
inline constexpr int kHpglSpaceY = 10169;
// Document colours of pens 1-8.
inline constexpr int kHpglPenColours[8] = {0, 4, 2, 6, 1, 5, 3, 6};

// Draws an HP-GL plot into a frame of width x height document units, starting after the first "IN".
// True when the plot ended at an Esc, the end of the file or a stop; false at a malformed command
// or "UC". What was drawn before stays.
bool drawHpglPlot(PicInput& input, const PlotCanvas& canvas, int width, int height);

// Lotus PIC graph space: x 0-3200, y 0-2311 upwards.
inline constexpr int kLotusSpaceX = 3200;
inline constexpr int kLotusSpaceY = 2311;
inline constexpr int kLotusSignatureSize = 17;

// Reads 17 bytes and compares them with the PIC signature.
bool isLotusPic(PicInput& input);
// Reads the signature and draws the graph after it into a frame of width x height document units;
// false when the signature is not there.
bool drawLotusPic(PicInput& input, const PlotCanvas& canvas, int width, int height);

} // namespace qel
