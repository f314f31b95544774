// Block selection: marking a block (F3) or an area (F4) in a modal loop by cursor keys and mouse
// drags with automatic scrolling, the bookkeeping that repaints the highlight as it follows the
// cursor, handing the block to block commands, and the jump between text columns.
#pragma once

#include "gfx/key_code.h"

namespace qel {

// A press must move farther than this many pixels before a drag marks a block.
inline constexpr int kDragThreshold = 10;

// F3 and F4: the block loop from the cursor.
void blockKey();
void areaKey();
// The loop with blockStart to blockEnd, set by the caller, as the block.
void selectMarkedBlock();
// The marking loop; `existing` starts from the block already set.
void blockModeLoop(bool area, bool existing);
void endBlockMode();
// During a drag (1 upward, 2 downward) the block end on that side takes the cursor; true without
// change when the cursor already is that end.
bool extendBlockTo(int direction);
// Alt+Home / Alt+Left (-1) and Alt+End / Alt+Right (+1): to the neighbouring text column.
void columnJump(int direction);
// A mouse press in the view and the drag after it; outside the block loop a drag of more than
// kDragThreshold pixels starts marking. Returns a key the wait ended on and did not use (0: none).
KeyCode dragSelect(bool fromBlockLoop);

} // namespace qel
