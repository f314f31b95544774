// Batch printing of a generated 100-page A4 document in the installed fonts to a PostScript
// file through the Level 2 driver: pages per second of the whole job, spooling excluded. When
// LibreOffice is installed, the same text converted to PDF by it is timed in the same run and the
// ratio of the two is reported (counter "vs_libreoffice": how many times faster qel is).
#include "base/child_process.h"
#include "base/unicode_map.h"
#include "bench/bench_document.h"
#include "render/drivers/page_driver.h"
#include "render/paper_sizes.h"
#include "render/print/page_output.h"
#include "render/print/print_job.h"
#include "storage/config.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

using namespace qel;

constexpr int kParas = 1430; // about 100 A4 pages

// UTF-8 of the document's text, one paragraph to a line.
std::string documentUtf8() {
    std::string out;
    const auto put = [&out](char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    const ParaNode* head = curDocSlot().paraList;
    const ParaNode* para = head;
    do {
        for (int i = 0; i + 1 < para->length; ++i) {
            const char32_t c = textCodeToUnicode(paraText(para)[i]);
            put(c != 0 && c < 0x10000 ? c : U'?');
        }
        out += '\n';
        para = para->next;
    } while (para != head);
    return out;
}

// Seconds LibreOffice takes to turn the text into a PDF; negative when it is not installed or
// failed.
double libreOfficeSeconds(const std::filesystem::path& dir, const std::string& text) {
    const std::filesystem::path source = dir / "same_text.txt";
    std::ofstream(source) << text;
    ChildSpec spec;
    spec.argv = {"libreoffice", "--headless", "--convert-to", "pdf", "--outdir", dir.string(), source.string()};
    spec.stdoutFile = (dir / "libreoffice.log").string();
    spec.timeoutMs = 600000;
    const auto start = std::chrono::steady_clock::now();
    const ChildResult result = runChild(spec);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return result.succeeded() && std::filesystem::exists(dir / "same_text.pdf") ? took.count() : -1.0;
}

void BM_BatchPrintPostScript(benchmark::State& state) {
    bench::InstalledFontScreen screen("print-bench", 640, 480);
    g_config.set(cfg::kPageOutline, 1);
    g_config.set(cfg::kPrinterFile, "ps2.pdr");
    g_config.set(cfg::kOutputPort, kPortFile);
    g_config.set(cfg::kPrinterPaperKind, kPaperKindA4);
    bench::startBenchDocument(kParas);
    const int pages = g_editState.lastPage + 1;
    const std::string output = (screen.user() / "out.ps").string();
    for (auto _ : state) {
        BatchPrintRequest request;
        request.windowless = true;
        request.outputName = output;
        if (runBatchPrint(request) != 0) {
            state.SkipWithError("the print job failed");
            break;
        }
    }
    state.counters["pages"] = pages;
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * pages, benchmark::Counter::kIsRate);
    const double theirs = libreOfficeSeconds(screen.user(), documentUtf8());
    if (theirs > 0) {
        // Our time per job is measured again outside the loop so that the two are comparable.
        const auto start = std::chrono::steady_clock::now();
        BatchPrintRequest request;
        request.windowless = true;
        request.outputName = output;
        runBatchPrint(request);
        const std::chrono::duration<double> ours = std::chrono::steady_clock::now() - start;
        state.counters["libreoffice_s"] = theirs;
        state.counters["vs_libreoffice"] = theirs / ours.count();
    } else {
        state.SetLabel("LibreOffice not installed: no comparison");
    }
}
BENCHMARK(BM_BatchPrintPostScript)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
