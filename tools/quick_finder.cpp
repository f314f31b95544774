/*
 * Keeps an index file that leads from words to the documents holding them, and answers searches
 * from it. Behind the header lie blocks of equal size: hash buckets in the header start chains of
 * word blocks, and a group table leads to blocks of file records. indexFile gives a document a
 * number, stores its record and adds the number to the list of each word; a search walks the
 * chains and turns numbers back into paths. The header lives in memory, so open must be followed
 * by readHeader, and later header changes need writeHeader.
 */
#include "tools/quick_finder.h"

#include "tools/quick_finder_state.h"

#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qel {

namespace {

constexpr char kSignature[] = "QEL Quick Finder  V1.20 \x1A\x01\x02\x03\x04\x05";
// Thirty characters and the closing 0, which is compared as well.
constexpr int kSignatureBytes = 31;
constexpr int kBlockCountAt = 32;
constexpr int kPostingsAt = 36;
constexpr int kFileCountAt = 40;
// Bucket heads take 2 bytes each, so the space up to the group table at 1040 holds at most 499 of
// them.
constexpr int kBucketsAt = 42;
constexpr int kFileBlocksAt = 1040;
constexpr int kRecDateAt = 80;
constexpr int kRecTimeAt = 82;
// A block: next block, used units, then the entries.
constexpr int kBlockUnits = 2 + kWordBlockUnits;
constexpr int kEntriesAt = 2;
// A file list: its length unit and at most 99 file numbers.
constexpr int kMaxListUnits = 1 + kMaxListFiles;

using WordBlock = std::array<uint16_t, kBlockUnits>;

// Blocks count from 1, which leaves 0 to mean "no block". Block 1 starts two block sizes into the
// file.
off_t blockOffset(int block) {
    return static_cast<off_t>(kIndexBlockSize) * (block + 1);
}

int damaged() {
    setError(kErrIndexDamaged);
    return -1;
}

int writeFailed() {
    setError(kErrIndexUnwritable);
    return -1;
}

// A short read counts as a failure, as does a closed file, so callers never work on a partly
// filled buffer.
bool readAt(QuickFinderState& q, off_t offset, uint8_t* bytes, std::size_t n) {
    return q.fd >= 0 && lseek(q.fd, offset, SEEK_SET) == offset && readFd(q.fd, bytes, n) == static_cast<long>(n);
}

bool writeAt(QuickFinderState& q, off_t offset, const uint8_t* bytes, std::size_t n) {
    return q.fd >= 0 && lseek(q.fd, offset, SEEK_SET) == offset && writeFd(q.fd, bytes, n);
}

bool isBlockNumber(QuickFinderState& q, int block) {
    return block >= 1 && block <= q.header.blockCount;
}

int readWordBlock(QuickFinderState& q, int block, WordBlock& units) {
    if (!isBlockNumber(q, block))
        return damaged();
    std::array<uint8_t, kIndexBlockSize> bytes;
    if (!readAt(q, blockOffset(block), bytes.data(), bytes.size()))
        return damaged();
    for (int i = 0; i < kBlockUnits; ++i)
        units[static_cast<std::size_t>(i)] = loadLe16(bytes.data() + 2 * i);
    // Checked here so that walkers can follow the link and run up to the used count without
    // leaving the file's blocks or the array. A link of 0 ends the chain.
    if (units[0] > q.header.blockCount || units[1] > kWordBlockUnits)
        return damaged();
    return 0;
}

int writeWordBlock(QuickFinderState& q, int block, const WordBlock& units) {
    std::array<uint8_t, kIndexBlockSize> bytes;
    for (int i = 0; i < kBlockUnits; ++i)
        storeLe16(bytes.data() + 2 * i, units[static_cast<std::size_t>(i)]);
    return writeAt(q, blockOffset(block), bytes.data(), bytes.size()) ? 0 : writeFailed();
}

// A new block at the end of the file: its number, or -1.
int newBlock(QuickFinderState& q) {
    IndexHeader& h = q.header;
    if (h.blockCount >= kMaxIndexBlocks)
        return writeFailed();
    // This counts the block in the header but writes nothing to the file; the caller has to write
    // the contents.
    ++h.blockCount;
    q.headerChanged = true;
    return h.blockCount;
}

// An entry of a word block: its file list at `at` (the length unit) and its word behind it.
struct EntryPos {
    int at = 0;
    // Counts its own length unit: a list of two files has 3.
    int listUnits = 0;
    // Counts its own length unit too: a word of three codes has 4.
    int wordUnits = 0;
    int size() const { return listUnits + wordUnits; }
};

// Reads the entry at `at` of the block's used units; -1 (96) when it does not fit or breaks a limit.
int readEntry(const WordBlock& units, int at, EntryPos& entry) {
    // Files 5 and 9 with a word of three codes are stored as 3, 5, 9, 4 and the codes, 7 units in
    // all. The list must end before the used part does, or the word's length unit could not be
    // read. A file number of 0 is allowed and marks a vacant slot.
    const int end = kEntriesAt + units[1];
    entry.at = at;
    entry.listUnits = at < end ? units[static_cast<std::size_t>(at)] : 0;
    if (entry.listUnits < 1 || entry.listUnits > kMaxListUnits || at + entry.listUnits >= end)
        return damaged();
    entry.wordUnits = units[static_cast<std::size_t>(at + entry.listUnits)];
    if (entry.wordUnits < 1 || entry.wordUnits > kMaxWordCodes + 1 || at + entry.size() > end)
        return damaged();
    for (int k = 1; k < entry.listUnits; ++k)
        if (units[static_cast<std::size_t>(at + k)] > kMaxIndexedFiles)
            return damaged();
    return 0;
}

// The stored length includes its own unit, hence the + 1. Comparing lengths first also keeps the
// code comparison inside both words.
bool entryHoldsWord(const WordBlock& units, const EntryPos& entry, const IndexWord& word) {
    if (entry.wordUnits != word.length + 1)
        return false;
    const uint16_t* codes = units.data() + entry.at + entry.listUnits + 1;
    return std::equal(codes, codes + word.length, word.codes.begin());
}

bool entryWordContains(const WordBlock& units, const EntryPos& entry, const IndexWord& part) {
    const uint16_t* codes = units.data() + entry.at + entry.listUnits + 1;
    const uint16_t* end = codes + entry.wordUnits - 1;
    return std::search(codes, end, part.codes.begin(), part.codes.begin() + part.length) != end;
}

// The sum is cut to 16 bits, then reduced to a bucket: 0x9000 + 0x8000 counts as 0x1000. The order
// of the codes does not matter, so different words can share a bucket and the entries must still
// be compared. Changing this would hide words already stored in existing index files.
int bucketOf(const IndexWord& word) {
    unsigned sum = 0;
    for (int i = 0; i < word.length; ++i)
        sum = (sum + word.codes[static_cast<std::size_t>(i)]) & 0xFFFF;
    return static_cast<int>(sum % kIndexBuckets);
}

// Walks a bucket's chain, reading each block and handing it to `visit` (block number, units);
// `visit` returns 1 to go on, 0 to stop, -1 on an error. A chain longer than the file has blocks
// loops: 96.
template <class Visit>
int walkChain(QuickFinderState& q, int bucket, Visit visit) {
    int block = q.header.buckets[static_cast<std::size_t>(bucket)];
    WordBlock units;
    for (int steps = 0; block != 0; ++steps) {
        // A chain without a loop visits a block at most once. With 5 blocks in the file, a sixth
        // step proves a loop.
        if (steps >= q.header.blockCount || readWordBlock(q, block, units) < 0)
            return damaged();
        const int result = visit(block, units);
        // Both a stop and an error end the walk and are passed on unchanged.
        if (result <= 0)
            return result;
        // The link comes from the buffer as it was read, so a visitor that writes the block must
        // change a copy and keep the link.
        block = units[0];
    }
    // An empty chain ends here too, so 1 means "walked to the end" and not "found".
    return 1;
}

// Calls `visit` (units, entry) for each entry of a block; the same results as walkChain's.
template <class Visit>
int forEachEntry(const WordBlock& units, Visit visit) {
    const int end = kEntriesAt + units[1];
    for (int at = kEntriesAt; at < end;) {
        EntryPos entry;
        if (readEntry(units, at, entry) < 0)
            return -1;
        const int result = visit(entry);
        if (result <= 0)
            return result;
        // An accepted entry has at least 2 units, one for each length, so the walk always moves
        // forward.
        at += entry.size();
    }
    return 1;
}

void copyEntry(WordBlock& units, int at, const std::vector<uint16_t>& entry) {
    std::copy(entry.begin(), entry.end(), units.begin() + at);
}

// Places an entry at the end of the first block, from `start` along the chain, with room for it;
// with none, a new block is linked behind the last (or becomes the bucket's head when the chain
// is empty).
int placeEntry(QuickFinderState& q, int bucket, int start, const std::vector<uint16_t>& entry) {
    const int size = static_cast<int>(entry.size());
    int last = 0;
    int block = start;
    WordBlock units;
    for (int steps = 0; block != 0; ++steps) {
        if (steps >= q.header.blockCount || readWordBlock(q, block, units) < 0)
            return damaged();
        // The used count leaves out the link and the count itself, so it is compared with the room
        // for entries alone. An exact fit is accepted.
        if (kWordBlockUnits - units[1] >= size) {
            copyEntry(units, kEntriesAt + units[1], entry);
            units[1] = static_cast<uint16_t>(units[1] + size);
            ++q.header.postings;
            q.headerChanged = true;
            return writeWordBlock(q, block, units);
        }
        last = block;
        block = units[0];
    }
    const int fresh = newBlock(q);
    if (fresh < 0)
        return -1;
    WordBlock created{};
    copyEntry(created, kEntriesAt, entry);
    created[1] = static_cast<uint16_t>(size);
    // The new block is written before anything links to it, so a failure here leaves the chain as
    // it was.
    if (writeWordBlock(q, fresh, created) < 0)
        return -1;
    if (last != 0) {
        // The buffer still holds the last block read, so changing its link and writing it back
        // keeps its entries.
        units[0] = static_cast<uint16_t>(fresh);
        if (writeWordBlock(q, last, units) < 0)
            return -1;
    } else {
        // Reached when `start` was 0. A caller may pass 0 only for an empty bucket, otherwise the
        // existing chain would be cut off.
        q.header.buckets[static_cast<std::size_t>(bucket)] = static_cast<uint16_t>(fresh);
    }
    ++q.header.postings;
    q.headerChanged = true;
    return 0;
}

// Both lengths count themselves: file 4 with a word of two codes becomes 2, 4, 3 and the codes, 5
// units.
std::vector<uint16_t> makeEntry(const std::vector<uint16_t>& files, const IndexWord& word) {
    std::vector<uint16_t> entry;
    entry.push_back(static_cast<uint16_t>(files.size() + 1));
    entry.insert(entry.end(), files.begin(), files.end());
    entry.push_back(static_cast<uint16_t>(word.length + 1));
    entry.insert(entry.end(), word.codes.begin(), word.codes.begin() + word.length);
    return entry;
}

// Adds file `file` to the word's entries. A word whose lists are full continues in a new entry.
int addWord(QuickFinderState& q, const IndexWord& word, int file) {
    const int bucket = bucketOf(word);
    // Keeps the place of a matching entry and a copy of its files, because the walk reuses its
    // block buffer.
    struct Found {
        int block = 0;
        EntryPos entry;
        std::vector<uint16_t> files;
    };
    std::vector<Found> found;
    bool listed = false;
    // The walk only collects; writing starts after it. One word may have several entries, so the
    // whole chain is read unless the file turns up in a list, in which case nothing needs adding.
    int result = walkChain(q, bucket, [&](int block, const WordBlock& units) {
        return forEachEntry(units, [&](const EntryPos& entry) {
            if (!entryHoldsWord(units, entry, word))
                return 1;
            Found f{block, entry, {units.begin() + entry.at + 1, units.begin() + entry.at + entry.listUnits}};
            listed = listed || std::find(f.files.begin(), f.files.end(), file) != f.files.end();
            found.push_back(std::move(f));
            return listed ? 0 : 1;
        });
    });
    if (result < 0)
        return -1;
    if (listed)
        return 0;
    // First choice: a slot that removeFilePostings set to 0. It is filled in place, so the entry
    // keeps its size and nothing moves.
    for (Found& f : found) {
        auto slot = std::find(f.files.begin(), f.files.end(), 0);
        if (slot == f.files.end())
            continue;
        WordBlock units;
        if (readWordBlock(q, f.block, units) < 0)
            return -1;
        // Skips the length unit: for an entry at 10 with files 7, 0, 3, the vacant slot is unit
        // 12.
        units[static_cast<std::size_t>(f.entry.at + 1 + (slot - f.files.begin()))] = static_cast<uint16_t>(file);
        ++q.header.postings;
        q.headerChanged = true;
        return writeWordBlock(q, f.block, units);
    }
    // Second choice: lengthen a list that is not full. Each branch returns after its change, so
    // the places noted in `found` are not used once entries have moved.
    for (Found& f : found) {
        if (static_cast<int>(f.files.size()) >= kMaxListFiles)
            continue;
        // The grown list no longer fits where it stood: the entry is taken out and placed again.
        WordBlock units;
        if (readWordBlock(q, f.block, units) < 0)
            return -1;
        const int size = f.entry.size();
        const int end = kEntriesAt + units[1];
        // Closes the gap. With used units ending at 60 and an entry of 7 at 20, units 27 to 59
        // move down to 20 and units 53 to 59 are cleared.
        std::copy(units.begin() + f.entry.at + size, units.begin() + end, units.begin() + f.entry.at);
        std::fill(units.begin() + end - size, units.begin() + end, 0);
        units[1] = static_cast<uint16_t>(units[1] - size);
        if (q.header.postings > 0)
            --q.header.postings;
        q.headerChanged = true;
        if (writeWordBlock(q, f.block, units) < 0)
            return -1;
        f.files.push_back(static_cast<uint16_t>(file));
        // The search for room starts at the block just shortened, so the entry often needs no
        // other block; earlier blocks of the chain are not tried.
        return placeEntry(q, bucket, f.block, makeEntry(f.files, word));
    }
    // Last choice: a new entry holding this one file. The bucket head is 0 for an empty chain,
    // which placeEntry turns into a first block.
    return placeEntry(q, bucket, q.header.buckets[static_cast<std::size_t>(bucket)],
                      makeEntry({static_cast<uint16_t>(file)}, word));
}

// Returns the block number, 0 when the group has no block and none is wanted, or -1 on an error.
int fileRecordBlock(QuickFinderState& q, int fileNumber, bool create) {
    IndexHeader& h = q.header;
    const auto group = static_cast<std::size_t>((fileNumber - 1) / kFileRecsPerBlock);
    const int block = h.fileBlocks[group];
    if (block != 0)
        return isBlockNumber(q, block) ? block : damaged();
    if (!create)
        return 0;
    const int fresh = newBlock(q);
    if (fresh < 0)
        return -1;
    h.fileBlocks[group] = static_cast<uint16_t>(fresh);
    // A block of zeros reads as records with empty paths, which is how a vacant file number looks.
    // The buffer becomes the cached block at once, so it need not be read back.
    q.recordBlock.fill(0);
    q.recordBlockNumber = fresh;
    return writeAt(q, blockOffset(fresh), q.recordBlock.data(), q.recordBlock.size()) ? fresh : writeFailed();
}

int loadRecordBlock(QuickFinderState& q, int block) {
    if (q.recordBlockNumber == block)
        return 0;
    // Cleared before the read, because a failed read may leave the buffer half changed and it must
    // not pass for the block it held before.
    q.recordBlockNumber = 0;
    if (!readAt(q, blockOffset(block), q.recordBlock.data(), q.recordBlock.size()))
        return damaged();
    q.recordBlockNumber = block;
    return 0;
}

int writeFileRecord(QuickFinderState& q, int fileNumber, const IndexFileRec& record) {
    // An empty path means removal, which has nothing to do when the group has no block; the 0 then
    // returned counts as success.
    const int block = fileRecordBlock(q, fileNumber, !record.path.empty());
    if (block <= 0)
        return block;
    if (loadRecordBlock(q, block) < 0)
        return -1;
    uint8_t* rec = q.recordBlock.data() + kFileRecSize * ((fileNumber - 1) % kFileRecsPerBlock);
    // Clearing the record first leaves no tail of a longer old path and keeps a 0 behind the new
    // one.
    std::memset(rec, 0, kFileRecSize);
    std::memcpy(rec, record.path.data(), std::min<std::size_t>(record.path.size(), kIndexPathBytes - 1));
    storeLe16(rec + kRecDateAt, record.date);
    storeLe16(rec + kRecTimeAt, record.time);
    return writeAt(q, blockOffset(block), q.recordBlock.data(), q.recordBlock.size()) ? 0 : writeFailed();
}

// Tests limits alone. Bucket heads and record block numbers are tested when they are used.
bool headerValid(const IndexHeader& h) {
    return h.blockCount <= kMaxIndexBlocks && h.postings <= kMaxPostings && h.fileCount <= kMaxIndexedFiles;
}

// Reports each file of a list once per search, when it has a record in the date range.
class SearchReporter {
public:
    SearchReporter(QuickFinder& finder, const DateRange& range, const FoundReport& report)
        : m_finder(finder), m_range(range), m_report(report) {}

