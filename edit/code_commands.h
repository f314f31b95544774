// The edit-code command: it opens the settings of the control code at the cursor, of the frame
// the cursor is in, or of the nearest editable code before the cursor, with the editor of its kind.
#pragma once

namespace qel {

void editCodeAtCursor();

} // namespace qel
