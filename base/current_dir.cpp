/*
 * Reads the working directory through the file layer and completes relative paths from it.
 * makeFullPath asks the system each time, while makePathInCurDir relies on the copy that getCurDir
 * or setCurDir stored last.
 */
#include "base/current_dir.h"

#include "base/file_system.h"
#include "base/path_parts.h"

namespace qel {

CurDirState g_curDirState;

void resetCurDirState() {
    g_curDirState = CurDirState{};
}

namespace {
bool isAbsoluteDir(std::string_view dir) {
    return !dir.empty() && (dir[0] == '/' || dir[0] == '\\' || dir[0] == '~');
}

std::string& prefixDir(std::string& path, const std::string& base) {
    PathParts parts;
    splitPath(path, parts);
    if (isAbsoluteDir(parts.dir))
        return path;
    // The base is joined as it stands, so it must already end in '/': base "/home/a/" and
    // directory "b/" give "/home/a/b/".
    parts.dir = base + parts.dir;
    path = mergePath(parts);
    return path;
}
} // namespace

bool fetchCurDir(std::string_view, std::string& out) {
    if (!getCwdForShow(out))
        return false;
    if (out != "/")
        out += '/';
    return true;
}

bool getCurDir(std::string_view drive, std::string& out) {
    if (!fetchCurDir(drive, out))
        return false;
    // Stored only after a successful read, so a failure keeps the earlier copy.
    g_curDirState.curDirStr = out;
    return true;
}

bool setCurDir(std::string_view drive, std::string_view dir) {
    if (changeDir(dir) != 0)
        return false;
    std::string current;
    getCurDir(drive, current);
    return true;
}

std::string& makeFullPath(std::string& path) {
    std::string current;
    fetchCurDir("", current);
    return prefixDir(path, current);
}

std::string& makePathInCurDir(std::string& path) {
    return prefixDir(path, g_curDirState.curDirStr);
}

} // namespace qel
