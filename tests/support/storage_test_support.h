// Shared pieces of the storage tests: a scratch directory per test, environment overrides that
// undo themselves, and a way to ask an independent program (python3, getent, ls) what is really on
// disk.
#pragma once

#include "base/current_dir.h"
#include "base/error_state.h"
#include "base/file_system.h"
#include "base/file_ui_hooks.h"
#include "base/install_dirs.h"
#include "base/temp_registry.h"
#include "core/doc_slot.h"
#include "storage/file_names.h"
#include "storage/filter_cmd.h"
#include "tests/support/private_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <map>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace qel::test {

inline std::string runAndRead(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, got);
    pclose(pipe);
    return output;
}

inline std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    writeBytes(path, bytes.data(), bytes.size());
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets or unsets environment variables and puts the old values back afterwards.
class EnvOverride {
public:
    void set(const std::string& name, const std::optional<std::string>& value) {
        if (!m_saved.count(name)) {
            const char* old = std::getenv(name.c_str());
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    ~EnvOverride() {
        for (auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

inline const char* const kDirVariables[] = {"QELDIR",     "QELSYSDIR",  "QELFONTDIR", "QELDICDIR", "QELDRVDIR",
                                            "QELUSERDIR", "QELHOMEDIR", "QELTMPDIR",  "QELIMGDIR", "QELIMAGEPATH"};

// A fresh scratch directory (removed afterwards) with every directory variable pointed into it,
// the installation directories filled from them and the working directory moved into the scratch
// directory.
class StorageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = qel::test::makePrivateDir(
            "store", m_rootMaxBytes > 0 ? qel::test::shortPathBase("store", m_rootMaxBytes) : qel::test::tempBase());
        ASSERT_FALSE(m_root.empty());
        m_oldCwd = std::filesystem::current_path();
        for (const char* name : kDirVariables)
            m_env.set(name, std::nullopt);
        m_env.set("QELDIR", m_root + "/inst");
        m_env.set("QELUSERDIR", m_root + "/user");
        initInstallDirs();
        std::filesystem::current_path(m_root);
    }
    void TearDown() override {
        std::filesystem::current_path(m_oldCwd);
        qel::test::removePrivateDir(m_root);
    }
    std::string path(const std::string& name) const { return m_root + "/" + name; }

    // Set by a fixture whose files have fields for short paths only: the scratch directory's path
    // is then at most this long (made in the system's temporary directory when $TMPDIR is too long); 0, no limit.
    std::size_t m_rootMaxBytes = 0;
    std::string m_root;
    std::filesystem::path m_oldCwd;
    EnvOverride m_env;
};

// The exit status of a child whose body returned 0 although a gtest check in it failed.
inline constexpr int kNobodyCheckFailed = 255;

// Runs `body` in a child process that has given up root for the "nobody" user, so permission
// checks apply. Returns -1 only when the privileges could not be dropped, which is the one case a
// caller may skip. Otherwise the result is the body's (0 when every check in it held): a failed
// gtest check in the child makes it kNobodyCheckFailed, and a child ended by a signal (a crash,
// an abort) is reported as a failure of the test and returns 128 + the signal number.
template <class Body>
int runAsNobody(Body body) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe to the child: " << std::strerror(errno);
        return 1;
    }
    std::fflush(nullptr); // nothing buffered before the fork is written twice
    const pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
            const char dropFailed = 1;
            const ssize_t sent = write(report[1], &dropFailed, 1);
            _exit(sent == 1 ? 1 : 2);
        }
        close(report[1]);
        const int result = body();
        std::fflush(nullptr);
        _exit(result == 0 && ::testing::Test::HasFailure() ? kNobodyCheckFailed : result);
    }
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return 1;
    }
    char dropFailed = 0;
    ssize_t got;
    while ((got = read(report[0], &dropFailed, 1)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (got == 1)
        return -1;
    if (WIFSIGNALED(status)) {
        ADD_FAILURE() << "the child running as nobody was ended by signal " << WTERMSIG(status) << " ("
                      << strsignal(WTERMSIG(status)) << ")";
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}

} // namespace qel::test
