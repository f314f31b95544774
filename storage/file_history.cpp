#include "storage/file_history.h"

#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/path_parts.h"
#include "base/path_text.h"
#include "base/temp_registry.h"
#include "base/text_bytes.h"
#include "core/doc_slot.h"
#include "storage/file_names.h"
#include "storage/typed_file.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace qel {

using namespace literals;

FileHistory g_fileHistory;

namespace {

// The aligned image of record layout 13: the count, then names, titles and marks.
constexpr std::size_t kCountOffset = 0;
constexpr std::size_t kNamesOffset = 4;
constexpr std::size_t kTitlesOffset = kNamesOffset + kHistoryEntries * kHistoryNameSize;
constexpr std::size_t kMarksOffset = kTitlesOffset + kHistoryEntries * kHistoryTitleSize;
constexpr std::size_t kImageSize = 1076;
static_assert(kMarksOffset + kHistoryEntries <= kImageSize);

constexpr std::size_t kTitleBytes = kHistoryTitleSize - 1;

void setPseudoEntry(int index) {
    FileHistory& h = g_fileHistory;
    h.names[static_cast<std::size_t>(index)] = "- 새 파일 불러오기 -"_jh;
    h.titles[static_cast<std::size_t>(index)] = " ";
    h.marks[static_cast<std::size_t>(index)] = kHistoryClosed;
}

// A field of the image up to its terminator, never past its size.
std::string fieldText(const std::vector<uint8_t>& image, std::size_t offset, std::size_t size) {
    const char* start = reinterpret_cast<const char*>(image.data() + offset);
    return std::string(start, strnlen(start, size - 1));
}

void putField(std::vector<uint8_t>& image, std::size_t offset, std::size_t size, const std::string& text) {
    std::memcpy(image.data() + offset, text.data(), std::min(text.size(), size - 1));
}

// Converter output, macro scratch files and every temporary the program made are its own, never
// the user's documents.
bool isRecordedName(std::string_view name) {
    PathParts parts;
    splitPathRaw(name, parts);
    return parts.name != "$$$$$$$$" && strcasecmp(parts.ext.c_str(), ".$$M") != 0 && !isOwnTempFile(name);
}

// A byte text cut to `room` bytes without splitting a two-byte character.
std::string cutBytes(std::string text, std::size_t room) {
    if (text.size() <= room)
        return text;
    std::size_t at = 0;
    while (at < room) {
        const std::size_t step = static_cast<unsigned char>(text[at]) >= 0x80 ? 2 : 1;
        if (at + step > room)
            break;
        at += step;
    }
    text.resize(at);
    return text;
}

std::string curDocTitle() {
    const auto& line = curDocSlot().summary.lines[kSummaryTitle];
    std::array<TextCode, kSummaryLineUnits + 1> units{};
    std::copy(line.begin(), line.end(), units.begin());
    std::array<char, kHistoryTitleSize> bytes{};
    wstrToBytes(units.data(), bytes.data(), static_cast<int>(kTitleBytes) + 1);
    return bytes.data();
}

int findEntry(std::string_view name) {
    for (int i = 0; i < historyFileCount(); ++i)
        if (g_fileHistory.names[static_cast<std::size_t>(i)] == name)
            return i;
    return -1;
}

// Takes an entry out of the list; the later ones move up, the pseudo-entry last.
void dropEntry(int at) {
    FileHistory& h = g_fileHistory;
    for (int i = at; i + 1 < h.count; ++i) {
        const auto to = static_cast<std::size_t>(i);
        h.names[to] = std::move(h.names[to + 1]);
        h.titles[to] = std::move(h.titles[to + 1]);
        h.marks[to] = h.marks[to + 1];
    }
    --h.count;
    setPseudoEntry(h.count - 1);
}

// The whole list after the record, written only when a name does not fit the record: a line naming
// the form, then for each file entry, most recent first, its mark ('0' or '1'), its title and its
// whole path, each ended by a zero byte.
constexpr std::string_view kWholeListHead = "QEL whole history 1\n";
constexpr std::size_t kWholeListMax = 64 * 1024;

struct HistoryEntry {
    std::string name;
    std::string title;
    uint8_t mark = kHistoryClosed;
    bool operator==(const HistoryEntry&) const = default;
};

bool fitsRecord(const std::string& name) {
    return name.size() < kHistoryNameSize;
}

// The entries of the whole list; false when the bytes are not wholly a list of that form.
bool parseWholeList(std::string_view rest, std::vector<HistoryEntry>& entries) {
    if (!rest.starts_with(kWholeListHead))
        return false;
    rest.remove_prefix(kWholeListHead.size());
    const auto takeField = [&rest](std::size_t most, std::string& out) {
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos || end > most)
            return false;
        out = std::string(rest.substr(0, end));
        rest.remove_prefix(end + 1);
        return true;
    };
    while (!rest.empty()) {
        HistoryEntry entry;
        std::string mark;
        if (entries.size() + 1 >= kHistoryEntries || !takeField(1, mark) || !takeField(kTitleBytes, entry.title) ||
            !takeField(kPathSize - 1, entry.name) || (mark != "0" && mark != "1") || entry.name.empty())
            return false;
        entry.mark = mark == "0" ? kHistoryAutoSaved : kHistoryClosed;
        entries.push_back(std::move(entry));
    }
    return true;
}

