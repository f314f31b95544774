// Entry point of qel. Start-up, the main editing loop and shut-down are not assembled yet:
// the program says so plainly instead of pretending to run.
#include "core/program_info.h"

#include <cstdio>

int main() {
    std::printf(qel::kBannerFormat, "qel", qel::kProductVersion);
    std::printf("\nThis build of %s is not complete yet: the editor cannot be started.\n", qel::kProductName);
    return 1;
}
