// The paragraph shape dialog and its commands for the cursor's paragraph and for the block.
#pragma once

#include <cstdint>

namespace qel {

// Edits the paragraph shape at *shapeIdx in mode 0; true when a new shape index was stored there.
bool editParaShape(int16_t* shapeIdx);
// The paragraph shape command for the cursor's paragraph.
void paraShapeCmd();
// The paragraph shape command for the block, with an optional condition on the paragraphs.
void blockParaShapeCmd();

} // namespace qel