// The file entries of "qel.his": the whole list after the record when there is one that agrees
// with the record, else the record's. False when the file is missing or its record damaged.
bool readHistoryFile(std::vector<HistoryEntry>& entries) {
    std::vector<uint8_t> image(kImageSize);
    const int fd = loadTypedFile(installDir(kDirUser), kHistoryFileName, kFileKindHistory, image, false);
    if (fd == -1)
        return false;
    // One byte more than a list may hold tells a longer one, which is passed over unread.
    std::string trailer(kWholeListMax + 1, '\0');
    const long got = readFd(fd, trailer.data(), trailer.size());
    ::close(fd);
    const bool trailerRead = got >= 0 && static_cast<std::size_t>(got) <= kWholeListMax;
    trailer.resize(trailerRead ? static_cast<std::size_t>(got) : 0);
    const uint32_t count = loadLe32(&image[kCountOffset]);
    if (count < 1 || count > kHistoryEntries)
        return false;
    for (std::size_t i = 0; i + 1 < count; ++i)
        entries.push_back({fieldText(image, kNamesOffset + i * kHistoryNameSize, kHistoryNameSize),
                           fieldText(image, kTitlesOffset + i * kHistoryTitleSize, kHistoryTitleSize),
                           image[kMarksOffset + i]});
    std::vector<HistoryEntry> whole;
    if (trailerRead && parseWholeList(trailer, whole)) {
        std::vector<HistoryEntry> fitting;
        std::copy_if(whole.begin(), whole.end(), std::back_inserter(fitting),
                     [](const HistoryEntry& e) { return fitsRecord(e.name); });
        if (fitting == entries)
            entries = std::move(whole);
    }
    return true;
}

bool writeHistoryFile() {
    FileHistory& h = g_fileHistory;
    std::vector<uint8_t> image(kImageSize);
    // A name the record's field cannot hold whole is left out of the record (cut, it would name
    // another file); the whole list after it keeps it.
    uint32_t count = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(h.count); ++i) {
        if (!fitsRecord(h.names[i]))
            continue;
        putField(image, kNamesOffset + count * kHistoryNameSize, kHistoryNameSize, h.names[i]);
        putField(image, kTitlesOffset + count * kHistoryTitleSize, kHistoryTitleSize, h.titles[i]);
        image[kMarksOffset + count] = h.marks[i];
        ++count;
    }
    storeLe32(&image[kCountOffset], count);
    std::string whole;
    if (count < static_cast<uint32_t>(h.count)) {
        whole = kWholeListHead;
        for (std::size_t i = 0; i < static_cast<std::size_t>(historyFileCount()); ++i) {
            whole += h.marks[i] == kHistoryAutoSaved ? '0' : '1';
            whole += '\0';
            whole += h.titles[i] + '\0' + h.names[i] + '\0';
        }
    }
    const auto trailer = std::span(reinterpret_cast<const uint8_t*>(whole.data()), whole.size());
    if (!saveTypedFile(installDir(kDirUser), kHistoryFileName, kFileKindHistory, image, trailer))
        return false;
    h.changed = false;
    return true;
}

} // namespace

