// The file-system layer: every file and directory operation of the program goes through it.
// Names are normalised first ('~' expanded, blanks around the name dropped, control characters
// refused, the program's Johab converted to the locale's code on disk); failures set the
// program-wide error code from errno; names read back from the disk are converted to Johab.
#pragma once

#include "base/dir_scan.h"
#include "base/disk_names.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace qel {

// How two-byte Hangul characters in file names are handled.
enum HangulNameMode : uint8_t {
    kHangulNamesOff = 0,      // every byte is a character of its own
    kHangulNamesConvert = 1,  // Johab inside, the disk code (DiskNameCode) on disk
    kHangulNamesValidate = 2, // Johab on both sides, only checked to have a disk form
};

struct FileSysState {
    uint8_t hangulNameMode = kHangulNamesConvert; // as start-up leaves it
    // The code of names on disk, DiskNameCode; start-up takes it from the locale.
    uint8_t diskNameCode = kDiskNamesUtf8;
    // Raised by every operation that creates, copies, renames or deletes files; file lists
    // shown to the user are read again while it is set.
    bool fileListChanged = false;
};

extern FileSysState g_fileSysState;
void resetFileSysState();

// Longest normalised path, terminator included: the system's own limit. Longer paths fail
// with 92. Every wrapper takes the same limit under either name.
inline constexpr std::size_t kPathSize = PATH_MAX;
inline constexpr std::size_t kShortPathSize = kPathSize;
inline constexpr std::size_t kLongPathSize = kPathSize;

// The file-system form of a name, or false with error 92 (a control character, a character
// without a form in the disk code, a component longer than the system takes, a result longer
// than `limit` - 1 bytes). Blanks inside a name are part of it; blanks around it are not.
bool normFilePath(std::string_view name, std::string& out, std::size_t limit = kPathSize);
// A name read from the system (a listing, the current directory, the command line) in the
// program's form: the disk code converted to Johab (mode 1).
void convFileNameForShow(std::string& name);

// Wrappers: normalise, call, and on success set the error code to 0; a failing call sets it
// from errno; an invalid name gives 92 without a call.
int openFile(std::string_view name, int flags);
FILE* openFileStream(std::string_view name, const char* mode); // sets no error code
int createFile(std::string_view name);                         // creat, mode 0666
int accessFile(std::string_view name, int mode);
int removeFile(std::string_view name);
int renameFile(std::string_view oldName, std::string_view newName);
int makeDir(std::string_view dir); // mode 0755
int removeDir(std::string_view dir);
int changeDir(std::string_view dir);
// stat() of a normalised name; used where a name's kind matters. Sets nothing.
bool statFile(std::string_view name, struct stat& info);

// Removes one final '/' unless the path is "/" or the slash follows ':'; returns the length.
std::size_t stripDirSlash(std::string& path);

// Tests that leave the error code as it was.
bool fileExists(std::string_view name);
bool fileAccessible(std::string_view name, int mode);
// fileExists, with error 65 when false.
bool requireFile(std::string_view name);
// fileExists of the name in an InstallDir entry.
bool fileExistsInDir(std::string_view name, int dir);

// Asks "<drive name ext> <question>" in the yes/no box: 0 yes, 1 no, -1 Esc.
int askFileQuestion(std::string_view path, std::string_view question, int defaultItem);
// The one safe creation of a file the user names: a new file (mode 0666 before the umask), never
// an existing one and never through a symbolic link. -1 with error 72 when the name exists, 3 when
// its directory does not.
int createNewFile(std::string_view name);
// Creates the file anew where an existing one (or a link of that name) is removed first, so the
// old file is replaced and never written through; a directory is left alone (-1 with the error).
int createFileReplacing(std::string_view name);
// createNewFile; when the name exists, asks whether to overwrite it (no preselected): yes
// replaces it as createFileReplacing does, anything else gives -1 with the error code as it was.
int createFileAsk(std::string_view name);
// Drive (only with `withDrive`), name and extension of a path, for messages.
std::string getFileNameExt(std::string_view path, bool withDrive);

// The current directory in display form; false when it cannot be read.
bool getCwdForShow(std::string& out);
int64_t getFileLength(int fd); // 0 when unknown
// Whether the descriptor's position stands at or past the end of the file.
bool isFdAtEof(int fd);
// Modification times: 0 equal, 1 a newer, -1 b newer; -1 when a is unreadable, 1 when b is,
// both with the error code set to 0.
int compareFileTimes(std::string_view a, std::string_view b);
// Copies through a temporary file beside the destination that replaces it only when every byte
// arrived, so a failed copy leaves an existing destination as it was. True on success.
bool copyFile(std::string_view destination, std::string_view source);
// Removes every regular file matching dir + pattern; returns how many were removed.
int removeMatchingFiles(std::string_view dir, std::string_view pattern);

// find-first/find-next over normalised patterns, names converted for display.
// 0 found, -1 nothing (or an invalid pattern). kAttrDir in the mask includes directories.
int findFirstFile(std::string_view pattern, FindRec& rec, unsigned attrMask);
int findNextFile(FindRec& rec);

// Case changes of the ASCII letters of a name, stepping over two-byte characters.
void lowerFileName(std::string& name);
void upperFileName(std::string& name);

// The user's home directory: HOME when it is set and not empty, else the home directory of the
// real user's password entry; as the system names it, and in the program's form.
std::string getHomeDirOnDisk();
std::string getHomeDir();
// "~/rest" and "~user/rest" to the home directory; true when it expanded.
bool expandTilde(std::string& path);
// The reverse for display: the home directory becomes "~/", a path below it "~/rest".
bool abbrevHomeDir(std::string& path);
// Called before a name is compared, shown, stored or opened; names need no change here.
void adjustFileName(std::string& name);
std::string& addSlash(std::string& path); // '/' after a non-empty path not ending in '/' or '\\'
void stripSlash(std::string& path);       // one final '/' or '\\'

// The validity test of a file-name field of the line editor: kind 3 a file to write, 4 a file
// or pattern to open, 5 a directory. May rewrite the field; true when accepted. The error code
// is left as it was.
enum PathInputKind : int { kPathInputWrite = 3, kPathInputOpen = 4, kPathInputDir = 5 };
bool checkPathInput(std::string& field, int kind);

} // namespace qel