    // 1 go on, 0 enough found, -1 an error.
    int reportList(const WordBlock& units, const EntryPos& entry) {
        for (int k = 1; k < entry.listUnits; ++k) {
            // The number may be 0 for a removed file, which is passed over.
            const int file = units[static_cast<std::size_t>(entry.at + k)];
            if (file == 0 || std::find(m_seen.begin(), m_seen.end(), file) != m_seen.end())
                continue;
            // Noted before the record is looked at, so a file outside the date range is not read
            // again for its next entry.
            m_seen.push_back(file);
            IndexFileRec record;
            // Numbers above the count have no record in use, so a leftover number is ignored.
            if (file > m_finder.fileCount())
                continue;
            // Records are read into their own cached block, so the word block being walked stays
            // untouched.
            if (m_finder.readFileRecord(file, record) < 0)
                return -1;
            if (record.path.empty() || !m_range.holds(record.date))
                continue;
            // The search ends when the callback returns false or when the limit is reached.
            if (!m_report(record.path) || ++m_reported >= kMaxFoundDocs)
                return 0;
        }
        return 1;
    }

private:
    QuickFinder& m_finder;
    // Held by reference like the callback, so both must outlive the reporter.
    const DateRange& m_range;
    const FoundReport& m_report;
    // Files already looked at, whether reported or not.
    std::vector<int> m_seen;
    int m_reported = 0;
};

// Reads one bucket, since equal words have equal sums. Matching entries are all visited, because a
// word with full lists goes on in another entry.
int searchExact(QuickFinderState& q, const IndexWord& word, SearchReporter& reporter) {
    return walkChain(q, bucketOf(word), [&](int, const WordBlock& units) {
        return forEachEntry(units, [&](const EntryPos& entry) {
            return entryHoldsWord(units, entry, word) ? reporter.reportList(units, entry) : 1;
        });
    });
}

int checkOpen(QuickFinderState& q) {
    if (q.fd < 0) {
        setError(kErrIndexMissing);
        return -1;
    }
    return 0;
}

} // namespace

