#include "core/fatal_exit.h"

#include <cstdio>
#include <cstdlib>

namespace qel {

void fatalExit(const char* message) {
    std::printf("%s\n", message);
    std::exit(1);
}

} // namespace qel
