#include "base/child_process.h"

#include "base/clock.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qel {

namespace {

constexpr int kPollStepMs = 5;
constexpr int kStopGraceMs = 2000;

bool (*g_giveUpWaiting)() = nullptr;

// Only async-signal-safe calls from here on: the child reports why exec failed through the
// close-on-exec pipe and leaves without running the parent's exit handlers.
[[noreturn]] void execChild(char* const* argv, char* const* envp, int inFd, int outFd, int errFd, int errorPipe) {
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
    if (errFd >= 0 && errFd != 2) {
        dup2(errFd, 2);
        close(errFd);
    }
    // Descriptors of the program (the X connection, open documents) stay out of the child.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != errorPipe)
            fcntl(fd, F_SETFD, FD_CLOEXEC);
    if (envp)
        execvpe(argv[0], argv, envp);
    else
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

// The environment of a child with extra entries: the program's own, less the names the extras set,
// then the extras. Built before fork, so the child only passes it on.
std::vector<std::string> childEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        bool replaced = false;
        for (const std::string& e : extra) {
            std::string_view name = std::string_view(e).substr(0, e.find('=') + 1);
            if (!name.empty() && text.substr(0, name.size()) == name)
                replaced = true;
        }
        if (!replaced)
            entries.emplace_back(text);
    }
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

ChildResult outcomeOf(int status) {
    ChildResult result;
    if (WIFEXITED(status)) {
        result.outcome = ChildOutcome::Exited;
        result.exitStatus = WEXITSTATUS(status);
    } else {
        result.outcome = ChildOutcome::Signalled;
        result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return result;
}

ChildResult stopGroup(pid_t pid, int signal, int graceMs);

ChildResult collect(pid_t pid, int timeoutMs) {
    ChildResult result;
    const int64_t deadline = timeoutMs >= 0 ? systemMonotonicMillis() + timeoutMs : -1;
    // With a check to ask the wait goes in steps, so a signal that came before it counts too.
    const bool stepping = timeoutMs >= 0 || g_giveUpWaiting;
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, stepping ? WNOHANG : 0);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return failed(errno);
        if (g_giveUpWaiting && g_giveUpWaiting()) {
            stopGroup(pid, SIGTERM, kStopGraceMs);
            result.outcome = ChildOutcome::Signalled;
            result.signal = SIGTERM;
            return result;
        }
        if (done == 0) {
            if (timeoutMs >= 0 && systemMonotonicMillis() >= deadline) {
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
    return outcomeOf(status);
}

// Forks and starts the program; pid is the child's (for a detached program, the intermediate
// child's, already collected). 0, or the errno of what failed.
int spawn(const ChildSpec& spec, bool detach, pid_t& pid) {
    pid = -1;
    if (spec.argv.empty() || spec.argv[0].empty())
        return ENOENT;
    std::vector<char*> argv;
    for (const std::string& arg : spec.argv)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    std::vector<char*> envp;
    if (!spec.extraEnv.empty()) {
        environment = childEnvironment(spec.extraEnv);
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
    }

    int inFd = open(spec.stdinFile.empty() ? "/dev/null" : spec.stdinFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (inFd < 0)
        return errno;
    int outFd = -1;
    if (!spec.stdoutFile.empty()) {
        outFd = open(spec.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (outFd < 0) {
            int cause = errno;
            close(inFd);
            return cause;
        }
    }
    int errFd = -1;
    if (!spec.stderrFile.empty()) {
        errFd = open(spec.stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (errFd < 0) {
            int cause = errno;
            close(inFd);
            if (outFd >= 0)
                close(outFd);
            return cause;
        }
    }
    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0) {
        int cause = errno;
        close(inFd);
        if (outFd >= 0)
            close(outFd);
        if (errFd >= 0)
            close(errFd);
        return cause;
    }

    pid_t forked = fork();
    if (forked == 0) {
        close(errorPipe[0]);
        if (detach) {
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
        execChild(argv.data(), envp.empty() ? nullptr : envp.data(), inFd, outFd, errFd, errorPipe[1]);
    }
    int forkError = forked < 0 ? errno : 0;
    if (forked > 0 && !detach)
        setpgid(forked, forked); // also here, so a kill reaches the group even before the child set it
    close(errorPipe[1]);
    close(inFd);
    if (outFd >= 0)
        close(outFd);
    if (errFd >= 0)
        close(errFd);
    if (forked < 0) {
        close(errorPipe[0]);
        return forkError;
    }

    // The pipe closes when exec succeeds (or the intermediate child is gone and the program runs).
    int execError = readExecError(errorPipe[0]);
    close(errorPipe[0]);
    if (detach || execError) {
        int status = 0;
        while (waitpid(forked, &status, 0) < 0 && errno == EINTR) {
        }
        return execError;
    }
    pid = forked;
    return 0;
}

// Sends the signal to the program and its group and collects it; one that still runs after graceMs
// is killed.
ChildResult stopGroup(pid_t pid, int signal, int graceMs) {
    kill(-pid, signal);
    kill(pid, signal);
    const int64_t deadline = systemMonotonicMillis() + graceMs;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return outcomeOf(status);
        if (done < 0 && errno != EINTR)
            return failed(errno);
        if (systemMonotonicMillis() >= deadline) {
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return outcomeOf(status);
        }
        poll(nullptr, 0, kPollStepMs);
    }
}

} // namespace

void setChildWaitInterruptCheck(bool (*giveUp)()) {
    g_giveUpWaiting = giveUp;
}

ChildResult runChild(const ChildSpec& spec) {
    pid_t pid = -1;
    if (int cause = spawn(spec, !spec.wait, pid))
        return failed(cause);
    if (!spec.wait) {
        ChildResult started;
        started.outcome = ChildOutcome::Exited;
        started.exitStatus = 0;
        return started;
    }
    return collect(pid, spec.timeoutMs);
}

ChildResult startChild(const ChildSpec& spec, RunningChild& child) {
    pid_t pid = -1;
    child.pid = -1;
    if (int cause = spawn(spec, false, pid))
        return failed(cause);
    child.pid = pid;
    ChildResult started;
    started.outcome = ChildOutcome::Exited;
    started.exitStatus = 0;
    return started;
}

bool childEnded(RunningChild& child, ChildResult& result) {
    if (child.pid <= 0)
        return true;
    int status = 0;
    pid_t done = waitpid(child.pid, &status, WNOHANG);
    if (done == 0 || (done < 0 && errno == EINTR))
        return false;
    result = done == child.pid ? outcomeOf(status) : failed(errno);
    child.pid = -1;
    return true;
}

ChildResult stopChild(RunningChild& child, int signal, int graceMs) {
    ChildResult result;
    if (child.pid <= 0)
        return result;
    result = stopGroup(child.pid, signal, graceMs);
    child.pid = -1;
    return result;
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
