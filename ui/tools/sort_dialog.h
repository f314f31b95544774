// The sort dialog: key positions set by moving the cursor, key kinds, order, method and direction,
// then the block sort.
#pragma once

namespace qel {

void runSortDlg();

} // namespace qel
