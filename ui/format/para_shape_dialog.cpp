#include "ui/format/para_shape_dialog.h"

#include "base/error_state.h"

namespace qel {

bool editParaShape(int16_t*) {
    return false;
}

void paraShapeCmd() {
    reportCmdNotAvailable();
}

void blockParaShapeCmd() {
    reportCmdNotAvailable();
}

} // namespace qel
