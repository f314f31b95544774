#include "ui/format/char_shape_dialog.h"

#include "base/error_state.h"

namespace qel {

int charShapeDlg(const char*, CharShapeCond&, int) {
    return 0;
}

void setBlockCharShape() {
    reportCmdNotAvailable();
}

void setCursorCharShape() {
    reportCmdNotAvailable();
}

} // namespace qel
