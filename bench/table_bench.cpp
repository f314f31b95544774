// One keystroke in a table cell: a syllable typed at the end of a middle cell's text and deleted
// again, each followed by the cell's relayout and the table's row heights. Counter "ratio" of
// BM_CellKeystrokeRatio: the time in a table of 500 rows over the time in one of 10, in one run.
#include "app/program_state.h"
#include "base/johab_literal.h"
#include "bench/bench_document.h"
#include "core/line_breaker.h"
#include "core/para_node.h"
#include "objects/table_cells.h"
#include "objects/table_ctx.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qel;

constexpr int kColumns = 3;

// A document holding a table of `rows` rows; the middle row's middle cell is made current.
BoxObj* buildTable(int rows) {
    resetProgramState();
    bench::startBenchDocument(1);
    g_editState.cursorIndex = 0;
    const int32_t widths[kColumns] = {3000, 3000, 3000};
    BoxObj* box = insTableByWidths(rows, kColumns, widths);
    if (!box)
        return nullptr;
    setCurBox(box);
    g_tableCtx.curCell = rows / 2 * kColumns + 1;
    return box;
}

// Types a syllable at the end of the cell's text, then deletes it, relaying out after each.
void typeAndDelete(BoxObj* box, int cell) {
    ParaNode* para = box->cells[cell].text;
    const int end = para->length - 1;
    ensureParaCap(para, para->length + 1, 16);
    paraText(para)[end + 1] = paraText(para)[end];
    paraText(para)[end] = johabOfCodePoint(U'한');
    ++para->length;
    layoutCellText(box, cell);
    relayoutTable(0);
    --para->length;
    paraText(para)[end] = paraText(para)[end + 1];
    layoutCellText(box, cell);
    relayoutTable(0);
}

void BM_CellKeystroke(benchmark::State& state) {
    BoxObj* box = buildTable(static_cast<int>(state.range(0)));
    if (!box) {
        state.SkipWithError("no table");
        return;
    }
    for (auto _ : state)
        typeAndDelete(box, g_tableCtx.curCell);
    state.SetItemsProcessed(2 * state.iterations());
    resetProgramState();
}
BENCHMARK(BM_CellKeystroke)->Arg(10)->Arg(100)->Arg(500)->ArgNames({"rows"})->Unit(benchmark::kMicrosecond);

// Seconds one keystroke pair takes: the best of several rounds.
double timeKeystrokes(BoxObj* box) {
    return bench::bestSecondsPerCall(7, 200, [box] { typeAndDelete(box, g_tableCtx.curCell); });
}

void BM_CellKeystrokeRatio(benchmark::State& state) {
    double small = 0;
    double large = 0;
    for (auto _ : state) {
        BoxObj* box = buildTable(10);
        if (!box)
            break;
        small = timeKeystrokes(box);
        box = buildTable(500);
        if (!box)
            break;
        large = timeKeystrokes(box);
    }
    state.counters["us_10_rows"] = small * 1e6;
    state.counters["us_500_rows"] = large * 1e6;
    state.counters["ratio"] = small > 0 ? large / small : 0;
    resetProgramState();
}
BENCHMARK(BM_CellKeystrokeRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
