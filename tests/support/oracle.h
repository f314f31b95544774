// Tests that compare with an outside program (an oracle: Ghostscript, netpbm, libtiff's tools...)
// and find it missing. On a developer's machine such a test is skipped; in CI (CI=true) it fails,
// since the CI set-up installs every oracle and a test must never pass there by skipping.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace qel::test {

inline bool runningInCi() {
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

} // namespace qel::test

#define QEL_SKIP_WITHOUT_ORACLE(message)                                                                               \
    do {                                                                                                               \
        if (::qel::test::runningInCi())                                                                                \
            GTEST_FAIL() << message << " (CI installs every oracle: see build.sh's packages)";                         \
        else                                                                                                           \
            GTEST_SKIP() << message;                                                                                   \
    } while (0)
