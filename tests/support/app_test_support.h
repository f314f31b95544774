// Runs the built qel binary as a user would: a fresh user and temporary directory per test, the
// installation directory of the build, and a scratch working directory.
#pragma once

#include "base/install_dirs.h"
#include "storage/file_history.h"
#include "tests/support/private_dir.h"
#include "tests/support/subprocess.h"
#include "ui/x11/x_settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qel::test {

// The display of a run that must have none: a socket below /proc, where no one can make a file, so
// no X server can have it and no connection is even tried. Unsetting DISPLAY would not do: the
// program then opens ":0", which a developer's machine may have.
inline constexpr const char* kNoDisplay = "/proc/qel-no-display:0";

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
        // The tips window opens at every start by default: a run keeps it for the menu unless its
        // test writes window settings of its own.
        std::ofstream(userDir() + "/" + kXIniName) << kXIniHeader << "\ntipswhen = 3\n";
    }
    ~QelRun() { removePrivateDir(m_root); }
    QelRun(const QelRun&) = delete;
    QelRun& operator=(const QelRun&) = delete;

    std::string userDir() const { return m_root + "/user"; }
    std::string tempDir() const { return m_root + "/tmp"; }
    std::string workDir() const { return m_root + "/work"; }
    // The run's own directory, beside the three above, for what the test keeps (logs).
    std::string rootDir() const { return m_root; }

    // env(1) sets the directories and leaves DISPLAY as the test has it unless told to take it
    // away (kNoDisplay); `extraEnv` holds further NAME=value settings.
    std::vector<std::string> command(const std::vector<std::string>& args, bool withDisplay = true,
                                     const std::vector<std::string>& extraEnv = {}) const {
        // env(1) takes its options before the first NAME=value.
        std::vector<std::string> argv = {"env", "--chdir=" + workDir()};
        if (!withDisplay)
            argv.push_back(std::string("DISPLAY=") + kNoDisplay);
        argv.push_back(std::string("QELDIR=") + QEL_INSTALL_DIR);
        argv.push_back("QELUSERDIR=" + userDir());
        argv.push_back("QELTMPDIR=" + tempDir());
        argv.insert(argv.end(), extraEnv.begin(), extraEnv.end());
        argv.push_back(std::string(QEL_BUILD_DIR) + "/qel");
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }

    ProgramResult run(const std::vector<std::string>& args, bool withDisplay = true, int timeoutMs = 300000) const {
        return runProgram(command(args, withDisplay), {}, {}, timeoutMs);
    }

    // A run without a display that also keeps the standard error output. `shellPrelude` is shell
    // text run just before the program replaces the shell (limits, ignored signals).
    struct Outcome {
        bool started = false;
        bool timedOut = false;
        int status = -1;
        std::string errors; // the standard error output
        double seconds = 0;
    };
    Outcome runWithoutDisplay(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {},
                              const std::string& shellPrelude = {}, int timeoutMs = 300000) const {
        return runKeepingErrors(command(args, false, extraEnv), shellPrelude, timeoutMs);
    }
    // The same on the display the test has: a batch run that opens its window.
    Outcome runWithDisplay(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {},
                           int timeoutMs = 300000) const {
        return runKeepingErrors(command(args, true, extraEnv), {}, timeoutMs);
    }

    static std::vector<std::string> filesIn(const std::string& dir) {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    Outcome runKeepingErrors(const std::vector<std::string>& program, const std::string& shellPrelude,
                             int timeoutMs) const {
        const std::string errorFile = m_root + "/stderr.txt";
        std::vector<std::string> argv = {"sh", "-c", "errors=$1; shift; " + shellPrelude + " exec \"$@\" 2>\"$errors\"",
                                         "sh", errorFile};
        argv.insert(argv.end(), program.begin(), program.end());
        const auto start = std::chrono::steady_clock::now();
        const ProgramResult result = runProgram(argv, {}, {}, timeoutMs);
        Outcome outcome;
        outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        outcome.started = result.started;
        outcome.timedOut = result.timedOut;
        outcome.status = result.exitCode;
        std::ifstream in(errorFile, std::ios::binary);
        outcome.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::filesystem::remove(errorFile);
        return outcome;
    }

    std::string m_root;
};

// Writes a settings file with the program's own generator from the installation's source, with
// the named fields changed.
inline void writeSettingsFile(const std::string& target, const std::map<std::string, std::string>& changes) {
    std::ifstream in(std::string(QEL_SOURCE_DIR) + "/data/qel_cfg.txt");
    std::ostringstream text;
    for (std::string line; std::getline(in, line);) {
        const std::string key = line.substr(0, line.find(' '));
        auto changed = changes.find(key);
        text << (changed == changes.end() ? line : key + " = " + changed->second) << '\n';
    }
    const std::string source = target + ".txt";
    std::ofstream(source) << text.str();
    ProgramResult made = runProgram({std::string(QEL_BUILD_DIR) + "/devtools/make_qel_cfg", source, target});
    std::filesystem::remove(source);
    ASSERT_EQ(made.exitCode, 0) << made.output;
}

// What a run that ended after auto-saving these documents leaves in the user's recent-files list:
// each marked as having a copy, which the next start offers back.
inline void putCopiesOnOffer(const QelRun& qel, const std::vector<std::string>& docs) {
    const std::string kept = g_dirTable.dirs[kDirUser];
    g_dirTable.dirs[kDirUser] = qel.userDir() + "/";
    resetFileHistory();
    for (const std::string& doc : docs)
        addToHistory(doc, kHistoryAutoSaved);
    EXPECT_TRUE(saveFileHistory());
    g_dirTable.dirs[kDirUser] = kept;
    resetFileHistory();
}

// The entries of the user's recent-files list whose auto-saved copies the next start offers, read
// with the program's own reader.
inline std::vector<std::string> copiesOnOffer(const QelRun& qel) {
    const std::string kept = g_dirTable.dirs[kDirUser];
    g_dirTable.dirs[kDirUser] = qel.userDir() + "/";
    loadFileHistory();
    std::vector<std::string> names;
    for (int i = 0; i < historyFileCount(); ++i)
        if (g_fileHistory.marks[static_cast<std::size_t>(i)] == kHistoryAutoSaved)
            names.push_back(g_fileHistory.names[static_cast<std::size_t>(i)]);
    g_dirTable.dirs[kDirUser] = kept;
    resetFileHistory();
    return names;
}

} // namespace qel::test
