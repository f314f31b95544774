// Importing and exporting a 10 MB KS C 5601 text, timed against iconv converting the same bytes
// from EUC-KR to Johab in the same run. Reports MB/s of the text's size for each and the ratios
// of our times to iconv's.
#include "base/child_process.h"
#include "base/code_conv.h"
#include "base/error_state.h"
#include "core/para_node.h"
#include "storage/doc_stream.h"
#include "storage/text_export.h"
#include "storage/text_import.h"
#include "tests/support/private_dir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace qel;

constexpr std::size_t kTextBytes = 10u << 20;

// Lines of 20 to 40 random KS syllables in words of two to five, ending in CR LF.
std::string makeKsText() {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> syllable(0, kKsSyllableCount - 1);
    std::uniform_int_distribution<int> wordLength(2, 5);
    std::uniform_int_distribution<int> lineWords(5, 10);
    std::string text;
    // The loop tests the size only between lines, so the last line may run past kTextBytes. The
    // longest is 10 words of 5 two-byte syllables, 9 spaces and ".\r\n", 112 bytes, so 200 spare
    // bytes avoid a reallocation.
    text.reserve(kTextBytes + 200);
    while (text.size() < kTextBytes) {
        for (int w = lineWords(random); w > 0; --w) {
            for (int s = wordLength(random); s > 0; --s) {
                const uint16_t code = ksSyllCode(syllable(random));
                text += static_cast<char>(code >> 8);
                text += static_cast<char>(code & 0xFF);
            }
            // w counts down, so 1 is the line's last word, which takes the full stop and the line
            // end.
            text += w > 1 ? " " : ".\r\n";
        }
    }
    return text;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads the whole text into paragraphs (one per line), each freed once made; the paragraph count.
std::vector<ParaNode*> importAll(std::span<const uint8_t> bytes, bool keep) {
    const int flags = getTextReadFlags(0, kExtCodeKs);
    MemoryBytes memory{bytes};
    TextParaReader reader(memory.source(), flags);
    std::array<uint8_t, kTextParaBufSize> buffer{};
    std::vector<ParaNode*> paras;
    int tabs = 0;
    // A count of 0 ends the text. The one buffer is reused, and tabs carries what the reader found
    // to makeTextPara.
    while (int count = reader.readTextPara(buffer, tabs)) {
        ParaNode* para = makeTextPara(nullptr, flags, kExtCodeKs, buffer, count, tabs);
        // With keep the caller owns the nodes and must free them. Without it each is freed at once
        // and the returned vector stays empty, so the timed import holds one paragraph at a time.
        if (keep)
            paras.push_back(para);
        else
            freeParaNode(para, kOwnerNone);
    }
    return paras;
}

void BM_KsTextImportExportVsIconv(benchmark::State& state) {
    const std::string dir = test::makePrivateDir("text_bench");
    const std::string source = dir + "/ks.txt";
    const std::string exported = dir + "/export.txt";
    const std::string converted = dir + "/iconv.txt";
    const std::string text = makeKsText();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // iconv opens it.
    std::ofstream(source, std::ios::binary) << text;
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    // Imported once outside the timing, to give the export rounds their paragraphs.
    const std::vector<ParaNode*> paras = importAll(bytes, true);
    const TextWriteMode mode;

    double import = 1e9, exportTime = 1e9, iconv = 1e9;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // The time covers making and freeing the paragraphs, but no file reading, as the bytes are
        // already in memory.
        benchmark::DoNotOptimize(importAll(bytes, false));
        import = std::min(import, secondsSince(start));

        start = std::chrono::steady_clock::now();
        setExtCode(kExtCodeKs);
        if (createOutFile(exported, exported, false) < 0) {
            state.SkipWithError("cannot create the export file");
            break;
        }
        for (const ParaNode* para : paras)
            writeParaText(para, mode);
        // The commit belongs to the export's time, as iconv's time also runs until its output file
        // is written.
        commitOutFile(exported, exported);
        exportTime = std::min(exportTime, secondsSince(start));

        start = std::chrono::steady_clock::now();
        const ChildResult result = runChild({{"iconv", "-f", "EUC-KR", "-t", "JOHAB", source}, "", converted});
        iconv = std::min(iconv, secondsSince(start));
        if (!result.succeeded()) {
            state.SkipWithError("iconv failed");
            break;
        }
    }
    // A failed round leaves the loop by break, not return, so the kept paragraphs and the
    // directory are still released.
    for (ParaNode* para : paras)
        freeParaNode(para, kOwnerNone);
    const double megabytes = static_cast<double>(text.size()) / (1 << 20);
    state.counters["MBps_import"] = megabytes / import;
    state.counters["MBps_export"] = megabytes / exportTime;
    state.counters["MBps_iconv"] = megabytes / iconv;
    // Times are divided, not speeds, so below 1 we are faster: 0.05 s against iconv's 0.1 s gives
    // 0.5.
    state.counters["ratio_import_to_iconv"] = import / iconv;
    state.counters["ratio_export_to_iconv"] = exportTime / iconv;
    test::removePrivateDir(dir);
}
BENCHMARK(BM_KsTextImportExportVsIconv)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
