// The document menu's terminal: a terminal window started in the program's remembered directory.
#pragma once

namespace qel {

// Starts the user's QELTERM command line (through the shell), or else xterm, in the remembered
// current directory without waiting for it; the process's directory is put back afterwards and the
// file dialog lists its directory afresh next time. False, with the failure reported, when the
// program could not be started.
bool runTerminal();

} // namespace qel
