// Reading every value of a 200,000-record dBASE table through the column access the merge and the
// fax runs use, beside python3-dbfread reading the same table in the same run; the ratio is
// reported (counter "vs_dbfread": how many times faster we are).
#include "base/child_process.h"
#include "base/install_dirs.h"
#include "storage/dbf_source.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace qel;

constexpr int kRecords = 200000;
constexpr int kFields = 4;
const std::string kScript = std::string(QEL_SOURCE_DIR) + "/tests/tools/dbf_fixture.py";

void BM_ReadTable(benchmark::State& state) {
    char pattern[] = "/tmp/dbf-bench-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    if (!dir) {
        state.SkipWithError("no scratch directory");
        return;
    }
    const std::filesystem::path root = dir;
    const std::string table = (root / "bench.dbf").string();
    ChildSpec write;
    write.argv = {"python3", kScript, "write", table, "bench"};
    if (!runChild(write).succeeded()) {
        state.SkipWithError("python3 could not write the table");
        std::filesystem::remove_all(root);
        return;
    }
    double ours = 1e9;
    long values = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!openDbfFile(kDbfPlainTable, table.c_str())) {
            state.SkipWithError("the table did not open");
            break;
        }
        char text[160];
        values = 0;
        for (uint32_t n = 0; n < g_dbfSource.recordCount; ++n) {
            g_dbfSource.current = n;
            for (int field = 0; field < kFields; ++field)
                values += getDbfColumnText(field, text, sizeof text) ? 1 : 0;
        }
        closeDbfFile();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        ours = std::min(ours, took.count());
    }
    state.counters["records/s"] = benchmark::Counter(kRecords / ours);
    state.counters["ours_s"] = ours;

    ChildSpec peer;
    // The Debian interpreter, which has the packages the build installs.
    peer.argv = {"/usr/bin/python3", kScript, "time", table};
    peer.stdoutFile = (root / "time.txt").string();
    double theirs = 0;
    long theirValues = 0;
    if (runChild(peer).succeeded()) {
        std::ifstream in(peer.stdoutFile);
        in >> theirs >> theirValues;
    }
    if (theirs > 0 && theirValues == values) {
        state.counters["dbfread_s"] = theirs;
        state.counters["vs_dbfread"] = theirs / ours;
    } else {
        state.SetLabel("dbfread did not read the same values: no comparison");
    }
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_ReadTable)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