QuickFinder::QuickFinder() : m_state(std::make_unique<QuickFinderState>()) {}

QuickFinder::~QuickFinder() {
    close();
}

QuickFinder& quickFinder() {
    static QuickFinder finder;
    return finder;
}

bool QuickFinder::isOpen() const {
    return m_state->fd >= 0;
}

int QuickFinder::fileCount() const {
    return m_state->header.fileCount;
}

bool QuickFinder::headerChanged() const {
    return m_state->headerChanged;
}

// The callback is asked after each tenth paragraph while a document is indexed; returning true
// cancels.
void QuickFinder::setProgress(IndexProgress progress) {
    m_state->progress = std::move(progress);
}

const std::string& QuickFinder::queueList() const {
    return m_state->queueList;
}

const std::string& QuickFinder::copyList() const {
    return m_state->copyList;
}

void QuickFinder::reset() {
    QuickFinderState& q = *m_state;
    // The file is closed first, because the assignment below overwrites the descriptor.
    close();
    q = QuickFinderState{};
}

// Leaves the header as it was in memory, so readHeader must come before the index is used. The old
// file is closed first, so a failure leaves the finder closed.
int QuickFinder::open(const std::string& path) {
    QuickFinderState& q = *m_state;
    close();
    const int fd = openRegularFile(path, O_RDWR);
    if (fd < 0)
        return -1;
    q.fd = fd;
    q.recordBlockNumber = 0;
    q.headerChanged = false;
    return 0;
}

