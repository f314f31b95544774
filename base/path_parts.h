// DOS-style path parts over Unix names: splitting a path into drive, directory, name and extension,
// joining them again, and the wildcard test of directory listings. There are no drive letters here;
// the drive part stays, always empty, so every caller handles the same four parts.
#pragma once

#include <string>
#include <string_view>

namespace qel {

struct PathParts {
    std::string drive; // always empty on this system
    std::string dir;   // up to and including the last '/' or '\\'
    std::string name;
    std::string ext; // with its '.'
};

// Flags returned by the splitters.
enum PathFlag : int {
    kPathWildcard = 1, // '*' or '?' in the name or the extension
    kPathExt = 2,
    kPathName = 4,
    kPathDir = 8, // splitPathRaw only
    kPathDrive = 16,
};

// Splits without changing anything but the blanks around the path; "~" alone counts as "~/".
// The name and the extension are kept whole, blanks inside them included: short-name rules
// belong to patterns and display.
int splitPathRaw(std::string_view path, PathParts& parts);
// The same without the directory flag in the result.
int splitPath(std::string_view path, PathParts& parts);

// Directory, '/' when the directory does not end in one, name, '.' when the extension lacks it,
// extension. The drive is ignored.
std::string mergePath(std::string_view drive, std::string_view dir, std::string_view name, std::string_view ext);
std::string mergePath(const PathParts& parts);

// A name without any directory part: not empty, no '/', not "." or "..". Such a name joined to a
// directory stays inside it.
bool isPlainFileName(std::string_view name);

// Appends '/' when the path does not end in one (an empty path gets "/" too).
std::string& addDirSlash(std::string& path);

// The wildcard test of directory scans: '*' and '?' as usual, a pattern ending in "*.*" also
// takes names without an extension, the name's extension is lower-cased and cut to three
// letters before the test, and a name whose name part is empty or begins with '.' never matches.
bool matchFilePattern(std::string_view pattern, std::string_view name);

} // namespace qel
