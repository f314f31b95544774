// An Xvfb server of a test's own, for a test that must take the server away while a program runs.
// It starts the server as tests/support/run_with_xvfb.sh does: Xvfb picks an unused display
// number itself (-displayfd) and writes it once it accepts clients, so tests running side by side
// never race for a number, and the server is ended by its own pid.
#pragma once

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace qel::test {

class XvfbServer {
public:
    // Starts the server; display() stays empty when it did not start or gave no display number
    // within the time limit.
    explicit XvfbServer(int timeoutMs = 120000) { start(timeoutMs); }
    ~XvfbServer() { stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", the display the server accepts clients on.
    const std::string& display() const { return m_display; }
    // The number alone, as the server's socket is named; -1 without a server.
    int number() const { return m_display.empty() ? -1 : std::stoi(m_display.substr(1)); }
    // The server's process; -1 once it was stopped or when it never started.
    pid_t pid() const { return m_pid; }

    // Ends the server and waits until it has gone.
    void stop() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

private:
    void start(int timeoutMs) {
        int report[2];
        if (pipe2(report, O_CLOEXEC) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            // The number arrives on descriptor 3, which the server keeps across exec.
            if (report[1] == 3)
                fcntl(3, F_SETFD, 0);
            else
                dup2(report[1], 3);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(report[1]);
        if (m_pid < 0) {
            close(report[0]);
            return;
        }
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{report[0], POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0)
                continue;
            char chunk[16];
            const ssize_t got = read(report[0], chunk, sizeof chunk);
            if (got <= 0)
                break; // the server ended without a display
            number.append(chunk, static_cast<std::size_t>(got));
        }
        close(report[0]);
        const std::size_t end = number.find('\n');
        if (end == std::string::npos || end == 0) {
            stop();
            return;
        }
        m_display = ":" + number.substr(0, end);
    }

    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace qel::test