// An existing file is emptied. The header is written at once, so even an index without documents
// can be opened and read again.
int QuickFinder::create(const std::string& path) {
    QuickFinderState& q = *m_state;
    close();
    const int fd = openFile(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        setError(kErrIndexUnwritable);
        return -1;
    }
    q.fd = fd;
    q.header = IndexHeader{};
    q.firstFree = 1;
    q.recordBlockNumber = 0;
    if (writeHeader() < 0) {
        close();
        return -1;
    }
    return 0;
}

int QuickFinder::readHeader() {
    QuickFinderState& q = *m_state;
    if (checkOpen(q) < 0)
        return -1;
    std::array<uint8_t, kIndexHeaderSize> bytes;
    if (!readAt(q, 0, bytes.data(), bytes.size()) ||
        std::strncmp(reinterpret_cast<const char*>(bytes.data()), kSignature, kSignatureBytes) != 0)
        return damaged();
    // Filled on the side and taken over after the checks, so a damaged file does not replace the
    // header in memory.
    IndexHeader h;
    h.blockCount = loadLe16(bytes.data() + kBlockCountAt);
    h.postings = loadLe32(bytes.data() + kPostingsAt);
    h.fileCount = loadLe16(bytes.data() + kFileCountAt);
    for (int i = 0; i < kIndexBuckets; ++i)
        h.buckets[static_cast<std::size_t>(i)] = loadLe16(bytes.data() + kBucketsAt + 2 * i);
    for (int i = 0; i < kFileGroups; ++i)
        h.fileBlocks[static_cast<std::size_t>(i)] = loadLe16(bytes.data() + kFileBlocksAt + 2 * i);
    if (!headerValid(h))
        return damaged();
    q.header = h;
    // Vacant numbers are not listed in the file, so the search for one starts again from 1.
    q.firstFree = 1;
    q.headerChanged = false;
    q.recordBlockNumber = 0;
    return 0;
}

