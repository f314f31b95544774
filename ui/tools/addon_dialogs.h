// The add-on list ("덧실행"): the registered programs with an empty row for a new one; Enter runs
// the chosen program, Ins, Del and '+' add, remove and edit entries through three prompts, and M
// picks an entry up to move it (the list ends after the move). Lists read from a damaged
// "qeladdon.ini" are not kept unless the user lets them replace it when the program ends.
#pragma once

#include "tools/addons.h"

namespace qel {

// The list dialog, then the chosen add-on run.
void pickAndRunAddon();
// Runs an add-on module: both add-on-running flags are set and the mouse zones put aside while it
// runs. Modules are never loaded (only the built-in drivers run), so the zones, the drawing state
// and the flags are given back at once and -1 returned.
int runAddonModule(const char* name, const char* arguments);
// The three prompts of an entry (and the terminal question); false for Esc at any of them, the
// entry then as it was.
bool editAddonEntry(AddonRec& entry, bool isNew);
// At the end of the program, when the lists changed but came from a damaged file: asks whether
// they are to take its place (no first). False for Esc: the program goes on.
bool confirmAddonsAtExit();

} // namespace qel
