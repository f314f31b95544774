// The tab-stop editor on the horizontal ruler.
#pragma once

#include "core/shape_pool.h"

namespace qel {

// Edits the tab set of `shape` on the ruler; returns the key that ended it (13 or 27). On Enter
// *out is `shape` with the new tab set index.
int editTabSet(const ParaShape& shape, ParaShape* out);
// The tab setting command for the cursor's paragraph or the block.
void tabSetCmd();

} // namespace qel
