/*
 * Reads two binary files of the dictionary directory, with all numbers little-endian. The radical
 * file is walked in three steps that depend on each other: readRadicals yields the offset and
 * group count that readStrokeGroups needs, and that yields the offset and count for
 * readHanjaOfGroup. The meaning file is opened anew for each look-up: a table of first keys
 * selects one block, which is then scanned record by record. Counts taken from a file are checked
 * against the bytes read before they are used.
 */
#include "lang/hanja/hanja_files.h"

#include "base/byte_order.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "base/install_dirs.h"

#include <algorithm>
#include <array>
#include <string>
#include <unistd.h>

namespace qel {

namespace {

// Holds at most 255 radicals: 2 + 5 * 255 = 1277 bytes.
constexpr int kRadicalRead = 1280;
constexpr int kStrokeRead = 1024;
constexpr char kMeaningFile[] = "hjmean.dat";
constexpr uint32_t kMeaningMagic = 0x749999;
constexpr int kMeaningHeader = 128;
constexpr int kMeaningBlock = 512;
constexpr int kKeyCodes = 5;

// Up to `size` bytes at `offset`; the count read, or -1 when the seek or the read fails.
long readAt(int fd, long offset, uint8_t* buffer, int size) {
    // On descriptor -1 the seek fails, which is how the readers of HanjaRadicalFile notice that no
    // file is open.
    if (lseek(fd, offset, SEEK_SET) != offset)
        return -1;
    return readFd(fd, buffer, static_cast<std::size_t>(size));
}

int8_t loadI8(const uint8_t* p) {
    return static_cast<int8_t>(*p);
}

// Compares two keys of up to 5 codes each as unsigned codes; a shorter key ends with 0.
int compareKeys(const TextCode* a, const TextCode* b) {
    // The loop does not stop at a 0, so the padding takes part and a key sorts before longer keys
    // that start with it.
    for (int i = 0; i < kKeyCodes; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

// A file descriptor closed when it goes out of scope (-1: none).
struct FileFd {
    int fd;
    explicit FileFd(int opened) : fd(opened) {}
    FileFd(const FileFd&) = delete;
    FileFd& operator=(const FileFd&) = delete;
    ~FileFd() {
        if (fd >= 0)
            closeFd(fd);
    }
};

} // namespace

HanjaRadicalFile::~HanjaRadicalFile() {
    if (m_fd >= 0)
        closeFd(m_fd);
}

bool HanjaRadicalFile::open() {
    if (m_fd >= 0)
        closeFd(m_fd);
    m_fd = openRegularFile(installDir(kDirDict) + kHanjaRadicalFile);
    return m_fd >= 0;
}

bool HanjaRadicalFile::readRadicals(std::vector<HanjaRadical>& out) const {
    out.clear();
    std::array<uint8_t, kRadicalRead> bytes{};
    const long got = readAt(m_fd, 0, bytes.data(), kRadicalRead);
    if (got < 2)
        return false;
    const int n = static_cast<int16_t>(loadLe16(bytes.data()));
    if (n <= 0 || 2 + 5L * n > got)
        return false;
    // After the count come n two-byte codes, then n three-byte records of group count and offset.
    // With n 200 the records start at byte 402 and end at 1002.
    const uint8_t* records = bytes.data() + 2 + 2 * n;
    for (int i = 0; i < n; ++i)
        out.push_back({loadLe16(bytes.data() + 2 + 2 * i), loadI8(records + 3 * i), loadLe16(records + 3 * i + 1)});
    return true;
}

bool HanjaRadicalFile::readStrokeGroups(const HanjaRadical& radical, std::vector<HanjaStrokeGroup>& out) const {
    out.clear();
    if (radical.groups <= 0)
        return false;
    std::array<uint8_t, kStrokeRead> bytes{};
    const long got = readAt(m_fd, radical.offset, bytes.data(), kStrokeRead);
    const int g = radical.groups;
    if (got < 4L * g)
        return false;
    for (int i = 0; i < g; ++i) {
        // The g stroke counts come first as single bytes, then g records of Hanja count and
        // offset; with g 3 the records start at bytes 3, 6 and 9.
        const uint8_t* record = bytes.data() + g + 3 * i;
        out.push_back({loadI8(bytes.data() + i), loadI8(record), loadLe16(record + 1)});
    }
    return true;
}

bool HanjaRadicalFile::readHanjaOfGroup(const HanjaStrokeGroup& group, std::vector<TextCode>& out) const {
    out.clear();
    // The count was read as a signed byte, so a group has at most 127 Hanja and a stored byte of
    // 128 or more is refused here as negative.
    if (group.count <= 0)
        return false;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(2 * group.count));
    if (readAt(m_fd, group.offset, bytes.data(), 2 * group.count) != 2L * group.count)
        return false;
    for (int i = 0; i < group.count; ++i)
        out.push_back(loadLe16(bytes.data() + 2 * i));
    return true;
}

int lookupHanjaMeaning(const TextCode* key, int count, TextCode& out) {
    if (count > kKeyCodes)
        return -1;
    if (count <= 0 || !key)
        return -2;
    std::array<TextCode, kKeyCodes> wanted{};
    std::copy_n(key, count, wanted.begin());
    const FileFd file{openRegularFile(installDir(kDirDict) + kMeaningFile)};
    if (file.fd < 0)
        return -3;
    std::array<uint8_t, kMeaningHeader> header{};
    if (readAt(file.fd, 0, header.data(), kMeaningHeader) != kMeaningHeader || loadLe32(header.data()) != kMeaningMagic)
        return -4;
    const int keys = loadLe16(header.data() + 4);
    const int tableSize = loadLe16(header.data() + 6);
    // Each key takes 10 bytes, padded with zeros; this check keeps keyAt inside the table.
    if (tableSize < 2 * kKeyCodes * keys)
        return -4;
    std::vector<uint8_t> table(static_cast<std::size_t>(tableSize));
    if (readAt(file.fd, kMeaningHeader, table.data(), tableSize) != tableSize)
        return -4;
    const auto keyAt = [&](int i) {
        std::array<TextCode, kKeyCodes> k{};
        for (int j = 0; j < kKeyCodes; ++j)
            k[static_cast<std::size_t>(j)] = loadLe16(table.data() + 2 * (kKeyCodes * i + j));
        return k;
    };
    // The last block whose first key is not after the wanted key.
    int low = 0;
    int high = keys;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (compareKeys(keyAt(mid).data(), wanted.data()) <= 0)
            low = mid + 1;
        else
            high = mid;
    }
    // The wanted key sorts before the first block's first key, so no block can hold it.
    if (low == 0)
        return -2;
    std::array<uint8_t, kMeaningBlock> block{};
    // low counts the first keys that are not after the wanted one. With first keys A, F and M, a
    // wanted H gives low 2, so block 1 is read.
    const long blockStart = kMeaningHeader + tableSize + static_cast<long>(kMeaningBlock) * (low - 1);
    if (readAt(file.fd, blockStart, block.data(), kMeaningBlock) != kMeaningBlock)
        return -4;
    for (int at = 0; at + 4 <= kMeaningBlock;) {
        const int length = loadLe16(block.data() + at);
        // A length of 0 ends the records, and so does a record that would cross the block's end;
        // the reads below therefore stay inside the block.
        if (length == 0 || at + 4 + 2 * length > kMeaningBlock)
            break;
        bool same = length == count;
        for (int i = 0; same && i < count; ++i)
            same = loadLe16(block.data() + at + 4 + 2 * i) == wanted[static_cast<std::size_t>(i)];
        if (same) {
            out = loadLe16(block.data() + at + 2);
            return 0;
        }
        // A record is its key length, the Hanja and the key, so a key of 3 codes takes 10 bytes.
        at += 4 + 2 * length;
    }
    return -2;
}

} // namespace qel
