// The undelete command: Ctrl+Z cycles through the deleted-text buffers at the cursor, showing each
// as a marked block with a prompt on the status row; Enter keeps the one shown, Esc takes it away.
#pragma once

namespace qel {

void restoreDeleted();

} // namespace qel
