// The paragraph shape dialog and its commands for the cursor's paragraph and for the block.
#pragma once

#include "core/para_shape_fields.h"

#include <cstdint>

namespace qel {

// Modes of paraShapeDlg: a shape, the new values for a block, the values a block's paragraphs
// must have.
enum ParaShapeDlgMode : int { kParaDlgShape = 0, kParaDlgChange = 1, kParaDlgFind = 2 };

// Edits the eight fields of the paragraph shape at `shapeIndex`; `changed` marks those whose
// prompt or list was not left with Esc. Returns 0 for Esc, 1 done, 2 find first (mode 1 only).
int paraShapeDlg(ParaFields& fields, ParaFieldMask& changed, int mode, int shapeIndex);
// Edits the paragraph shape at *shapeIdx in mode 0; true when a new shape index was stored there.
bool editParaShape(int16_t* shapeIdx);
// The paragraph shape command for the cursor's paragraph.
void paraShapeCmd();
// The paragraph shape command for the block, with an optional condition on the paragraphs.
void blockParaShapeCmd();

} // namespace qel
