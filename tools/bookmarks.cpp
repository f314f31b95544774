#include "tools/bookmarks.h"

#include "base/error_state.h"
#include "core/code_edit.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/search.h"
#include "storage/doc_stream.h"
#include "tools/office_services.h"

#include <algorithm>

namespace qel {

BookmarkTables g_bookmarks;

void resetBookmarkTables() {
    g_bookmarks = BookmarkTables{};
}

namespace {

int nameLength(const TextCode* name) {
    int n = 0;
    while (n < kBookmarkNameCodes && name[n])
        ++n;
    return n;
}

bool sameName(const TextCode* a, const TextCode* b) {
    for (int i = 0; i <= kBookmarkNameCodes; ++i) {
        if (a[i] != b[i])
            return false;
        if (!a[i])
            return true;
    }
    return true;
}

int curTable() {
    return g_docWindows.curWin;
}

// Appends an asterisk (before a block name's closing brace) until no entry has the name; a name
// at its longest turns its last codes into asterisks from the end instead. False when every such
// name is taken.
bool makeNameUnique(int t, std::array<TextCode, 16>& name) {
    const bool braced = name[0] == '{';
    for (int step = 0; step < kBookmarkNameCodes; ++step) {
        if (!findBookmark(t, name.data(), nullptr))
            return true;
        const int length = nameLength(name.data());
        if (length < kBookmarkNameCodes) {
            const int at =
                braced && length > 0 && name[static_cast<std::size_t>(length - 1)] == '}' ? length - 1 : length;
            for (int i = length; i > at; --i)
                name[static_cast<std::size_t>(i)] = name[static_cast<std::size_t>(i - 1)];
            name[static_cast<std::size_t>(at)] = '*';
            name[static_cast<std::size_t>(length + 1)] = 0;
        } else {
            int at = braced ? length - 2 : length - 1;
            while (at > 0 && name[static_cast<std::size_t>(at)] == '*')
                --at;
            if (at <= (braced ? 1 : 0) && name[static_cast<std::size_t>(at)] == '*')
                return false;
            name[static_cast<std::size_t>(at)] = '*';
        }
    }
    return !findBookmark(t, name.data(), nullptr);
}

bool appendEntry(int t, const BookmarkPayload& payload, BookmarkPayload* link) {
    std::vector<BookmarkEntry>& table = bookmarkTable(t);
    if (static_cast<int>(table.size()) >= kMaxBookmarks)
        return false;
    BookmarkEntry entry;
    entry.name = payload.name;
    entry.name[kBookmarkNameCodes] = 0;
    entry.kind = static_cast<int16_t>(payload.kind);
    entry.link = link;
    table.push_back(entry);
    return true;
}

} // namespace

std::vector<BookmarkEntry>& bookmarkTable(int t) {
    return g_bookmarks.tables[static_cast<std::size_t>(std::clamp(t, 0, kBookmarkTables - 1))];
}

BookmarkEntry* findBookmark(int t, const TextCode* name, int* index) {
    std::vector<BookmarkEntry>& table = bookmarkTable(t);
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (sameName(table[i].name.data(), name)) {
            if (index)
                *index = static_cast<int>(i);
            return &table[i];
        }
    }
    return nullptr;
}

bool addBookmark(BookmarkPayload& bookmark) {
    const int t = curTable();
    bookmark.name[kBookmarkNameCodes] = 0;
    if (bookmark.kind == kBookmarkBlockStart)
        return appendEntry(t, bookmark, &bookmark);
    std::vector<BookmarkEntry>& table = bookmarkTable(t);
    int namesakes = 0;
    BookmarkEntry* last = nullptr;
    for (BookmarkEntry& entry : table) {
        if (sameName(entry.name.data(), bookmark.name.data())) {
            ++namesakes;
            last = &entry;
        }
    }
    if (bookmark.kind == kBookmarkBlockEnd) {
        if (namesakes < 2)
            return true;
        // A pasted copy of a block bookmark: the new pair takes a name of its own.
        const std::array<TextCode, 16> old = last->name;
        last->name[0] = 0;
        std::array<TextCode, 16> unique = old;
        const bool ok = makeNameUnique(t, unique);
        last->name = ok ? unique : old;
        if (!ok)
            return false;
        bookmark.name = unique;
        if (last->link)
            last->link->name = unique;
        return true;
    }
    if (namesakes > 0 && !makeNameUnique(t, bookmark.name))
        return false;
    return appendEntry(t, bookmark, &bookmark);
}