int QuickFinder::writeHeader() {
    QuickFinderState& q = *m_state;
    if (checkOpen(q) < 0)
        return -1;
    const IndexHeader& h = q.header;
    // Checked before writing as well, so a header that readHeader would refuse does not reach the
    // file.
    if (!headerValid(h))
        return damaged();
    std::array<uint8_t, kIndexHeaderSize> bytes{};
    std::memcpy(bytes.data(), kSignature, sizeof kSignature);
    storeLe16(bytes.data() + kBlockCountAt, h.blockCount);
    storeLe32(bytes.data() + kPostingsAt, h.postings);
    storeLe16(bytes.data() + kFileCountAt, h.fileCount);
    for (int i = 0; i < kIndexBuckets; ++i)
        storeLe16(bytes.data() + kBucketsAt + 2 * i, h.buckets[static_cast<std::size_t>(i)]);
    for (int i = 0; i < kFileGroups; ++i)
        storeLe16(bytes.data() + kFileBlocksAt + 2 * i, h.fileBlocks[static_cast<std::size_t>(i)]);
    if (!writeAt(q, 0, bytes.data(), bytes.size()))
        return writeFailed();
    q.headerChanged = false;
    return 0;
}

// Does not write the header. When headerChanged is true, writeHeader has to come first or the
// changes are lost.
void QuickFinder::close() {
    QuickFinderState& q = *m_state;
    if (q.fd >= 0)
        closeFd(q.fd);
    q.fd = -1;
    // Drops the cached record block, which would otherwise be taken for a block of the next file
    // opened.
    q.recordBlockNumber = 0;
}

