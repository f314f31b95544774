/*
 * Opens a compressed dictionary file, finds headwords in its index blocks and keeps two pages of
 * text unpacked in a sliding window. Opening starts at the end of the file, with the block count
 * and directory, and then checks that the page table named in the header ends where the blocks
 * begin. A lookup turns the word into key units, picks a block by the directory and walks its tree
 * to a leaf, whose value gives the page and offset of the text. Index and dictionary share one
 * descriptor, and the key mode is global, so opening or closing a dictionary changes it for later
 * lookups.
 */
#include "lang/dict/dictionary.h"

#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "storage/inflater.h"
#include "storage/record_layout.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace qel {

namespace {

// readHeader must take its fields in exactly this order: a word, a dword, a word.
constexpr LayoutRun kHeaderRuns[] = {{RunKind::Words, 1}, {RunKind::Dwords, 1}, {RunKind::Words, 1}};
// A stored page larger than this is not one the writer makes (8192 bytes stored raw need less).
constexpr uint32_t kMaxStoredPage = 16384;

// A short read counts as failure, so true means that all n bytes are in the buffer.
bool readAt(int fd, long at, uint8_t* buffer, std::size_t n) {
    return ::lseek(fd, at, SEEK_SET) == at && readFd(fd, buffer, n) == static_cast<long>(n);
}

// The result is always false, so a failing method can record the error and leave in one statement.
bool damaged(const std::string& path) {
    setErrorFileName(path.c_str());
    setError(kErrDamagedFile);
    return false;
}

// The lowest bit decides how an entry's value is read: unit 5 is an inner node with a span, unit 4
// a leaf with a place.
bool isInner(uint16_t unit) {
    return unit & 1;
}

} // namespace

DataFile::~DataFile() {
    closeFile();
}

// Resetting to -1 makes a second call harmless; the base destructor calls this again after
// Dictionary::close has already done so.
void DataFile::closeFile() {
    if (m_fd >= 0)
        closeFd(m_fd);
    m_fd = -1;
}

// ---- PageIndex ----

bool PageIndex::readTail(long fileSize, long dataStart) {
    uint8_t countBytes[2];
    // This also turns away the size of -1 that open passes when fstat fails.
    if (fileSize < dataStart + 2 || !readAt(m_fd, fileSize - 2, countBytes, 2))
        return false;
    const auto count = static_cast<int16_t>(loadLe16(countBytes));
    // Each block costs its own size plus 4 directory bytes, and the count takes 2, so three blocks
    // make a tail of 14 bytes plus the blocks themselves.
    const long tail = 2 + static_cast<long>(count) * (4 + static_cast<long>(kDictBlockSize));
    if (count < 0 || fileSize - tail < dataStart)
        return false;
    std::vector<uint8_t> directory(4 * static_cast<std::size_t>(count));
    const long directoryAt = fileSize - 2 - 4 * static_cast<long>(count);
    if (count > 0 && !readAt(m_fd, directoryAt, directory.data(), directory.size()))
        return false;
    // Two units are kept per block: the pair of block 3 sits at 6 and 7.
    m_directory.resize(2 * static_cast<std::size_t>(count));
    for (std::size_t k = 0; k < m_directory.size(); ++k)
        m_directory[k] = loadLe16(&directory[2 * k]);
    m_blockCount = count;
    // readHeader compares this offset with the end of the page table, so the tail has to be read
    // before the header.
    m_base = directoryAt - static_cast<long>(kDictBlockSize) * count;
    m_current = -1;
    return true;
}

// The descriptor is only forgotten here, because the dictionary holds the same one and the base
// destructor would otherwise close it a second time.
void PageIndex::clear() {
    m_fd = -1;
    m_blockCount = 0;
    m_current = -1;
    m_directory.clear();
}

std::array<uint16_t, 2> PageIndex::directoryPair(int k) const {
    const auto at = 2 * static_cast<std::size_t>(k);
    return {m_directory[at], m_directory[at + 1]};
}

