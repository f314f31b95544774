// The program's current directory: reading and changing it through the file layer, the
// remembered copy that name rules use instead of asking the system, and making paths absolute.
#pragma once

#include <string>
#include <string_view>

namespace qel {

struct CurDirState {
    std::string curDirStr;   // the remembered current directory, with a final '/'
    std::string curDriveStr; // the remembered drive; always empty on this system
};

// One per program: the process has one working directory, which every file dialog and command shares.
extern CurDirState g_curDirState;
void resetCurDirState();

// The current directory in display form followed by '/' (none after the root "/"); false with
// an empty output when it cannot be read. The drive is ignored.
bool fetchCurDir(std::string_view drive, std::string& out);
// The same, also refreshing the remembered current directory.
bool getCurDir(std::string_view drive, std::string& out);
// changeDir; on success refreshes the remembered current directory.
bool setCurDir(std::string_view drive, std::string_view dir);

// Puts the current directory in front of a path whose directory part is empty or relative
// ('~' paths count as absolute); the rest of the path is kept exactly as given.
std::string& makeFullPath(std::string& path);
// The same against the remembered current directory instead of the system's.
std::string& makePathInCurDir(std::string& path);

} // namespace qel
