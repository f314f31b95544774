// The text of file names: the file system's form of a name the program holds ('~' expanded,
// blanks around it dropped, control characters refused, Johab converted to the disk's code) and
// back, and the small edits of names: slashes, case, the home directory, the name for messages.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qel {

// How two-byte Hangul characters in file names are handled.
enum HangulNameMode : uint8_t {
    kHangulNamesOff = 0,      // every byte is a character of its own
    kHangulNamesConvert = 1,  // Johab inside, the disk code (DiskNameCode) on disk
    kHangulNamesValidate = 2, // Johab on both sides, only checked to have a disk form
};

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
// The text without the blanks around it.
std::string_view trimBlanks(std::string_view text);
// Removes one final '/' unless the path is "/" or the slash follows ':'; returns the length.
std::size_t stripDirSlash(std::string& path);
// Drive (only with `withDrive`), name and extension of a path, for messages.
std::string getFileNameExt(std::string_view path, bool withDrive);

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
// A path of at most n bytes: the path itself when it fits, else a leading drive ("c:") kept,
// "..." and the tail of the path from the first '/' where the tail fits; a tail without such a
// '/' starts at the first character boundary where it fits.
std::string abbrevPath(std::string_view path, std::size_t n);
// Called before a name is compared, shown, stored or opened; names need no change here.
void adjustFileName(std::string& name);
std::string& addSlash(std::string& path); // '/' after a non-empty path not ending in '/' or '\\'
void stripSlash(std::string& path);       // one final '/' or '\\'

} // namespace qel