// The root spans the block and is followed by the end mark; every inner node has a child and its subtree lies
// within its parent's, so walks by span always end; every leaf points into a page; the last entry
// is a leaf, where a backward move starts.
bool PageIndex::checkBlock(const Block& block) const {
    const uint32_t span = block[0].value;
    if (block[0].unit != kDictRootUnit || span < 2 || span >= kDictBlockEntries || block[span].unit != kDictEndMark ||
        isInner(block[span - 1].unit))
        return false;
    // A stack of the ends of the spans around entry i. The root's end stays at the bottom, since i
    // is always below it, so the stack never runs empty.
    std::vector<uint32_t> ends{span};
    for (uint32_t i = 1; i < span; ++i) {
        while (i >= ends.back())
            ends.pop_back();
        const IndexEntry& e = block[i];
        if (isInner(e.unit)) {
            // Comparing with the room left avoids adding an unchecked value to i, which could
            // wrap. A span counts the node itself: under a parent ending at 10, an inner node at 6
            // may span 2 to 4.
            if (e.value < 2 || e.value > ends.back() - i)
                return false;
            ends.push_back(i + e.value);
        } else if ((e.value >> 16) >= m_pageCount || (e.value & 0xFFFF) >= kDictPageCodes) {
            return false;
        }
    }
    return true;
}

bool PageIndex::loadBlock(int k) {
    // The unsigned comparison also refuses negative numbers, so moveEntry can ask for block -1
    // when it steps back from block 0.
    if (static_cast<unsigned>(k) >= static_cast<unsigned>(m_blockCount))
        return false;
    if (k == m_current)
        return true;
    std::vector<uint8_t> bytes(kDictBlockSize);
    if (!readAt(m_fd, m_base + static_cast<long>(kDictBlockSize) * k, bytes.data(), bytes.size()))
        return setError(kErrDamagedFile), false;
    // The block is decoded and checked in a separate buffer, so a failure leaves the loaded block
    // and its number matching each other.
    auto block = std::make_unique<Block>();
    for (std::size_t i = 0; i < kDictBlockEntries; ++i) {
        (*block)[i].unit = loadLe16(&bytes[i * kDictEntrySize]);
        (*block)[i].value = loadLe32(&bytes[i * kDictEntrySize + 2]);
    }
    if (!checkBlock(*block))
        return setError(kErrDamagedFile), false;
    m_block = *block;
    m_current = k;
    return true;
}

// ---- search ----

namespace {

// The first child of a node whose unit is not below the key unit, or -1.
int findChild(const PageIndex::Block& block, int node, uint16_t unit) {
    const int end = node + static_cast<int>(block[static_cast<std::size_t>(node)].value);
    for (int c = node + 1; c < end;) {
        const IndexEntry& e = block[static_cast<std::size_t>(c)];
        if (e.unit >= unit)
            return c;
        // Siblings are reached by skipping whole subtrees: from an inner node at 1 with span 3 the
        // next sibling is at 4, and from a leaf at 4 it is at 5. The early return above relies on
        // siblings standing in ascending unit order.
        c += isInner(e.unit) ? static_cast<int>(e.value) : 1;
    }
    return -1;
}

// The first leaf at or below an entry, or -1 when an inner node there has no children.
int firstLeafAt(const PageIndex::Block& block, int at) {
    while (isInner(block[static_cast<std::size_t>(at)].unit)) {
        if (block[static_cast<std::size_t>(at)].value < 2)
            return -1;
        // A node's first child directly follows it, so one step forward goes one level down.
        ++at;
    }
    return at;
}

// Goes down one tree level per key unit. Every unit but the last must match exactly; at the last
// one a prefix search may stop at an inner node and take the first leaf under it.
int searchBlock(const PageIndex::Block& block, const DictKey& key, bool prefix) {
    int node = 0;
    for (int i = 0; i < key.count; ++i) {
        const uint16_t unit = key.units[static_cast<std::size_t>(i)];
        const int c = findChild(block, node, unit);
        if (c < 0)
            return -1;
        const uint16_t found = block[static_cast<std::size_t>(c)].unit;
        const bool last = i == key.count - 1;
        if (found == unit) {
            if (!last) {
                node = c;
                continue;
            }
            return prefix ? firstLeafAt(block, c) : c;
        }
        // The word may end inside this unit, so only the bits under the mask are compared.
        // findChild gave the first unit not below the key, which makes this the first headword
        // that continues the word.
        if (prefix && last && (found & key.prefixMask()) == unit)
            return firstLeafAt(block, c);
        return -1;
    }
    return -1;
}

// Compares the pairs unit by unit, the second unit counting only when the first ones are equal.
bool isBelow(const std::array<uint16_t, 2>& pair, const DictKey& key) {
    return pair[0] < key.units[0] || (pair[0] == key.units[0] && pair[1] < key.units[1]);
}

} // namespace

