/*
 * Runs an outside program with its standard streams tied to temporary files, and keeps the first
 * line of what it wrote. Callers prepare g_filterBufs with setFilterBuf, start the program through
 * one of the run functions and then read filterOutput. All of these end in runFilterArgv, which
 * leaves its outcome in lastResult for reportFilterFailure to turn into an error code. The
 * prepared buffers stay in force after a run, so they must be cleared before a program that should
 * not use them.
 */
#include "storage/filter_cmd.h"

#include "base/errno_map.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/temp_registry.h"
#include "core/bridge/error_report.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace qel {

FilterBufs g_filterBufs;

void resetFilterBufs() {
    g_filterBufs = FilterBufs{};
}

namespace {

// The temporary files have fixed extensions: ".__o" carries the text to the program, ".__i"
// brings its output back.
constexpr const char* kInputExt = ".__o";
constexpr const char* kOutputExt = ".__i";
constexpr const char* kErrorsExt = ".__e";

// Creates a unique file in the temporary directory holding `text`; its disk name, or empty on
// failure (errno tells why).
std::string makeFilterTemp(const char* ext, std::string_view text = {}) {
    std::string path;
    if (!normFilePath(installDir(kDirTemp) + "qelxXXXXXX" + ext, path, kLongPathSize))
        return {};
    const int fd = createTempFile(path, std::strlen(ext));
    if (fd < 0)
        return {};
    // Both calls are made before either result is tested, so the descriptor is closed after a
    // failed write too. The close counts because a write error may show up only there.
    const bool written = writeFd(fd, text.data(), text.size());
    const bool closed = closeFd(fd);
    if (!written || !closed) {
        // Deleting the file may change errno, which the caller needs for the real cause.
        const int cause = errno;
        deleteOwnTempFile(path);
        errno = cause;
        return {};
    }
    return path;
}

bool readFirstLine(const std::string& path, std::size_t size, std::string& out) {
    out.clear();
    // The filter wrote it, and may have put anything under its name.
    const int fd = openRegularDiskFile(path);
    if (fd < 0)
        return false;
    char c = 0;
    // The limit leaves room for a terminator: size 4 and the output "hello" give "hel", and sizes
    // 0 and 1 read nothing. The line feed is kept if it fits. Empty output is still a success;
    // only a file that cannot be opened gives false.
    while (out.size() + 1 < size && readFd(fd, &c, 1) == 1) {
        out += c;
        if (c == '\n')
            break;
    }
    ::close(fd);
    return true;
}

// Lets a failed temporary file be reported the same way as a program that would not start.
ChildResult startFailure(int cause) {
    ChildResult result;
    result.outcome = ChildOutcome::FailedToStart;
    result.errorNumber = cause;
    return result;
}

} // namespace

int setFilterBuf(std::string_view text, std::size_t number, int mode) {
    // Modes 1 and 2 add to each other, so a caller that wants both input and output makes two
    // calls before the run.
    if (mode == 1) {
        g_filterBufs.hasOutput = true;
        g_filterBufs.outputSize = number;
        g_filterBufs.output.clear();
    } else if (mode == 2) {
        g_filterBufs.hasInput = true;
        g_filterBufs.input = std::string(text.substr(0, number));
    } else {
        // The last result outlives the clearing, so a caller can tidy up first and report the
        // failure afterwards.
        ChildResult last = g_filterBufs.lastResult;
        resetFilterBufs();
        g_filterBufs.lastResult = last;
    }
    return mode;
}

const std::string& filterOutput() {
    return g_filterBufs.output;
}

