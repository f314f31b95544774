// The installation and user directories every other module builds its file names from, filled
// from the environment at start-up, with the per-user private directory for temporary files.
#pragma once

#include <array>
#include <string>

namespace qel {

enum InstallDir : int {
    kDirSystem = 0,
    kDirFont = 1,
    kDirUser = 2,
    kDirTemp = 3,
    kDirDriver = 4,
    kDirDict = 5,
};
inline constexpr int kInstallDirCount = 6;

struct DirTable {
    std::array<std::string, kInstallDirCount> dirs; // each ends in '/' once filled
    std::string imageDir;                           // empty unless the environment names one; ends in '/'
    std::string manualPath;                         // no final '/'
};

// One per program: the installation directories are found once at start-up and every module reads them.
extern DirTable g_dirTable;

// Empties the table (as before start-up).
void resetDirTable();

// Fills the table from QELDIR (unset: the directory "qelx" beside the program when it holds
// "sys/qel.cfg", else "/usr/qelx"), QELSYSDIR, QELFONTDIR, QELDICDIR, QELDRVDIR,
// QELUSERDIR, QELHOMEDIR, QELTMPDIR, QELIMGDIR and QELIMAGEPATH. The user directory defaults to
// the home directory (HOME, else the user's password entry) followed by "/.qel" and is created,
// private, when missing. The directories are held in the program's code for file names. The temporary directory is the
// configured one when it is a directory of this user that nobody else may enter; otherwise a private subdirectory
// "qel-<uid>/" of it. Never fails; calling it again recomputes the same values.
void initInstallDirs();

// The directory of the given InstallDir entry, with its final '/'.
const std::string& installDir(int which);

} // namespace qel
