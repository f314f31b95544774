/*
 * Ends the program with exit status 1, shutting down before the message is printed.
 */
#include "core/fatal_exit.h"

#include "core/error_state.h"
#include "core/shut_down.h"

#include <cstdio>
#include <cstdlib>

namespace qel {

void fatalExit(const char* message) {
    shutDown();
    std::printf("%s\n", message);
    std::exit(1);
}

void fatalFileNotFound() {
    // sizeof counts the literal's terminating zero, so a name of kErrorTextSize characters still
    // fits.
    char message[sizeof "File not found, " + kErrorTextSize];
    std::snprintf(message, sizeof message, "File not found, %s", g_errorState.fileName.data());
    fatalExit(message);
}

} // namespace qel
