// Full repaints of a text-dense A4 page in the installed fonts through the memory video driver,
// at 100 % and 400 % zoom: frames per second of the whole view (1024 x 768) redrawn from scratch.
#include "bench/bench_document.h"
#include "render/view_services.h"
#include "storage/config.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qel;

void BM_RepaintPage(benchmark::State& state) {
    bench::InstalledFontScreen screen("render-bench", 1024, 768);
    g_config.set(cfg::kTextColour, 0);
    g_config.set(cfg::kBackgroundColour, 15);
    g_config.set(cfg::kPageOutline, 1);
    bench::startBenchDocument(12);
    g_graphics.unitsPerPixel = static_cast<int>(state.range(0));
    g_docView = DocView{true, 0, 0, 1024, 768, 0, 0, 1200};
    for (auto _ : state) {
        invalidateView(kRepaintViewBackground, nullptr, 0);
        repaintView(false);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(state.range(0) == 15 ? "100 %" : "400 %");
}
BENCHMARK(BM_RepaintPage)->Arg(15)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
