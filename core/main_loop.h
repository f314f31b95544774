// The program's main loop after start-up: keys to typing, the editing key table, the loop's own
// keys and the command dispatcher, until the quit command ends it.
#pragma once

namespace qel {

// Runs until the quit command sets the quit flag.
void mainLoop();
// Plugs the editor's services into key input and the modules that call back into the editor;
// start-up calls it once before the first key is read.
void installEditorHooks();

} // namespace qel
