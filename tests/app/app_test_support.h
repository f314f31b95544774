// Runs the built qel binary as a user would: a fresh user and temporary directory per test, the
// installation directory of the build, and a scratch working directory.
#pragma once

#include "tests/support/private_dir.h"
#include "tests/support/subprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace qel::testing {

class QelRun {
public:
    QelRun() {
        m_root = makePrivateDir("app");
        if (m_root.empty()) {
            ADD_FAILURE() << "no private directory under " << tempBase();
            return;
        }
        std::filesystem::create_directories(userDir());
        std::filesystem::create_directories(tempDir());
        std::filesystem::create_directories(workDir());
        std::filesystem::permissions(tempDir(), std::filesystem::perms::owner_all);
    }
    ~QelRun() { removePrivateDir(m_root); }
    QelRun(const QelRun&) = delete;
    QelRun& operator=(const QelRun&) = delete;

    std::string userDir() const { return m_root + "/user"; }
    std::string tempDir() const { return m_root + "/tmp"; }
    std::string workDir() const { return m_root + "/work"; }

    // env(1) sets the directories and leaves DISPLAY as the test has it unless told to drop it.
    std::vector<std::string> command(const std::vector<std::string>& args, bool withDisplay = true) const {
        std::vector<std::string> argv = {"env"};
        if (!withDisplay)
            argv.push_back("-u");
        if (!withDisplay)
            argv.push_back("DISPLAY");
        argv.push_back("--chdir=" + workDir());
        argv.push_back(std::string("QELDIR=") + QEL_INSTALL_DIR);
        argv.push_back("QELUSERDIR=" + userDir());
        argv.push_back("QELTMPDIR=" + tempDir());
        argv.push_back(std::string(QEL_BUILD_DIR) + "/qel");
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }

    ProgramResult run(const std::vector<std::string>& args, bool withDisplay = true, int timeoutMs = 20000) const {
        return runProgram(command(args, withDisplay), {}, {}, timeoutMs);
    }

    static std::vector<std::string> filesIn(const std::string& dir) {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    std::string m_root;
};

} // namespace qel::testing
