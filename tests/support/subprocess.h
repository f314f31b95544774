// Runs an outside program (xclip, xprop, xwd, xdotool) from a test while the test keeps its own X
// connection serviced: the pump is called between short waits until the program ends or the time
// limit passes, so a program that talks to the test's window gets its answers.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qel::test {

struct ProgramResult {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    std::string output; // standard output
};

// A program left running while the test goes on; stop() ends it (by its pid) if it has not ended.
// Its output is dropped, but for its standard error when a file is named for it.
class BackgroundProgram {
public:
    static constexpr int kStopBoundSeconds = 120;

    BackgroundProgram(const std::vector<std::string>& argv, const std::string& input,
                      const std::string& errorFile = {}) {
        int in[2];
        if (pipe2(in, O_CLOEXEC) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], 0);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            int error = errorFile.empty() ? null : open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(error < 0 ? null : error, 2);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        close(in[0]);
        if (m_pid > 0) {
            std::size_t written = 0;
            while (written < input.size()) {
                ssize_t n = write(in[1], input.data() + written, input.size() - written);
                if (n <= 0)
                    break;
                written += static_cast<std::size_t>(n);
            }
        }
        close(in[1]);
    }
    ~BackgroundProgram() { stop(); }
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool started() const { return m_pid > 0; }
    // The program's process id while it runs, for limits and signals a test sets on it.
    pid_t pid() const { return m_pid; }
    bool running() {
        if (m_pid <= 0)
            return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            m_status = status;
            return false;
        }
        return true;
    }
    // Sends a signal while the program runs; false when it has already ended.
    bool sendSignal(int sig) { return running() && kill(m_pid, sig) == 0; }
    // The wait status of the ended program (see running()); -1 while it runs or when it was stopped.
    int waitStatus() const { return m_status; }
    // Ends the program with SIGTERM, as a session that ends does. One that does not end within a
    // generous bound (it waits where the signal does not reach) is killed, so that a test of a hang
    // fails instead of waiting with it.
    void stop() {
        if (running()) {
            kill(m_pid, SIGTERM);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStopBoundSeconds);
            while (running() && std::chrono::steady_clock::now() < deadline)
                poll(nullptr, 0, 5);
            if (running()) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
            }
            m_status = -1;
        }
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

inline ProgramResult runProgram(const std::vector<std::string>& argv, const std::string& input = {},
                                const std::function<void()>& pump = {}, int timeoutMs = 300000) {
    ProgramResult result;
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0)
        return result;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return result;
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (pid < 0) {
        close(in[1]);
        close(out[0]);
        return result;
    }
    result.started = true;
    std::size_t written = 0;
    while (written < input.size()) {
        ssize_t n = write(in[1], input.data() + written, input.size() - written);
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    close(in[1]);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    bool exited = false;
    for (;;) {
        if (pump)
            pump();
        pollfd fd{out[0], POLLIN, 0};
        poll(&fd, 1, 5);
        char buffer[4096];
        ssize_t n;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0)
            result.output.append(buffer, static_cast<std::size_t>(n));
        if (!exited && waitpid(pid, &status, WNOHANG) == pid)
            exited = true;
        if (exited && n == 0)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            result.timedOut = true;
            if (!exited) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
            break;
        }
    }
    close(out[0]);
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

} // namespace qel::test
