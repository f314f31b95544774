// Cell blocks of the current table: the marked cells copied, cut, cleared or deleted, travelling
// through the scrap as a table of their own in a paragraph of its own, and pasted back beside the
// current cell or over the cells from it on. Every operation makes all it needs before it changes
// anything, so one that fails leaves the table, the document and the scrap as they were.
#pragma once

#include "objects/frame_obj.h"

namespace qel {

enum CellBlockOp : int {
    kCellBlockCopy = 1,
    kCellBlockCutContents = 2,
    kCellBlockCut = 3,
    kCellBlockClear = 4,
    kCellBlockDelete = 5,
};

enum PasteDirection : int { kPasteAsk = -1, kPasteLeft = 0, kPasteRight = 1, kPasteAbove = 2, kPasteBelow = 3 };

// Ctrl+C copy, Ctrl+D cut contents, Ctrl+X cut, Ctrl+S clear contents, Ctrl+E delete; false for any
// other key.
bool cellBlockKey(int key);
// The operation on the marked cells, or on the current cell when no block is marked. A block that
// is not a rectangle is refused with its message.
bool runCellBlockOp(int op);
// Copies the marked cells into a new table (copy and the cuts) and empties or removes them (the
// cuts, clear and delete); the new table, or null for clear and delete and on failure.
BoxObj* takeCellBlock(int op);
// Puts the table into the scrap in place of what it held, in a paragraph of its own; false (with
// the table freed) when memory runs out.
bool putCellBlockToScrap(BoxObj* box);
// The table of the first box code in the scrap's first paragraph; null when there is none.
BoxObj* getScrapTable();
// Inserts the scrap table's cells beside the current cell; kPasteAsk asks for the direction.
bool pasteCellBlockAt(int direction);
// Copies the scrap table's cell contents over the cells of the current table from the current cell.
bool pasteCellBlockOver();
// Whether the line at the current cell's edge in the direction cuts through no cell.
bool checkPasteLine(int direction);
// The live cell beside cell `index` of the box (0 left, 1 right, 2 up, 3 down); -1 when none.
int findNeighbourCell(BoxObj& box, int index, int direction, bool markVisited);

} // namespace qel
