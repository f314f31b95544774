// The file-system layer: every file and directory operation of the program goes through it.
// Names are normalised first (normFilePath); failures set the program-wide error code from errno;
// names read back from the disk are converted to Johab.
#pragma once

#include "base/dir_scan.h"
#include "base/disk_names.h"
#include "base/path_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace qel {

struct FileSysState {
    uint8_t hangulNameMode = kHangulNamesConvert; // as start-up leaves it
    // The code of names on disk, DiskNameCode; start-up takes it from the locale.
    uint8_t diskNameCode = kDiskNamesUtf8;
    // Raised by every operation that creates, copies, renames or deletes files; file lists
    // shown to the user are read again while it is set.
    bool fileListChanged = false;
};

// One per program: how names on disk are coded and whether file lists changed hold for every file operation.
extern FileSysState g_fileSysState;
void resetFileSysState();

// Wrappers: normalise, call, and on success set the error code to 0; a failing call sets it
// from errno; an invalid name gives 92 without a call.
int openFile(std::string_view name, int flags);
FILE* openFileStream(std::string_view name, const char* mode); // sets no error code; for writing
// The one open of every file the program reads (documents, dictionaries, pictures, fonts,
// settings, data files): `access` is O_RDONLY, or O_RDWR for a file read and changed in place. It
// never waits: a FIFO, a device or a directory under the name, also through a symbolic link, is
// not opened (nothing waits for a writer or a device, nothing reads for ever) and gives
// kNotRegularFile with the error kErrNotRegularFile naming the file; -1 when it cannot be opened,
// as openFile. The descriptor is closed on exec.
inline constexpr int kNotRegularFile = -2;
int openRegularFile(std::string_view name, int access = O_RDONLY);
// The same open of a name already in disk form (a normalised name, a temporary's); it sets no
// error code: kNotRegularFile, or -1 with errno telling why.
int openRegularDiskFile(const std::string& diskPath, int access = O_RDONLY);
// openRegularFile for reading as a stream ("rb"), for optional files read quietly: null when it
// does not open, with the error code as it was.
FILE* openRegularFileStream(std::string_view name);
// The whole of a regular file of at most maxBytes (opened by openRegularFile) into `out`. A larger
// file is not read: kErrFileTooLarge naming the file. False also when it does not open or a read
// fails (the error code from errno); `out` is then empty.
bool readRegularFile(std::string_view name, std::size_t maxBytes, std::string& out);
int createFile(std::string_view name); // creat, mode 0666
int accessFile(std::string_view name, int mode);
int removeFile(std::string_view name);
int renameFile(std::string_view oldName, std::string_view newName);
int makeDir(std::string_view dir); // mode 0755
int removeDir(std::string_view dir);
int changeDir(std::string_view dir);
// stat() of a normalised name; used where a name's kind matters. Sets nothing.
bool statFile(std::string_view name, struct stat& info);
// Whether two names stand for one file, under whatever names and links (its device and inode);
// false when either cannot be found. Sets nothing.
bool isSameFile(std::string_view a, std::string_view b);

// Tests that leave the error code as it was.
bool fileExists(std::string_view name);
bool fileAccessible(std::string_view name, int mode);
// fileExists, with error 65 when false.
bool requireFile(std::string_view name);
// fileExists of the name in an InstallDir entry.
bool fileExistsInDir(std::string_view name, int dir);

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

} // namespace qel
