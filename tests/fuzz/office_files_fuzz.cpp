// Feeds arbitrary bytes to the readers of the user's office-tool files: the anniversaries of the
// calendar ("date.txt") and the add-on list ("qeladdon.ini"), each read from the user directory
// the way the program reads it, the bookmark and cross-reference target blocks of another
// document's information area, the hypertext link records of a document's link block, and the
// recent-files history "qel.his" (the bytes as its record and the list after it). A read must keep the fields
// inside their sizes and the calendar must place what it read in any month without reading outside its tables.
#include "base/error_state.h"
#include "base/install_dirs.h"
#include "base/path_text.h"
#include "storage/file_history.h"
#include "storage/typed_file.h"
#include "tests/fuzz/fuzz_user_dir.h"
#include "tests/support/private_dir.h"
#include "tools/addons.h"
#include "tools/anniversaries.h"
#include "tools/bookmark_files.h"
#include "tools/bookmarks.h"
#include "tools/hyperlinks.h"
#include "tools/ref_targets.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void checkAnniversaries() {
    const std::vector<qel::Anniversary> entries = qel::loadAnniversaries();
    if (entries.size() > qel::kMaxAnniversaries)
        std::abort();
    for (const qel::Anniversary& entry : entries)
        if (entry.name.size() > qel::kAnniversaryNameBytes || entry.days < 0 || entry.days > 3)
            std::abort();
    // Months at the ends of the lunar table and in the middle, with leap months about.
    for (const auto& [year, month] : {std::pair{1900, 1}, {1900, 9}, {1955, 4}, {2000, 12}, {2001, 1}, {2099, 12}}) {
        const qel::MonthMarks marks = qel::markMonthAnniversaries(entries, year, month);
        if (marks.lines.size() > qel::kMonthListLines)
            std::abort();
    }
}

void checkAddons() {
    qel::resetAddons();
    const int result = qel::loadAddons();
    const qel::AddonState& a = qel::g_addons;
    if (result == qel::kAddonsLoaded && (a.savers.empty() || a.fileBroken))
        std::abort();
    for (const std::vector<qel::AddonRec>* list : {&a.savers, &a.addons})
        for (const qel::AddonRec& e : *list)
            if (e.name.size() > qel::kAddonNameBytes || e.path.size() > qel::kAddonPathBytes ||
                e.arguments.size() > qel::kAddonPathBytes || e.iconFile.size() > qel::kAddonPathBytes)
                std::abort();
}

// The tables of another file stay within their caps, every name terminated in its field.
void checkInfoBlocks(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> area(data, size);
    qel::parseBookmarkBlocks(area, qel::kOtherFileBookmarks);
    const auto& bookmarks = qel::bookmarkTable(qel::kOtherFileBookmarks);
    if (bookmarks.size() > static_cast<std::size_t>(qel::kMaxBookmarks))
        std::abort();
    for (const qel::BookmarkEntry& entry : bookmarks)
        if (entry.name[qel::kBookmarkNameCodes] != 0 || entry.link)
            std::abort();
    qel::parseRefTargetBlocks(area, qel::kOtherFileTargets);
    const auto& targets = qel::refTargetTable(qel::kOtherFileTargets);
    if (targets.size() > static_cast<std::size_t>(qel::kMaxRefTargets))
        std::abort();
    for (const qel::RefTarget& row : targets)
        if (row.name[qel::kRefTargetNameBytes] != 0 || row.uses == 0)
            std::abort();
}

// Every link record keeps its key count within the macro and its strings terminated.
void checkLinkRecords(const uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; at + qel::kLinkRecSize <= size; at += qel::kLinkRecSize) {
        const qel::LinkRec link = qel::unpackLinkRec(data + at);
        if (link.macro.count < 0 || link.macro.count > qel::kMacroMaxKeys || link.target.back() != 0 ||
            link.bookmark.back() != 0 || link.macro.name.back() != 0)
            std::abort();
        const qel::LinkRec again = qel::unpackLinkRec(qel::packLinkRec(link).data());
        if (again.target != link.target || again.bookmark != link.bookmark || again.macro.count != link.macro.count)
            std::abort();
    }
}

} // namespace

// The bytes after a history file's signature: its record, and whatever follows it.
void checkHistory(const std::string& dir, const uint8_t* data, std::size_t size) {
    const auto& sig = qel::FileSigTable[qel::kFileKindHistory];
    std::string bytes(reinterpret_cast<const char*>(sig.data()), qel::kFileSigSize);
    bytes.append(reinterpret_cast<const char*>(data), size);
    if (!qel::test::writeBytes(dir + qel::kHistoryFileName, bytes.data(), bytes.size()))
        return;
    qel::loadFileHistory();
    const qel::FileHistory& h = qel::g_fileHistory;
    if (h.count < 1 || h.count > qel::kHistoryEntries)
        std::abort();
    for (int i = 0; i < h.count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (h.names[at].size() >= qel::kPathSize || h.titles[at].size() >= qel::kHistoryTitleSize)
            std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string& dir = qel::test::fuzzUserDir();
    for (const char* name : {qel::kAnniversaryFile, qel::kAddonFile})
        if (!qel::test::writeBytes(dir + name, data, size))
            return 0;
    qel::g_errorState.code = qel::kErrNone;
    checkAnniversaries();
    checkAddons();
    checkInfoBlocks(data, size);
    checkLinkRecords(data, size);
    checkHistory(dir, data, size);
    return 0;
}
