#include "core/main_loop.h"

namespace qel {

// The editing loop is not built yet: the program ends at once.
void mainLoop() {}

// Nothing to plug in while the loop is a stand-in.
void installEditorHooks() {}

} // namespace qel
