// The quick-jump list "qel.ql": a few named directories, each with a default extension, that the
// file dialog, the file manager and file-name fields jump to with Alt+Q; its first entry always
// stands for the directory the program was started in.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qel {

inline constexpr int kQuickJumpMax = 20;
inline constexpr int kQuickJumpSlots = 21; // one more than used, as the file holds them
inline constexpr std::size_t kQuickJumpNameSize = 30;
inline constexpr std::size_t kQuickJumpPathSize = 1024;
inline constexpr std::size_t kQuickJumpExtSize = 5;
inline constexpr std::size_t kQuickJumpEntrySize = kQuickJumpNameSize + kQuickJumpPathSize + kQuickJumpExtSize;
inline constexpr std::size_t kQuickJumpListSize = 4 + kQuickJumpSlots * kQuickJumpEntrySize + 1;
inline constexpr const char* kQuickJumpFileName = "qel.ql";

struct QuickJumpEntry {
    std::string name; // at most 29 bytes
    std::string path; // at most 1023 bytes
    std::string ext;  // empty, or '.' and up to three characters
};

struct QuickJumpList {
    std::vector<QuickJumpEntry> entries; // 1..20; entry 0 is the start directory
    bool changed = false;
    std::string startDir; // the directory the program was started in; empty: the current one
};

// One per program: the quick-jump directories are the user's, kept in one file.
extern QuickJumpList g_quickJump;
// Entry 0 alone, made from the start directory, unchanged.
void resetQuickJumpList();
// The state at load: no list and no start directory.
void resetQuickJumpState();

// Reads "qel.ql" from the user directory; a missing or damaged file, or a count outside 1..20,
// leaves entry 0 alone with the error code cleared. Entry 0 is always rebuilt. False when
// nothing was read.
bool loadQuickJumpList();
// Writes the list when it changed; true when it was written.
bool saveQuickJumpList();

// The dialog. `drive` and `dir` are the caller's remembered current drive and directory,
// refreshed after a jump; the entry's default extension goes to `ext` when both exist. True when
// the program changed into a chosen directory.
bool runQuickJumpDlg(std::string& drive, std::string& dir, std::string* ext);

// The list operations; each false when nothing changed.
bool editQuickJumpEntry(int x, int y, int index);
bool insertQuickJumpEntry(int x, int y, int index, const std::string& drive, const std::string& dir);
bool deleteQuickJumpEntry(int index);

// The normalised form of a typed default extension.
std::string normQuickJumpExt(const std::string& typed);

} // namespace qel
