// Drawing in document units on whichever output is current: characters, lines of a thickness,
// rectangles, shaded boxes and bitmaps, scaled by the device scale and sent to the screen's video
// driver (screen and preview) or to the output device (printer, fax, picture files); the band test
// of band printing; and the key poll that lets the user stop drawing and printing.
#pragma once

#include "base/text_code.h"

#include <cstdint>

namespace qel {

struct CharShape;

// Whether the current mode draws on the screen (the screen itself or the preview).
bool isScreenMode();
// Whether the document view is drawn: what only the editing view shows (marks, guide lines, the
// erasing of what was there). The preview draws everything as the printer does.
bool isDocView();

// Screen colour number of a document colour 0-7.
int docColourPixel(int colour);

void drawDocChar(TextCode code, const CharShape& shape, int x, int y);
void drawDocLineEx(int x1, int y1, int x2, int y2, int colour, int thickness, int shade);
// A line of the default thickness (8 units).
void drawDocLine(int x1, int y1, int x2, int y2, int colour);
void drawDocRect(int x, int y, int w, int h, int colour);
// Shades 1 to 90 percent in the density's pattern, 91 to 100 solid, 101 to 110 a dashed band.
void fillDocShade(int x, int y, int w, int h, int percent, int colour);
// A rectangle in document units filled with a screen colour number, end points exclusive; the
// screen's clearing operation (nothing on other outputs).
void fillDocRectPixels(int x, int y, int w, int h, int pixel);
// A bitmap at a device position: one plane as a 1-bit image, several planes row by row.
void putDevBitmap(int x, int y, int width, int rows, const uint8_t* bits, int planes);
// On the screen always true; elsewhere whether the scaled rectangle, widened by one dot left and
// right (two on every side with widen), meets the band being printed.
bool isDocRectInBand(int x1, int y1, int x2, int y2, bool widen);

// The last key checkDrawAbort read.
struct DrawAbortState {
    int lastKey = 0;
};
// One per program: the key that stopped a drawing is left for the loop that drew, whichever it was.
extern DrawAbortState g_drawAbort;
void resetDrawAbort();

// Polls the keyboard while drawing or printing: Esc, or Ctrl+C in a windowless batch run, cancels
// (197); in preview its navigation keys stop the page (198). A stopped print job gets its form
// feed first. Returns the error state.
int checkDrawAbort();

} // namespace qel
