// The program's main loop after start-up: keys to typing, the editing key table, the loop's own
// keys and the command dispatcher, until the quit command ends it.
#pragma once

namespace qel {

// Runs until the quit command sets the quit flag.
void mainLoop();

} // namespace qel
