// Feeds arbitrary bytes to the document reader as a file to open: it must load a document or fail
// with an error, never read or write out of bounds, leak a payload or leave a file behind. Seed
// it with documents the writer made (any version, compressed, with the password "secret1").
#include "base/error_state.h"
#include "base/install_dirs.h"
#include "core/doc_slot.h"
#include "core/para_list.h"
#include "core/payload_registry.h"
#include "storage/doc_load.h"
#include "storage/doc_stream.h"
#include "tests/fuzz/fuzz_doc_setup.h"
#include "tests/support/private_dir.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string g_file;

void setUpOnce() {
    // Removed when the fuzzer exits.
    static const qel::test::PrivateDir home("fuzz");
    if (!home.made())
        std::abort();
    const char* dir = home.path().c_str();
    setenv("QELDIR", dir, 1);
    setenv("QELUSERDIR", dir, 1);
    setenv("QELTMPDIR", dir, 1);
    qel::initInstallDirs();
    g_file = std::string(dir) + "/input.qel";
    qel::fuzz::setUpDocModel();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static bool ready = (setUpOnce(), true);
    (void)ready;
    if (!qel::test::writeBytes(g_file, data, size))
        return 0;
    qel::g_errorState.code = qel::kErrNone;
    qel::newEmptyDoc();
    qel::loadDocFile(g_file.c_str(), qel::kLoadOpen);
    qel::fuzz::closeDocOrAbort();
    return 0;
}
