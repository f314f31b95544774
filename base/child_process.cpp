#include "base/child_process.h"

#include "base/clock.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qel {

namespace {

constexpr int kPollStepMs = 5;

// Only async-signal-safe calls from here on: the child reports why exec failed through the
// close-on-exec pipe and leaves without running the parent's exit handlers.
[[noreturn]] void execChild(char* const* argv, int inFd, int outFd, int errorPipe) {
    setpgid(0, 0);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGALRM, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (inFd >= 0 && inFd != 0) {
        dup2(inFd, 0);
        close(inFd);
    }
    if (outFd >= 0 && outFd != 1) {
        dup2(outFd, 1);
        close(outFd);
    }
    // Descriptors of the program (the X connection, open documents) stay out of the child.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != errorPipe)
            fcntl(fd, F_SETFD, FD_CLOEXEC);
    execvp(argv[0], argv);
    int cause = errno;
    ssize_t ignored = write(errorPipe, &cause, sizeof cause);
    (void)ignored;
    _exit(127);
}

ChildResult failed(int cause) {
    ChildResult result;
    result.outcome = ChildOutcome::FailedToStart;
    result.errorNumber = cause;
    return result;
}

// Reads the exec error the child reported; 0 when exec succeeded (the pipe closed empty).
int readExecError(int fd) {
    int cause = 0;
    for (;;) {
        ssize_t got = read(fd, &cause, sizeof cause);
        if (got < 0 && errno == EINTR)
            continue;
        return got == static_cast<ssize_t>(sizeof cause) ? cause : 0;
    }
}

ChildResult collect(pid_t pid, int timeoutMs) {
    ChildResult result;
    const int64_t deadline = timeoutMs >= 0 ? systemMonotonicMillis() + timeoutMs : -1;
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, timeoutMs >= 0 ? WNOHANG : 0);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return failed(errno);
        if (timeoutMs >= 0 && done == 0) {
            if (systemMonotonicMillis() >= deadline) {
                kill(-pid, SIGKILL);
                kill(pid, SIGKILL);
                while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
                result.outcome = ChildOutcome::TimedOut;
                return result;
            }
            poll(nullptr, 0, kPollStepMs);
        }
    }
    if (WIFEXITED(status)) {
        result.outcome = ChildOutcome::Exited;
        result.exitStatus = WEXITSTATUS(status);
    } else {
        result.outcome = ChildOutcome::Signalled;
        result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return result;
}

} // namespace

ChildResult runChild(const ChildSpec& spec) {
    if (spec.argv.empty() || spec.argv[0].empty())
        return failed(ENOENT);
    std::vector<char*> argv;
    for (const std::string& arg : spec.argv)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    int inFd = open(spec.stdinFile.empty() ? "/dev/null" : spec.stdinFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (inFd < 0)
        return failed(errno);
    int outFd = -1;
    if (!spec.stdoutFile.empty()) {
        outFd = open(spec.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (outFd < 0) {
            int cause = errno;
            close(inFd);
            return failed(cause);
        }
    }
    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0) {
        int cause = errno;
        close(inFd);
        if (outFd >= 0)
            close(outFd);
        return failed(cause);
    }

    pid_t pid = fork();
    if (pid == 0) {
        close(errorPipe[0]);
        if (!spec.wait) {
            // A program left to run on its own is the grandchild, adopted by init, so no zombie
            // waits here for a wait that never comes.
            pid_t grandchild = fork();
            if (grandchild < 0) {
                int cause = errno;
                ssize_t ignored = write(errorPipe[1], &cause, sizeof cause);
                (void)ignored;
                _exit(127);
            }
            if (grandchild > 0)
                _exit(0);
        }
        execChild(argv.data(), inFd, outFd, errorPipe[1]);
    }
    int forkError = pid < 0 ? errno : 0;
    if (pid > 0 && spec.wait)
        setpgid(pid, pid); // also here, so a kill on time-out reaches the group even before the child set it
    close(errorPipe[1]);
    close(inFd);
    if (outFd >= 0)
        close(outFd);
    if (pid < 0) {
        close(errorPipe[0]);
        return failed(forkError);
    }

    // The pipe closes when exec succeeds (or the intermediate child is gone and the program runs).
    int execError = readExecError(errorPipe[0]);
    close(errorPipe[0]);
    if (!spec.wait) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (execError)
            return failed(execError);
        ChildResult started;
        started.outcome = ChildOutcome::Exited;
        started.exitStatus = 0;
        return started;
    }
    if (execError) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return failed(execError);
    }
    return collect(pid, spec.timeoutMs);
}

std::vector<std::string> shellArgv(std::string_view commandLine) {
    return {"/bin/sh", "-c", std::string(commandLine)};
}

std::string shellQuote(std::string_view argument) {
    std::string quoted = "'";
    for (char c : argument) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

} // namespace qel
