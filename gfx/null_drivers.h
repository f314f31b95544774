// The window-less drivers of batch printing: every slot is a no-op that returns 0, and the screen
// is a nominal 300 x 400 two-colour one.
#pragma once

#include "gfx/driver_ops.h"

namespace qel {

void fillNullVideoOps(VideoDriverOps* ops);
void fillNullKbdOps(KbdDriverOps* ops);
// A front end whose display and keyboard do nothing; it has no input, so questions answer Esc.
FrontEnd windowlessFrontEnd();

} // namespace qel
