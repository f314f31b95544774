#include "base/fatal_exit.h"

#include "app/shut_down.h"
#include "base/error_state.h"

#include <cstdio>
#include <cstdlib>

namespace qel {

void fatalExit(const char* message) {
    shutDown();
    std::printf("%s\n", message);
    std::exit(1);
}

void fatalFileNotFound() {
    char message[sizeof "File not found, " + kErrorTextSize];
    std::snprintf(message, sizeof message, "File not found, %s", g_errorState.fileName.data());
    fatalExit(message);
}

} // namespace qel
