// The line-drawing mode: the cursor keys draw or erase joined line pieces as the cursor moves,
// composing each new stroke with what already stands there.
#pragma once

#include "base/text_code.h"
#include "gfx/key_code.h"

namespace qel {

enum LineDrawKind : int { kLineModeMove = 0, kLineModeErase = 1, kLineModeDraw = 2 };

// Writes a line character over the character at the cursor so that the columns to its right keep
// their place. `leftward` tells a move to the left.
void putLineChar(TextCode ch, int moveDirs, bool leftward);
// Adds (draw) or takes away (erase) the strokes of moveDirs at the cursor, keeping only those
// strokes of the character there that meet a neighbour. Sets `redraw` when a horizontal move
// changed the text.
void drawLineAt(int moveDirs, bool& redraw, bool leftward);
// The set popup: the own and the standard sets, and the user's character. The choice becomes the
// pen.
void pickLineSet();
// The mode's name on the status line, and the pen's sample for the draw key and the set popup.
void showLineMode(KeyCode key);
// The key loop of the mode, until Esc.
void runLineDrawMode();
// Forgets the kind of stroke chosen and the relayout the mode owed.
void resetLineDrawMode();

} // namespace qel
