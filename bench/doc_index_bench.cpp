// Indexing 50,000 index marks: the records sorted in runs of 240 in the run file and merged back
// in order. GNU sort sorting the same records as text lines (main key, sub-key and page, in the C
// locale) is timed in the same run, and the ratio is reported (counter "vs_sort": how many times
// faster we are).
#include "base/child_process.h"
#include "base/install_dirs.h"
#include "base/unicode_map.h"
#include "core/ctrl_codes.h"
#include "tests/support/private_dir.h"
#include "tools/doc_index_sort.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace qel;

constexpr int kMarks = 50000;

// Records of random keys from a small alphabet of letters, hyphens, blanks and syllables.
std::vector<IndexRec> makeRecords() {
    std::mt19937 random(5);
    const std::vector<TextCode> alphabet = utf8ToText("abcdefgh- 가나다라마바사아자차카타파하");
    std::vector<IndexRec> records;
    for (int i = 0; i < kMarks; ++i) {
        IndexRec record{};
        record[0] = kCodeIndexMark;
        for (int k = 0, n = static_cast<int>(random() % 12) + 1; k < n; ++k)
            record[static_cast<std::size_t>(kIndexMainKey + k)] = alphabet[random() % alphabet.size()];
        for (int k = 0, n = static_cast<int>(random() % 4); k < n; ++k)
            record[static_cast<std::size_t>(kIndexSubKey + k)] = alphabet[random() % alphabet.size()];
        record[kIndexPageUnit] = static_cast<TextCode>(random() % 500 + 1);
        records.push_back(record);
    }
    return records;
}

std::string keyText(const IndexRec& record, int at) {
    std::size_t n = 0;
    while (n < kIndexKeyUnits && record[at + n])
        ++n;
    return textToUtf8(record.data() + at, n);
}

bool indexOnce(const std::vector<IndexRec>& records) {
    IndexCollector collector;
    if (!collector.open())
        return false;
    for (const IndexRec& record : records)
        if (!collector.addRecord(record))
            return false;
    int taken = 0;
    return collector.finish() && collector.merge([&taken](const IndexRec&) { return ++taken > 0; }) && taken == kMarks;
}

void BM_IndexMarks(benchmark::State& state) {
    const std::string dir = qel::test::makePrivateDir("index-bench");
    if (dir.empty()) {
        state.SkipWithError("no private directory");
        return;
    }
    g_dirTable.dirs[kDirTemp] = dir + "/";
    const std::vector<IndexRec> records = makeRecords();
    for (auto _ : state) {
        if (!indexOnce(records)) {
            state.SkipWithError("the index failed");
            qel::test::removePrivateDir(dir);
            return;
        }
    }
    state.counters["marks/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kMarks, benchmark::Counter::kIsRate);

    const std::string lines = dir + "/records.txt";
    {
        std::ofstream out(lines);
        for (const IndexRec& record : records)
            out << keyText(record, kIndexMainKey) << '\t' << keyText(record, kIndexSubKey) << '\t'
                << record[kIndexPageUnit] << '\n';
    }
    ChildSpec sort;
    sort.argv = {"sort", "-t", "\t", "-k1,1", "-k2,2", "-k3,3n", lines};
    sort.stdoutFile = dir + "/sorted.txt";
    sort.extraEnv = {"LC_ALL=C"};
    auto start = std::chrono::steady_clock::now();
    const bool sorted = runChild(sort).succeeded();
    const std::chrono::duration<double> theirs = std::chrono::steady_clock::now() - start;
    start = std::chrono::steady_clock::now();
    indexOnce(records);
    const std::chrono::duration<double> ours = std::chrono::steady_clock::now() - start;
    if (sorted) {
        state.counters["sort_s"] = theirs.count();
        state.counters["vs_sort"] = theirs.count() / ours.count();
    } else {
        state.SetLabel("sort did not run: no comparison");
    }
    qel::test::removePrivateDir(dir);
}
BENCHMARK(BM_IndexMarks)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
