/*
 * Moves bookmarks between a window's bookmark table and a block of fixed-size records in the
 * document's information area. For writing, the caller gets the size from getBookmarkBlkSize and
 * passes it to writeBookmarkBlk with the same arguments; the bookmarks must not change in between,
 * because the header is made from that size while the records are gathered anew. For reading,
 * readBookmarkBlk fetches the area and parseBookmarkBlocks refills the table from it.
 */
#include "tools/bookmark_files.h"

#include "base/byte_order.h"
#include "core/code_list.h"
#include "core/edit_state.h"
#include "core/office_services.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "storage/doc_stream.h"
#include "tools/bookmarks.h"
#include "tools/info_area.h"

#include <array>
#include <vector>

namespace qel {

namespace {

// The bookmark codes of the marked block, in text order; empty when none or memory ran out.
std::vector<const BookmarkPayload*> markedBlockBookmarks() {
    std::vector<const BookmarkPayload*> found;
    const EditState& state = g_editState;
    if (!isBlockMarked() || !state.blockStartPara || !state.blockEndPara)
        return found;
    CodePosNode* list = nullptr;
    if (collectCodes(list, kCodeBookmark, state.blockStartPara, state.blockStartIndex, state.blockEndPara,
                     state.blockEndIndex) > 0) {
        // Inserting at the front reverses the collected list, which is what gives text order.
        for (CodePosNode* node = list; node; node = node->next)
            if (const auto* payload = getCodePayload<BookmarkPayload>(node->code))
                found.insert(found.begin(), payload);
    }
    // Runs even when nothing was collected. The result holds pointers to the payloads, not to the
    // freed nodes.
    freeCodeList(list);
    return found;
}

// A record is 16 name words, the last forced to 0 as terminator, then the kind and two zero words:
// 38 bytes. After a failed write nothing more is written.
bool writeRecord(const std::array<TextCode, 16>& name, uint16_t kind) {
    bool ok = true;
    for (std::size_t i = 0; i < name.size(); ++i)
        ok = ok && writeOutWord(i + 1 < name.size() ? name[i] : 0);
    return ok && writeOutWord(kind) && writeOutWord(0) && writeOutWord(0);
}

} // namespace

int getBookmarkBlkSize(int window, bool blockOnly) {
    const int n =
        blockOnly ? static_cast<int>(markedBlockBookmarks().size()) : static_cast<int>(bookmarkTable(window).size());
    // The 4 bytes are the type and length words; without bookmarks there is no block at all, not
    // an empty one.
    return n == 0 ? 0 : kBookmarkRecordSize * n + 4;
}

bool writeBookmarkBlk(int window, bool blockOnly, int size) {
    if (size == 0)
        return true;
    // The length word leaves out the 4 header bytes.
    bool ok = writeOutWord(kBookmarkBlockType) && writeOutWord(static_cast<uint16_t>(size - 4));
    if (!blockOnly) {
        for (const BookmarkEntry& entry : bookmarkTable(window))
            ok = ok && writeRecord(entry.name, static_cast<uint16_t>(entry.kind));
        return ok;
    }
    for (const BookmarkPayload* payload : markedBlockBookmarks()) {
        // The table's entry of the name; the code's own when the name is missing from the table.
        const BookmarkEntry* entry = findBookmark(window, payload->name.data(), nullptr);
        ok = ok && (entry ? writeRecord(entry->name, static_cast<uint16_t>(entry->kind))
                          : writeRecord(payload->name, payload->kind));
    }
    return ok;
}

bool parseBookmarkBlocks(std::span<const uint8_t> area, int t) {
    std::vector<BookmarkEntry>& table = bookmarkTable(t);
    table.clear();
    return forEachInfoRecord(area, kBookmarkBlockType, kBookmarkRecordSize, [&](const uint8_t* record) {
        // A full table refuses further records but keeps those already read.
        if (static_cast<int>(table.size()) >= kMaxBookmarks)
            return false;
        BookmarkEntry entry;
        for (int i = 0; i < kBookmarkNameCodes; ++i)
            entry.name[static_cast<std::size_t>(i)] = loadLe16(record + 2 * i);
        entry.name[kBookmarkNameCodes] = 0;
        // Going through int16_t restores a negative kind: -1 is stored as 0xFFFF and comes back as
        // -1.
        entry.kind = static_cast<int16_t>(loadLe16(record + 32));
        table.push_back(entry);
        return true;
    });
}

bool readBookmarkBlk(std::string_view path, int t) {
    // Cleared here as well, so that a failed read of the area leaves no old bookmarks behind.
    bookmarkTable(t).clear();
    std::vector<uint8_t> area;
    return readDocInfoArea(path, area) && parseBookmarkBlocks(area, t);
}

} // namespace qel
