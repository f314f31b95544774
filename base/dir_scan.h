// The directory scan behind find-first/find-next: every matching entry of a directory is read
// at once into the record, then handed out one by one with its DOS-style date and time words.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

inline constexpr uint8_t kAttrFile = 0;
inline constexpr uint8_t kAttrDir = 0x10;

struct FindEntry {
    uint8_t attrib = kAttrFile;
    int32_t time = 0; // DOS time word
    int32_t date = 0; // DOS date word
    int64_t size = 0;
    std::string name;
};

// One find-first/find-next listing. The fields outside `entries` describe the entry taken last.
struct FindRec {
    std::size_t readIndex = 0;
    std::vector<FindEntry> entries; // grows with the directory: no listing is cut short
    uint8_t attrib = kAttrFile;
    int32_t time = 0;
    int32_t date = 0;
    int64_t size = 0;
    std::string name;
};

// Reads every matching entry of the pattern's directory (an empty directory is the current
// one; a leading '~' is expanded) in the order the system returns them: regular files always,
// directories when the mask has kAttrDir; never ".", "..", names beginning with '.', or symbolic
// links. 0 with the first entry taken, -1 when nothing matches or the directory cannot be read,
// -2 when it may be read but not searched.
int scanDirFirst(std::string_view pattern, unsigned attrMask, FindRec& rec);
// Takes the next entry: 0, or -1 when none is left.
int scanDirNext(FindRec& rec);
void freeFindRec(FindRec& rec);

// DOS words of a local time: hour << 11 | minute << 5 | second / 2, and
// (year - 1980) << 9 | month << 5 | day.
int32_t dosTimeWord(std::time_t when);
int32_t dosDateWord(std::time_t when);

} // namespace qel
