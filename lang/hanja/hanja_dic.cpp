/*
 * Keeps Hanja words under their Hangul readings in a hashed file of fixed-size blocks, and looks
 * up, adds, deletes and reorders them. Block 0 is the header; the home blocks follow, one to a
 * bucket, and behind them the overflow blocks that lengthen a bucket's chain. A block is divided
 * into slots of n codes, where a reading slot is followed by the slots of its words. The public
 * functions open a session for one length, hash the reading to its home block and walk the chain
 * through a single block buffer.
 */
#include "lang/hanja/hanja_dic.h"

#include "base/byte_order.h"
#include "base/code_conv.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "lang/spell/spell_engine.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace qel {

namespace {

constexpr char kMagicText[] = "QEL Hanja Dictionary";
constexpr uint8_t kMagicTail[] = {0x1A, 1, 2, 3, 4, 5};

// One block in memory: used counts slots, not codes, and next is the number of the following block
// in the chain, 0 at its end. In the file both are little-endian 16-bit values ahead of the codes.
struct Block {
    uint16_t used = 0;
    uint16_t next = 0;
    std::array<TextCode, kHanjaSlotCodes> codes{};
};

void unpackBlock(const uint8_t* bytes, Block& block) {
    block.used = loadLe16(bytes);
    block.next = loadLe16(bytes + 2);
    for (int i = 0; i < kHanjaSlotCodes; ++i)
        block.codes[static_cast<std::size_t>(i)] = loadLe16(bytes + 4 + 2 * i);
}

void packBlock(const Block& block, uint8_t* bytes) {
    storeLe16(bytes, block.used);
    storeLe16(bytes + 2, block.next);
    for (int i = 0; i < kHanjaSlotCodes; ++i)
        storeLe16(bytes + 4 + 2 * i, block.codes[static_cast<std::size_t>(i)]);
}

std::string dicPath(int dir) {
    return installDir(dir) + kHanjaDicName;
}

// One opened dictionary for one reading length: the header, the buffered block and the bounds that
// keep a damaged file from leading a walk outside it or round a cycle.
class DicSession {
public:
    explicit DicSession(int n) : m_n(n) {}
    ~DicSession() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DicSession(const DicSession&) = delete;
    DicSession& operator=(const DicSession&) = delete;

    bool open(bool forWriting);
    // The first block of the reading's chain, or 0 when its length has no buckets.
    int bucketOf(const TextCode* reading) const;
    // Opens the dictionary and gives the first block of the reading's chain; 0 when the file does
    // not open, the reading's length does not fit it or that length has no buckets.
    int openChain(const TextCode* reading, bool forWriting) {
        // The length is tested after the open, because the shortest length comes from the header,
        // and before bucketOf, which uses the length as an index.
        return open(forWriting) && lengthFits() ? bucketOf(reading) : 0;
    }
    bool lengthFits() const { return m_n >= m_shortest && m_n < m_shortest + kHanjaLengthCount; }
    bool readBlock(int number);
    bool writeBlock(int number);
    bool writeHeader();
    int slotsPerBlock() const { return kHanjaSlotCodes / m_n; }
    TextCode* slot(int i) { return m_block.codes.data() + i * m_n; }
    // Hangul syllables have the top bit set, so the first code alone tells a reading slot from a
    // word slot. The words stored must therefore begin with a code below 0x8000.
    bool isReading(int i) { return (slot(i)[0] & 0x8000) != 0; }
    bool slotEquals(int i, const TextCode* codes) { return std::equal(codes, codes + m_n, slot(i)); }
    // Steps along a chain are bounded by the number of blocks in the file.
    int stepLimit() const { return m_blockCount; }
    int takeOverflowBlock();
    void freeOverflowBlock(int number);
    void changeWordCount(int delta) {
        storeLe32(m_header.data() + kHanjaWordCountAt,
                  static_cast<uint32_t>(static_cast<int>(loadLe32(m_header.data() + kHanjaWordCountAt)) + delta));
    }
    Block& block() { return m_block; }
    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }

private:
    int m_n;
    int m_fd = -1;
    std::string m_path;
    std::array<uint8_t, kHanjaBlockSize> m_header{};
    int m_bufferBlock = 0;
    Block m_block;
    int m_shortest = 0;
    int m_firstOverflow = 0;
    int m_blockCount = 0;
};