int QuickFinder::readFileRecord(int fileNumber, IndexFileRec& record) {
    QuickFinderState& q = *m_state;
    record = IndexFileRec{};
    if (fileNumber < 1 || fileNumber > kMaxIndexedFiles)
        return damaged();
    const int block = fileRecordBlock(q, fileNumber, false);
    // A group without a block returns 0 with an empty record, the same answer as for a vacant
    // number, so callers test the path.
    if (block <= 0)
        return block;
    if (loadRecordBlock(q, block) < 0)
        return -1;
    const uint8_t* rec = q.recordBlock.data() + kFileRecSize * ((fileNumber - 1) % kFileRecsPerBlock);
    const auto* path = reinterpret_cast<const char*>(rec);
    record.path.assign(path, strnlen(path, kIndexPathBytes - 1));
    record.date = loadLe16(rec + kRecDateAt);
    record.time = loadLe16(rec + kRecTimeAt);
    return 0;
}

// Returns 1 when the document is indexed with the same date and time. If either differs, the old
// data is removed and the answer is 0, so the caller can index it anew.
int QuickFinder::isFileIndexed(const std::string& path, uint16_t date, uint16_t time) {
    QuickFinderState& q = *m_state;
    if (checkOpen(q) < 0)
        return -1;
    for (int n = 1; n <= q.header.fileCount; ++n) {
        IndexFileRec record;
        if (readFileRecord(n, record) < 0)
            return -1;
        if (record.path != path)
            continue;
        if (record.date == date && record.time == time)
            return 1;
        // The postings go first. Once the record is empty its number may be given to another
        // document, which would then inherit the old words.
        if (removeFilePostings(n) < 0 || removeFileRecord(n) < 0)
            return -1;
        // Returning at once also avoids going on with a file count that the removal may have
        // lowered.
        return 0;
    }
    return 0;
}

