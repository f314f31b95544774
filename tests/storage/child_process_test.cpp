#include "gfx/key_code.h"
#include "tests/support/storage_test_support.h"
#include "tests/support/wait_state.h"

#include "base/child_process.h"
#include "core/bridge/error_report.h"
#include "storage/filter_cmd.h"

#include "base/johab_literal.h"

#include <chrono>
#include <csignal>

namespace qel {
namespace {

using namespace literals;

using test::readFile;
using test::runAndRead;
using test::writeFile;

class ChildProcessTest : public test::StorageFixture {};

TEST_F(ChildProcessTest, RealOutcomes) {
    struct Case {
        const char* what;
        std::vector<std::string> argv;
        ChildOutcome outcome;
        int exitStatus;
    };
    const Case cases[] = {
        {"success", {"true"}, ChildOutcome::Exited, 0},
        {"exit 1 is a failure", {"false"}, ChildOutcome::Exited, 1},
        {"exit status kept", {"sh", "-c", "exit 42"}, ChildOutcome::Exited, 42},
        {"killed by a signal", {"sh", "-c", "kill -TERM $$"}, ChildOutcome::Signalled, -1},
        {"missing program", {"no-such-program-qel"}, ChildOutcome::FailedToStart, -1},
        {"empty argv", {}, ChildOutcome::FailedToStart, -1},
    };
    for (const Case& c : cases) {
        ChildSpec spec;
        spec.argv = c.argv;
        ChildResult result = runChild(spec);
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        if (c.outcome == ChildOutcome::Exited) {
            EXPECT_EQ(result.exitStatus, c.exitStatus) << c.what;
        }
        EXPECT_EQ(result.succeeded(), c.outcome == ChildOutcome::Exited && c.exitStatus == 0) << c.what;
    }
    ChildSpec missing;
    missing.argv = {"no-such-program-qel"};
    EXPECT_EQ(runChild(missing).errorNumber, ENOENT);
}

TEST_F(ChildProcessTest, TimeoutStopsAHangingCommandAndItsChildren) {
    ChildSpec spec;
    // The shell starts a grandchild that would outlive a kill of the shell alone.
    spec.argv = {"sh", "-c", "sleep 30 & echo $! > " + path("grandchild") + "; wait"};
    // Long enough for the shell to start and record the grandchild on a loaded machine.
    spec.timeoutMs = 1500;
    auto start = std::chrono::steady_clock::now();
    ChildResult result = runChild(spec);
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.outcome, ChildOutcome::TimedOut);
    EXPECT_LT(elapsed, std::chrono::seconds(10));
    std::string grandchild = test::trimmed(readFile(path("grandchild")));
    ASSERT_FALSE(grandchild.empty());
    // kill -0 fails once the process is gone (reaped by init shortly after the kill).
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = test::trimmed(runAndRead("kill -0 " + grandchild + " 2>/dev/null && echo alive")).empty();
        if (!gone)
            usleep(20000);
    }
    EXPECT_TRUE(gone);
}

// A wait for a program gives up when its check says so after a signal (a termination the program
// is to act on): the command and the grandchild it started are stopped, and the outcome is no
// success, with or without a time limit.
TEST_F(ChildProcessTest, AWaitGivenUpStopsTheCommandAndItsGroup) {
    static volatile std::sig_atomic_t signalled = 0;
    struct sigaction action {};
    action.sa_handler = [](int) { signalled = 1; };
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0); // no SA_RESTART: the wait comes back
    setChildWaitInterruptCheck([] { return signalled != 0; });
    for (const int timeoutMs : {-1, 600000}) {
        SCOPED_TRACE(timeoutMs);
        signalled = 0;
        ChildSpec spec;
        // The command records its grandchild, signals the program and waits for ever.
        spec.argv = {"sh", "-c", "sleep 600 & echo $! > " + path("grandchild") + "; kill -USR1 $PPID; wait"};
        spec.timeoutMs = timeoutMs;
        const ChildResult result = runChild(spec);
        EXPECT_EQ(result.outcome, ChildOutcome::Signalled);
        EXPECT_FALSE(result.succeeded());
        const std::string grandchild = test::trimmed(readFile(path("grandchild")));
        ASSERT_FALSE(grandchild.empty());
        // kill -0 fails once the process is gone (reaped by init shortly after the kill).
        EXPECT_TRUE(test::waitUntil(
            [&] { return test::trimmed(runAndRead("kill -0 " + grandchild + " 2>/dev/null && echo alive")).empty(); },
            60))
            << "the grandchild still runs";
    }
    setChildWaitInterruptCheck(nullptr);
    sigaction(SIGUSR1, &previous, nullptr);
}

TEST_F(ChildProcessTest, AwkwardFileNameArrivesAsOneArgument) {
    const std::string awkward = path("my file; rm -rf 'x' \"y\" $(id).txt");
    ChildSpec spec;
    spec.argv = {"python3", "-c", "import sys; print(len(sys.argv) - 1); print(sys.argv[1])", awkward};
    spec.stdoutFile = path("out");
    ChildResult result = runChild(spec);
    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(readFile(path("out")), "1\n" + awkward + "\n");

    // The same name quoted into a command line for the shell also stays one word.
    spec.argv =
        shellArgv("python3 -c 'import sys; print(len(sys.argv) - 1); print(sys.argv[1])' " + shellQuote(awkward));
    ASSERT_TRUE(runChild(spec).succeeded());
    EXPECT_EQ(readFile(path("out")), "1\n" + awkward + "\n");
}

