// The main dictionary "natmal3.dic": its counted open with the information file, the page index
// kept in memory, and the look-up that reads a 512-byte page the first time it is needed, keeps it
// with its entries decoded, and searches it by halves, because a check asks for the words of a few
// hundred pages over and over (and the analyser for ever shorter prefixes of each word).
#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "lang/spell/spell_engine_state.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace qel {

namespace {

MainDicState& dic() {
    return spellEngine().mainDic;
}

using Word = std::array<TextCode, kMaxEntryCodes + kMaxSharedCodes + 1>;

// Gives every kept page back: the file behind them is no longer the one they were read from, or a
// read of it failed.
void dropPages() {
    MainDicState& d = dic();
    for (MainPageSlot& slot : d.pages) {
        slot.data.release();
        slot.page = -1;
        slot.entryCount = 0;
    }
    d.pagesKept = 0;
    d.useClock = 0;
    d.lastPage = -1;
    if (d.slotOfPage.data())
        std::fill(d.slotOfPage.bytes().begin(), d.slotOfPage.bytes().end(), uint8_t{0});
}

void closeFiles() {
    MainDicState& d = dic();
    if (d.fd >= 0)
        ::close(d.fd);
    if (d.infoFd >= 0)
        ::close(d.infoFd);
    d.fd = d.infoFd = -1;
}

// The first word of page p, 0-terminated, as the index gives it.
constexpr std::size_t kFirstWordBytes = 2 * (kPageIndexWordCodes + 1);
TextCode* firstWordOf(int p) {
    return reinterpret_cast<TextCode*>(dic().firstWords.data() + static_cast<std::size_t>(p) * kFirstWordBytes);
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
    dropPages();
    d.slotOfPage.release();
    d.firstWords.release();
    if (!d.pageIndex.allocate(indexBytes) || !d.slotOfPage.allocate(2 * static_cast<std::size_t>(h.pageCount)) ||
        !d.firstWords.allocate(static_cast<std::size_t>(h.pageCount) * kFirstWordBytes)) {
        d.pageIndex.release();
        return setError(kErrOutOfMemory), false;
    }
    std::fill(d.slotOfPage.bytes().begin(), d.slotOfPage.bytes().end(), uint8_t{0});
    if (::lseek(d.fd, kDicHeaderSize, SEEK_SET) < 0 ||
        readFd(d.fd, d.pageIndex.data(), indexBytes) != static_cast<long>(indexBytes)) {
        d.pageIndex.release();
        reportSpellSlotError(kErrDamagedDict, kSlotMainDic);
        return false;
    }
    for (std::size_t p = 0; p < h.pageCount; ++p) {
        const std::span<uint8_t> entry = d.pageIndex.bytes().subspan(p * kPageIndexEntrySize, kPageIndexEntrySize);
        scrambleWords(entry, static_cast<uint16_t>(p));
        TextCode* first = firstWordOf(static_cast<int>(p));
        for (int i = 0; i < kPageIndexWordCodes; ++i)
            first[i] = loadLe16(&entry[2 + 2 * static_cast<std::size_t>(i)]);
        first[kPageIndexWordCodes] = 0;
    }
    d.longestWord = std::min<int>(h.longestWord, kMaxKeyCodes);
    d.pageCount = h.pageCount;
    d.firstPageOffset = h.firstPageOffset;
    d.indexLoaded = true;
    return true;
}

// The last page whose first word is at or above the key (words descend); -1 when none is. The
// page of the last look-up is tried first: the analyser asks for one word's prefixes in a row.
int choosePage(const TextCode* key) {
    MainDicState& d = dic();
    const int last = d.lastPage;
    if (last >= 0 && last < d.pageCount && compareCodesN(key, firstWordOf(last), kMaxKeyCodes + 1) <= 0 &&
        (last + 1 == d.pageCount || compareCodesN(key, firstWordOf(last + 1), kMaxKeyCodes + 1) > 0))
        return last;
    int low = 0, high = d.pageCount - 1, chosen = -1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c = compareCodesN(key, firstWordOf(mid), kMaxKeyCodes + 1);
        if (c == 0)
            return d.lastPage = mid;
        if (c > 0) {
            high = mid - 1;
        } else {
            chosen = mid;
            low = mid + 1;
        }
    }
    return d.lastPage = chosen;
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
    const bool v11 = spellEngine().dicV11;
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
    const bool v11 = spellEngine().dicV11;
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

// The entry records of a kept page: the entry's offset, the first code of its word.
constexpr std::size_t kEntryRecordCodes = 2;

std::span<const TextCode> slotRecords(const MainPageSlot& slot) {
    return {reinterpret_cast<const TextCode*>(slot.data.data() + kMainPageSize),
            static_cast<std::size_t>(slot.entryCount) * kEntryRecordCodes};
}

const TextCode* slotWords(const MainPageSlot& slot) {
    return slotRecords(slot).data() + slotRecords(slot).size();
}

// Decodes the entries of a page read into `page` and keeps them in the slot: a first pass parses
// them up to the end mark or the first entry that does not hold together, to size the block, the
// second writes the records and the words.
bool keepPage(MainPageSlot& slot, int p, std::span<const uint8_t> page) {
    int entries = 0;
    std::size_t codes = 0;
    bool damaged = false;
    Word previous{};
    int previousLength = 0;
    for (std::size_t offset = 0; offset < page.size() && page[offset] != 0;) {
        PageEntry e;
        if (!parseEntry(page, offset, previous, previousLength, e)) {
            damaged = true;
            break;
        }
        ++entries;
        codes += static_cast<std::size_t>(e.length) + 1;
        previous = e.word;
        previousLength = e.length;
        offset = e.next;
    }
    const std::size_t size = kMainPageSize + 2 * (static_cast<std::size_t>(entries) * kEntryRecordCodes + codes);
    slot.data.release();
    if (!slot.data.allocate(size))
        return false;
    std::copy(page.begin(), page.end(), slot.data.data());
    auto* records = reinterpret_cast<TextCode*>(slot.data.data() + kMainPageSize);
    TextCode* words = records + static_cast<std::size_t>(entries) * kEntryRecordCodes;
    std::size_t at = 0;
    previous = Word{};
    previousLength = 0;
    std::size_t offset = 0;
    for (int i = 0; i < entries; ++i) {
        PageEntry e;
        parseEntry(page, offset, previous, previousLength, e);
        records[kEntryRecordCodes * static_cast<std::size_t>(i)] = static_cast<TextCode>(offset);
        records[kEntryRecordCodes * static_cast<std::size_t>(i) + 1] = static_cast<TextCode>(at);
        std::copy_n(e.word.begin(), e.length, words + at);
        words[at + static_cast<std::size_t>(e.length)] = 0;
        at += static_cast<std::size_t>(e.length) + 1;
        previous = e.word;
        previousLength = e.length;
        offset = e.next;
    }
    slot.page = p;
    slot.entryCount = entries;
    slot.damaged = damaged;
    slot.v11 = spellEngine().dicV11;
    return true;
}

// A slot to read a page into: a free one, else the one whose page was used longest ago.
MainPageSlot& freeSlot() {
    MainDicState& d = dic();
    if (d.pagesKept < kMainPageCacheSlots)
        return d.pages[static_cast<std::size_t>(d.pagesKept++)];
    MainPageSlot* oldest = &d.pages[0];
    for (MainPageSlot& slot : d.pages) {
        if (slot.page < 0)
            return slot;
        if (slot.lastUse < oldest->lastUse)
            oldest = &slot;
    }
    storeLe16(d.slotOfPage.data() + 2 * static_cast<std::size_t>(oldest->page), 0);
    oldest->page = -1;
    oldest->data.release();
    return *oldest;
}

// Page p, read and kept the first time; null when it cannot be read whole (every kept page is then
// given back) or kept.
const MainPageSlot* pageSlot(int p) {
    MainDicState& d = dic();
    const uint16_t kept = loadLe16(d.slotOfPage.data() + 2 * static_cast<std::size_t>(p));
    if (kept != 0 && d.pages[kept - 1u].v11 == spellEngine().dicV11) {
        d.pages[kept - 1u].lastUse = ++d.useClock;
        return &d.pages[kept - 1u];
    }
    std::array<uint8_t, kMainPageSize> page{};
    const off_t at = static_cast<off_t>(d.firstPageOffset) + static_cast<off_t>(p) * static_cast<off_t>(kMainPageSize);
    if (::lseek(d.fd, at, SEEK_SET) != at || readFd(d.fd, page.data(), kMainPageSize) != kMainPageSize) {
        dropPages();
        reportSpellSlotError(kErrDamagedDict, kSlotMainDic);
        return nullptr;
    }
    scrambleWords(page, static_cast<uint16_t>(p));
    MainPageSlot& slot = kept != 0 ? d.pages[kept - 1u] : freeSlot();
    if (!keepPage(slot, p, page)) {
        slot.page = -1;
        storeLe16(d.slotOfPage.data() + 2 * static_cast<std::size_t>(p), 0);
        setError(kErrOutOfMemory);
        return nullptr;
    }
    const std::size_t number = static_cast<std::size_t>(&slot - d.pages.data());
    storeLe16(d.slotOfPage.data() + 2 * static_cast<std::size_t>(p), static_cast<uint16_t>(number + 1));
    slot.lastUse = ++d.useClock;
    return &slot;
}

// Searches a kept page by halves (its words descend). A key below every entry kept of a damaged
// page reaches the damage and reports it, as a walk from the first entry would.
int searchPage(const MainPageSlot& slot, const TextCode* key, DicEntryInfo& entry) {
    const std::span<const TextCode> records = slotRecords(slot);
    const TextCode* words = slotWords(slot);
    const auto wordOf = [&](int i) { return words + records[kEntryRecordCodes * static_cast<std::size_t>(i) + 1]; };
    int low = 0, high = slot.entryCount;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (compareCodesN(key, wordOf(mid), kMaxKeyCodes + 1) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    if (low == slot.entryCount) {
        if (slot.damaged)
            reportSpellSlotError(kErrDamagedDict, kSlotMainDic);
        return -1;
    }
    if (compareCodesN(key, wordOf(low), kMaxKeyCodes + 1) != 0)
        return -1;
    const std::span<const uint8_t> page(slot.data.data(), kMainPageSize);
    const std::size_t offset = records[kEntryRecordCodes * static_cast<std::size_t>(low)];
    PageEntry e;
    e.flags = page[offset];
    e.marksAt = offset + 2 + 2 * static_cast<std::size_t>(page[offset + 1] & 0x0F);
    e.itemsAt = e.marksAt + static_cast<std::size_t>(entryMarkCount(e.flags, slot.v11));
    decodeEntry(page, e, entry);
    return 0;
}

} // namespace

int openMainDic() {
    SpellEngineState& s = spellEngine();
    MainDicState& d = s.mainDic;
    if (d.count++ > 0)
        return 0;
    auto fail = [&] {
        closeFiles();
        releaseMainDicPages();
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
    if (s.dicV11 && openWarnDic() != 0)
        return fail();
    return 0;
}

void closeMainDic() {
    SpellEngineState& s = spellEngine();
    MainDicState& d = s.mainDic;
    if (d.count <= 0 || --d.count > 0)
        return;
    d.count = 0;
    closeFiles();
    if (s.reload)
        releaseMainDicPages();
    if (s.dicV11)
        closeWarnDic();
}

int mainDicLongestWord() {
    return dic().longestWord;
}

void releaseMainDicPages() {
    MainDicState& d = dic();
    dropPages();
    d.slotOfPage.release();
    d.firstWords.release();
    d.pageIndex.release();
    d.indexLoaded = false;
}

int findMainWord(const TextCode* keyCodes, int length, DicEntryInfo& entry, bool) {
    MainDicState& d = dic();
    if (d.count <= 0 || !d.indexLoaded || length <= 0 || length > d.longestWord || length > kMaxKeyCodes)
        return -1;
    std::array<TextCode, kMaxKeyCodes + 1> key{};
    std::copy_n(keyCodes, length, key.begin());
    const int page = choosePage(key.data());
    if (page < 0 || page >= d.pageCount)
        return -1;
    const MainPageSlot* slot = pageSlot(page);
    return slot ? searchPage(*slot, key.data(), entry) : -1;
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
