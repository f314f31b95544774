// Moving rows between tables and within one: a table split into two above the current row, the
// next table in the text joined below the current one, and whole rows copied and pasted for the
// block sort. Each works through a scrap of its own and puts the user's scrap back whatever
// happens, so the user's clipboard never changes.
#pragma once

namespace qel {

struct CellRec;

// In the table editor: the rows from the current cell's row down become a new table in the next
// paragraph. Refused with a message in the first row, for a table not placed as a character and
// where a cell spans the current row and the one above.
void splitTableAtRow();
// In the table editor: the next table in the text, past blanks and empty paragraphs, is cut out
// of the text and its rows put below the current table's; a narrower one is stretched. Refused
// with a message when something else stands between the tables or no table follows.
void joinNextTable();
// Makes the cell current, then moves down n - 1 times; the cell reached, or null for n below 1.
CellRec* gotoTableRow(int cell, int n);
// Takes srcCell's row and, unless checkOnly, puts a copy below destCell's row. A row that is not a
// clean row (a cell of it reaches into another row) is refused with a message.
bool moveTableRow(int destCell, int srcCell, bool checkOnly);
// Marks the current cell's row; with checkOnly tells whether it is a clean row, otherwise copies it
// into a scrap of its own held for pasteRowForMove (false when that cannot be made).
bool copyRowForMove(bool checkOnly);
// The held row inserted below the current cell's row; the held scrap is freed either way.
bool pasteRowForMove();
// Drops the cells first..last (cell order, whole rows) and moves the rows below up into their
// place. Refused (false, nothing changed) unless a live cell follows last.
bool deleteCellRows(int first, int last);
// Drops the cells from `first` (the first cell of a row) to the table's end, the table's bottom
// rows; refused (false, nothing changed) when no cell would be left above them.
bool deleteLastRows(int first);
// Frees a held row; tests start without one.
void resetTableRows();

} // namespace qel
