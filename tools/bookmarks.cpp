#include "tools/bookmarks.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "base/text_bytes.h"
#include "core/code_edit.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/office_services.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/search.h"
#include "core/sel_text.h"
#include "storage/doc_stream.h"

#include <algorithm>
#include <utility>

namespace qel {

using namespace literals;

BookmarkTables g_bookmarks;

namespace {

constexpr int kSavedPlaceWindows = 2;

struct SavedPlace {
    ParaNode* para = nullptr; // null: the start of the document
    int index = 0;
};

// Per document window, the cursor's place before the last jump (to a bookmark or back).
struct SavedPlaces {
    std::array<SavedPlace, kSavedPlaceWindows> places;
};
SavedPlaces g_savedPlaces;

// The codes of block bookmarks whose partner stayed in the document while text was taken out,
// waiting to go back in at the cursor.
struct QueuedBookmarks {
    std::vector<BookmarkPayload> ends, starts;
};
QueuedBookmarks g_queuedBookmarks;

SavedPlace& savedPlace() {
    return g_savedPlaces.places[static_cast<std::size_t>(std::clamp(g_docWindows.curWin, 0, kSavedPlaceWindows - 1))];
}

} // namespace

void resetBookmarkTables() {
    g_bookmarks = BookmarkTables{};
    g_queuedBookmarks = QueuedBookmarks{};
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

// Deletes the bookmark code at the cursor (its entry leaves the table; its partner stays) and gives
// the index in `home` that still stands before the same text as homeIndex did.
int deleteCodeAtCursor(const ParaNode* home, int homeIndex) {
    ParaNode* para = getCursorPara();
    const int at = getCursorIndex();
    const int length = CtrlCodeLengths[kCodeBookmark];
    freeCodesInRange(para, at, at + 1, kOwnerDocument);
    cutParaUnits(para, at, length);
    g_editState.bookmarkPartnerPending = false;
    setCursor(para, at);
    refreshAfterCodeEdit(false);
    return para == home && homeIndex > at ? std::max(at, homeIndex - length) : homeIndex;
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

std::array<TextCode, 16> defaultBookmarkName() {
    const EditState& state = g_editState;
    const ParaNode* para = getCursorPara();
    int from = getCursorIndex();
    int to = para ? para->length - 1 : 0;
    int most = kBookmarkNameCodes;
    if (isBlockMarked() && state.blockStartPara) {
        para = state.blockStartPara;
        from = state.blockStartIndex;
        to = state.blockEndPara == para ? state.blockEndIndex : para->length - 1;
        most = kBookmarkNameCodes - 3;
    }
    std::array<TextCode, 16> name{};
    if (!para)
        return name;
    const TextCode* text = paraText(para);
    to = std::min(to, para->length - 1);
    int places = 0;
    for (int i = std::max(from, 0); i < to && places < most; i += getCodeLength(text[i])) {
        if (!isCtrlCode(text[i])) {
            name[static_cast<std::size_t>(places++)] = text[i];
            continue;
        }
        if (text[i] != kCodeDate && text[i] != kCodeOutline) {
            ++places;
            continue;
        }
        for (TextCode unit : getCodePlainText(text + i)) {
            if (places >= most)
                break;
            name[static_cast<std::size_t>(places++)] = unit;
        }
    }
    // Places taken by codes left out hold nothing: the name closes up over them.
    const auto end = std::remove(name.begin(), name.begin() + places, TextCode{0});
    std::fill(end, name.end(), TextCode{0});
    return name;
}

bool goBookmark(const TextCode* name) {
    if (!findBookmark(curTable(), name, nullptr))
        return setError(kErrNoBookmark), false;
    ParaNode* from = getCursorPara();
    const int fromIndex = getCursorIndex();
    if (!findBookmarkCode(name, kBookmarkAnyKind))
        return false;
    // The view scrolls so that the bookmark's line stands at its top, the text that follows below.
    g_editState.scrollReq |= kScrollToTop;
    savedPlace() = {from, fromIndex};
    ParaNode* para = getCursorPara();
    const int past = getCursorIndex() + CtrlCodeLengths[kCodeBookmark];
    const auto* payload = getCodePayload<BookmarkPayload>(paraText(para) + getCursorIndex());
    setCursor(para, past);
    if (!payload || payload->kind != kBookmarkBlockStart)
        return true;
    // A block bookmark: its text becomes the marked block, from past the start to the end code.
    const std::array<TextCode, 16> blockName = payload->name;
    if (!findBookmarkCode(blockName.data(), kBookmarkBlockEnd)) {
        resetErrorState();
        setCursor(para, past);
        return true;
    }
    EditState& state = g_editState;
    state.blockStartPara = para;
    state.blockStartIndex = past;
    state.blockEndPara = getCursorPara();
    state.blockEndIndex = getCursorIndex();
    state.blockMode = kBlockOrdinary;
    return true;
}

bool renameBookmark(const TextCode* oldName, const TextCode* newName) {
    int index = 0;
    BookmarkEntry* entry = findBookmark(curTable(), oldName, &index);
    if (!entry)
        return false;
    std::array<TextCode, 16> name{};
    const bool braced = entry->kind != kBookmarkPosition;
    const int room = braced ? kBookmarkNameCodes - 2 : kBookmarkNameCodes;
    const int typed = std::min(nameLength(newName), room);
    if (braced)
        name[0] = '{';
    std::copy_n(newName, typed, name.begin() + (braced ? 1 : 0));
    if (braced)
        name[static_cast<std::size_t>(typed + 1)] = '}';
    else
        name[static_cast<std::size_t>(typed)] = 0;
    if (findBookmark(curTable(), name.data(), nullptr))
        return false;
    const std::array<TextCode, 16> old = entry->name;
    ParaNode* home = getCursorPara();
    const int homeIndex = getCursorIndex();
    while (findBookmarkCode(old.data(), kBookmarkAnyKind)) {
        const TextCode* code = paraText(getCursorPara()) + getCursorIndex();
        if (auto* payload = getCodePayload<BookmarkPayload>(code))
            payload->name = name;
    }
    resetErrorState();
    bookmarkTable(curTable())[static_cast<std::size_t>(index)].name = name;
    setCursor(home, homeIndex);
    setDocModified(kDocModified);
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
        homeIndex = deleteCodeAtCursor(home, homeIndex);
        deleted = true;
    }
    resetErrorState();
    setCursor(home, homeIndex);
    return deleted;
}

void delBookmarkPartner(const TextCode* name, int kind) {
    const int other = kind == kBookmarkBlockStart ? kBookmarkBlockEnd : kBookmarkBlockStart;
    ParaNode* home = getCursorPara();
    const int homeIndex = getCursorIndex();
    const int index = findBookmarkCode(name, other) ? deleteCodeAtCursor(home, homeIndex) : homeIndex;
    resetErrorState();
    setCursor(home, index);
}

namespace {

bool paraInDoc(const ParaNode* para) {
    const ParaNode* head = g_docWindows.editCtx == kEditMainText ? g_editState.curText : nullptr;
    if (!head || !para)
        return false;
    const ParaNode* p = head;
    do {
        if (p == para)
            return true;
        p = p->next;
    } while (p != head);
    return false;
}

constexpr const char* kQuickMarkNames[kQuickMarks] = {"[첫번째 위치]"_jh, "[두번째 위치]"_jh, "[세번째 위치]"_jh,
                                                      "[네번째 위치]"_jh};

std::array<TextCode, 16> quickMarkName(int n) {
    std::array<TextCode, 16> name{};
    bytesToWstr(kQuickMarkNames[std::clamp(n, 1, kQuickMarks) - 1], name.data(), static_cast<int>(name.size()));
    return name;
}

} // namespace

void resetSavedPos() {
    savedPlace() = {};
}

void resetSavedPlaces() {
    g_savedPlaces = SavedPlaces{};
}

bool goSavedPos(int) {
    const SavedPlace place = savedPlace();
    if (g_docWindows.editCtx != kEditMainText)
        return false;
    ParaNode* para = place.para ? place.para : g_editState.curText;
    if (!paraInDoc(para))
        return false;
    savedPlace() = {getCursorPara(), getCursorIndex()};
    setCursor(para, place.index);
    return true;
}

namespace {

const BookmarkPayload* bookmarkAt(ParaNode* para, int i) {
    const TextCode* text = paraText(para);
    return text[i] == kCodeBookmark ? getCodePayload<BookmarkPayload>(text + i) : nullptr;
}

// Calls visit(para, index, payload) for each bookmark code of the ring's paragraphs; a visit that
// returns true removed the code, and the walk goes on at the same index.
template <class Visit>
void forRingBookmarks(ParaNode* ring, Visit visit) {
    for (ParaNode* para = ring->next; para != ring; para = para->next) {
        if (!(para->codeMask & 1u << kCodeBookmark))
            continue;
        for (int i = 0; i < para->length - 1;) {
            const BookmarkPayload* payload = bookmarkAt(para, i);
            if (payload && visit(para, i, *payload))
                continue;
            i += getCodeLength(paraText(para)[i]);
        }
        updateCodeMask(para);
    }
}

void removeRingCode(ParaNode* para, int i) {
    DelCodesReq request{para, i, CtrlCodeLengths[kCodeBookmark], false, kOwnerScrap};
    delParaCodes(request);
}

} // namespace

void unlinkRingBookmarks(ParaNode* ring) {
    if (!ring)
        return;
    QueuedBookmarks& queue = g_queuedBookmarks;
    std::vector<std::array<TextCode, 16>> openStarts;
    forRingBookmarks(ring, [&](ParaNode* para, int i, const BookmarkPayload& payload) {
        if (payload.kind == kBookmarkBlockStart) {
            openStarts.push_back(payload.name);
            return false;
        }
        if (payload.kind != kBookmarkBlockEnd)
            return false;
        const auto start = std::find(openStarts.begin(), openStarts.end(), payload.name);
        if (start != openStarts.end()) {
            openStarts.erase(start);
            return false;
        }
        if (static_cast<int>(queue.ends.size()) < kMaxBookmarks)
            queue.ends.push_back(payload);
        removeRingCode(para, i);
        return true;
    });
    forRingBookmarks(ring, [&](ParaNode* para, int i, const BookmarkPayload& payload) {
        const auto start = std::find(openStarts.begin(), openStarts.end(), payload.name);
        if (payload.kind != kBookmarkBlockStart || start == openStarts.end())
            return false;
        openStarts.erase(start);
        if (static_cast<int>(queue.starts.size()) < kMaxBookmarks)
            queue.starts.push_back(payload);
        removeRingCode(para, i);
        return true;
    });
}

namespace {

// A code of the bookmark inserted at the cursor and entered in the table; false, with nothing left
// in the text, when either fails.
bool insertBookmarkCode(const BookmarkPayload& bookmark) {
    g_editState.pendingBookmark = bookmark;
    const bool inserted = insCodeAtCursor(kCodeBookmark);
    g_editState.pendingBookmark = BookmarkPayload{};
    ParaNode* para = getCursorPara();
    const int at = getCursorIndex();
    auto* payload = inserted ? getCodePayload<BookmarkPayload>(paraText(para) + at) : nullptr;
    if (!payload)
        return false;
    if (!addBookmark(*payload)) {
        freeCodesInRange(para, at, at + 1, kOwnerNone);
        cutParaUnits(para, at, CtrlCodeLengths[kCodeBookmark]);
        return false;
    }
    refreshAfterCodeEdit(true);
    return true;
}

} // namespace

void reinsQueuedBookmarks(int) {
    QueuedBookmarks queue = std::exchange(g_queuedBookmarks, QueuedBookmarks{});
    if (queue.ends.empty() && queue.starts.empty())
        return;
    queue.ends.insert(queue.ends.end(), queue.starts.begin(), queue.starts.end());
    for (const BookmarkPayload& bookmark : queue.ends)
        insertBookmarkCode(bookmark);
}

bool insBlockBookmark(const TextCode* name) {
    EditState& state = g_editState;
    if (!isBlockMarked() || !state.blockStartPara || !state.blockEndPara ||
        static_cast<int>(bookmarkTable(curTable()).size()) >= kMaxBookmarks)
        return false;
    BookmarkPayload bookmark;
    const int typed = std::min(nameLength(name), kBookmarkNameCodes - 3);
    bookmark.name[0] = '{';
    std::copy_n(name, typed, bookmark.name.begin() + 1);
    bookmark.name[static_cast<std::size_t>(typed + 1)] = '}';
    ParaNode* startPara = state.blockStartPara;
    const int startIndex = state.blockStartIndex;
    ParaNode* endPara = state.blockEndPara;
    const int endIndex = state.blockEndIndex;
    state.blockMode = kBlockNone;
    // The end goes in first, so that the start's place still holds.
    setCursor(endPara, endIndex);
    bookmark.kind = kBookmarkBlockEnd;
    if (!insertBookmarkCode(bookmark))
        return false;
    setCursor(startPara, startIndex);
    bookmark.kind = kBookmarkBlockStart;
    if (!insertBookmarkCode(bookmark)) {
        delBookmarkCodes(bookmark.name.data());
        return false;
    }
    return true;
}

bool setQuickMark(int n) {
    const std::array<TextCode, 16> name = quickMarkName(n);
    if (findBookmark(curTable(), name.data(), nullptr))
        delBookmarkCodes(name.data());
    return insBookmark(name.data());
}

bool goQuickMark(int n) {
    return goBookmark(quickMarkName(n).data());
}

} // namespace qel