int runFilterArgv(const std::vector<std::string>& argv, bool wait, int timeoutMs) {
    FilterBufs& bufs = g_filterBufs;
    ChildSpec spec;
    spec.argv = argv;
    spec.timeoutMs = timeoutMs;
    // Captured output is complete only when the program has ended, so waiting is forced even if
    // the caller did not ask for it.
    spec.wait = wait || bufs.hasOutput;

    spec.extraEnv = bufs.extraEnv;

    std::string inputFile;
    std::string outputFile;
    std::string errorsFile;
    // Names still empty were not created and are skipped, so each early return can call this
    // whatever stage it reached.
    auto removeTemps = [&] {
        for (const std::string* file : {&inputFile, &outputFile, &errorsFile})
            if (!file->empty())
                deleteOwnTempFile(*file);
    };
    // Zeroed so that no stale code is taken for the cause; a failure that sets no errno is
    // recorded as EIO.
    errno = 0;
    if (bufs.hasInput) {
        // The text ends at its first zero byte, and a line end closes it.
        inputFile = makeFilterTemp(kInputExt, std::string(bufs.input.c_str()) + '\n');
        if (inputFile.empty()) {
            bufs.lastResult = startFailure(errno ? errno : EIO);
            removeTemps();
            return 0;
        }
        spec.stdinFile = inputFile;
    }
    if (bufs.hasOutput) {
        outputFile = makeFilterTemp(kOutputExt);
        if (outputFile.empty()) {
            bufs.lastResult = startFailure(errno ? errno : EIO);
            removeTemps();
            return 0;
        }
        spec.stdoutFile = outputFile;
    }
    if (bufs.hasErrors) {
        errorsFile = makeFilterTemp(kErrorsExt);
        if (errorsFile.empty()) {
            bufs.lastResult = startFailure(errno ? errno : EIO);
            removeTemps();
            return 0;
        }
        spec.stderrFile = errorsFile;
        spec.wait = true;
    }

    bufs.lastResult = runChild(spec);
    // Without waiting, a program that merely started counts as a success.
    bool ok = spec.wait ? bufs.lastResult.succeeded() : bufs.lastResult.outcome != ChildOutcome::FailedToStart;
    // Read even after a failed run, so the caller can still look at what the program wrote.
    if (bufs.hasOutput && !readFirstLine(outputFile, bufs.outputSize, bufs.output))
        ok = false;
    // The limit is outputSize here too; left at 0, it keeps errors empty.
    if (bufs.hasErrors && !readFirstLine(errorsFile, bufs.outputSize, bufs.errors))
        ok = false;
    removeTemps();
    return ok ? 1 : 0;
}

// The shell interprets both parts, so file names with blanks or special characters must be quoted
// by the caller.
int runFilterCmd(std::string_view command, std::string_view args, bool wait, int timeoutMs) {
    std::string line(command);
    line += ' ';
    line += args;
    return runFilterArgv(shellArgv(line), wait, timeoutMs);
}

int reportFilterFailure(const std::string& program) {
    const ChildResult& result = g_filterBufs.lastResult;
    // Only a failure to start carries an errno worth showing. A bad exit status, a timeout or
    // unreadable output gets the general code.
    if (result.outcome == ChildOutcome::FailedToStart && result.errorNumber > 0) {
        if (result.errorNumber == ENOENT)
            setErrorFileName(program.c_str());
        errno = result.errorNumber;
        setErrFromErrno();
    } else {
        setError(kErrProgramFailed);
    }
    reportError();
    return -1;
}

int runExtProg(std::string_view command, std::string_view args, bool wait, int timeoutMs) {
    if (runFilterCmd(command, args, wait, timeoutMs))
        return 1;
    return reportFilterFailure(std::string(command));
}

int runExtProgArgv(const std::vector<std::string>& argv, bool wait, int timeoutMs) {
    if (runFilterArgv(argv, wait, timeoutMs))
        return 1;
    // An empty argument list has no program to name, and argv[0] must not be touched then.
    return reportFilterFailure(argv.empty() ? std::string() : argv[0]);
}

// Date and time are left unwritten, so callers must not rely on them after the call.
int getFileTime(int, int*, int*) {
    return 0;
}

int setFileTime(int, int, int) {
    return 0;
}

void ignoreItem(const uint16_t*) {}

} // namespace qel
