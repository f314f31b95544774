// The block sort over a marked block of 100,000 lines (paragraphs of Hangul words and Latin
// letters), by code, ascending. GNU sort sorting the same lines as UTF-8 text in the C locale (byte
// order, which is the order of modern syllables and letters by code) is timed in the same run, and
// the ratio is reported (counter "vs_sort": how many times faster we are). Each round sorts a freshly
// laid-out document, so no round starts from sorted lines.
#include "base/child_process.h"
#include "base/unicode_map.h"
#include "bench/bench_document.h"
#include "tools/block_sort.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace qel;

constexpr int kLines = 100000;
constexpr int kRounds = 3;

// Lines of 1-6 words of 1-5 Hangul syllables from a small range, every seventh word Latin, so that
// many lines share their first characters.
std::vector<std::vector<TextCode>> makeLines() {
    std::mt19937 random(11);
    std::vector<std::vector<TextCode>> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        std::vector<TextCode> line;
        const int words = static_cast<int>(random() % 6) + 1;
        for (int w = 0; w < words; ++w) {
            if (w)
                line.push_back(' ');
            const int length = static_cast<int>(random() % 5) + 1;
            for (int k = 0; k < length; ++k)
                line.push_back(random() % 7 == 0
                                   ? static_cast<TextCode>('a' + random() % 26)
                                   : johabOfCodePoint(static_cast<char32_t>(0xAC00 + random() % 2000 * 5)));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// A document of the lines, laid out, with all of them marked as a block.
void startSortDocument(const std::vector<std::vector<TextCode>>& lines) {
    bench::startBenchModel();
    curDocSlot().pageSetup = makeBuiltinPageSetup();
    loadPageSetup();
    ParaNode* head = nullptr;
    for (const std::vector<TextCode>& line : lines)
        bench::appendBenchPara(head, line);
    installAndLayoutDoc(head);
    g_editState.cursorPara = head;
    g_docWindows.editCtx = kEditMainText;
    g_editState.blockMode = kBlockOrdinary;
    g_editState.blockStartPara = head;
    g_editState.blockStartIndex = 0;
    g_editState.blockEndPara = head->prev;
    g_editState.blockEndIndex = head->prev->length - 1;
    resetBlockSort();
}

void BM_SortBlock(benchmark::State& state) {
    bench::InstalledFontScreen screen("sort-bench", 640, 480);
    const std::vector<std::vector<TextCode>> lines = makeLines();
    double ours = 1e9;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            state.PauseTiming();
            startSortDocument(lines);
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            if (!sortBlock()) {
                state.SkipWithError("the sort failed");
                return;
            }
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            ours = std::min(ours, took.count());
        }
    }
    state.counters["lines/s"] = benchmark::Counter(kLines / ours);

    const std::string path = (screen.user() / "lines.txt").string();
    {
        std::ofstream out(path);
        for (const std::vector<TextCode>& line : lines)
            out << textToUtf8(line.data(), line.size()) << '\n';
    }
    ChildSpec sort;
    sort.argv = {"sort", path};
    sort.stdoutFile = (screen.user() / "sorted.txt").string();
    sort.extraEnv = {"LC_ALL=C"};
    double theirs = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        if (!runChild(sort).succeeded()) {
            state.SetLabel("sort did not run: no comparison");
            return;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        theirs = std::min(theirs, took.count());
    }
    state.counters["sort_s"] = theirs;
    state.counters["ours_s"] = ours;
    state.counters["vs_sort"] = theirs / ours;
}
BENCHMARK(BM_SortBlock)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
