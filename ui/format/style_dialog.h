// The style list dialog and the style definition dialog.
#pragma once

namespace qel {

// The style list of the Format menu (F6).
void styleDlg();

} // namespace qel