TEST_F(ChildProcessTest, InputAndOutputFiles) {
    writeFile(path("in"), "2^10\nquit\n");
    ChildSpec spec;
    spec.argv = {"bc"};
    spec.stdinFile = path("in");
    spec.stdoutFile = path("out");
    ASSERT_TRUE(runChild(spec).succeeded());
    EXPECT_EQ(readFile(path("out")), "1024\n");
    // Without an input file the child reads an empty standard input instead of the terminal.
    spec.argv = {"wc", "-c"};
    spec.stdinFile.clear();
    ASSERT_TRUE(runChild(spec).succeeded());
    EXPECT_EQ(test::trimmed(readFile(path("out"))), "0");
    // An input file that cannot be opened means the program did not start.
    spec.stdinFile = path("missing");
    EXPECT_EQ(runChild(spec).outcome, ChildOutcome::FailedToStart);
}

TEST_F(ChildProcessTest, IgnoredSignalsAndOpenDescriptorsStayWithTheProgram) {
    signal(SIGPIPE, SIG_IGN);
    // Inheritable on purpose, and high enough not to be mistaken for a descriptor of ls itself.
    int fd = fcntl(open(path(".").c_str(), O_RDONLY), F_DUPFD, 50);
    ChildSpec spec;
    spec.argv = {"sh", "-c", "grep SigIgn /proc/self/status; ls /proc/self/fd"};
    spec.stdoutFile = path("out");
    ASSERT_TRUE(runChild(spec).succeeded());
    signal(SIGPIPE, SIG_DFL);
    std::string out = readFile(path("out"));
    // SIGPIPE is bit 13 of the ignored mask: the child got the default back.
    unsigned long long ignored = std::stoull(out.substr(out.find(':') + 1), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u);
    EXPECT_EQ(out.find("\n" + std::to_string(fd) + "\n"), std::string::npos) << out;
    close(fd);
}

TEST_F(ChildProcessTest, DetachedProgramRunsOnItsOwnAndLeavesNoZombie) {
    ChildSpec spec;
    spec.argv = {"sh", "-c", "sleep 1; echo done > " + path("detached")};
    spec.wait = false;
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(runChild(spec).succeeded());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(800));
    EXPECT_FALSE(std::filesystem::exists(path("detached")));
    for (int i = 0; i < 250 && !std::filesystem::exists(path("detached")); ++i)
        usleep(20000);
    usleep(50000);
    EXPECT_EQ(readFile(path("detached")), "done\n");
    // No child of this process is left to reap.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    spec.argv = {"no-such-program-qel"};
    EXPECT_EQ(runChild(spec).outcome, ChildOutcome::FailedToStart);
}

TEST_F(ChildProcessTest, ExtraEnvironmentReachesOnlyTheChild) {
    ASSERT_EQ(setenv("QEL_TEST_KEPT", "parent", 1), 0);
    ASSERT_EQ(setenv("QEL_TEST_REPLACED", "parent", 1), 0);
    ChildSpec spec;
    spec.argv = {"sh", "-c",
                 "echo \"$QEL_TEST_KEPT|$QEL_TEST_REPLACED|$QEL_TEST_NEW\"; env | grep -c '^QEL_TEST_REPLACED='"};
    spec.stdoutFile = path("env");
    spec.extraEnv = {"QEL_TEST_REPLACED=child", "QEL_TEST_NEW=1 2"};
    EXPECT_TRUE(runChild(spec).succeeded());
    EXPECT_EQ(readFile(path("env")), "parent|child|1 2\n1\n");
    EXPECT_STREQ(getenv("QEL_TEST_REPLACED"), "parent");
    EXPECT_EQ(getenv("QEL_TEST_NEW"), nullptr);
    unsetenv("QEL_TEST_KEPT");
    unsetenv("QEL_TEST_REPLACED");

    spec.argv = {"no-such-program-qel"};
    EXPECT_EQ(runChild(spec).errorNumber, ENOENT); // looked up along PATH as without extras
}

