// Running outside programs as filters: a text handed to the program's standard input and the
// first line of its standard output read back, through temporary files in the private temporary
// directory. Everything runs through the one child-process runner; a program that cannot start,
// fails, is killed or runs out of time is reported as a failure.
#pragma once

#include "base/child_process.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

struct FilterBufs {
    bool hasInput = false;
    std::string input; // sent followed by a line feed
    bool hasOutput = false;
    std::size_t outputSize = 0; // the first output line is kept up to outputSize - 1 bytes
    std::string output;
    // The first line of the standard error output is kept too (cut like the output).
    bool hasErrors = false;
    std::string errors;
    std::vector<std::string> extraEnv; // "NAME=value" set for the program alone
    ChildResult lastResult;            // the outcome of the last run
};

// One per program: one filter command runs at a time, and its input and output pass through here.
extern FilterBufs g_filterBufs;
void resetFilterBufs();

// Mode 1: capture output into a buffer of `number` bytes (`text` unused); mode 2: the first
// `number` bytes of `text` are the input; any other mode clears both. Returns the mode.
int setFilterBuf(std::string_view text, std::size_t number, int mode);
// After a run that captured output: its first line with its line feed, cut to outputSize - 1.
const std::string& filterOutput();

// A program the program itself names, with its arguments exactly as given (no shell).
// 1 when it started and, when waited for (always with input or output set), ended with status 0
// and its output was read; 0 otherwise. `timeoutMs` < 0: no limit.
int runFilterArgv(const std::vector<std::string>& argv, bool wait, int timeoutMs = -1);
// A command line the user typed or configured ("command args"), run through /bin/sh.
int runFilterCmd(std::string_view command, std::string_view args, bool wait, int timeoutMs = -1);

// Reports why the last run failed, as runExtProg does; -1.
int reportFilterFailure(const std::string& program);

// The error code of a program that could not be run or failed (its message reads "the add-on
// program cannot be run").
inline constexpr int kErrProgramFailed = 100;

// runFilterCmd / runFilterArgv that report a failure at once: the C library's error for a program
// that could not start (a missing program names itself as the missing file), kErrProgramFailed for
// one that failed or ran out of time. 1, or -1 on failure.
int runExtProg(std::string_view command, std::string_view args, bool wait, int timeoutMs = -1);
int runExtProgArgv(const std::vector<std::string>& argv, bool wait, int timeoutMs = -1);

// The DOS-style hooks that keep a file's date across a rewrite; they do nothing here.
int getFileTime(int fd, int* date, int* time);
int setFileTime(int fd, int date, int time);
// A per-item callback for services that report items one by one when no report is wanted.
void ignoreItem(const uint16_t* text);

} // namespace qel
