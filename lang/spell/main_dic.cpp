// The main dictionary "natmal3.dic": its counted open with the information file, the page index
// kept in memory, and the look-up that reads one 512-byte page at a time and walks it on from where
// the last look-up stopped, because the analyser asks for ever shorter prefixes of one word.
#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "lang/spell/spell_engine.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace qel {

namespace {

MainDicState& dic() {
    return g_spellEngine.mainDic;
}

using Word = std::array<TextCode, kMaxEntryCodes + kMaxSharedCodes + 1>;

void forgetWalk() {
    MainDicState& d = dic();
    d.cachedPage = -1;
    d.stopOffset = 0;
    d.wordBeforeStopLength = 0;
    d.lastResult = -1;
    d.lastKeyLength = 0;
}

void closeFiles() {
    MainDicState& d = dic();
    if (d.fd >= 0)
        ::close(d.fd);
    if (d.infoFd >= 0)
        ::close(d.infoFd);
    d.fd = d.infoFd = -1;
}

// Reads the page index after the header and descrambles each entry with its number.
bool loadPageIndex() {
    MainDicState& d = dic();
    const DicHeader& h = d.header;
    const std::size_t indexBytes = static_cast<std::size_t>(h.pageCount) * kPageIndexEntrySize;
    const int64_t length = getFileLength(d.fd);
    if (h.pageCount == 0 || h.firstPageOffset < kDicHeaderSize + indexBytes ||
        length < static_cast<int64_t>(h.firstPageOffset) + static_cast<int64_t>(h.pageCount) * 512) {
        reportSpellSlotError(kErrDamagedDict, kSlotMainDic);
        return false;
    }
    if (!d.pageIndex.allocate(indexBytes))
        return setError(kErrOutOfMemory), false;
    if (::lseek(d.fd, kDicHeaderSize, SEEK_SET) < 0 ||
        readFd(d.fd, d.pageIndex.data(), indexBytes) != static_cast<long>(indexBytes)) {
        d.pageIndex.release();
        reportSpellSlotError(kErrDamagedDict, kSlotMainDic);
        return false;
    }
    for (std::size_t p = 0; p < h.pageCount; ++p)
        scrambleWords(d.pageIndex.bytes().subspan(p * kPageIndexEntrySize, kPageIndexEntrySize),
                      static_cast<uint16_t>(p));
    d.longestWord = std::min<int>(h.longestWord, kMaxKeyCodes);
    d.pageCount = h.pageCount;
    d.firstPageOffset = h.firstPageOffset;
    d.indexLoaded = true;
    return true;
}

// The first word of page p, 0-terminated.
std::array<TextCode, kPageIndexWordCodes + 1> pageFirstWord(int p) {
    std::array<TextCode, kPageIndexWordCodes + 1> word{};
    const uint8_t* entry = dic().pageIndex.data() + static_cast<std::size_t>(p) * kPageIndexEntrySize;
    for (int i = 0; i < kPageIndexWordCodes; ++i)
        word[static_cast<std::size_t>(i)] = loadLe16(entry + 2 + 2 * i);
    return word;
}

// The last page whose first word is at or above the key (words descend); -1 when none is.
int choosePage(const TextCode* key) {
    int low = 0, high = dic().pageCount - 1, chosen = -1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const auto first = pageFirstWord(mid);
        const int c = compareCodesN(key, first.data(), kMaxKeyCodes + 1);
        if (c == 0)
            return mid;
        if (c > 0) {
            high = mid - 1;
        } else {
            chosen = mid;
            low = mid + 1;
        }
    }
    return chosen;
}

bool readPage(int p) {
    MainDicState& d = dic();
    d.cachedPage = -1; // until the whole page is there: nothing stale is ever searched
    if (!d.page.data() && !d.page.allocate(kMainPageSize))
        return setError(kErrOutOfMemory), false;
    const off_t at = static_cast<off_t>(d.firstPageOffset) + static_cast<off_t>(p) * static_cast<off_t>(kMainPageSize);
    if (::lseek(d.fd, at, SEEK_SET) != at || readFd(d.fd, d.page.data(), kMainPageSize) != kMainPageSize) {
        reportSpellSlotError(kErrDamagedDict, kSlotMainDic);
        return false;
    }
    scrambleWords(d.page.bytes(), static_cast<uint16_t>(p));
    d.cachedPage = p;
    return true;
}

