#include "storage/file_history.h"

#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/path_parts.h"
#include "base/temp_registry.h"
#include "base/text_bytes.h"
#include "core/doc_slot.h"
#include "storage/file_names.h"
#include "storage/typed_file.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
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

} // namespace

void resetFileHistory() {
    g_fileHistory = FileHistory{};
    setPseudoEntry(0);
}

bool loadFileHistory() {
    resetFileHistory();
    std::vector<uint8_t> image(kImageSize);
    const int fd = loadTypedFile(installDir(kDirUser), kHistoryFileName, kFileKindHistory, image, true);
    const uint32_t count = loadLe32(&image[kCountOffset]);
    if (fd == -1 || count < 1 || count > kHistoryEntries) {
        g_errorState.code = kErrNone;
        return false;
    }
    FileHistory& h = g_fileHistory;
    h.count = static_cast<int>(count);
    for (std::size_t i = 0; i < count; ++i) {
        h.names[i] = fieldText(image, kNamesOffset + i * kHistoryNameSize, kHistoryNameSize);
        h.titles[i] = fieldText(image, kTitlesOffset + i * kHistoryTitleSize, kHistoryTitleSize);
        h.marks[i] = image[kMarksOffset + i];
    }
    setPseudoEntry(h.count - 1);
    return true;
}

namespace {

bool writeHistoryFile() {
    FileHistory& h = g_fileHistory;
    std::vector<uint8_t> image(kImageSize);
    // A name the field cannot hold whole is left out: cut, it would name another file.
    uint32_t count = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(h.count); ++i) {
        if (h.names[i].size() >= kHistoryNameSize)
            continue;
        putField(image, kNamesOffset + count * kHistoryNameSize, kHistoryNameSize, h.names[i]);
        putField(image, kTitlesOffset + count * kHistoryTitleSize, kHistoryTitleSize, h.titles[i]);
        image[kMarksOffset + count] = h.marks[i];
        ++count;
    }
    storeLe32(&image[kCountOffset], count);
    if (!saveTypedFile(installDir(kDirUser), kHistoryFileName, kFileKindHistory, image))
        return false;
    h.changed = false;
    return true;
}

} // namespace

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
    // One notice is pending at a time; an earlier one (a read-only file) goes first.
    if (name.size() >= kHistoryNameSize && h.toldLongName != name && g_errorState.notice == kNoticeNone) {
        h.toldLongName = std::string(name);
        setNotice(kNoticeLongPathNotKept);
    }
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
    for (int i = 0; i < historyFileCount(); ++i)
        if (g_fileHistory.marks[static_cast<std::size_t>(i)] == kHistoryAutoSaved)
            return true;
    return false;
}

} // namespace qel