// Leaves the last block it tried loaded, even when nothing is found; findEntry has to undo that.
int findKey(PageIndex& index, const TextCode* word, bool prefix) {
    const DictKey key = makeKey(g_dictModeState.mode, word);
    if (key.count == 0 || index.blockCount() == 0)
        return -1;
    int k = index.blockCount() - 1;
    // Finds the last block whose pair is strictly below the key. A block whose pair equals the key
    // is not the start, because the block before it may already hold a match.
    while (k > 0 && !isBelow(index.directoryPair(k), key))
        --k;
    // The match can also lie at the start of the following block. With pairs below, below, equal
    // and above the key for blocks 0 to 3, blocks 1 and 2 are tried.
    for (int tries = 0; tries < 2 && k < index.blockCount(); ++tries, ++k) {
        if (!index.loadBlock(k))
            return -1;
        const int found = searchBlock(index.block(), key, prefix);
        if (found >= 0)
            return found;
    }
    return -1;
}

// Walks from the root towards the entry, adding the unit of every node passed on the way. The
// entry must belong to the block that is loaded now.
std::vector<TextCode> entryHeadword(const PageIndex& index, int entry) {
    std::vector<TextCode> out;
    const PageIndex::Block& block = index.block();
    const DictMode mode = g_dictModeState.mode;
    auto append = [&](uint16_t unit) {
        for (TextCode c : decodeKeyUnit(mode, unit))
            if (c)
                out.push_back(c);
    };
    // Entry 0 is the root, which has no headword of its own.
    if (index.currentBlock() < 0 || entry <= 0 || entry >= index.rootSpan())
        return out;
    int node = 0;
    for (;;) {
        const int end = node + static_cast<int>(block[static_cast<std::size_t>(node)].value);
        int c = node + 1;
        while (c < end) {
            const IndexEntry& e = block[static_cast<std::size_t>(c)];
            if (c == entry) {
                append(e.unit);
                return out;
            }
            // The entry lies inside this subtree: entry 5 is not under a node at 1 with span 3,
            // which ends before 4, but is under a node at 4 with span 4.
            if (isInner(e.unit) && entry < c + static_cast<int>(e.value))
                break;
            c += isInner(e.unit) ? static_cast<int>(e.value) : 1;
        }
        if (c >= end)
            return out;
        append(block[static_cast<std::size_t>(c)].unit);
        node = c;
    }
}

// ---- Dictionary ----

Dictionary::~Dictionary() {
    close();
}

// Both objects read through the same descriptor, each seeking before it reads, so neither depends
// on the position the other left.
void Dictionary::attach(int fd) {
    DataFile::attach(fd);
    m_index.attach(fd);
}

