/*
 * Checks a typed file name by rewriting it in steps and then asking the file system about the
 * result. checkPathInput wraps checkField and puts the error code back afterwards. checkField
 * trims the text, lets acceptAtOnce take the plain directory forms, normalises Hangul names,
 * completes the field and looks up a working copy. A name not found may end in canCreateInUserDir,
 * which tries it out with a real file. The caller's field can be rewritten even when the answer is
 * false.
 */
#include "ui/files/path_input.h"

#include "base/error_state.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/path_parts.h"

#include <sys/stat.h>
#include <unistd.h>

namespace qel {

namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// Fields the directory and open kinds take at once, before any lookup.
bool acceptAtOnce(std::string& field) {
    std::size_t n = field.size();
    if (field == "/" || field == "\\")
        return true;
    if (n >= 2 && field[0] == '~' && isSeparator(field[1])) {
        addSlash(field);
        expandTilde(field);
        addSlash(field);
        return true;
    }
    if (n >= 2 && field[0] >= 'A' && field[0] <= 'Z' && field[1] == ':' &&
        (n == 2 || (n == 3 && isSeparator(field[2]))))
        return true;
    if (field == ".." || (n == 3 && field[0] == '.' && field[1] == '.' && isSeparator(field[2]))) {
        addSlash(field);
        return true;
    }
    return false;
}

// An extension typed alone after a separator ("dir/.qel") stands for every name with it; the
// components "." and ".." are directories, not extensions.
std::string widenBareExtensions(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        out += field[i];
        if (!isSeparator(field[i]) || i + 1 >= field.size() || field[i + 1] != '.')
            continue;
        std::size_t end = field.find_first_of("/\\", i + 1);
        std::string_view component =
            std::string_view(field).substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        if (component != "." && component != "..")
            out += '*';
    }
    return out;
}

bool canCreateInUserDir(const std::string& working) {
    PathParts parts;
    splitPath(working, parts);
    // Only the name and extension are tried, so the answer is about the name and not about the
    // directory typed before it. A file already there proves the name usable and is not touched.
    std::string candidate = installDir(kDirUser) + parts.name + parts.ext;
    if (fileExists(candidate))
        return true;
    // The probe file is removed again, so the flag is put back and the trial does not count as a
    // change to the file list.
    bool listChanged = g_fileSysState.fileListChanged;
    int fd = createFile(candidate);
    if (fd >= 0) {
        close(fd);
        removeFile(candidate);
    }
    g_fileSysState.fileListChanged = listChanged;
    return fd >= 0;
}

bool checkField(std::string& field, int kind) {
    field = std::string(trimBlanks(field));
    if (field.empty())
        return true;
    const bool openOrDir = kind == kPathInputOpen || kind == kPathInputDir;
    if (openOrDir && acceptAtOnce(field))
        return true;

    // The mode is restored before the result is tested, so a rejected name does not leave the
    // validating mode switched on.
    if (g_fileSysState.hangulNameMode != kHangulNamesOff) {
        uint8_t mode = g_fileSysState.hangulNameMode;
        g_fileSysState.hangulNameMode = kHangulNamesValidate;
        std::string normalised;
        bool ok = normFilePath(field, normalised);
        g_fileSysState.hangulNameMode = mode;
        if (!ok)
            return false;
        field = normalised;
    }

    if (kind == kPathInputDir) {
        addSlash(field);
    } else if (kind == kPathInputOpen) {
        bool hasSeparator = field.find_first_of("/\\") != std::string::npos;
        if (field[0] == '.' && !hasSeparator && field != "." && field != "..")
            field = "*" + field;
        else
            field = widenBareExtensions(field);
    }
    std::string working = field;
    if (openOrDir && working.size() > 1 && isSeparator(working.back()))
        working.pop_back();
    if (kind == kPathInputOpen)
        for (char& c : working)
            if (c == '*' || c == '?')
                c = '_';

    struct stat info {};
    bool found = statFile(working, info);
    bool isDir = found && S_ISDIR(info.st_mode);
    switch (kind) {
    case kPathInputWrite:
        if (found)
            return !isDir;
        break;
    case kPathInputOpen: {
        if (found) {
            if (isDir)
                addSlash(field);
            return true;
        }
        std::size_t lastSep = working.find_last_of("/\\");
        if (lastSep == std::string::npos)
            break;
        std::string dir = working.substr(0, lastSep + 1);
        // For "docs/x.qel" the parent "docs" must exist. A parent of one or two characters with
        // its separator, such as "/" or "a/", skips the lookup.
        if (dir.size() > 2) {
            dir.pop_back();
            struct stat dirInfo {};
            if (!statFile(dir, dirInfo))
                return false;
        }
        break;
    }
    case kPathInputDir:
        return found;
    default:
        return true;
    }
    return canCreateInUserDir(working);
}

} // namespace

bool checkPathInput(std::string& field, int kind) {
    const int kept = g_errorState.code;
    const bool accepted = checkField(field, kind);
    g_errorState.code = kept;
    return accepted;
}

} // namespace qel
