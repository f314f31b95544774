// Sorting index marks: the 256-byte index record, its ordering, and the collector that sorts runs
// of 240 records into a run file of the private temporary directory and merges the runs back in
// order.
#pragma once

#include "base/text_code.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace qel {

// An index record: the 123 units of the mark (code, main key, sub-key, page, code), the text
// after it, the page number in unit 121 and the number of its run in unit 127.
inline constexpr int kIndexRecUnits = 128;
inline constexpr int kIndexRecBytes = 2 * kIndexRecUnits;
inline constexpr int kIndexMarkUnits = 123;
inline constexpr int kIndexKeyUnits = 60;
inline constexpr int kIndexMainKey = 1;
inline constexpr int kIndexSubKey = 61;
inline constexpr int kIndexPageUnit = 121;
inline constexpr int kIndexRunUnit = 127;
inline constexpr int kIndexRunRecs = 240;
inline constexpr int kIndexRunBytes = kIndexRunRecs * kIndexRecBytes; // the sort buffer: 61,440 bytes
// The run file holds at most this many runs; the pass that would write the last one fails.
inline constexpr int kMaxIndexRuns = 239;
inline constexpr int kIndexCompareSteps = 120;

using IndexRec = std::array<TextCode, kIndexRecUnits>;

// Orders two keys of 60 units: code by code as unsigned values, a '-' or a blank in either key
// stepped over (one per key per step), a key ending at its 0 or its 60th unit, at most 120 steps.
// Negative, 0 or positive.
int compareIndexKeys(const TextCode* a, const TextCode* b);
// Main keys, then sub-keys, then page numbers.
int compareIndexRecs(const IndexRec& a, const IndexRec& b);

// The record of the mark at `mark` (with `available` units of text from there on) on `page`.
IndexRec makeIndexRec(const TextCode* mark, int available, int page);

class IndexCollector {
public:
    IndexCollector() = default;
    IndexCollector(const IndexCollector&) = delete;
    IndexCollector& operator=(const IndexCollector&) = delete;
    // Closes and deletes the run file.
    ~IndexCollector();

    // Creates the run file in the private temporary directory; false with the error code set.
    bool open();
    // Adds a record; a full buffer is sorted and written as a run. False with the error code set
    // when the write failed or the run file is full.
    bool addMark(const TextCode* mark, int available, int page);
    bool addRecord(IndexRec record);
    // Writes a partly filled buffer as the last run.
    bool finish();
    // Hands every record in order to `take` (run order breaks ties) until it returns false.
    bool merge(const std::function<bool(const IndexRec&)>& take);
    int count() const { return m_count; }
    const std::string& runFileName() const { return m_path; }
    void close();

private:
    bool writeRun();
    bool readRecord(int run, int index, IndexRec& out);

    std::vector<IndexRec> m_buffer;
    std::vector<int> m_runLengths;
    std::string m_path;
    int m_fd = -1;
    int m_count = 0;
};

} // namespace qel
