// The table key loop: the cursor keys move by cells, the block keys mark a cell block, the cell
// block and resize keys change the table, and every other key runs as a command on the current
// cell or the marked cells. Shift+F5 starts it with a cell block; Alt+Up and Alt+Down move a cell.
#pragma once

namespace qel {

// Runs while the cursor is in a table, until Enter, Esc or Space (or a structure command) ends it.
void runTableEdit();
// Shift+F5 of the editing loop: in a table the loop starts with a cell block marked.
void startCellBlockKey();
// Alt with an arrow in the editing loop: the neighbouring cell in the arrow's direction (kKeyUp,
// kKeyDown, kKeyLeft or kKeyRight). False, with nothing moved, outside a table.
bool moveCellKey(int key);

} // namespace qel