bool Dictionary::readHeader(long fileSize) {
    uint8_t bytes[kDictHeaderSize];
    if (!readAt(m_fd, static_cast<long>(kDictHeaderOffset), bytes, sizeof bytes))
        return false;
    RecordUnpacker u(kHeaderRuns, bytes);
    m_headWord = static_cast<uint16_t>(u.getWord() ^ kDictMask16);
    m_tableOffset = u.getDword() ^ kDictMask32;
    // The stored number is one less than the page count, so the count runs from 1 to 65536 and is
    // never zero.
    m_pageCount = static_cast<uint32_t>(static_cast<uint16_t>(u.getWord() ^ kDictMask16)) + 1;
    // The parts lie end to end: pages, page table, blocks, directory, block count. A file cut
    // short or with a count changed moves the blocks off the table's end.
    const uint64_t tableEnd = uint64_t(m_tableOffset) + 4 * (uint64_t(m_pageCount) + 1);
    // The sum is made in 64 bits so that a large offset cannot wrap. The table has one entry more
    // than there are pages: three pages take 16 bytes.
    if (!u.ok() || m_tableOffset < kDictPagesOffset || tableEnd != static_cast<uint64_t>(m_index.baseOffset()) ||
        tableEnd > static_cast<uint64_t>(fileSize))
        return false;
    std::vector<uint8_t> table(4 * (m_pageCount + 1));
    if (!readAt(m_fd, m_tableOffset, table.data(), table.size()))
        return false;
    m_pageTable.resize(m_pageCount + 1);
    // Offsets may not fall and the last must equal the table's own offset, so loadPage can
    // subtract neighbouring entries to get a length without going below zero.
    uint32_t previous = kDictPagesOffset;
    for (std::size_t k = 0; k < m_pageTable.size(); ++k) {
        m_pageTable[k] = loadLe32(&table[4 * k]) ^ kDictMask32;
        if (m_pageTable[k] < previous || m_pageTable[k] > m_tableOffset)
            return false;
        previous = m_pageTable[k];
    }
    return m_pageTable.back() == m_tableOffset;
}

// The file open before is closed first, even when the new mode is then refused or the new file
// fails.
bool Dictionary::open(int mode, const std::string& path) {
    close();
    if (mode != static_cast<int>(DictMode::Latin) && mode != static_cast<int>(DictMode::Hangul))
        return false;
    g_dictModeState.mode = static_cast<DictMode>(mode);
    g_dictModeState.endCode = endCodeOf(g_dictModeState.mode);
    const int fd = openRegularFile(path);
    if (fd < 0) {
        setErrorFileName(path.c_str());
        return false;
    }
    attach(fd);
    m_path = path;
    struct stat info {};
    const long size = ::fstat(fd, &info) == 0 ? static_cast<long>(info.st_size) : -1;
    if (!m_index.readTail(size, static_cast<long>(kDictPagesOffset)) || !readHeader(size)) {
        close();
        return damaged(path);
    }
    m_index.setPageCount(m_pageCount);
    // The buffer must have its full size before windowAt is used, as that gives a pointer into it.
    m_buffer.assign(1 + kWindowCodes + 2, kMoreTextCode);
    std::fill_n(windowAt(0), kWindowCodes, g_dictModeState.endCode);
    m_halfPage[0] = m_halfPage[1] = kNoPage;
    m_text = window();
    m_entry = -1;
    return true;
}

// The index lets go of the descriptor before it is closed. Freeing the buffer ends the life of
// every pointer that text, window or entryText gave out.
void Dictionary::close() {
    m_index.clear();
    closeFile();
    m_pageTable.clear();
    m_buffer.clear();
    m_text = nullptr;
    m_entry = -1;
    m_halfPage[0] = m_halfPage[1] = kNoPage;
    resetDictModeState();
}

void closeDictionary(Dictionary& dict) {
    dict.close();
}

