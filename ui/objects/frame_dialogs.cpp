#include "ui/objects/frame_dialogs.h"

#include "base/error_state.h"

namespace qel {

bool editFrame(FrameObj*, int, int) {
    reportCmdNotAvailable();
    return false;
}

} // namespace qel
