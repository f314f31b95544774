// The one runner of outside programs: fork and execvp with an argument vector (no shell),
// optional input and output files, an optional time limit, and the child's real outcome. The
// spooler, the fax command, bc, gs, xterm, filters and add-ons all start their programs here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qel {

struct ChildSpec {
    std::vector<std::string> argv; // argv[0] is looked up along PATH
    std::string stdinFile;         // read as standard input; empty: /dev/null
    std::string stdoutFile;        // created or truncated (mode 0600) for standard output; empty: inherited
    int timeoutMs = -1;            // < 0: no limit; the child and its process group are killed when it passes
    bool wait = true;              // false: start the program on its own and return once it runs
    // "NAME=value" entries set in the child's environment only (replacing one of the same name);
    // the program's own environment never holds them.
    std::vector<std::string> extraEnv{};
    std::string stderrFile{}; // created or truncated (mode 0600) for standard error; empty: inherited
};

enum class ChildOutcome {
    Exited,        // exitStatus holds the child's exit status
    Signalled,     // the child died from signal `signal`
    TimedOut,      // killed when the time limit passed
    FailedToStart, // errorNumber holds the cause (missing program, unreadable input file...)
};

struct ChildResult {
    ChildOutcome outcome = ChildOutcome::FailedToStart;
    int exitStatus = -1;
    int signal = 0;
    int errorNumber = 0;

    // Started, and (when waited for) ended by itself with status 0.
    bool succeeded() const { return outcome == ChildOutcome::Exited && exitStatus == 0; }
};

ChildResult runChild(const ChildSpec& spec);

// Asked while runChild waits for a program, at every step of the wait (which then goes in steps,
// with or without a time limit): true gives the wait up, the program and its process group are
// stopped (stopChild's way) and the outcome is Signalled. Null (the start) waits on to the end.
void setChildWaitInterruptCheck(bool (*giveUp)());

// A program started to run beside the caller, until it is collected.
struct RunningChild {
    int pid = -1; // -1 once collected
};
// Starts the program (spec.wait and spec.timeoutMs are not used) and returns once it runs; the
// outcome is FailedToStart when it could not, else Exited with status 0. The caller collects it
// with childEnded or stopChild.
ChildResult startChild(const ChildSpec& spec, RunningChild& child);
// True once the program has ended by itself; its outcome is then in result. Never waits.
bool childEnded(RunningChild& child, ChildResult& result);
// Sends the signal to the program and its process group and waits for it to end; one that still
// runs after graceMs is killed.
ChildResult stopChild(RunningChild& child, int signal, int graceMs = 2000);

// The argument vector that runs a command line the user typed or configured through /bin/sh.
std::vector<std::string> shellArgv(std::string_view commandLine);
// One argument quoted for /bin/sh, so that it reaches the program as exactly one word.
std::string shellQuote(std::string_view argument);

} // namespace qel