bool Dictionary::loadPage(int k, int half) {
    TextCode* out = windowAt(static_cast<std::size_t>(half) * kDictPageCodes);
    const TextCode endCode = g_dictModeState.endCode;
    // Filling with the end code first means that a short, absent or damaged page reads as text
    // that ends early, not as the page held before.
    std::fill_n(out, kDictPageCodes, endCode);
    m_halfPage[half] = kNoPage;
    // kNoPage and negative numbers are refused here as well, since both exceed the page count once
    // unsigned.
    if (static_cast<unsigned>(k) >= m_pageCount) {
        markSpare();
        return false;
    }
    // The number is recorded before the page is read, so a damaged page still counts as held and
    // is not read again while it stays in the window.
    m_halfPage[half] = k;
    const uint32_t start = m_pageTable[static_cast<std::size_t>(k)];
    const uint32_t length = m_pageTable[static_cast<std::size_t>(k) + 1] - start;
    // A stored page larger than any the writer makes is damaged before anything is read.
    bool good = length <= kMaxStoredPage;
    std::vector<uint8_t> stored(good ? length : 0);
    good = good && readAt(m_fd, start, stored.data(), length);
    std::vector<uint8_t> bytes(kDictPageBytes);
    long produced = 0;
    if (good) {
        // Four bytes of the stored page are masked, lowest mask byte first; a page too short to
        // hold them all is unmasked as far as it goes.
        for (std::size_t i = kDictPageMaskAt; i < kDictPageMaskAt + 4 && i < stored.size(); ++i)
            stored[i] ^= static_cast<uint8_t>(kDictMask32 >> (8 * (i - kDictPageMaskAt)));
        std::size_t taken = 0;
        // Feeds the inflater from memory and returns 0 once the stored bytes are used up.
        auto inflater = std::make_unique<deflate::Inflater>([&](uint8_t* buffer, std::size_t n) -> long {
            const std::size_t count = std::min(n, stored.size() - taken);
            std::memcpy(buffer, stored.data() + taken, count);
            taken += count;
            return static_cast<long>(count);
        });
        produced = inflater->inflate(bytes.data(), bytes.size());
        uint8_t beyond;
        // A page that decodes to more than a page's bytes, or whose trailer differs, is damaged.
        good = produced >= 0 && inflater->inflate(&beyond, 1) == 0 && inflater->finish() == 0;
    }
    if (!good) {
        markSpare();
        return damaged(m_path);
    }
    // Two bytes make one code, and an odd last byte is dropped: 5 bytes give 2 codes.
    for (long i = 0; i + 1 < produced; i += 2)
        out[i / 2] = loadLe16(&bytes[static_cast<std::size_t>(i)]);
    markSpare();
    return true;
}

// Moves text and page number together but leaves m_text alone, so callers have to set it when they
// need another place.
void Dictionary::copyHalf(int from, int to) {
    std::copy_n(windowAt(static_cast<std::size_t>(from) * kDictPageCodes), kDictPageCodes,
                windowAt(static_cast<std::size_t>(to) * kDictPageCodes));
    m_halfPage[to] = m_halfPage[from];
    markSpare();
}

// Must follow every change to the second half. With 5 pages the spare says more while that half
// holds page 3, and ends the text when it holds page 4.
void Dictionary::markSpare() {
    const bool more = m_halfPage[1] != kNoPage && static_cast<uint32_t>(m_halfPage[1]) + 1 < m_pageCount;
    *windowAt(2 * kDictPageCodes) = more ? kMoreTextCode : g_dictModeState.endCode;
}

// An entry's text runs up to the place of the next leaf, so this is the last page it can reach.
int Dictionary::nextLeafPage(int entry) const {
    const PageIndex::Block& block = m_index.block();
    for (int i = entry + 1; i < m_index.rootSpan(); ++i)
        if (!isInner(block[static_cast<std::size_t>(i)].unit))
            return static_cast<int>(block[static_cast<std::size_t>(i)].value >> 16);
    // The last entry of a block may run on into the next page, unless it is on the last page.
    const auto page = static_cast<int>(block[static_cast<std::size_t>(entry)].value >> 16);
    return page + 1 < static_cast<int>(m_pageCount) ? page + 1 : page;
}

// Brings page a, where the text starts, and page a + 1, if the text may run on, into the window
// with as little loading as possible. The pointer is good only until the window changes.
const TextCode* Dictionary::entryText(int entry) {
    if (!isOpen() || m_index.currentBlock() < 0 || entry <= 0 || entry >= m_index.rootSpan() ||
        isInner(m_index.block()[static_cast<std::size_t>(entry)].unit))
        return nullptr;
    const uint32_t place = m_index.block()[static_cast<std::size_t>(entry)].value;
    const int a = static_cast<int>(place >> 16);
    const std::size_t offset = place & 0xFFFF;
    const int b = nextLeafPage(entry);
    if (m_halfPage[0] == a) {
        // The halves need not hold neighbouring pages, so the second one is checked by itself.
        if (a != b && m_halfPage[1] != a + 1)
            loadPage(a + 1, 1);
        m_text = windowAt(offset);
    } else if (m_halfPage[1] == a) {
        if (a == b) {
            m_text = windowAt(kDictPageCodes + offset);
        } else {
            nextPage();
            m_text = windowAt(offset);
        }
    } else if (a == b && m_halfPage[0] != kNoPage && m_halfPage[0] < a) {
        // The text fits on one page, so the first half keeps its earlier page: with page 2 there
        // and an entry on page 7, the window holds 2 and 7.
        loadPage(a, 1);
        m_text = windowAt(kDictPageCodes + offset);
    } else {
        // Page a + 1 must be copied out of the first half before page a is loaded over it.
        if (m_halfPage[0] == a + 1)
            copyHalf(0, 1);
        else
            loadPage(a + 1, 1);
        loadPage(a, 0);
        m_text = windowAt(offset);
    }
    return m_text;
}

