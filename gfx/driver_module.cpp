#include "gfx/driver_module.h"

namespace qel {

int loadDriverModule(void** /*entries*/, const char* /*name*/, int /*entryCount*/, int /*flags*/) {
    return -1;
}

void unloadDriverModule(void** /*entries*/) {}

} // namespace qel
