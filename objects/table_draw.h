// Drawing the cells of a table, text box or button: on the screen only what changed while the
// table is edited, with the selected cells inverted and cell guide lines; on paper every cell of
// the band, shaded under its text, with every side of every cell.
#pragma once

#include "objects/frame_obj.h"

namespace qel {

enum TableDrawMode : int {
    kTableDrawAsAsked = 0, // as the renderer's pending repaint asks
    kTableDrawAll = 1,     // every cell repainted
    kTableDrawChanged = 2, // only the cells whose state changed
};

// Draws every cell of the box with the box body at (x, y); 1 when a waiting key stopped it (with
// interruptible set), else 0.
int drawTable(BoxObj* box, int x, int y, bool interruptible, int mode);
// One cell of the box with the box body at (x, y).
void drawCell(BoxObj* box, int cell, int x, int y, int mode);

} // namespace qel