// One entry parsed inside its page.
struct PageEntry {
    Word word{};
    int length = 0;
    std::size_t next = 0; // offset of the entry after it
    uint8_t flags = 0;
    std::size_t marksAt = 0;
    std::size_t itemsAt = 0;
};

bool entryHasOffsets(uint8_t flags, bool v11) {
    return (flags & kEntryVariableItems) || (v11 && (flags & kEntryConfusable));
}

// False when the entry does not fit in the page or its prefix reaches beyond the previous word.
bool parseEntry(std::span<const uint8_t> page, std::size_t at, const Word& previous, int previousLength, PageEntry& e) {
    const bool v11 = g_spellEngine.dicV11;
    if (at + 2 > page.size())
        return false;
    e.flags = page[at];
    const int shared = page[at + 1] >> 4;
    const int own = page[at + 1] & 0x0F;
    if (shared > previousLength || shared + own == 0)
        return false;
    std::size_t p = at + 2;
    if (p + 2 * static_cast<std::size_t>(own) > page.size())
        return false;
    std::copy_n(previous.begin(), shared, e.word.begin());
    for (int i = 0; i < own; ++i, p += 2)
        e.word[static_cast<std::size_t>(shared + i)] = loadLe16(&page[p]);
    e.length = shared + own;
    e.word[static_cast<std::size_t>(e.length)] = 0;
    e.marksAt = p;
    p += static_cast<std::size_t>(entryMarkCount(e.flags, v11));
    e.itemsAt = p;
    const bool offsets = entryHasOffsets(e.flags, v11);
    for (int i = 0; i < (e.flags & kEntryItemCountMask); ++i) {
        if (p >= page.size())
            return false;
        p += offsets && (page[p] & kItemHasOffset) ? 5 : 1;
    }
    if (p > page.size())
        return false;
    e.next = p;
    return true;
}

void decodeEntry(std::span<const uint8_t> page, const PageEntry& e, DicEntryInfo& out) {
    const bool v11 = g_spellEngine.dicV11;
    out = DicEntryInfo{};
    out.source = kFromMainDic;
    if (v11 && (e.flags & kEntryConfusable))
        out.confusableLevel = kAlwaysConfusable;
    const int marks = entryMarkCount(e.flags, v11);
    for (int i = 0; i < marks && i < kMaxEntryMarks; ++i)
        out.marks[static_cast<std::size_t>(out.markCount++)] = page[e.marksAt + static_cast<std::size_t>(i)];
    const bool offsets = entryHasOffsets(e.flags, v11);
    std::size_t p = e.itemsAt;
    for (int i = 0; i < (e.flags & kEntryItemCountMask); ++i) {
        const uint8_t item = page[p++];
        uint32_t offset = 0;
        if (offsets && (item & kItemHasOffset)) {
            offset = loadLe32(&page[p]);
            p += 4;
        }
        if (out.categoryCount >= kMaxEntryItems)
            continue;
        if (offset > kInfoOffsetMask)
            out.confusableLevel = static_cast<int32_t>(offset >> 30);
        out.infoOffsets[static_cast<std::size_t>(out.categoryCount)] = offset & kInfoOffsetMask;
        out.categories[static_cast<std::size_t>(out.categoryCount++)] = item & kItemCategoryMask;
    }
}

void rememberStop(std::size_t offset, const Word& previous, int previousLength, int result) {
    MainDicState& d = dic();
    d.stopOffset = offset;
    std::copy(previous.begin(), previous.end(), d.wordBeforeStop.begin());
    d.wordBeforeStopLength = previousLength;
    d.lastResult = result;
}

// Walks the cached page from an entry on, the word before it given.
int walkPage(const TextCode* key, std::size_t offset, Word previous, int previousLength, DicEntryInfo& entry) {
    const std::span<const uint8_t> page = dic().page.bytes();
    while (offset < page.size() && page[offset] != 0) {
        PageEntry e;
        if (!parseEntry(page, offset, previous, previousLength, e)) {
            reportSpellSlotError(kErrDamagedDict, kSlotMainDic);
            break;
        }
        const int c = compareCodesN(key, e.word.data(), kMaxKeyCodes + 1);
        if (c == 0) {
            decodeEntry(page, e, entry);
            rememberStop(offset, previous, previousLength, 0);
            return 0;
        }
        if (c > 0) {
            rememberStop(offset, previous, previousLength, e.length);
            return -1;
        }
        previous = e.word;
        previousLength = e.length;
        offset = e.next;
    }
    rememberStop(offset, previous, previousLength, -1);
    return -1;
}

} // namespace

