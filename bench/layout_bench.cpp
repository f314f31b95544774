// Layout and pagination of a generated Hangul document on A4 pages (about eight and a half
// five-line paragraphs a page): the whole document from scratch, and one keystroke in its middle (typing
// and deleting a syllable that adds and removes a line, each followed by the pagination the view
// asks for to show the cursor). The keystroke must cost the same whatever the document's length.
// The same keystroke followed by pagination to the end of the document is timed in a document of
// sections that each begin on a new page, where the page breaks fall back in line with the old ones
// at the next section, and in one without sections, where every later break moves. Counter "ratio"
// of BM_KeystrokePaginatedToEndRatio: the time at 5,000 pages over the time at 10, in one run.
#include "app/program_state.h"
#include "base/johab_literal.h"
#include "bench/bench_document.h"
#include "core/bridge/editor_services.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/pagination.h"
#include "core/para_edit.h"
#include "core/para_list.h"
#include "core/para_node.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace qel;

constexpr int kParasPerTenPages = 86;
constexpr int kWordsPerPara = 44; // four syllables and a blank each: five lines on A4
constexpr int kSyllablesPerLine = 48;
constexpr int kTypedLines = 5;
// 41 five-line paragraphs fill five A4 pages but for ten lines, so a section that grows by a line
// still ends on its fifth page.
constexpr int kParasPerSection = 41;
constexpr int kPagesPerSection = 5;

TextCode syllable(int k) {
    return johabOfCodePoint(static_cast<char32_t>(0xAC00 + (k * 7) % 11172));
}

// A document of about `pages` pages whose middle paragraph is a run of whole lines without a
// blank, so that one more syllable at its end opens a line. Returns that paragraph. With
// `sections` every section of kParasPerSection paragraphs ends in a page break.
ParaNode* buildDocument(int pages, bool sections = false) {
    resetProgramState();
    bench::startBenchModel();
    g_docWindows.pageLimit = kMaxPageLimit;
    int paras = sections ? std::max(pages / kPagesPerSection, 1) * kParasPerSection : pages * kParasPerTenPages / 10;
    ParaNode* middle = nullptr;
    ParaNode* head = nullptr;
    for (int p = 0; p < paras; ++p) {
        std::vector<TextCode> text;
        if (p == paras / 2) {
            for (int k = 0; k < kTypedLines * kSyllablesPerLine; ++k)
                text.push_back(syllable(p + k));
        } else {
            for (int w = 0; w < kWordsPerPara; ++w) {
                for (int k = 0; k < 4; ++k)
                    text.push_back(syllable(p * 200 + w * 4 + k));
                text.push_back(kFirstCharCode);
            }
        }
        ParaNode* para = bench::appendBenchPara(head, text);
        if (p == paras / 2)
            middle = para;
        if (sections && p % kParasPerSection == kParasPerSection - 1)
            para->flags |= kParaPageBreak;
    }
    setDocRing(head);
    g_editState.cursorPara = head;
    return middle;
}

void layOutAndPaginate() {
    ParaNode* head = g_editState.curText;
    resetPageTable();
    calcPageColumns(0);
    ParaNode* para = head;
    do {
        layoutParaLines(para, 0, 0, 0, 0);
        para = para->next;
    } while (para != head);
    paginateUpTo(-1, false);
}

void BM_LayOutAndPaginateFromScratch(benchmark::State& state) {
    buildDocument(static_cast<int>(state.range(0)));
    for (auto _ : state)
        layOutAndPaginate();
    state.counters["pages"] = g_editState.lastPage + 1;
    resetProgramState();
}
BENCHMARK(BM_LayOutAndPaginateFromScratch)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The cursor's page, as the view asks for it after a key.
void showCursor() {
    LinePos pos = makeTextPos(g_editState.cursorPara, g_editState.cursorLine);
    findPosPage(pos);
}

// Types a syllable at the end of the paragraph and deletes it again, showing the cursor after each.
void typeAndDelete(ParaNode* para, int end, TextCode typed) {
    setCursor(para, end);
    insTextRunAtCursor(&typed, 1);
    showCursor();
    setCursor(para, end);
    delAtCursor(1, false, true, false);
    showCursor();
}

