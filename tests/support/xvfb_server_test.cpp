// The two ways our X tests get a server of their own: tests/support/run_with_xvfb.sh, which runs
// every X test binary, and XvfbServer, for a test that takes the server away. Each must choose a
// display nobody else uses (this binary runs under the harness, so one server is already up),
// hand it over, pass the command's exit status through, refuse to run without a server, and leave
// no server or temporary file behind.
// gtest comes first: Xlib defines macros (Bool, None) that clash with its names.
#include <gtest/gtest.h>

#include "tests/support/private_dir.h"
#include "tests/support/subprocess.h"
#include "tests/support/xvfb_server.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qel::test {
namespace {

const std::string kHarness = std::string(QEL_SOURCE_DIR) + "/tests/support/run_with_xvfb.sh";

// A shell command run by the harness prints "pid=" and the pid of its Xvfb: the process named
// Xvfb whose parent is the harness, which is also the command's parent.
const std::string kPrintServerPid =
    "for d in /proc/[0-9]*; do read -r p c s pp rest <\"$d/stat\" 2>/dev/null && [ \"$c\" = '(Xvfb)' ] && "
    "[ \"$pp\" = \"$PPID\" ] && echo \"pid=$p\"; done; ";

// True when the server process has ended. Its display number may be taken again at once by
// another test's server, so the display itself tells nothing.
bool serverGone(long pid) {
    return pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// True when an X client can talk to the display.
bool acceptsClients(const std::string& display) {
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return false;
    XCloseDisplay(connection);
    return true;
}

std::string searchPath() {
    const char* path = std::getenv("PATH");
    return path ? path : "/usr/bin:/bin";
}

std::string outerDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display ? display : "";
}

class RunWithXvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(outerDisplay().empty()) << "the harness must export DISPLAY";
        ASSERT_TRUE(m_temp.made());
        ASSERT_TRUE(m_bin.made());
    }

    // Runs the harness on a shell command with TMPDIR in the test's own directory and PATH as
    // given; standard error is read with standard output.
    ProgramResult harness(const std::string& command, const std::string& path = searchPath()) {
        return runProgram({"env", "TMPDIR=" + m_temp.path(), "PATH=" + path, "/bin/bash", "-c",
                           "exec /bin/bash \"$0\" /bin/sh -c \"$1\" 2>&1", kHarness, command},
                          {}, {}, 30000);
    }

    // Lines of the output that start with a prefix, the prefix taken off.
    static std::vector<std::string> linesAfter(const std::string& output, const std::string& prefix) {
        std::vector<std::string> lines;
        std::size_t at = 0;
        while (at < output.size()) {
            std::size_t end = output.find('\n', at);
            if (end == std::string::npos)
                end = output.size();
            const std::string line = output.substr(at, end - at);
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line.substr(prefix.size()));
            at = end + 1;
        }
        return lines;
    }

    const PrivateDir m_temp{"xvfb-tmp"};
    const PrivateDir m_bin{"xvfb-bin"};
};

TEST_F(RunWithXvfbTest, TheCommandGetsALiveServerOfItsOwnAndItsExitStatusBack) {
    // xdpyinfo stands for any client of the command's server.
    const ProgramResult run =
        harness("echo \"display=$DISPLAY\"; " + kPrintServerPid + "xdpyinfo >/dev/null && echo live; exit 7");
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 7) << run.output;
    const std::vector<std::string> displays = linesAfter(run.output, "display=");
    ASSERT_EQ(displays.size(), 1u) << run.output;
    EXPECT_NE(displays[0], outerDisplay()) << "the server already running was taken";
    EXPECT_EQ(linesAfter(run.output, "live").size(), 1u) << run.output;
    // The server went with the command, and so did the file the display number came through.
    const std::vector<std::string> pids = linesAfter(run.output, "pid=");
    ASSERT_EQ(pids.size(), 1u) << run.output;
    EXPECT_TRUE(serverGone(std::stol(pids[0])));
    EXPECT_TRUE(std::filesystem::is_empty(m_temp.path()));
}

TEST_F(RunWithXvfbTest, RunsSideBySideGetDifferentDisplays) {
    const std::string command = "echo \"display=$DISPLAY\"; " + kPrintServerPid + "sleep 1";
    std::vector<std::unique_ptr<BackgroundProgram>> running;
    std::vector<std::string> outputs;
    for (int i = 0; i < 3; ++i)
        outputs.push_back(m_temp.file("run" + std::to_string(i)));
    for (const std::string& output : outputs)
        running.push_back(std::make_unique<BackgroundProgram>(
            std::vector<std::string>{"/bin/bash", "-c", "exec /bin/bash \"$0\" /bin/sh -c \"$1\" >\"$2\"", kHarness,
                                     command, output},
            ""));
    for (auto& program : running) {
        ASSERT_TRUE(program->started());
        for (int i = 0; i < 300 && program->running(); ++i)
            usleep(100000);
        EXPECT_FALSE(program->running());
    }
    std::set<std::string> displays = {outerDisplay()};
    for (const std::string& output : outputs) {
        std::ifstream in(output);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::vector<std::string> shown = linesAfter(text, "display=");
        const std::vector<std::string> pids = linesAfter(text, "pid=");
        ASSERT_EQ(shown.size(), 1u) << text;
        ASSERT_EQ(pids.size(), 1u) << text;
        EXPECT_TRUE(displays.insert(shown[0]).second) << shown[0] << " was handed out twice";
        EXPECT_TRUE(serverGone(std::stol(pids[0])));
    }
}

TEST_F(RunWithXvfbTest, WithoutAServerTheCommandDoesNotRun) {
    // No Xvfb on PATH at all.
    const ProgramResult missing = harness("echo ran", m_bin.path());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.output, "run_with_xvfb: Xvfb is not installed\n");

    // An Xvfb that ends at once, before it gives a display number.
    const std::string fake = m_bin.file("Xvfb");
    std::ofstream(fake) << "#!/bin/sh\nexit 1\n";
    chmod(fake.c_str(), 0755);
    const ProgramResult failed = harness("echo ran", m_bin.path() + ":" + searchPath());
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.output, "run_with_xvfb: Xvfb did not start\n");
    EXPECT_TRUE(std::filesystem::is_empty(m_temp.path())) << "the display-number file was left";
}

TEST(XvfbServerTest, AServerOfItsOwnThatStopSendsAway) {
    ASSERT_FALSE(outerDisplay().empty()) << "the harness must export DISPLAY";
    XvfbServer first;
    XvfbServer second;
    ASSERT_FALSE(first.display().empty());
    ASSERT_FALSE(second.display().empty());
    EXPECT_NE(first.display(), outerDisplay());
    EXPECT_NE(first.display(), second.display());
    EXPECT_EQ(first.display(), ":" + std::to_string(first.number()));
    EXPECT_TRUE(acceptsClients(first.display()));
    EXPECT_TRUE(acceptsClients(second.display()));
    const long pid = first.pid();
    first.stop();
    EXPECT_TRUE(serverGone(pid));
    EXPECT_TRUE(acceptsClients(second.display())) << "stopping one server ended another";
}

} // namespace
} // namespace qel::test
