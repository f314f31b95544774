// The document menu's terminal (Alt+F10) as the user starts it: the user's QELTERM command line
// through the shell, or else the xterm found on PATH with no arguments, each started in the
// program's remembered directory while the program's own directory stays as it was.
#include "base/current_dir.h"
#include "tests/support/main_loop_fixture.h"
#include "tests/support/wait_state.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace qel {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        m_had = std::getenv(name) != nullptr;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

class TerminalCmdTest : public test::MainLoopTest {
protected:
    void SetUp() override {
        test::MainLoopTest::SetUp();
        m_work = m_user / "work";
        std::filesystem::create_directories(m_work);
        // The remembered directory differs from the process's own.
        g_curDirState.curDirStr = m_work.string() + "/";
        m_cwd = std::filesystem::current_path();
    }
    // The record the started program writes, once it is complete (written then renamed).
    std::string waitForRecord() const {
        const std::filesystem::path record = m_user / "record";
        EXPECT_TRUE(test::waitUntil([&] { return std::filesystem::exists(record); }, 120))
            << "the terminal program never wrote " << record;
        std::ifstream in(record);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void runAltF10() {
        keys().key(XK_F10, kModAlt);
        runThenQuit();
        EXPECT_EQ(std::filesystem::current_path(), m_cwd) << "the program's directory changed";
        EXPECT_EQ(g_curDirState.curDirStr, m_work.string() + "/");
    }

    std::filesystem::path m_work;
    std::filesystem::path m_cwd;
};

TEST_F(TerminalCmdTest, QeltermRunsThroughTheShellInTheRememberedDirectory) {
    const std::string record = (m_user / "record").string();
    ScopedEnv term("QELTERM", "pwd > " + record + ".part && echo shell $0 >> " + record + ".part && mv " + record +
                                  ".part " + record);
    runAltF10();
    EXPECT_EQ(waitForRecord(), m_work.string() + "\nshell /bin/sh\n");
}

TEST_F(TerminalCmdTest, WithoutQeltermXtermOnThePathStartsWithoutArguments) {
    const std::filesystem::path bin = m_user / "bin";
    std::filesystem::create_directories(bin);
    const std::string record = (m_user / "record").string();
    {
        std::ofstream script(bin / "xterm");
        script << "#!/bin/sh\n{ pwd; echo \"$# args\"; } > " << record << ".part && mv " << record << ".part " << record
               << "\n";
    }
    std::filesystem::permissions(bin / "xterm", std::filesystem::perms::owner_all);
    ScopedEnv path("PATH", bin.string() + ":" + std::getenv("PATH"));
    ScopedEnv term("QELTERM", ""); // empty counts as unset
    runAltF10();
    EXPECT_EQ(waitForRecord(), m_work.string() + "\n0 args\n");
}

} // namespace
} // namespace qel
