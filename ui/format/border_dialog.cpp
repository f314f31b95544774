#include "ui/format/border_dialog.h"

#include "base/error_state.h"

namespace qel {

void borderCmd(int) {
    reportCmdNotAvailable();
}

} // namespace qel