// Writing works on the user's copy, made from the installed dictionary when there is none yet;
// reading takes the user's file if it opens, else the installed one. Success leaves the header
// loaded and the block bounds set, on which the other methods rely.
bool DicSession::open(bool forWriting) {
    const std::string user = dicPath(kDirUser);
    const std::string system = dicPath(kDirDict);
    if (forWriting && !fileExists(user) && fileExists(system))
        copyFile(user, system);
    const int mode = forWriting ? O_RDWR : O_RDONLY;
    m_path = user;
    m_fd = openRegularFile(user, mode);
    if (m_fd == -1) {
        m_path = system;
        m_fd = openRegularFile(system, mode);
    }
    // Something under a dictionary's name that is no file keeps its own message, which names it.
    if (m_fd == kNotRegularFile)
        return false;
    if (m_fd < 0)
        return setError(kErrHanjaDicOpen), false;
    const auto magic = hanjaDicMagic();
    if (readFd(m_fd, m_header.data(), m_header.size()) != static_cast<long>(m_header.size()) ||
        !std::equal(magic.begin(), magic.end(), m_header.begin()))
        return setError(kErrHanjaDicOpen), false;
    m_shortest = hanjaShortestLength(m_header[kHanjaVersionAt]);
    if (m_shortest == 0)
        return setError(kErrHanjaDicOpen), false;
    int buckets = 0;
    for (int i = 0; i < kHanjaLengthCount; ++i)
        buckets += m_header[kHanjaBucketsAt + static_cast<std::size_t>(i)];
    // Block 0 is the header and the home blocks start at 1: with 300 buckets in total they are
    // blocks 1 to 300, and the overflow blocks begin at 301.
    m_firstOverflow = buckets + 1;
    m_blockCount = static_cast<int>(getFileLength(m_fd) / static_cast<int64_t>(kHanjaBlockSize));
    m_bufferBlock = 0;
    return true;
}

// Requires lengthFits(). The buckets of shorter lengths come first: if the shortest length has 10
// buckets and a reading of the next length hashes to 4, its block is 4 + 10 + 1 = 15, the 1
// standing for the header.
int DicSession::bucketOf(const TextCode* reading) const {
    const int length = m_n - m_shortest;
    const int buckets = m_header[kHanjaBucketsAt + static_cast<std::size_t>(length)];
    if (buckets == 0)
        return 0;
    int first = hashHanjaReading(reading, m_n, buckets);
    for (int i = 0; i < length; ++i)
        first += m_header[kHanjaBucketsAt + static_cast<std::size_t>(i)];
    return first + 1;
}

bool DicSession::readBlock(int number) {
    if (number == m_bufferBlock && number != 0)
        return true;
    // Cleared before the read, so that after a failure the buffer does not pass for a valid block.
    m_bufferBlock = 0;
    std::array<uint8_t, kHanjaBlockSize> bytes{};
    const off_t at = static_cast<off_t>(number) * static_cast<off_t>(kHanjaBlockSize);
    if (number <= 0 || number >= m_blockCount || ::lseek(m_fd, at, SEEK_SET) != at ||
        readFd(m_fd, bytes.data(), bytes.size()) != static_cast<long>(bytes.size()))
        return setError(kErrHanjaDicRead), false;
    unpackBlock(bytes.data(), m_block);
    // This bound keeps the loops over used slots inside the codes array.
    if (m_block.used > slotsPerBlock())
        return setError(kErrHanjaDicRead), false;
    m_bufferBlock = number;
    return true;
}

// Writes the buffer under the given number, which may lie past the last block; m_blockCount then
// grows so that readBlock accepts the new block.
bool DicSession::writeBlock(int number) {
    std::array<uint8_t, kHanjaBlockSize> bytes{};
    packBlock(m_block, bytes.data());
    const off_t at = static_cast<off_t>(number) * static_cast<off_t>(kHanjaBlockSize);
    m_bufferBlock = 0;
    if (::lseek(m_fd, at, SEEK_SET) != at || !writeFd(m_fd, bytes.data(), bytes.size()))
        return setError(kErrHanjaDicWrite), false;
    m_bufferBlock = number;
    m_blockCount = std::max(m_blockCount, number + 1);
    return true;
}

