// The particle dictionary "tossi3.dic" and the ending dictionary "ssikkut3.dic" read whole into
// memory: version 2.0 as trie tables (the ending dictionary with its class records and class
// words), older versions as sorted 22-byte records. Both stay resident between checks unless the
// reload switch is set, and both find a string of codes for the look-ups of particle_dic.cpp and
// ending_dic.cpp.
#include "lang/spell/affix_dics.h"
#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "lang/spell/spell_engine_state.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace qel {

namespace {

// Also serves a load that failed halfway, so it takes the blocks in whatever state they are. The
// open count is left to the callers.
void freeTables(AffixDicState& d) {
    for (SpellBlock* block : {&d.nodes, &d.index, &d.records, &d.classRecords, &d.classWords})
        block->release();
    d.loaded = false;
    d.lastLength = -1;
}

// The records are read as stored and descrambled one by one, each with its own zero-based number,
// cut to 16 bits, as the key. A single pass over the block would restart no key and garble them.
bool readRecords(int fd, const char* path, AffixDicState& d) {
    if (!readDicTable(fd, path, d.records, d.header.recordCount * kAffixRecordSize, false))
        return false;
    for (std::size_t r = 0; r < d.header.recordCount; ++r)
        scrambleWords(d.records.bytes().subspan(r * kAffixRecordSize, kAffixRecordSize), static_cast<uint16_t>(r));
    return true;
}

// The descriptor only moves forward, so the nodes must be read before the index, as they lie in
// the file.
bool readTries(int fd, const char* path, AffixDicState& d) {
    return readDicTable(fd, path, d.nodes, d.header.nodeCount * kTrieNode6Size, true) &&
           readDicTable(fd, path, d.index, d.header.indexCount * kTrieIndexEntrySize, true);
}

// Returns 0 when the tables are resident and -1 on failure. The count rises even when they are
// already loaded: after an open and a close without reload, the next open only takes the count
// from 0 to 1 and reads nothing.
int openAffixDic(AffixDicState& d, int slot, DicKind kind) {
    if (d.count++ > 0 || d.loaded)
        return 0;
    char path[kSpellPathSize];
    // Zeroed so that strcmp below meets a terminated string even when no file was opened.
    char version[4] = {};
    const int fd = getSpellPath(slot, path) ? openDicFile(path, d.header, kind, version) : -1;
    bool ok = fd >= 0;
    d.v20 = std::strcmp(version, "2.0") == 0;
    // The class records precede the main tables in the file. Class words exist only in version
    // 2.0, since an older ending record carries those bytes itself.
    if (ok && kind == DicKind::Ending)
        ok = readDicTable(fd, path, d.classRecords, d.header.classRecords * kClassRecordSize, false) &&
             (!d.v20 || readDicTable(fd, path, d.classWords, d.header.classWords * kClassWordSize, false));
    if (ok)
        ok = d.v20 ? readTries(fd, path, d) : readRecords(fd, path, d);
    if (fd >= 0)
        ::close(fd);
    // Only the first opener gets this far, so a count of 0 is what it was before. A failed open
    // thus needs no matching close, and the next open tries the file again.
    if (!ok) {
        freeTables(d);
        d.count = 0;
        return -1;
    }
    d.loaded = true;
    d.lastLength = -1;
    return 0;
}

// The tables go only when the last user closes with the reload switch set; otherwise they stay for
// the next open.
void closeAffixDic(AffixDicState& d) {
    if (d.count > 0)
        --d.count;
    if (d.count == 0 && spellEngine().reload)
        freeTables(d);
}

// Compares codes as unsigned 16-bit numbers up to the shorter length, then by length.
int compareKeys(const TextCode* a, int aLength, const TextCode* b, int bLength) {
    for (int i = 0; i < aLength && i < bLength; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return aLength == bLength ? 0 : aLength < bLength ? -1 : 1;
}

// The value of the word end the trie reaches with exactly these codes.
bool findInTrie(const AffixDicState& d, const TextCode* codes, int n, uint16_t& value) {
    const int indexCount = static_cast<int>(d.index.size() / kTrieIndexEntrySize);
    const int nodeCount = static_cast<int>(d.nodes.size() / kTrieNode6Size);
    // The upper limit keeps the copy below inside the key array, with one element to spare for the
    // closing 0.
    if (n <= 0 || n > kMaxKeyCodes || indexCount == 0)
        return false;
    const uint16_t first = findTrieIndex(d.index.bytes(), indexCount, codes[0]);
    if (first == kNoTrieNode || first >= nodeCount)
        return false;
    // The walk is given no length, so the 0 left after the copied codes marks the end of the key.
    std::array<TextCode, kMaxKeyCodes + 1> key{};
    std::copy_n(codes, n, key.begin());
    int node = 0;
    // A walk that matches only part of the string, say 2 of 3 codes, is a miss.
    if (walkTrie14(d.nodes.bytes(), first, nodeCount - 1, key.data(), node) != n)
        return false;
    // The value is the 16-bit number at byte 4 of the node.
    value = loadLe16(d.nodes.data() + static_cast<std::size_t>(node) * kTrieNode6Size + 4);
    return true;
}

// The older record holding exactly these codes; lengthOf reads a record's length in codes.
template <typename LengthOf>
const uint8_t* findRecord(const AffixDicState& d, const TextCode* codes, int n, int maxCodes, LengthOf lengthOf) {
    const int count = static_cast<int>(d.records.size() / kAffixRecordSize);
    int low = 0, high = count - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const uint8_t* r = d.records.data() + static_cast<std::size_t>(mid) * kAffixRecordSize;
        // The stored length is capped so that a larger number cannot run past the key.
        const int length = std::min(lengthOf(r), maxCodes);
        // maxCodes also tells the two layouts apart: particle records have two leading bytes
        // before their codes, ending records begin with the codes.
        const uint8_t* keyAt = r + (maxCodes == kParticleRecordCodes ? 2 : 0);
        std::array<TextCode, kParticleRecordCodes> key{};
        for (int i = 0; i < length; ++i)
            key[static_cast<std::size_t>(i)] = loadLe16(keyAt + 2 * i);
        const int c = compareKeys(key.data(), length, codes, n);
        if (c == 0)
            return r;
        if (c < 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return nullptr;
}

} // namespace

// On failure the block may stay allocated; openAffixDic then releases it through freeTables.
bool readDicTable(int fd, const char* path, SpellBlock& block, std::size_t size, bool scrambled) {
    if (!block.allocate(size))
        return setError(kErrOutOfMemory), false;
    if (readFd(fd, block.data(), size) != static_cast<long>(size)) {
        reportSpellFileError(kErrDamagedDict, path);
        return false;
    }
    if (scrambled)
        scrambleWords(block.bytes(), kTableKeyNumber);
    return true;
}

int openParticleDic() {
    return openAffixDic(spellEngine().particles, kSlotParticles, DicKind::Particle);
}
void closeParticleDic() {
    closeAffixDic(spellEngine().particles);
}
int openEndingDic() {
    return openAffixDic(spellEngine().endings, kSlotEndings, DicKind::Ending);
}
void closeEndingDic() {
    closeAffixDic(spellEngine().endings);
}

void releaseAffixDics() {
    for (AffixDicState* d : {&spellEngine().particles, &spellEngine().endings})
        freeTables(*d);
}

void clearAffixCaches() {
    spellEngine().particles.lastLength = -1;
    spellEngine().endings.lastLength = -1;
}

// Each call is counted, even one that fails at once. On false, out is left as it was.
bool lookUpParticleCodes(const TextCode* codes, int n, ParticleInfo& out) {
    const AffixDicState& d = spellEngine().particles;
    ++spellEngine().particles.lookups;
    if (!d.loaded || n <= 0)
        return false;
    if (d.v20) {
        uint16_t value = 0;
        if (!findInTrie(d, codes, n, value))
            return false;
        // The high byte is also handed over separately: 0x0341 gives 0x03, then the whole value.
        out = {n, (value & kParticleNonStandard) != 0, static_cast<uint8_t>(value >> 8), value};
        return true;
    }
    const uint8_t* r = findRecord(d, codes, n, kParticleRecordCodes,
                                  [](const uint8_t* rec) { return rec[0] & kOldParticleLengthMask; });
    if (!r)
        return false;
    // Here byte 0 holds both the length and the non-standard mark, byte 1 what version 2.0 keeps
    // in the high byte, and bytes 20 and 21 the value.
    out = {n, (r[0] & kParticleNonStandard) != 0, r[1], loadLe16(r + 20)};
    return true;
}

bool lookUpEndingCodes(const TextCode* codes, int n, EndingInfo& out) {
    const AffixDicState& d = spellEngine().endings;
    ++spellEngine().endings.lookups;
    if (!d.loaded || n <= 0)
        return false;
    // Unlike the particle look-up, this clears out before searching, so a miss leaves it empty.
    out = EndingInfo{};
    if (d.v20) {
        uint16_t value = 0;
        if (!findInTrie(d, codes, n, value))
            return false;
        out.typeByte = static_cast<uint8_t>(value >> 8);
        out.flags = value & (kEndingNonStandard | kEndingAfterSubstantive);
        // The low bits are a 1-based number into the class words, 0 meaning none. A number beyond
        // the table leaves the classes at their defaults, and the ending still counts as found.
        const std::size_t word = value & kEndingClassWordMask;
        if (word >= 1 && word * kClassWordSize <= d.classWords.size())
            std::copy_n(d.classWords.data() + (word - 1) * kClassWordSize, kClassWordSize, out.classRecords.begin());
        return true;
    }
    const uint8_t* r =
        findRecord(d, codes, n, kEndingRecordCodes, [](const uint8_t* rec) { return rec[16] & kOldEndingLengthMask; });
    if (!r)
        return false;
    // An older record keeps its codes first, then length and flags in byte 16, the type in byte 17
    // and the class word from byte 18.
    out.flags = r[16] & (kEndingNonStandard | kEndingAfterSubstantive);
    out.typeByte = r[17];
    std::copy_n(r + 18, kClassWordSize, out.classRecords.begin());
    return true;
}

// Each record begins with its item count, capped here at what a record may hold. The span points
// into the resident block, so it must not outlive the ending tables.
std::span<const uint8_t> classItems(int record) {
    const SpellBlock& block = spellEngine().endings.classRecords;
    if (record < 1 || static_cast<std::size_t>(record) * kClassRecordSize > block.size())
        return {};
    const uint8_t* r = block.data() + static_cast<std::size_t>(record - 1) * kClassRecordSize;
    return {r + 1, std::min<std::size_t>(r[0], kMaxClassItems)};
}

} // namespace qel
