/*
 * Sorts index records by an external merge sort, so that only one run of them is held in memory
 * while they are collected. Records gather in a buffer; each full buffer is sorted and written to
 * a fixed-size slot of a temporary file, and the merge then repeatedly picks the smallest of the
 * runs' current records. The calls go in the order open, add, finish, merge, close. Both sorting
 * and merging use the same comparison, which the merge depends on.
 */
#include "tools/doc_index_sort.h"

#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/temp_registry.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace qel {

using namespace literals;

namespace {

bool isSkippedKeyCode(TextCode code) {
    return code == '-' || code == ' ';
}

// Reading 0 past the last unit gives a completely filled key the same end as a shorter one.
TextCode keyAt(const TextCode* key, int i) {
    return i < kIndexKeyUnits ? key[i] : 0;
}

// Keeps an error already recorded and reports a full disk only when there is none.
bool failRunFile() {
    if (g_errorState.code == kErrNone)
        setError(kErrDiskFull);
    return false;
}

} // namespace

// Walks both keys with separate positions. For "a-b" and "ab" the first step matches 'a', the
// second steps over '-' in the first key only, the third matches 'b' and the fourth finds both
// ends, so they are equal.
int compareIndexKeys(const TextCode* a, const TextCode* b) {
    int i = 0;
    int j = 0;
    for (int step = 0; step < kIndexCompareSteps; ++step) {
        const TextCode x = keyAt(a, i);
        const TextCode y = keyAt(b, j);
        const bool skipX = isSkippedKeyCode(x);
        const bool skipY = isSkippedKeyCode(y);
        if (skipX || skipY) {
            i += skipX;
            j += skipY;
            continue;
        }
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
        ++i;
        ++j;
    }
    // Each step that does not return advances at least one position, and neither passes 60, so 120
    // steps are used up only when both keys are exhausted without a difference.
    return 0;
}

int compareIndexRecs(const IndexRec& a, const IndexRec& b) {
    if (const int main = compareIndexKeys(a.data() + kIndexMainKey, b.data() + kIndexMainKey))
        return main;
    if (const int sub = compareIndexKeys(a.data() + kIndexSubKey, b.data() + kIndexSubKey))
        return sub;
    // The unit is read as signed, so a stored 0xFFFF counts as page -1 and sorts before page 0.
    const int pageA = static_cast<int16_t>(a[kIndexPageUnit]);
    const int pageB = static_cast<int16_t>(b[kIndexPageUnit]);
    return pageA < pageB ? -1 : pageA > pageB ? 1 : 0;
}

IndexRec makeIndexRec(const TextCode* mark, int available, int page) {
    IndexRec record{};
    // Units past the available text stay 0: with 100 available, units 0 to 99 are copied. The page
    // is stored after the copy, which would otherwise overwrite it.
    std::copy_n(mark, std::clamp(available, 0, kIndexRecUnits), record.begin());
    // A sub-key whose first unit is 0 is empty whatever follows.
    if (record[kIndexSubKey] == 0)
        std::fill_n(record.begin() + kIndexSubKey, kIndexKeyUnits, 0);
    record[kIndexPageUnit] = static_cast<TextCode>(page);
    return record;
}

IndexCollector::~IndexCollector() {
    close();
}

// May be called repeatedly. It also resets the count, so count() has to be read before it.
void IndexCollector::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_path.empty()) {
        deleteOwnTempFile(m_path);
        m_path.clear();
    }
    m_buffer.clear();
    m_runLengths.clear();
    m_count = 0;
}

bool IndexCollector::open() {
    close();
    std::string path = installDir(kDirTemp) + "qelxXXXXXX__INDEX_.$$$";
    const int fd = createTempFile(path, std::strlen("__INDEX_.$$$"));
    if (fd < 0)
        return setError(kErrDiskFull), false;
    m_fd = fd;
    // Set only once the file exists, so close() never deletes a file that this collector did not
    // create.
    m_path = path;
    m_buffer.reserve(kIndexRunRecs);
    return true;
}

bool IndexCollector::addMark(const TextCode* mark, int available, int page) {
    return addRecord(makeIndexRec(mark, available, page));
}

