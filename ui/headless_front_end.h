// The front end of headless runs: the memory video driver and the scripted keyboard in place of
// the X Window front end, for tests of everything that draws or reads keys.
#pragma once

#include "ui/driver_ops.h"
#include "ui/memory_video.h"
#include "ui/scripted_keyboard.h"

namespace qel {

FrontEnd headlessFrontEnd(MemoryVideo& video, ScriptedKeyboard& keyboard);

} // namespace qel
