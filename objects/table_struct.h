// The structure commands of the current table: splitting cells into rows or columns, merging the
// marked cells, removing or inserting a row or column, and resizing by the modified arrow keys.
// Each walks only the cells that existed when it began, and a refused one leaves the cells as
// they were.
#pragma once

namespace qel {

struct CellRec;

// Every cell the command covers (axis 0 columns, 1 rows) becomes n pieces; false when the cells
// could not be reserved (error 50) or a cell could not grow to n least pieces.
bool splitCells(int axis, int n);
// The marked cells become their top-left cell, holding their texts in cell order; null when no
// rectangular block is marked or the text could not be joined.
CellRec* mergeCells();
// The row (axis 1) or column (axis 0) of the cell goes; false when refused.
bool removeCellStrip(int axis, int cell);
// A column (axis 0) or row (axis 1) before the current cell, or at the table's end; false when
// refused.
bool insertCells(int axis, bool atEnd);
// True when the key was a resize key.
bool resizeByKey(int key);

} // namespace qel
