// The one way the program ends on a condition it cannot continue from: the program's clean-up, the
// message on standard error and exit status 1. Start-up installs the clean-up (the shut-down of
// every service); before that nothing needs one.
#pragma once

namespace qel {

// The clean-up fatalExit runs first; null runs none.
void setFatalExitCleanup(void (*cleanup)());
// Runs the clean-up, writes the message and a line feed on standard error and exits with status 1.
[[noreturn]] void fatalExit(const char* message);
// fatalExit with "File not found, %s" and the file name last recorded in the error state.
[[noreturn]] void fatalFileNotFound();

} // namespace qel
