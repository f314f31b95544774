// Opening a saved document as the editor opens it: the file read through the document reader
// (which checks that the stored lines still hold their text), the cursor's page found for the first
// screen, and the pagination the idle loop then finishes to the last page. The generated text-dense
// document (Hangul, Hanja and Latin words) is saved at 5,000 and at 10 A4 pages and both are opened
// in the same run, several rounds each. Counters: the minimum and median milliseconds of each size,
// the large document's median split into reading and paginating, and "ratio": the large
// document's median time per page over the small one's (1.0 means opening costs the same per page
// whatever the length).
#include "bench/bench_document.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/page_table.h"
#include "core/pagination.h"
#include "core/para_list.h"
#include "storage/config.h"
#include "storage/doc_load.h"
#include "storage/doc_writer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace qel;

constexpr int kLargePages = 5000;
constexpr int kSmallPages = 10;
// 120 four-unit words make a paragraph of nine lines; some five fill an A4 page (the paragraph
// numbers' 16 bits hold 5,000 pages of them).
constexpr int kWordsPerPara = 120;
constexpr int kParasPerTenPages = 48;

struct OpenTimes {
    std::vector<double> read;  // seconds in the reader
    std::vector<double> total; // seconds to the last page
    int pages = 0;
};

double minOf(std::vector<double> values) {
    return *std::min_element(values.begin(), values.end());
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Saves a generated document of about `pages` pages as `file`; false when the save failed.
bool saveBenchDocument(int pages, const std::string& file) {
    resetProgramState();
    g_docWindows.pageLimit = kMaxPageLimit;
    bench::startBenchModel();
    curDocSlot().pageSetup = makeBuiltinPageSetup();
    loadPageSetup();
    ParaNode* head = nullptr;
    for (int p = 0; p < pages * kParasPerTenPages / 10; ++p) {
        std::vector<TextCode> text;
        for (int w = 0; w < kWordsPerPara; ++w) {
            for (int k = 0; k < 3; ++k)
                text.push_back(bench::benchWordCode(p, w, k));
            text.push_back(kFirstCharCode);
        }
        bench::appendBenchPara(head, text);
    }
    installAndLayoutDoc(head);
    g_config.set(cfg::kBackup, 0);
    return saveDocFile(file.c_str(), kSaveDoc, 1, false, false) == 1;
}

// Opens `file` `rounds` times into an empty window, timing each open.
bool timeOpens(const std::string& file, int rounds, OpenTimes& times) {
    for (int round = 0; round < rounds; ++round) {
        newEmptyDoc();
        const Clock::time_point start = Clock::now();
        if (loadDocFile(file.c_str(), kLoadOpen) != 1)
            return false;
        times.read.push_back(secondsSince(start));
        LinePos cursor = makeTextPos(g_editState.cursorPara, 0);
        findPosPage(cursor);
        paginateUpTo(-1, false);
        times.total.push_back(secondsSince(start));
        times.pages = g_editState.lastPage + 1;
    }
    return true;
}

void BM_OpenSavedDocument(benchmark::State& state) {
    bench::InstalledFontScreen screen("open-bench", 640, 480);
    const std::string large = (screen.user() / "large.qel").string();
    const std::string small = (screen.user() / "small.qel").string();
    if (!saveBenchDocument(kLargePages, large) || !saveBenchDocument(kSmallPages, small)) {
        state.SkipWithError("the documents could not be saved");
        return;
    }
    resetProgramState();
    g_docWindows.pageLimit = kMaxPageLimit;
    bench::startBenchModel();
    OpenTimes largeTimes;
    OpenTimes smallTimes;
    for (auto _ : state) {
        if (!timeOpens(small, 30, smallTimes) || !timeOpens(large, 7, largeTimes)) {
            state.SkipWithError("the document could not be opened");
            return;
        }
    }
    state.counters["pages_large"] = largeTimes.pages;
    state.counters["pages_small"] = smallTimes.pages;
    state.counters["ms_large_min"] = minOf(largeTimes.total) * 1e3;
    state.counters["ms_large_median"] = medianOf(largeTimes.total) * 1e3;
    state.counters["ms_large_read_median"] = medianOf(largeTimes.read) * 1e3;
    state.counters["ms_large_paginate_median"] = (medianOf(largeTimes.total) - medianOf(largeTimes.read)) * 1e3;
    state.counters["ms_small_min"] = minOf(smallTimes.total) * 1e3;
    state.counters["ms_small_median"] = medianOf(smallTimes.total) * 1e3;
    state.counters["ratio"] =
        (medianOf(largeTimes.total) / largeTimes.pages) / (medianOf(smallTimes.total) / smallTimes.pages);
    resetProgramState();
}
BENCHMARK(BM_OpenSavedDocument)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