// Returns 1 when indexed, 0 when the path is empty or too long to store, and -1 on an error. It
// does not look for an existing record of the same path, so isFileIndexed should be called first.
int QuickFinder::indexFile(const std::string& path, uint16_t date, uint16_t time, const ParaNode* doc) {
    QuickFinderState& q = *m_state;
    if (checkOpen(q) < 0)
        return -1;
    if (path.empty() || path.size() >= kIndexPathBytes)
        return 0;
    int file = 0;
    // No number below firstFree is vacant: it moves just past the number taken here, and
    // removeFileRecord lowers it again.
    for (int n = std::max(q.firstFree, 1); n <= q.header.fileCount && file == 0; ++n) {
        IndexFileRec record;
        if (readFileRecord(n, record) < 0)
            return -1;
        if (record.path.empty())
            file = n;
    }
    if (file == 0) {
        if (q.header.fileCount >= kMaxIndexedFiles) {
            setError(kErrTooManyToIndex);
            return -1;
        }
        file = q.header.fileCount + 1;
        q.header.fileCount = static_cast<uint16_t>(file);
        q.headerChanged = true;
    }
    if (writeFileRecord(q, file, IndexFileRec{path, date, time}) < 0)
        return -1;
    q.firstFree = file + 1;
    q.paragraphs = 0;
    bool failed = false;
    // Collecting stops when either callback returns false. `failed` tells a word that could not be
    // added from a cancel by the progress callback, which is called at paragraphs 10, 20, 30 and
    // so on.
    const bool whole = collectDocWords(
        doc, [&](const IndexWord& word) { return !(failed = addWord(q, word, file) < 0); },
        [&] { return ++q.paragraphs % 10 != 0 || !q.progress || !q.progress(q.paragraphs); });
    if (failed)
        return -1;
    if (!whole) {
        // Words added before the cancel are taken out again. The error is set after that, so a
        // problem during the removal does not hide the cancel.
        removeFilePostings(file);
        removeFileRecord(file);
        setError(kErrCancelled);
        return -1;
    }
    return writeHeader() < 0 ? -1 : 1;
}

int QuickFinder::removeFilePostings(int fileNumber) {
    QuickFinderState& q = *m_state;
    if (checkOpen(q) < 0)
        return -1;
    // The index has no list of words per file, so every chain must be walked, which makes a
    // removal far slower than a lookup.
    for (int bucket = 0; bucket < kIndexBuckets; ++bucket) {
        const int result = walkChain(q, bucket, [&](int block, const WordBlock& units) {
            WordBlock changed = units;
            bool any = false;
            const int walked = forEachEntry(units, [&](const EntryPos& entry) {
                for (int k = 1; k < entry.listUnits; ++k) {
                    uint16_t& slot = changed[static_cast<std::size_t>(entry.at + k)];
                    if (slot == fileNumber) {
                        // The slot is set to 0 and the list keeps its length, so the other entries
                        // stay where they are and addWord can fill the slot later.
                        slot = 0;
                        any = true;
                    }
                }
                return 1;
            });
            if (walked < 0)
                return -1;
            // A block is written at most once, and not at all when it did not name the file.
            return any && writeWordBlock(q, block, changed) < 0 ? -1 : 1;
        });
        if (result < 0)
            return -1;
    }
    return 0;
}