// False means that no page follows and the window is unchanged. A damaged page still gives true
// and reads as empty.
bool Dictionary::nextPage() {
    if (!isOpen() || m_halfPage[1] == kNoPage || static_cast<uint32_t>(m_halfPage[1]) + 1 >= m_pageCount)
        return false;
    const int following = m_halfPage[1] + 1;
    copyHalf(1, 0);
    loadPage(following, 1);
    return true;
}

bool Dictionary::prevPage() {
    if (!isOpen() || m_halfPage[0] == kNoPage || m_halfPage[0] == 0)
        return false;
    const int before = m_halfPage[0] - 1;
    copyHalf(0, 1);
    loadPage(before, 0);
    m_text = windowAt(0);
    // When the current entry starts on the page just loaded, the text begins there and not at the
    // top of the page.
    if (m_entry > 0 && m_index.currentBlock() >= 0) {
        const uint32_t place = m_index.block()[static_cast<std::size_t>(m_entry)].value;
        if (static_cast<int>(place >> 16) == before)
            m_text = windowAt(place & 0xFFFF);
    }
    return true;
}

bool Dictionary::loadEntryPages() {
    if (!isOpen() || m_entry <= 0)
        return false;
    const int b = nextLeafPage(m_entry);
    // False here means that the window already reaches the entry's last page and was left alone.
    if (m_halfPage[1] != kNoPage && m_halfPage[1] >= b)
        return false;
    loadPage(b - 1, 0);
    loadPage(b, 1);
    m_text = windowAt(0);
    return true;
}

int Dictionary::findEntry(const TextCode* word) {
    if (!word)
        return 1;
    if (!isOpen())
        return 0;
    // The current entry is an index into this block and means nothing in another one, so a failed
    // search must bring the block back or drop the entry.
    const int before = m_index.currentBlock();
    const int found = findKey(m_index, word, true);
    if (found >= 0) {
        m_entry = found;
        return 1;
    }
    if (before >= 0 && !m_index.loadBlock(before))
        m_entry = -1;
    return 0;
}

// Stops at either end of the index, keeping the last leaf reached: asking for 5 with 3 leaves left
// returns 3. Backward moves are counted as positive too.
int Dictionary::moveEntry(int n) {
    if (!isOpen() || m_entry <= 0)
        return 0;
    // This refers to the index's own block, so it shows the new entries after each loadBlock
    // below.
    const PageIndex::Block& block = m_index.block();
    int moves = 0;
    for (; n > 0; --n, ++moves) {
        int i = m_entry + 1;
        while (i < m_index.rootSpan() && isInner(block[static_cast<std::size_t>(i)].unit))
            ++i;
        if (i >= m_index.rootSpan()) {
            if (!m_index.loadBlock(m_index.currentBlock() + 1))
                break;
            i = firstLeafAt(block, 1);
        }
        m_entry = i;
    }
    for (; n < 0; ++n, ++moves) {
        int i = m_entry - 1;
        while (i > 0 && isInner(block[static_cast<std::size_t>(i)].unit))
            --i;
        if (i == 0) {
            if (!m_index.loadBlock(m_index.currentBlock() - 1))
                break;
            // checkBlock made sure that the last entry is a leaf, so no search is needed here.
            i = m_index.rootSpan() - 1;
        }
        m_entry = i;
    }
    return moves;
}

} // namespace qel
