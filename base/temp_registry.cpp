/*
 * Keeps the list of files the program created and deletes a file only when its path is on it. The
 * creators record a path as soon as the file exists; copyToOwnTempFile builds on them and takes
 * its directory from the same global registry, so it fails while that is empty. Paths are compared
 * as plain text, so a file must be named later exactly as it was recorded.
 */
#include "base/temp_registry.h"

#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qel {

TempFileRegistry g_tempFiles;

namespace {

// The extension of the last path component, with its dot; empty when there is none.
std::string_view getExtension(std::string_view path) {
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "/a.b/file" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    return path.substr(dot);
}

bool failCopy(const char* source, int errorNumber) {
    if (errorNumber == ENOSPC || errorNumber == EDQUOT)
        return setError(kErrDiskFull), false;
    setErrorFileName(source);
    return setError(kErrFileMissing), false;
}

} // namespace

void resetTempFiles() {
    g_tempFiles = TempFileRegistry{};
}

int createTempFile(std::string& pathTemplate, std::size_t suffixLength) {
    // mkostemps writes the chosen name into the string's own buffer, so pathTemplate holds the
    // real path by the time it is recorded.
    const int fd = mkostemps(pathTemplate.data(), static_cast<int>(suffixLength), O_CLOEXEC);
    if (fd >= 0)
        noteOwnTempFile(pathTemplate);
    return fd;
}

int createNamedTempFile(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0)
        noteOwnTempFile(path);
    return fd;
}

void noteOwnTempFile(std::string_view path) {
    if (!path.empty() && !isOwnTempFile(path))
        g_tempFiles.paths.emplace_back(path);
}

bool isOwnTempFile(std::string_view path) {
    return std::find(g_tempFiles.paths.begin(), g_tempFiles.paths.end(), path) != g_tempFiles.paths.end();
}

bool deleteOwnTempFile(std::string_view path) {
    auto found = std::find(g_tempFiles.paths.begin(), g_tempFiles.paths.end(), path);
    if (found == g_tempFiles.paths.end())
        return false;
    unlink(found->c_str());
    g_tempFiles.paths.erase(found);
    return true;
}

void releaseOwnTempFile(std::string_view path) {
    auto found = std::find(g_tempFiles.paths.begin(), g_tempFiles.paths.end(), path);
    if (found != g_tempFiles.paths.end())
        g_tempFiles.paths.erase(found);
}

bool copyToOwnTempFile(const char* source, std::string& out) {
    if (g_tempFiles.dir.empty())
        return failCopy(source, ENOENT);
    const int input = openRegularDiskFile(source);
    if (input == kNotRegularFile) {
        setErrorFileName(source);
        return setError(kErrNotRegularFile), false;
    }
    if (input < 0)
        return failCopy(source, errno);
    std::string_view extension = getExtension(source);
    std::string pattern = g_tempFiles.dir + "/" + kOwnCopyPrefix + "XXXXXX" + std::string(extension);
    // For a source "/x/a.txt" the pattern ends in "XXXXXX.txt" and the suffix length is 4, which
    // puts the six X where mkostemps expects them.
    int output = createTempFile(pattern, extension.size());
    if (output < 0) {
        // close may change errno, so the cause is saved first.
        int cause = errno;
        close(input);
        return failCopy(source, cause);
    }
    bool copied = copyFd(input, output) == FdCopy::Done;
    int cause = errno;
    close(input);
    // A failed close counts as a failed copy, since a write error may show up only here; an
    // earlier copy error keeps its own cause.
    if (!closeFd(output) && copied) {
        copied = false;
        cause = errno;
    }
    if (!copied) {
        deleteOwnTempFile(pattern);
        return failCopy(source, cause);
    }
    out = pattern;
    return true;
}

} // namespace qel