int openMainDic() {
    SpellEngineState& s = g_spellEngine;
    MainDicState& d = s.mainDic;
    if (d.count++ > 0)
        return 0;
    auto fail = [&] {
        closeFiles();
        d.pageIndex.release();
        d.indexLoaded = false;
        d.count = 0;
        return -1;
    };
    char path[kSpellPathSize];
    char infoVersion[4] = {};
    DicHeader info;
    if (!getSpellPath(kSlotMainDic, path) || (d.fd = openDicFile(path, d.header, DicKind::Main, d.version)) < 0)
        return fail();
    if (!getSpellPath(kSlotInfo, path) || (d.infoFd = openDicFile(path, info, DicKind::Info, infoVersion)) < 0)
        return fail();
    if (info.id != d.header.id) {
        ::close(d.infoFd);
        d.infoFd = -1;
    }
    s.dicV11 = std::strcmp(d.version, "1.1") == 0;
    if ((s.reload || !d.indexLoaded) && !loadPageIndex())
        return fail();
    forgetWalk();
    if (s.dicV11 && openWarnDic() != 0)
        return fail();
    return 0;
}

void closeMainDic() {
    SpellEngineState& s = g_spellEngine;
    MainDicState& d = s.mainDic;
    if (d.count <= 0 || --d.count > 0)
        return;
    d.count = 0;
    closeFiles();
    forgetWalk();
    if (s.reload) {
        d.pageIndex.release();
        d.page.release();
        d.indexLoaded = false;
    }
    if (s.dicV11)
        closeWarnDic();
}

int mainDicLongestWord() {
    return dic().longestWord;
}

int findMainWord(const TextCode* keyCodes, int length, DicEntryInfo& entry, bool restart) {
    MainDicState& d = dic();
    if (d.count <= 0 || !d.indexLoaded || length <= 0 || length > d.longestWord || length > kMaxKeyCodes) {
        forgetWalk();
        return -1;
    }
    std::array<TextCode, kMaxKeyCodes + 1> key{};
    std::copy_n(keyCodes, length, key.begin());
    const int page = choosePage(key.data());
    if (page < 0 || page >= d.pageCount) {
        forgetWalk();
        return -1;
    }
    // The walk goes on where the last one stopped only for a key that sorts at or after the last
    // key: the entries before the stop were all above that one.
    const bool resume = !restart && page == d.cachedPage && d.lastKeyLength > 0 &&
                        compareCodesN(key.data(), d.lastKey.data(), kMaxKeyCodes + 1) <= 0;
    std::copy(key.begin(), key.end(), d.lastKey.begin());
    d.lastKeyLength = length;
    if (resume) {
        if (d.lastResult == -1)
            return -1;
        return walkPage(key.data(), d.stopOffset, d.wordBeforeStop, d.wordBeforeStopLength, entry);
    }
    if (page != d.cachedPage && !readPage(page)) {
        d.lastKeyLength = 0;
        return -1;
    }
    return walkPage(key.data(), 0, Word{}, 0, entry);
}

int readInfoBlock(const DicEntryInfo& entry, int categoryIndex, std::span<uint8_t, kInfoBlockBytes> block) {
    const MainDicState& d = dic();
    if (d.infoFd < 0 || entry.source == kFromUserDic || categoryIndex < 0 || categoryIndex >= entry.categoryCount ||
        categoryIndex >= kMaxEntryItems)
        return -1;
    const uint32_t offset = entry.infoOffsets[static_cast<std::size_t>(categoryIndex)];
    if (offset == 0)
        return -1;
    if (::lseek(d.infoFd, offset, SEEK_SET) != static_cast<off_t>(offset) ||
        readFd(d.infoFd, block.data(), block.size()) != static_cast<long>(block.size()))
        return -1;
    return 0;
}

} // namespace qel
