#include "edit/frame_drag.h"

namespace qel {

void dragFrame(FrameObj*, int, int) {}

} // namespace qel
