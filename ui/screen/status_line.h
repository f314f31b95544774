// The status line and the key-help line on the bottom row: the keyboard, macro and insert state,
// the modified mark, the file name, the page and cursor position, the style or code name at the
// right end and short right-aligned messages; while a special mode runs, that mode's keys.
#pragma once

#include "ui/screen/mode_answers.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace qel {

inline constexpr int kStatusLineX = 41;
inline constexpr int kStatusPosX = 152;
inline constexpr int kStatusPosRight = 311;

struct StatusLineState {
    bool messageShown = false; // a message occupies the row: the clock keeps off it
    // A message, a prompt or the text being composed stands at the row's right end: the style
    // field keeps off it until the line is drawn again.
    bool rightTextShown = false;
    // Where the ordinary line's name and style field stand as last drawn, [left, right) in pixels;
    // lineShown false while the row shows something else.
    bool lineShown = false;
    int nameLeft = 0;
    int nameRight = 0;
    int styleLeft = 0;
    int styleRight = 0;
    // The current document's modified state as the line last showed it (DocModifiedState), noted
    // each time the line is drawn, whatever else takes the row.
    uint8_t docSaved = 1;
    bool coloursSet = false;
    int savedFg = 0;
    int savedBg = 0;
};

// One per program: the screen has one status line, whichever window is current.
extern StatusLineState g_statusLine;

void resetStatusLine();

void drawStatusLine();
// 1 when the row is taken by a key-help line (drawn, or to be left alone), 0 otherwise.
int drawKeyHelpLine();
// The key-help line of a mode that keeps the row to itself (kKeyHelpKeepRow), with a left-right
// arrow drawn at each of the given 8-pixel columns of the text.
void drawOwnKeyHelp(const char* text, std::initializer_list<int> arrowColumns);
void drawStatusPos(int page, int column, int y);
void redrawStatusPos();
void drawStatusStyle();
// A message highlighted at the row's right end, a cell before the clock when it is shown; a field
// of the line it would partly cover is hidden whole meanwhile. An empty message takes the last
// one away: the line is drawn again.
void drawStatusRight(const char* message);
void setStatusColors(bool on);
// The progress field at the left of the line while a print job's pages go out.
void drawPrintProgress();
// done / total as a percentage drawn on the status row at x: "%3d.%1d%%" over 48 pixels with
// tenths, else " %d%%" over 40 pixels. Returns the whole percent (0 for a total of 0).
int showPercent(uint32_t done, uint32_t total, int x, bool tenths);
// A key-help text over the whole status row while a pane of the bottom of the screen is open.
void drawPaneKeyHelp(const char* text);
// The clock text at the right end, in the status-line colours; false when a message occupies the
// row and nothing was drawn.
bool drawClockOnStatusLine(const char* text);
// A text the input method shows while it collects keys; an empty one brings the line back.
void showInputTextOnStatusLine(const char* text);

// The texts the line and the position field show for the current state (Johab bytes).
std::string formatStatusLine();
std::string formatStatusPos(const CursorPlace& place);

} // namespace qel
