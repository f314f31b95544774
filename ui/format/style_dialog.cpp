#include "ui/format/style_dialog.h"

#include "base/error_state.h"

namespace qel {

void styleDlg() {
    reportCmdNotAvailable();
}

} // namespace qel