void delBookmarkByName(const BookmarkPayload& bookmark) {
    int index = 0;
    if (findBookmark(curTable(), bookmark.name.data(), &index)) {
        std::vector<BookmarkEntry>& table = bookmarkTable(curTable());
        table.erase(table.begin() + index);
    }
}

void resetBookmarks(int window) {
    bookmarkTable(window).clear();
}

bool insBookmark(const TextCode* name) {
    if (static_cast<int>(bookmarkTable(curTable()).size()) >= kMaxBookmarks || !insCodeAtCursor(kCodeBookmark))
        return false;
    ParaNode* para = getCursorPara();
    const int at = getCursorIndex();
    auto* payload = getCodePayload<BookmarkPayload>(paraText(para) + at);
    if (payload) {
        std::copy_n(name, nameLength(name), payload->name.begin());
        payload->kind = kBookmarkPosition;
    }
    if (!payload || !addBookmark(*payload)) {
        freeCodesInRange(para, at, at + 1, kOwnerNone);
        cutParaUnits(para, at, CtrlCodeLengths[kCodeBookmark]);
        return false;
    }
    refreshAfterCodeEdit(true);
    return true;
}

bool goBookmark(const TextCode* name) {
    if (!findBookmark(curTable(), name, nullptr))
        return setError(kErrNoBookmark), false;
    if (!findBookmarkCode(name, kBookmarkAnyKind))
        return false;
    setCursor(getCursorPara(), getCursorIndex() + CtrlCodeLengths[kCodeBookmark]);
    return true;
}

bool delBookmarkCodes(const TextCode* name) {
    ParaNode* home = getCursorPara();
    int homeIndex = getCursorIndex();
    const std::array<TextCode, 16> copy = [&] {
        std::array<TextCode, 16> c{};
        std::copy_n(name, nameLength(name), c.begin());
        return c;
    }();
    bool deleted = false;
    while (findBookmarkCode(copy.data(), kBookmarkAnyKind)) {
        ParaNode* para = getCursorPara();
        const int at = getCursorIndex();
        const int length = CtrlCodeLengths[kCodeBookmark];
        freeCodesInRange(para, at, at + 1, kOwnerDocument);
        cutParaUnits(para, at, length);
        g_editState.bookmarkPartnerPending = false;
        if (para == home && homeIndex > at)
            homeIndex = std::max(at, homeIndex - length);
        setCursor(para, at);
        refreshAfterCodeEdit(false);
        deleted = true;
    }
    resetErrorState();
    setCursor(home, homeIndex);
    return deleted;
}

int getBookmarkBlkSize(int window, bool blockOnly) {
    const int n = static_cast<int>(bookmarkTable(window).size());
    // Only whole documents carry their bookmarks so far.
    return blockOnly || n == 0 ? 0 : kBookmarkRecordSize * n + 4;
}

bool writeBookmarkBlk(int window, bool blockOnly, int size) {
    if (size == 0)
        return true;
    bool ok = writeOutWord(kBookmarkBlockType) && writeOutWord(static_cast<uint16_t>(size - 4));
    for (const BookmarkEntry& entry : bookmarkTable(window)) {
        if (blockOnly)
            break;
        for (TextCode unit : entry.name)
            ok = ok && writeOutWord(unit);
        ok = ok && writeOutWord(static_cast<uint16_t>(entry.kind)) && writeOutWord(0) && writeOutWord(0);
    }
    return ok;
}

} // namespace qel