TEST_F(ChildProcessTest, StartedProgramsAreWatchedAndStopped) {
    ChildSpec spec;
    RunningChild child;
    ChildResult result;
    // A program that runs until stopped: the signal reaches it and its own children.
    spec.argv = {"sh", "-c", "sleep 30 & echo $! > " + path("grandchild") + "; wait"};
    ASSERT_NE(startChild(spec, child).outcome, ChildOutcome::FailedToStart);
    EXPECT_GT(child.pid, 0);
    for (int i = 0; i < 250 && readFile(path("grandchild")).empty(); ++i)
        usleep(20000);
    EXPECT_FALSE(childEnded(child, result));
    auto start = std::chrono::steady_clock::now();
    result = stopChild(child, SIGTERM);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(result.outcome, ChildOutcome::Signalled);
    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_EQ(child.pid, -1);
    const pid_t grandchild = std::stoi(readFile(path("grandchild")));
    for (int i = 0; i < 100 && kill(grandchild, 0) == 0; ++i)
        usleep(20000);
    EXPECT_NE(kill(grandchild, 0), 0);

    // One that ignores the polite signal is killed after the grace time.
    spec.argv = {"sh", "-c", "trap '' TERM; echo ready > " + path("ready") + "; while :; do sleep 1; done"};
    ASSERT_NE(startChild(spec, child).outcome, ChildOutcome::FailedToStart);
    for (int i = 0; i < 250 && readFile(path("ready")).empty(); ++i)
        usleep(20000);
    result = stopChild(child, SIGTERM, 300);
    EXPECT_EQ(result.outcome, ChildOutcome::Signalled);
    EXPECT_EQ(result.signal, SIGKILL);

    // One that ends by itself is seen to end, with its status.
    spec.argv = {"sh", "-c", "exit 3"};
    ASSERT_NE(startChild(spec, child).outcome, ChildOutcome::FailedToStart);
    bool ended = false;
    for (int i = 0; i < 250 && !(ended = childEnded(child, result)); ++i)
        usleep(20000);
    EXPECT_TRUE(ended);
    EXPECT_EQ(result.outcome, ChildOutcome::Exited);
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1); // nothing left to reap

    spec.argv = {"no-such-program-qel"};
    result = startChild(spec, child);
    EXPECT_EQ(result.outcome, ChildOutcome::FailedToStart);
    EXPECT_EQ(result.errorNumber, ENOENT);
    EXPECT_EQ(child.pid, -1);
}

// Records what the error reporter shows.
class FilterCmdTest : public test::StorageFixture {
protected:
    void SetUp() override {
        test::StorageFixture::SetUp();
        s_shown.clear();
        setMsgBoxHook([](const char* text, int, int, int) -> int {
            s_shown.push_back(text);
            return kKeyEscape;
        });
    }
    static inline std::vector<std::string> s_shown;
};

TEST_F(FilterCmdTest, CalculatorRoundTripThroughBc) {
    setFilterBuf("2^10\nquit", 9, 2);
    setFilterBuf("", 80, 1);
    EXPECT_EQ(runExtProgArgv({"bc"}, true), 1);
    EXPECT_EQ(filterOutput(), "1024\n");
    // Only the first line comes back, cut to the buffer size less one.
    setFilterBuf("2^100\nquit", 10, 2);
    setFilterBuf("", 6, 1);
    EXPECT_EQ(runFilterArgv({"bc"}, true), 1);
    EXPECT_EQ(filterOutput(), "12676");
    setFilterBuf("", 0, 0);
    EXPECT_FALSE(g_filterBufs.hasInput || g_filterBufs.hasOutput);
    // No temporary file stays behind.
    EXPECT_TRUE(std::filesystem::is_empty(installDir(kDirTemp)));
}

TEST_F(FilterCmdTest, FailuresAreReportedAsFailures) {
    struct Case {
        const char* what;
        std::vector<std::string> argv;
        int timeoutMs;
        std::string message; // what the reporter shows at once
    };
    const Case cases[] = {
        {"exit status 1", {"false"}, -1, "덧실행 프로그램을 실행할 수 없습니다."_jh},
        {"missing program", {"no-such-program-qel"}, -1, std::string("no-such-program-qel") + " 파일이 없습니다."_jh},
        {"hangs past the limit", {"sleep", "30"}, 200, "덧실행 프로그램을 실행할 수 없습니다."_jh},
    };
    for (const Case& c : cases) {
        resetErrorState();
        s_shown.clear();
        setFilterBuf("", 80, 1);
        EXPECT_EQ(runFilterArgv(c.argv, true, c.timeoutMs), 0) << c.what;
        EXPECT_TRUE(s_shown.empty()) << c.what; // the plain runner only answers
        EXPECT_EQ(runExtProgArgv(c.argv, true, c.timeoutMs), -1) << c.what;
        EXPECT_EQ(s_shown, std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(g_errorState.code, 0) << c.what; // reported and cleared
    }
    // The user's own command line runs through the shell and its status counts too.
    setFilterBuf("", 0, 0);
    EXPECT_EQ(runExtProg("exit", "3", true), -1);
    EXPECT_EQ(g_filterBufs.lastResult.exitStatus, 3);
    EXPECT_EQ(runExtProg("test", "-d " + test::StorageFixture::m_root, true), 1);
    EXPECT_TRUE(std::filesystem::is_empty(installDir(kDirTemp)));
}

TEST_F(FilterCmdTest, UserCommandLineWithInputAndOutput) {
    setFilterBuf("hello world", 11, 2);
    setFilterBuf("", 80, 1);
    EXPECT_EQ(runFilterCmd("tr", "a-z A-Z", true), 1);
    EXPECT_EQ(filterOutput(), "HELLO WORLD\n");
}

} // namespace
} // namespace qel
