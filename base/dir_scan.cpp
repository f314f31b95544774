/*
 * Lists a directory in one pass, then serves the stored entries. scanDirFirst empties the record,
 * fills it and closes the stream before it takes the first entry through scanDirNext, so later
 * calls read the record and not the disk. Types and names that do not fit are dropped while
 * reading.
 */
#include "base/dir_scan.h"

#include "base/file_system.h"
#include "base/path_parts.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qel {

namespace {
std::tm localTimeOf(std::time_t when) {
    std::tm parts{};
    localtime_r(&when, &parts);
    return parts;
}
} // namespace

int32_t dosTimeWord(std::time_t when) {
    // Seconds are halved to fit five bits: 13:45:30 gives 26624 | 1440 | 15 = 28079.
    std::tm t = localTimeOf(when);
    return t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2;
}

int32_t dosDateWord(std::time_t when) {
    std::tm t = localTimeOf(when);
    // 15 March 2024 gives 44 * 512 | 3 << 5 | 15 = 22639.
    return (t.tm_year + 1900 - 1980) * 512 | (t.tm_mon + 1) << 5 | t.tm_mday;
}

int scanDirFirst(std::string_view pattern, unsigned attrMask, FindRec& rec) {
    rec = FindRec{};
    PathParts parts;
    splitPathRaw(pattern, parts);
    std::string match = parts.name + parts.ext;
    std::string dir = parts.dir;
    expandTilde(dir);
    std::string openName = dir.empty() ? std::string(".") : dir;

    DIR* stream = opendir(openName.c_str());
    if (!stream)
        return -1;
    // Without search permission lstat would fail on the entries and the listing would look empty
    // instead of refused.
    if (access(openName.c_str(), X_OK) != 0) {
        closedir(stream);
        return -2;
    }
    // Stays empty for the current directory; a '/' added there would look the names up in the
    // root.
    std::string prefix = dir;
    if (!prefix.empty() && prefix.back() != '/' && prefix.back() != '\\')
        prefix += '/';

    while (const dirent* entry = readdir(stream)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info {};
        // lstat does not follow a symbolic link, so a link matches neither type below. An entry
        // that vanished since readdir is skipped.
        if (lstat((prefix + std::string(name)).c_str(), &info) != 0)
            continue;
        uint8_t attrib;
        if (S_ISREG(info.st_mode))
            attrib = kAttrFile;
        else if (S_ISDIR(info.st_mode) && (attrMask & kAttrDir))
            attrib = kAttrDir;
        else
            continue;
        if (!matchFilePattern(match, name))
            continue;
        rec.entries.push_back(FindEntry{attrib, dosTimeWord(info.st_mtime), dosDateWord(info.st_mtime),
                                        static_cast<int64_t>(info.st_size), std::string(name)});
    }
    closedir(stream);
    return scanDirNext(rec);
}

int scanDirNext(FindRec& rec) {
    // At the end the record's fields still describe the last entry taken.
    if (rec.readIndex >= rec.entries.size())
        return -1;
    const FindEntry& entry = rec.entries[rec.readIndex++];
    rec.attrib = entry.attrib;
    rec.time = entry.time;
    rec.date = entry.date;
    rec.size = entry.size;
    rec.name = entry.name;
    return 0;
}

void freeFindRec(FindRec& rec) {
    rec.entries.clear();
    rec.entries.shrink_to_fit();
    rec.readIndex = 0;
}

} // namespace qel
