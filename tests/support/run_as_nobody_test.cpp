// The child the permission tests run their checks in: the body runs as "nobody" and its result
// comes back; only privileges that cannot be dropped let a test skip, while a crash or a failed
// check in the child fails it.
#include "tests/support/storage_test_support.h"

#include <gtest/gtest-spi.h>

#include <csignal>
#include <sys/resource.h>

namespace qel::test {
namespace {

TEST(RunAsNobody, TheBodyRunsAsNobodyWithoutGroupsAndItsResultComesBack) {
    const int status = runAsNobody([] {
        if (getuid() != 65534 || geteuid() != 65534 || getgid() != 65534)
            return 1;
        return getgroups(0, nullptr) == 0 ? 7 : 2;
    });
    if (geteuid() != 0) {
        EXPECT_EQ(status, -1) << "only root can give up its privileges";
        return;
    }
    EXPECT_EQ(status, 7);
    EXPECT_EQ(runAsNobody([] { return 0; }), 0);
}

// The statements under EXPECT_NONFATAL_FAILURE see no local variables.
int g_status = 0;

TEST(RunAsNobody, AChildEndedByASignalFailsTheTest) {
    if (geteuid() != 0)
        GTEST_SKIP() << "cannot drop privileges here";
    // No core file: the crash is the point, not its dump.
    EXPECT_NONFATAL_FAILURE(g_status = runAsNobody([] {
                                const rlimit none{0, 0};
                                setrlimit(RLIMIT_CORE, &none);
                                // A sanitizer's own handler would turn the signal into an exit.
                                std::signal(SIGSEGV, SIG_DFL);
                                std::raise(SIGSEGV);
                                return 0;
                            }),
                            "ended by signal 11");
    EXPECT_EQ(g_status, 128 + SIGSEGV);
    EXPECT_NONFATAL_FAILURE(g_status = runAsNobody([] {
                                const rlimit none{0, 0};
                                setrlimit(RLIMIT_CORE, &none);
                                std::signal(SIGABRT, SIG_DFL);
                                std::abort();
                                return 0;
                            }),
                            "ended by signal 6");
    EXPECT_EQ(g_status, 128 + SIGABRT);
}

TEST(RunAsNobody, AFailedCheckInTheChildFailsTheTest) {
    if (geteuid() != 0)
        GTEST_SKIP() << "cannot drop privileges here";
    // The child prints the failure of its own check; here only its exit status is seen.
    const int status = runAsNobody([] {
        EXPECT_EQ(getuid(), 0u) << "(this failure in the child is expected)";
        return 0;
    });
    EXPECT_EQ(status, kNobodyCheckFailed);
    EXPECT_EQ(runAsNobody([] { return 3; }), 3) << "the body's own failure code";
}

} // namespace
} // namespace qel::test