void BM_KeystrokeInTheMiddle(benchmark::State& state) {
    ParaNode* middle = buildDocument(static_cast<int>(state.range(0)));
    layOutAndPaginate();
    state.counters["pages"] = g_editState.lastPage + 1;
    int end = middle->length - 1;
    int lines = middle->lineCount;
    TextCode typed = syllable(1);
    setCursor(middle, end);
    insTextRunAtCursor(&typed, 1);
    bool opensALine = middle->lineCount == lines + 1;
    setCursor(middle, end);
    delAtCursor(1, false, true, false);
    if (!opensALine || middle->lineCount != lines) {
        state.SkipWithError("the typed syllable does not open a line");
        resetProgramState();
        return;
    }
    for (auto _ : state)
        typeAndDelete(middle, end, typed);
    state.SetItemsProcessed(2 * state.iterations()); // two keystrokes an iteration
    resetProgramState();
}
BENCHMARK(BM_KeystrokeInTheMiddle)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Builds the document, lays it out and checks that the typed syllable opens a line in the middle
// paragraph; null (with the benchmark skipped) when it does not.
ParaNode* startKeystrokeDocument(benchmark::State& state, int pages, bool sections) {
    ParaNode* middle = buildDocument(pages, sections);
    layOutAndPaginate();
    const int end = middle->length - 1;
    const int lines = middle->lineCount;
    const TextCode typed = syllable(1);
    setCursor(middle, end);
    insTextRunAtCursor(&typed, 1);
    paginateUpTo(-1, false);
    const bool opensALine = middle->lineCount == lines + 1;
    setCursor(middle, end);
    delAtCursor(1, false, true, false);
    paginateUpTo(-1, false);
    if (!opensALine || middle->lineCount != lines) {
        state.SkipWithError("the typed syllable does not open a line");
        return nullptr;
    }
    return middle;
}

// Types a syllable at the end of the paragraph and deletes it again, paginating to the end of the
// document after each.
void typeAndDeleteToEnd(ParaNode* para, TextCode typed) {
    const int end = para->length - 1;
    setCursor(para, end);
    insTextRunAtCursor(&typed, 1);
    paginateUpTo(-1, false);
    setCursor(para, end);
    delAtCursor(1, false, true, false);
    paginateUpTo(-1, false);
}

void BM_KeystrokePaginatedToEnd(benchmark::State& state) {
    const bool sections = state.range(1) != 0;
    ParaNode* middle = startKeystrokeDocument(state, static_cast<int>(state.range(0)), sections);
    if (!middle) {
        resetProgramState();
        return;
    }
    state.counters["pages"] = g_editState.lastPage + 1;
    for (auto _ : state)
        typeAndDeleteToEnd(middle, syllable(1));
    state.SetItemsProcessed(2 * state.iterations());
    state.SetLabel(sections ? "breaks realign" : "every later break moves");
    resetProgramState();
}
BENCHMARK(BM_KeystrokePaginatedToEnd)
    ->ArgsProduct({{10, 5000}, {1, 0}})
    ->ArgNames({"pages", "sections"})
    ->Unit(benchmark::kMicrosecond);

// Seconds a keystroke pair with pagination to the end takes: the best of several rounds.
double timeKeystrokesToEnd(ParaNode* middle) {
    return bench::bestSecondsPerCall(7, 200, [middle] { typeAndDeleteToEnd(middle, syllable(1)); });
}

// The sectioned document at 10 and at 5,000 pages, one after the other in the same run.
void BM_KeystrokePaginatedToEndRatio(benchmark::State& state) {
    double small = 0;
    double large = 0;
    int largePages = 0;
    for (auto _ : state) {
        ParaNode* middle = startKeystrokeDocument(state, 10, true);
        if (!middle)
            break;
        small = timeKeystrokesToEnd(middle);
        middle = startKeystrokeDocument(state, 5000, true);
        if (!middle)
            break;
        largePages = g_editState.lastPage + 1;
        large = timeKeystrokesToEnd(middle);
    }
    state.counters["us_10_pages"] = small * 1e6;
    state.counters["us_large"] = large * 1e6;
    state.counters["large_pages"] = largePages;
    state.counters["ratio"] = small > 0 ? large / small : 0;
    resetProgramState();
}
BENCHMARK(BM_KeystrokePaginatedToEndRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
