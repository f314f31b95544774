// The recent-files history "qel.his": the last documents opened or saved with their titles, most
// recent first, followed by the pseudo-entry that opens the file dialog, and per entry whether an
// auto-saved copy newer than its last proper save or close may exist (what start-up recovers).
// The record of "qel.his" holds names of up to 79 bytes; when the list holds a longer one, the
// whole list follows the record in the same file, where a reader of the record alone passes over it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

inline constexpr int kHistoryEntries = 10;          // the pseudo-entry included
inline constexpr std::size_t kHistoryNameSize = 80; // bytes with the terminator, as in the file
inline constexpr std::size_t kHistoryTitleSize = 26;
inline constexpr const char* kHistoryFileName = "qel.his";

enum HistoryMark : uint8_t {
    kHistoryAutoSaved = 0, // an auto-saved copy newer than the file may exist
    kHistoryClosed = 1,    // saved or closed properly
};

struct FileHistory {
    int count = 1; // 1..10; the last entry is the pseudo-entry
    // Whole paths. One too long for the record's field is kept by the list after the record alone.
    std::array<std::string, kHistoryEntries> names;
    std::array<std::string, kHistoryEntries> titles;
    std::array<uint8_t, kHistoryEntries> marks{};
    bool changed = false;
};

// One per program: the list of recent files is the user's, kept in one file.
extern FileHistory g_fileHistory;
// Just the pseudo-entry, unchanged.
void resetFileHistory();

// Reads the history from the user directory; a missing or damaged file leaves the pseudo-entry
// alone with the error code cleared. The whole list after the record is taken instead when its
// entries with short names are exactly those of the record. False when nothing was read.
bool loadFileHistory();
// Writes the history when it changed; true when it was written. The error state is left as the
// caller had it, written or not.
bool saveFileHistory();
// Puts the name at the top with the current window's document title and the mark; an entry of
// that name moves up, else the oldest file drops out when the list is full.
void addToHistory(std::string_view name, int mark);
// Gives the entry of that name the mark. An untitled document ("noname01.qel") that has no file
// is listed only while its auto-saved copy waits: closed, its entry goes.
void markHistoryEntry(std::string_view name, int mark);
// An auto-saved copy of the document was written: its entry is marked, or added at the top when
// the list has none (an untitled document, or one that dropped out), so that the next start
// offers the copy back.
void noteAutoSavedCopy(std::string_view name);
// Whether any file entry may have an auto-saved copy to recover.
bool hasAutosavedFiles();
// The file entries that may have an auto-saved copy to recover, most recent first.
std::vector<std::string> autoSavedFileNames();

// The number of file entries (the pseudo-entry not counted).
inline int historyFileCount() {
    return g_fileHistory.count - 1;
}

} // namespace qel
