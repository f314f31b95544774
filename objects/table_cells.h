// Making, filling, copying and freeing boxes and their cells: the defaults of a new frame, a new
// table at the cursor, a box for a cell block, and the cell contents taken from text. Every
// creation that fails frees what it built, so no half-built box stays in the text.
#pragma once

#include "base/text_code.h"
#include "objects/frame_obj.h"

#include <cstdint>
#include <span>

namespace qel {

inline constexpr int kNewFrameSize = 1800;  // one inch
inline constexpr int kNewFrameMargin = 213; // outer margins and text gap of a new frame
inline constexpr int kTableMargin = 35;     // outer and cell margins of a new table
inline constexpr int kButtonSideMargin = 14;
inline constexpr int kRoomAllowance = 71;
inline constexpr int kNewEquationCaptionPos = 8;

// One column of an imported worksheet row: whether its piece starts with a tab code, and the
// tab's width (the decimal or right alignment of the worksheet cell).
struct SheetTabInfo {
    bool tab = false;
    int16_t width = 0;
};

// The size of the pending typing shape, or of the default shape when none is pending.
int getPendingFontSize();

// Fills a default-constructed payload of the code (a BoxObj for 10, PictureObj for 11, LineObj
// for 14) with the defaults of a new object at the cursor, takes over the look of the previous
// frame of the same code and kind before the cursor, and computes its outer size.
void initNewFrame(FrameObj* frame, int code, int kind);
// The cursor line's y in the coordinates of an anchor kind: 0 for a paragraph (a paragraph's frame
// stands below its anchor's line) and a character, the page text's or the paper's y otherwise.
int getCursorYFromAnchor(int anchor);

// Sets up one slot of the box's cell array; with a ring also gives it an empty content ring in the
// pending shape (false when that cannot be made).
bool initCell(BoxObj* box, int cell, int x, int y, int width, int height, int contentHeight, bool withRing);

// Gives `built` (a box from initNewFrame) rows x cols cells, inserts a box code at the cursor and
// moves the box into the code's payload, keeping the payload's caption ring. The placed payload, or
// null with nothing left in the text and `built` without cells.
BoxObj* initBoxCells(BoxObj& built, int kind, int rows, int cols);
// The same for a table whose column widths are given.
BoxObj* initTableByWidths(BoxObj& built, int rows, int cols, std::span<const int32_t> widths);
// A new table at the cursor in a paragraph of its own, numbered, laid out and shown; null when it
// could not be made (the text is then as it was).
BoxObj* insTableByWidths(int rows, int cols, std::span<const int32_t> widths);
// Puts the frame code at the cursor into a paragraph of its own; false with the text unchanged.
bool isolateFrameCode();
// Removes a frame code just inserted at the cursor, freeing its payload.
void removeCodeAtCursor();

// A cleared unregistered table with `count` empty cells and an empty caption, taking the current
// box's margins; null (nothing left) when memory runs out.
BoxObj* newCellBlockBox(int count);
// Frees a frame payload that no code holds, with its cells, caption and caches.
void freeFrameObj(int code, FrameObj* frame);

// Replaces cell dst's content by a copy of src's paragraphs (CopyDirection) and takes src's
// colour, centring, borders, shading and diagonals; false with dst unchanged.
bool copyCellContent(BoxObj* box, int dst, const CellRec& src, int srcWidth, int direction);
// The codes become the cell's only paragraph; the cell becomes live and is laid out again.
bool fillCellFromText(BoxObj* box, int cell, std::span<const TextCode> codes);
// Fills row `row` of a new table from one line of tab-separated text; each column takes its whole
// piece up to the next tab (led by a tab code where colInfo asks for one). False when memory runs out.
bool fillCellRowFromText(BoxObj* box, int row, int cols, std::span<const TextCode> text,
                         std::span<const SheetTabInfo> colInfo);
// Lays out every live cell's text again and marks it for relayout.
void relayoutCellTexts(BoxObj* box);

} // namespace qel
