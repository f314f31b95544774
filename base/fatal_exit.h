// The one way the program ends on a condition it cannot continue from: the message on standard
// output and exit status 1.
#pragma once

namespace qel {

// Shuts down, writes the message and a line feed on standard output and exits with status 1.
[[noreturn]] void fatalExit(const char* message);
// fatalExit with "File not found, %s" and the file name last recorded in the error state.
[[noreturn]] void fatalFileNotFound();

} // namespace qel
