// Feeds arbitrary bytes to the readers of printer description files: the head the printer list
// reads and the whole file the print job reads. Each must take the file or refuse it, never read
// past the bytes it has. Seed it with the description files the build writes.
#include "base/error_state.h"
#include "render/print/print_job.h"
#include "tests/support/private_dir.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string g_file;

void setUpOnce() {
    // Removed when the fuzzer exits.
    static const qel::test::PrivateDir home("fuzz");
    if (!home.made())
        std::abort();
    g_file = home.path() + "/input.pdr";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static bool ready = (setUpOnce(), true);
    (void)ready;
    std::string description;
    const bool listed = qel::readPrnDescHead(data, size, description);
    if (listed && description.size() >= qel::kPrnDescTextSize)
        std::abort();
    if (!qel::test::writeBytes(g_file, data, size))
        return 0;
    qel::g_errorState.code = qel::kErrNone;
    qel::PrnDescription desc;
    const bool read = qel::readPrnDescription(g_file, desc);
    // A file the job takes is one the list shows.
    if (read && !listed)
        std::abort();
    return 0;
}
