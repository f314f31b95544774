// The front end of headless runs: the memory video driver and the scripted keyboard in place of
// the X Window front end, for tests of everything that draws or reads keys. No other program is
// there: the clipboard cannot be owned, nothing is offered, and the only text that arrives is what
// the script's selection notices carry.
#pragma once

#include "gfx/driver_ops.h"
#include "gfx/memory_video.h"
#include "gfx/scripted_keyboard.h"

namespace qel {

FrontEnd headlessFrontEnd(MemoryVideo& video, ScriptedKeyboard& keyboard);

} // namespace qel
