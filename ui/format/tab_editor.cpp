#include "ui/format/tab_editor.h"

#include "base/error_state.h"

namespace qel {

int editTabSet(const ParaShape&, ParaShape*) {
    return 27;
}

void tabSetCmd() {
    reportCmdNotAvailable();
}

} // namespace qel