bool DicSession::writeHeader() {
    if (::lseek(m_fd, 0, SEEK_SET) != 0 || !writeFd(m_fd, m_header.data(), m_header.size()))
        return setError(kErrHanjaDicWrite), false;
    return true;
}

// Takes the lowest free flag and returns its block number, or 0 when none is left. The flag
// changes in memory and reaches the file with writeHeader.
int DicSession::takeOverflowBlock() {
    for (int k = 0; k < kHanjaOverflowBlocks; ++k) {
        uint8_t& flag = m_header[kHanjaFlagsAt + static_cast<std::size_t>(k)];
        if (flag == 0) {
            flag = kHanjaFlagUsed;
            return m_firstOverflow + k;
        }
    }
    return 0;
}

void DicSession::freeOverflowBlock(int number) {
    const int k = number - m_firstOverflow;
    if (k >= 0 && k < kHanjaOverflowBlocks)
        m_header[kHanjaFlagsAt + static_cast<std::size_t>(k)] = 0;
}

bool isHangulReading(const TextCode* reading, int n) {
    return n > 0 && std::all_of(reading, reading + n, [](TextCode c) { return isHangulSyllable(c); });
}

// The end (exclusive) of the group whose reading slot is at `start`.
int groupEnd(DicSession& dic, int start) {
    int end = start + 1;
    while (end < dic.block().used && !dic.isReading(end))
        ++end;
    return end;
}

void removeSlots(DicSession& dic, int at, int count, int n) {
    Block& b = dic.block();
    TextCode* codes = b.codes.data();
    // The later slots move down over the removed ones. As used is then already reduced, the loop
    // below clears the first code of the slots freed at the end.
    std::copy(codes + (at + count) * n, codes + b.used * n, codes + at * n);
    b.used = static_cast<uint16_t>(b.used - count);
    for (int i = 0; i < count; ++i)
        codes[(b.used + i) * n] = 0;
}

// Visits each block of the reading's chain until `visit` returns false; false when a block could
// not be read or the chain is longer than the file (error state 60).
template <typename Visit>
bool walkChain(DicSession& dic, int first, Visit visit) {
    int number = first;
    for (int steps = 0; number != 0; ++steps) {
        if (steps > dic.stepLimit())
            return setError(kErrHanjaDicRead), false;
        if (!dic.readBlock(number))
            return false;
        // Fetched before the visit, because a visitor may load another block into the shared
        // buffer, as removeStoredWord does.
        const int next = dic.block().next;
        if (!visit(number))
            return true;
        number = next;
    }
    return true;
}

} // namespace

std::array<uint8_t, kHanjaMagicSize> hanjaDicMagic() {
    std::array<uint8_t, kHanjaMagicSize> magic{};
    std::memcpy(magic.data(), kMagicText, sizeof kMagicText - 1);
    std::memcpy(magic.data() + sizeof kMagicText - 1, kMagicTail, sizeof kMagicTail);
    return magic;
}

int hanjaShortestLength(int version) {
    return version == 2 ? 2 : version == 3 ? 1 : 0;
}

// The result selects the home block, so a different formula would no longer find the words already
// stored. For the codes 0x9000 and 0x9001 with 10 buckets, h is 0x9111 after the first; the second
// gives 0x8111 in 16 bits, plus 0x111 is 0x8222, and 33314 % 10 is 4.
int hashHanjaReading(const TextCode* reading, int n, int buckets) {
    uint16_t h = 0;
    for (int i = 0; i < n; ++i)
        h = static_cast<uint16_t>(static_cast<uint16_t>((h << 4) ^ reading[i]) + 0x111);
    return h % buckets;
}

// The words come back joined without separators, n codes each, with one 0 at the end: three words
// of two codes fill 7 places. Null stands for no words as well as for a failure.
std::unique_ptr<TextCode[]> lookupHanjaWords(const TextCode* reading, int n) {
    if (!isHangulReading(reading, n))
        return nullptr;
    DicSession dic(n);
    const int first = dic.openChain(reading, false);
    if (first == 0)
        return nullptr;
    const int room = kHanjaResultCodes / n;
    std::vector<TextCode> found;
    int words = 0;
    const bool walked = walkChain(dic, first, [&](int) {
        for (int i = 0; i < dic.block().used && words < room; ++i) {
            if (!dic.isReading(i) || !dic.slotEquals(i, reading))
                continue;
            for (int w = i + 1; w < dic.block().used && !dic.isReading(w) && words < room; ++w, ++words)
                found.insert(found.end(), dic.slot(w), dic.slot(w) + n);
        }
        // The walk goes on after a match, since further words of the reading may stand in a later
        // block.
        return words < room;
    });
    if (!walked || words == 0)
        return nullptr;
    std::unique_ptr<TextCode[]> result(new (std::nothrow) TextCode[found.size() + 1]);
    if (!result)
        return nullptr;
    std::copy(found.begin(), found.end(), result.get());
    result[found.size()] = 0;
    return result;
}