void resetFileHistory() {
    g_fileHistory = FileHistory{};
    setPseudoEntry(0);
}

bool loadFileHistory() {
    resetFileHistory();
    std::vector<HistoryEntry> entries;
    const bool read = readHistoryFile(entries);
    // A missing or damaged file is no one's concern: the history starts afresh.
    g_errorState.code = kErrNone;
    if (!read)
        return false;
    FileHistory& h = g_fileHistory;
    h.count = static_cast<int>(entries.size()) + 1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        h.names[i] = std::move(entries[i].name);
        h.titles[i] = std::move(entries[i].title);
        h.marks[i] = entries[i].mark;
    }
    setPseudoEntry(h.count - 1);
    return true;
}

bool saveFileHistory() {
    FileHistory& h = g_fileHistory;
    if (!h.changed)
        return false;
    // Bookkeeping: a list that cannot be written must not fail the open, save or print that
    // called it, so the caller's error state comes back whole (a copy, not the one-level save
    // slot, which the caller may be using).
    const ErrorState kept = g_errorState;
    const bool saved = writeHistoryFile();
    g_errorState = kept;
    return saved;
}

void addToHistory(std::string_view name, int mark) {
    if (!isRecordedName(name))
        return;
    FileHistory& h = g_fileHistory;
    int drop = findEntry(name);
    if (drop < 0) {
        if (h.count < kHistoryEntries)
            drop = h.count++; // the pseudo-entry's slot; it is put back last below
        else
            drop = h.count - 2;
    }
    for (int i = drop; i > 0; --i) {
        const auto to = static_cast<std::size_t>(i);
        h.names[to] = std::move(h.names[to - 1]);
        h.titles[to] = std::move(h.titles[to - 1]);
        h.marks[to] = h.marks[to - 1];
    }
    h.names[0] = std::string(name);
    h.titles[0] = cutBytes(curDocTitle(), kTitleBytes);
    h.marks[0] = static_cast<uint8_t>(mark);
    setPseudoEntry(h.count - 1);
    h.changed = true;
}

void markHistoryEntry(std::string_view name, int mark) {
    if (!isRecordedName(name))
        return;
    const int at = findEntry(name);
    if (at >= 0 && mark == kHistoryClosed && isNonameName(name) && !fileExists(name))
        dropEntry(at);
    else if (at >= 0)
        g_fileHistory.marks[static_cast<std::size_t>(at)] = static_cast<uint8_t>(mark);
    g_fileHistory.changed = true;
}

void noteAutoSavedCopy(std::string_view name) {
    if (findEntry(name) >= 0)
        markHistoryEntry(name, kHistoryAutoSaved);
    else
        addToHistory(name, kHistoryAutoSaved);
}

bool hasAutosavedFiles() {
    return !autoSavedFileNames().empty();
}

std::vector<std::string> autoSavedFileNames() {
    std::vector<std::string> names;
    for (int i = 0; i < historyFileCount(); ++i)
        if (g_fileHistory.marks[static_cast<std::size_t>(i)] == kHistoryAutoSaved)
            names.push_back(g_fileHistory.names[static_cast<std::size_t>(i)]);
    return names;
}

} // namespace qel
