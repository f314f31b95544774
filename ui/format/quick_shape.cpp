#include "ui/format/quick_shape.h"

#include "base/error_state.h"

namespace qel {

void paraAttrCmd(int) {
    reportCmdNotAvailable();
}

void charAttrCmd(int) {
    reportCmdNotAvailable();
}

} // namespace qel
