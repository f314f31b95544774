// The current table and the geometry of its cells: one table is worked on at a time, its cells
// tile the table body without a grid, and every structure change is built from a few resizing
// primitives (a cell's size, a strip across the whole table, a shared edge) that check before
// they change, so that a refused change leaves the cells as they were.
#pragma once

#include "objects/frame_obj.h"
#include "objects/object_services.h"

#include <cstdint>

namespace qel {

// Cell marks (CellRec::marks).
enum CellMark : uint8_t {
    kCellSelected = 0x02,   // inside the cell block
    kCellChanged = 0x04,    // changed in this resize pass, or text to be laid out again
    kCellRedraw = 0x08,     // to be drawn again
    kCellShownBlock = 0x10, // drawn as part of a cell block
    kCellVisited = 0x20,    // met by the paste walk
};
inline constexpr uint8_t kCellMarkForRedraw = 0x09;

// What the renderer is asked to repaint after a table operation.
enum TableRedraw : uint8_t {
    kTableRedrawCells = 0x04,
    kTableRedrawSize = 0x08,
    kTableRedrawAll = 0x20, // borders or block marks changed
};

enum RelayoutPass : uint8_t { kNoRelayoutPass = 0, kGrowingPass = 1, kShrinkingPass = 2 };

// Geometry constants in document units.
inline constexpr int kCellDistanceUnit = 250; // the unit of the nearest-cell distance
inline constexpr int kEmptyCellTextHeight = 250;
inline constexpr int kMinCellTextWidth = 71; // also the step of every width change
inline constexpr int kShrinkRetryStep = 17;
inline constexpr int kMaxDistinctPos = 500;
inline constexpr int kMaxCellCoord = 32767; // positions and sizes are 16-bit
inline constexpr int kEmptyBlockX1 = 1000;

struct TableCtx {
    BoxObj* box = nullptr;
    int marginWidth = 0;  // left + right cell margin of the box
    int marginHeight = 0; // top + bottom cell margin
    int curCell = -1;     // index into the box's cells
    bool needsTidy = false;
    bool needsRelayout = false;
    uint8_t relayoutPass = kNoRelayoutPass;
    int droppedCount = 0;
    // Slots grown beyond the cell count by reserveCells, each holding a ready content ring, and how
    // many of them addCell took since.
    int reservedCount = 0;
    int addedCount = 0;
    bool setHeightMode = false;
    bool keyResizeMode = false;
    bool protectedReachable = false;
    bool blockActive = false;
    int blockX1 = kEmptyBlockX1; // inclusive block rectangle; x1 1000 and x2 0: empty
    int blockY1 = 0;
    int blockX2 = 0;
    int blockY2 = 0;
    bool blockRectangular = true;
    bool blockConsumed = false; // the key loop ends the block after the operation
    int rememberedX = 0;
    int rememberedY = 0;
    int drawnWidth = 0;
    int drawnHeight = 0;
    uint8_t redrawBits = 0; // TableRedraw
    // The table editor or a cell-size mode runs: the status line and the menus follow it.
    bool cellMode = false;
    // 2: leaving the table's text repaints the whole view.
    int repaintOnLeave = 0;
    // The table last made not current, with its current cell and pending tidy, so that an
    // operation on another table that saves and restores the current box leaves them as they were.
    BoxObj* parkedBox = nullptr;
    int parkedCell = -1;
    bool parkedTidy = false;
    int parkedDropped = 0;
};

// One per program: one table box is edited at a time, and the menus and the status line follow it.
extern TableCtx g_tableCtx;
// Forgets the current table (its reserved slots' rings are freed) and clears every mode.
void resetTableCtx();

// Makes the box current and returns the previous one; null only clears the current box.
BoxObj* setCurBox(BoxObj* box);
CellRec* getCurCell();

// (height - content height) / 2 for a centred cell whose content is lower than it, else 0.
int getCentringOffset(const CellRec& cell);
// The text's top within the cell: the top cell margin plus the centring offset.
int getCellTextTop(const CellRec& cell);

// Cell array of the current box.
bool growCells(int count);
bool reserveCells(int count, int contentHeight);
// Frees the rings of reserved slots no addCell took; the slots stay allocated until the next tidy.
void releaseReservedCells();
// Takes the next reserved slot for a new live cell; -1 when no reserved slot is left.
int addCell(int axis, int along, int across, int sizeAlong, int sizeAcross, int contentHeight, const CellRec* like);
void dropCell(int cell);
void tidyCells();

// Search.
int findNearestCell(int x, int y, int weightX, int weightY, bool exactOnly, int exclude, int stepX, int stepY);
bool selectCellAt(int x, int y);
bool selectCellAtPos(int& x, int& y);
int countDistinctPos(int axis, bool stopAtTwo);

// Resizing primitives of the current box.
bool resizeCell(int axis, int cell, int delta, bool checkOnly);
// Moves the cell on the axis; false (nothing changed) when the cell would leave 0..32767.
bool setCellPos(int cell, int axis, int value, bool checkOnly);
bool removeStrip(int axis, int start, int width, bool checkOnly, bool noDrop);
bool removeStripChecked(int axis, int start, int width, bool noDrop);
// 0 on success, 1 when refused.
int shrinkCell(int axis, int cell, int delta, bool checkOnly);
int growCell(int axis, int cell, int delta, bool checkOnly);
bool moveCellEdge(int cell, int axis, int delta);

// Heights (updateCellHeight and relayoutTable are the ones object_services.h offers the core).
void updateTableSize();

// Cell block marks.
void setBlockRect(int cell);
void markBlockCells();
bool isBlockRectangular(const CellRec* ref);
void clearBlockMarks(bool redraw);
void markAllCellsRedraw();
// From *index on: the next selected cell with a block, else the current cell once; -1 at the end.
int nextSelectedCell(int& index);

// The position and size of a cell on an axis (0 x, 1 y).
inline int16_t& cellPos(CellRec& cell, int axis) {
    return axis == 0 ? cell.x : cell.y;
}
inline int16_t& cellSize(CellRec& cell, int axis) {
    return axis == 0 ? cell.width : cell.height;
}
inline int cellPos(const CellRec& cell, int axis) {
    return axis == 0 ? cell.x : cell.y;
}
inline int cellSize(const CellRec& cell, int axis) {
    return axis == 0 ? cell.width : cell.height;
}

} // namespace qel