bool IndexCollector::addRecord(IndexRec record) {
    if (m_fd < 0)
        return setError(kErrDiskFull), false;
    // The number of runs already written is the number of the run being filled: records 0 to 239
    // get 0, the next 240 get 1.
    record[kIndexRunUnit] = static_cast<TextCode>(m_runLengths.size());
    m_buffer.push_back(record);
    ++m_count;
    if (static_cast<int>(m_buffer.size()) < kIndexRunRecs)
        return true;
    if (!writeRun())
        return false;
    // Checked after the write, so the record that completes run 239 fails: 239 * 240 = 57,360, and
    // at most 57,359 records are accepted.
    if (static_cast<int>(m_runLengths.size()) >= kMaxIndexRuns) {
        setCustomError("찾아보기 표시가 너무 많습니다."_jh);
        return false;
    }
    return true;
}

bool IndexCollector::writeRun() {
    std::stable_sort(m_buffer.begin(), m_buffer.end(),
                     [](const IndexRec& a, const IndexRec& b) { return compareIndexRecs(a, b) < 0; });
    std::vector<uint8_t> bytes(m_buffer.size() * kIndexRecBytes);
    for (std::size_t r = 0; r < m_buffer.size(); ++r)
        for (int u = 0; u < kIndexRecUnits; ++u)
            storeLe16(&bytes[r * kIndexRecBytes + 2 * static_cast<std::size_t>(u)], m_buffer[r][u]);
    // Only the last run can be short, yet each starts at a multiple of the full run size; run 2
    // begins at 2 * 61,440 = 122,880. The stable sort above keeps equal records in the order they
    // were added.
    const off_t at = static_cast<off_t>(m_runLengths.size()) * kIndexRunBytes;
    if (lseek(m_fd, at, SEEK_SET) != at || !writeFd(m_fd, bytes.data(), bytes.size()))
        return failRunFile();
    m_runLengths.push_back(static_cast<int>(m_buffer.size()));
    m_buffer.clear();
    return true;
}

// Needed before merge(), which reads only what is in the file.
bool IndexCollector::finish() {
    return m_buffer.empty() || writeRun();
}

bool IndexCollector::readRecord(int run, int index, IndexRec& out) {
    std::array<uint8_t, kIndexRecBytes> bytes{};
    const off_t at = static_cast<off_t>(run) * kIndexRunBytes + static_cast<off_t>(index) * kIndexRecBytes;
    if (lseek(m_fd, at, SEEK_SET) != at || readFd(m_fd, bytes.data(), bytes.size()) != kIndexRecBytes)
        return failRunFile();
    for (int u = 0; u < kIndexRecUnits; ++u)
        out[static_cast<std::size_t>(u)] = loadLe16(&bytes[2 * static_cast<std::size_t>(u)]);
    return true;
}

bool IndexCollector::merge(const std::function<bool(const IndexRec&)>& take) {
    struct Head {
        IndexRec record;
        int run;
        int next;
    };
    std::vector<Head> heads;
    for (int run = 0; run < static_cast<int>(m_runLengths.size()); ++run) {
        // `next` is the index of the record to read after the one held, hence 1 once record 0 is
        // loaded.
        Head head{{}, run, 1};
        if (m_runLengths[static_cast<std::size_t>(run)] > 0) {
            if (!readRecord(run, 0, head.record))
                return false;
            heads.push_back(head);
        }
    }
    while (!heads.empty()) {
        // The heads stay in run order, so the first of equal heads is the earlier run.
        auto smallest = heads.begin();
        for (auto it = heads.begin() + 1; it != heads.end(); ++it)
            if (compareIndexRecs(it->record, smallest->record) < 0)
                smallest = it;
        if (!take(smallest->record))
            return false;
        // The taken record is replaced in place by its run's next one; an exhausted run is erased,
        // which leaves the others in run order.
        if (smallest->next < m_runLengths[static_cast<std::size_t>(smallest->run)]) {
            if (!readRecord(smallest->run, smallest->next++, smallest->record))
                return false;
        } else {
            heads.erase(smallest);
        }
    }
    return true;
}

} // namespace qel
