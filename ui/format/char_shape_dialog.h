// The character shape dialog and the commands that apply a shape to the block or to the next
// typed characters.
#pragma once

#include "core/char_shape_cond.h"

namespace qel {

// Edits `record`: mode 0 a full shape, 1 a condition (the shape to find), 2 a change (with the
// find item). Returns 0 on Esc, 1 when done, 2 when the user chose to find first.
int charShapeDlg(const char* title, CharShapeCond& record, int mode);
// The character shape command with a block marked.
void setBlockCharShape();
// The character shape command without a block: the shape of the next typed characters.
void setCursorCharShape();

} // namespace qel