int QuickFinder::removeFileRecord(int fileNumber) {
    QuickFinderState& q = *m_state;
    if (fileNumber < 1 || fileNumber > q.header.fileCount)
        return damaged();
    if (writeFileRecord(q, fileNumber, IndexFileRec{}) < 0)
        return -1;
    q.firstFree = std::min(q.firstFree, fileNumber);
    // Only the highest number lowers the count, and by one: removing 5 of 5 gives 4 even if 4 is
    // already vacant. Vacant numbers below the count are found through firstFree.
    if (fileNumber == q.header.fileCount) {
        --q.header.fileCount;
        q.headerChanged = true;
    }
    return 0;
}

int QuickFinder::findWord(const TextCode* query, const DateRange& range, const FoundReport& report) {
    QuickFinderState& q = *m_state;
    if (checkOpen(q) < 0)
        return -1;
    const IndexWord word = normaliseQuery(query);
    if (word.length == 0)
        return 0;
    // One reporter serves both searches, so a document found under both forms is reported once.
    SearchReporter reporter(*this, range, report);
    int result = searchExact(q, word, reporter);
    IndexWord cut = word;
    cutParticle(cut);
    // The second search looks for the word without its particle. It is skipped when cutting
    // changed nothing or when the first search stopped or failed.
    if (result > 0 && cut.length != word.length)
        result = searchExact(q, cut, reporter);
    // A search stopped early and one that ran to its end are both successes for the caller.
    return result < 0 ? -1 : 0;
}

int QuickFinder::findWordPart(const TextCode* query, const DateRange& range, const FoundReport& report) {
    QuickFinderState& q = *m_state;
    if (checkOpen(q) < 0)
        return -1;
    IndexWord part = normaliseQuery(query);
    if (part.length == 0)
        return 0;
    cutParticle(part);
    SearchReporter reporter(*this, range, report);
    // The bucket depends on the codes of the whole word, so a part of one gives no hint where to
    // look and all buckets are searched.
    for (int bucket = 0; bucket < kIndexBuckets; ++bucket) {
        const int result = walkChain(q, bucket, [&](int, const WordBlock& units) {
            return forEachEntry(units, [&](const EntryPos& entry) {
                return entryWordContains(units, entry, part) ? reporter.reportList(units, entry) : 1;
            });
        });
        if (result <= 0)
            return result < 0 ? -1 : 0;
    }
    return 0;
}

// Compares each indexed document with its file: a missing one is dropped and a changed one is
// indexed again. `show` returns true to cancel, and `reindex` returns false to stop with an error.
// Removals may change the header in memory only, so the caller checks headerChanged afterwards.
int QuickFinder::tidy(const std::function<bool(const std::string& path)>& reindex,
                      const std::function<bool(const std::string& path)>& show) {
    QuickFinderState& q = *m_state;
    if (checkOpen(q) < 0)
        return -1;
    // The count is read anew each round, because removing the highest number lowers it.
    for (int n = 1; n <= q.header.fileCount; ++n) {
        IndexFileRec record;
        if (readFileRecord(n, record) < 0)
            return -1;
        if (record.path.empty())
            continue;
        if (show && show(record.path)) {
            setError(kErrCancelled);
            return -1;
        }
        struct stat info;
        if (!statFile(record.path, info) || !S_ISREG(info.st_mode)) {
            if (removeFilePostings(n) < 0 || removeFileRecord(n) < 0)
                return -1;
            continue;
        }
        // File times are turned into the same 16-bit words that the record holds, so the
        // comparison is exact.
        const auto date = static_cast<uint16_t>(dosDateWord(info.st_mtime));
        const auto time = static_cast<uint16_t>(dosTimeWord(info.st_mtime));
        if (record.date == date && record.time == time)
            continue;
        // The old number is freed before `reindex` runs, so the document does not end up with two
        // records.
        if (removeFilePostings(n) < 0 || removeFileRecord(n) < 0)
            return -1;
        if (!reindex(record.path))
            return -1;
    }
    return 0;
}

} // namespace qel