// Stores the word in the first block of the chain with room: one free slot where the reading has a
// group, two where a reading slot is needed as well. One reading can thus own groups in several
// blocks. When no block has room, an overflow block is added at the end of the chain.
bool addHanjaWord(const TextCode* reading, const TextCode* word, int n) {
    if (!isHangulReading(reading, n))
        return false;
    DicSession dic(n);
    if (!dic.open(true))
        return false;
    const int first = dic.lengthFits() ? dic.bucketOf(reading) : 0;
    if (first == 0)
        return setError(kErrHanjaDicFull), false;
    bool stored = false;
    bool failed = false;
    int last = 0;
    const bool walked = walkChain(dic, first, [&](int number) {
        last = number;
        Block& b = dic.block();
        const int free = dic.slotsPerBlock() - b.used;
        if (free < 1)
            return true;
        int group = -1;
        for (int i = 0; i < b.used && group < 0; ++i)
            if (dic.isReading(i) && dic.slotEquals(i, reading))
                group = i;
        if (group >= 0) {
            const int at = groupEnd(dic, group);
            // The slots from the group's end on move up by one, so the new word becomes the last
            // of its group.
            std::copy_backward(dic.slot(at), dic.slot(b.used), dic.slot(b.used + 1));
            std::copy(word, word + n, dic.slot(at));
            ++b.used;
        } else if (free >= 2) {
            std::copy(reading, reading + n, dic.slot(b.used));
            std::copy(word, word + n, dic.slot(b.used + 1));
            b.used = static_cast<uint16_t>(b.used + 2);
        } else {
            return true;
        }
        stored = true;
        failed = !dic.writeBlock(number);
        return false;
    });
    if (!walked || failed)
        return false;
    if (!stored) {
        const int fresh = dic.takeOverflowBlock();
        if (fresh == 0)
            return setError(kErrHanjaDicFull), false;
        // The walk ran to the end of the chain, so the buffer still holds the last block and its
        // link can be set without another read.
        dic.block().next = static_cast<uint16_t>(fresh);
        if (!dic.writeBlock(last))
            return false;
        Block& b = dic.block();
        // The buffer is reused for the new block while it still counts as the last one, until
        // writeBlock(fresh) renumbers it; no readBlock may come in between.
        b = Block{};
        std::copy(reading, reading + n, dic.slot(0));
        std::copy(word, word + n, dic.slot(1));
        b.used = 2;
        if (!dic.writeBlock(fresh))
            return false;
    }
    dic.changeWordCount(1);
    return dic.writeHeader();
}

namespace {

// Removes the first match in the chain. When the word is the only one of its group, the reading
// slot goes with it, so no reading is left without words.
bool removeStoredWord(const TextCode* reading, const TextCode* word, int n) {
    if (!isHangulReading(reading, n))
        return false;
    DicSession dic(n);
    const int first = dic.openChain(reading, true);
    if (first == 0)
        return false;
    bool removed = false;
    bool failed = false;
    int previous = 0;
    const bool walked = walkChain(dic, first, [&](int number) {
        Block& b = dic.block();
        int group = -1;
        for (int i = 0; i < b.used; ++i) {
            if (dic.isReading(i)) {
                group = dic.slotEquals(i, reading) ? i : -1;
                continue;
            }
            if (group < 0 || !dic.slotEquals(i, word))
                continue;
            const bool alone = groupEnd(dic, group) - group == 2;
            if (alone)
                removeSlots(dic, group, 2, n);
            else
                removeSlots(dic, i, 1, n);
            removed = true;
            break;
        }
        if (!removed) {
            previous = number;
            return true;
        }
        // Saved now, because b refers to the shared buffer, which readBlock(previous) overwrites.
        const int next = b.next;
        if (!dic.writeBlock(number)) {
            failed = true;
            return false;
        }
        // An emptied overflow block is unlinked and its flag freed. The home block stays even when
        // empty, since the hash leads to it. Here previous is set, because a block other than the
        // first has been reached through one before it.
        if (b.used == 0 && number != first) {
            if (!dic.readBlock(previous)) {
                failed = true;
                return false;
            }
            dic.block().next = static_cast<uint16_t>(next);
            failed = !dic.writeBlock(previous);
            dic.freeOverflowBlock(number);
        }
        return false;
    });
    // After a failure the header is not written, so the flags and the word count in the file stay
    // as they were.
    if (!walked || failed || !removed)
        return false;
    dic.changeWordCount(-1);
    return dic.writeHeader();
}

} // namespace

