// Finding every occurrence of a word in a generated document of about 1,000 A4 pages, as find
// again does it (one match at a time, the cursor stepping off each), against `grep -o` over the
// same text exported as UTF-8, both in the same run. Counter "ratio": our time over grep's; the
// counts of both must agree ("occurrences" and "grep_occurrences").
#include "app/program_state.h"
#include "base/child_process.h"
#include "base/unicode_map.h"
#include "bench/bench_document.h"
#include "core/cursor.h"
#include "core/cursor_moves.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/search.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace qel;

// About 14.4 of the benchmark's paragraphs fill an A4 page.
constexpr int kParagraphs = 14400;
// Every 26th Latin word of the document.
constexpr char kWord[] = "xyz";

// Our own search: every match from the start, one findNext at a time; their count.
int countMatches() {
    SearchState& s = g_searchState;
    s.mode = kFindMode;
    s.findStr.fill(0);
    s.findLength = static_cast<int>(std::strlen(kWord));
    std::copy(kWord, kWord + s.findLength, s.findStr.begin());
    s.options.fill(0);
    applySearchOptions(s);
    setCursor(g_editState.curText, 0);
    int found = 0;
    while (findNext(1)) {
        ++found;
        moveToSearchStart(true);
    }
    return found;
}

// The document's text as UTF-8, a line a paragraph.
std::string exportText() {
    std::string text;
    const ParaNode* para = g_editState.curText;
    do {
        text += textToUtf8(paraText(para), static_cast<std::size_t>(para->length - 1));
        text += '\n';
        para = para->next;
    } while (para != g_editState.curText);
    return text;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FindEveryOccurrenceAgainstGrep(benchmark::State& state) {
    bench::InstalledFontScreen screen("search_bench", 640, 480);
    g_docWindows.pageLimit = kMaxPageLimit;
    bench::startBenchDocument(kParagraphs);
    const std::string exported = (screen.user() / "export.txt").string();
    const std::string matches = (screen.user() / "grep.txt").string();
    std::ofstream(exported, std::ios::binary) << exportText();

    double ours = 1e9, grep = 1e9;
    int occurrences = 0, grepOccurrences = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        occurrences = countMatches();
        ours = std::min(ours, secondsSince(start));

        start = std::chrono::steady_clock::now();
        const ChildResult result = runChild({{"grep", "-o", kWord, exported}, "", matches});
        grep = std::min(grep, secondsSince(start));
        if (!result.succeeded()) {
            state.SkipWithError("grep failed");
            break;
        }
    }
    std::ifstream in(matches);
    std::string line;
    while (std::getline(in, line))
        ++grepOccurrences;
    state.counters["pages"] = g_editState.pagination.pagesDone + 1;
    state.counters["occurrences"] = occurrences;
    state.counters["grep_occurrences"] = grepOccurrences;
    state.counters["ms_ours"] = ours * 1e3;
    state.counters["ms_grep"] = grep * 1e3;
    state.counters["ratio"] = grep > 0 ? ours / grep : 0;
}
BENCHMARK(BM_FindEveryOccurrenceAgainstGrep)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
