#include "base/fatal_exit.h"

#include "base/error_state.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace qel {

namespace {
void (*g_fatalExitCleanup)() = nullptr;
} // namespace

void setFatalExitCleanup(void (*cleanup)()) {
    g_fatalExitCleanup = cleanup;
}

void fatalExit(const char* message) {
    // Cleared first: a fatal error inside the clean-up must not run it again.
    if (void (*cleanup)() = std::exchange(g_fatalExitCleanup, nullptr))
        cleanup();
    std::fprintf(stderr, "%s\n", message);
    std::exit(1);
}

void fatalFileNotFound() {
    const std::string message = "File not found, " + g_errorState.fileName;
    fatalExit(message.c_str());
}

} // namespace qel