bool delHanjaWord(const TextCode* reading, const TextCode* word, int n) {
    if (!removeStoredWord(reading, word, n))
        return false;
    // The copy supplies a closing 0, which a word given by its length need not have. The outcome
    // of the call does not affect the result.
    std::vector<TextCode> cut(word, word + n);
    cut.push_back(0);
    removeUserDicWord(cut.data());
    return true;
}

// Reorders the words by writing them into the slots they already occupy, so groups, links and the
// header stay unchanged. The argument must hold exactly the stored words of the reading, count of
// them with n codes each.
bool reorderHanjaWords(const TextCode* reading, const TextCode* words, int count, int n) {
    if (!isHangulReading(reading, n) || count <= 0)
        return false;
    DicSession dic(n);
    const int first = dic.openChain(reading, true);
    if (first == 0)
        return false;
    // The reading's word slots in chain order, changed in copies of their blocks.
    std::map<int, Block> changed;
    std::vector<std::pair<int, int>> places;
    std::vector<TextCode> stored;
    if (!walkChain(dic, first, [&](int number) {
            for (int i = 0; i < dic.block().used; ++i) {
                if (!dic.isReading(i) || !dic.slotEquals(i, reading))
                    continue;
                for (int w = i + 1; w < dic.block().used && !dic.isReading(w); ++w) {
                    places.emplace_back(number, w);
                    stored.insert(stored.end(), dic.slot(w), dic.slot(w) + n);
                    changed.emplace(number, dic.block());
                }
            }
            return true;
        }))
        return false;
    std::vector<TextCode> wanted(words, words + count * n);
    auto asWords = [n](const std::vector<TextCode>& codes) {
        std::vector<std::vector<TextCode>> list;
        for (std::size_t i = 0; i < codes.size(); i += static_cast<std::size_t>(n))
            list.emplace_back(codes.begin() + static_cast<std::ptrdiff_t>(i),
                              codes.begin() + static_cast<std::ptrdiff_t>(i) + n);
        std::sort(list.begin(), list.end());
        return list;
    };
    // Both lists are sorted, so the order does not matter but the number of equal words does.
    // Passing this test also means that there is one wanted word for each place.
    if (asWords(stored) != asWords(wanted))
        return setError(kErrHanjaDicRead), false;
    // The words are dealt out in chain order: with n = 2 and the places (5, 3), (5, 4) and (40,
    // 1), the third word fills codes 2 and 3 of block 40.
    for (std::size_t k = 0; k < places.size(); ++k) {
        Block& b = changed[places[k].first];
        std::copy(wanted.begin() + static_cast<std::ptrdiff_t>(k) * n,
                  wanted.begin() + static_cast<std::ptrdiff_t>(k + 1) * n, b.codes.begin() + places[k].second * n);
    }
    // The changed blocks are patched into an image of the whole file, which then replaces it in
    // one step, so an order that spans several blocks is not left half written.
    std::vector<uint8_t> file(static_cast<std::size_t>(getFileLength(dic.fd())));
    if (::lseek(dic.fd(), 0, SEEK_SET) != 0 ||
        readFd(dic.fd(), file.data(), file.size()) != static_cast<long>(file.size()))
        return setError(kErrHanjaDicRead), false;
    for (const auto& [number, b] : changed)
        packBlock(b, file.data() + static_cast<std::size_t>(number) * kHanjaBlockSize);
    return replaceFileAtomically(dic.path(), [&](int fd) { return writeFd(fd, file.data(), file.size()); });
}

} // namespace qel
