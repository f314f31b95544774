// The loader of driver and add-on modules that live outside the program. This system runs only
// the drivers built into it, so loading always fails and callers take their refusal path.
#pragma once

namespace qel {

// Fills `entries` with the module's entry points and returns 0, or returns -1. Always -1 here.
int loadDriverModule(void** entries, const char* name, int entryCount, int flags);
// Gives a loaded module back; nothing to do here.
void unloadDriverModule(void** entries);

} // namespace qel
