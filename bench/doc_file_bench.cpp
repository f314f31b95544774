// Writing and reading a generated document of 1,000 pages of Hangul text (some 4,000 paragraphs,
// 1.6 million syllables), plain and compressed. Reports MB/s of the plain file's size, so the two
// forms compare by the document they carry.
#include "base/error_state.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/shape_pool.h"
#include "core/style_table.h"
#include "storage/config.h"
#include "storage/doc_load.h"
#include "storage/doc_writer.h"
#include "tests/support/private_dir.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

constexpr int kPages = 1000;
constexpr int kParasPerPage = 4;
// Counts text units, blanks included: with every seventh unit blank, a paragraph has 343 syllables
// and 57 blanks.
constexpr int kSyllablesPerPara = 400;

// Empty until setUpModel has run; all benchmarks share this directory, and main removes it.
std::string g_dir;

// Runs once per process, so every benchmark after the first reuses the directory, the shapes and
// the style table. The environment variables are set ahead of initInstallDirs so that the private
// directory is already in place when it runs.
void setUpModel() {
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    g_dir = qel::test::makePrivateDir("bench");
    setenv("QELDIR", g_dir.c_str(), 1);
    setenv("QELUSERDIR", g_dir.c_str(), 1);
    setenv("QELTMPDIR", g_dir.c_str(), 1);
    qel::initInstallDirs();
    qel::internShape(qel::makeDefaultCharShape());
    qel::internShape(qel::makeDefaultParaShape());
    qel::internShape(qel::makeDefaultTabSet());
    qel::StyleTable& defaults = qel::g_styleTables.tables[qel::kDefaultStyles];
    defaults.count = 1;
    defaults.styles[0].name[0] = 'B';
    qel::resetWinStyles(0);
}

// A window holding the generated document: paragraphs of random Hangul syllables with blanks.
void makeHangulDoc() {
    // Must come first: the new document is made on the model set up here.
    setUpModel();
    qel::newEmptyDoc();
    // The fixed seed gives the same text on each call, so the write and read benchmarks, plain or
    // compressed, all carry the same document.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> syllable(0xAC00, 0xD7A3);
    qel::ParaNode* head = qel::curDocSlot().paraList;
    qel::ParaNode* last = head;
    for (int i = 0; i < kPages * kParasPerPage; ++i) {
        // The generated paragraphs follow the one at the head of the new document. The text loop
        // fills units 0 to 399 and leaves the extra last unit as newParaAfter made it.
        qel::ParaNode* para = qel::newParaAfter(last, kSyllablesPerPara + 1, 1, false);
        qel::TextCode* text = qel::paraText(para);
        for (int k = 0; k < kSyllablesPerPara; ++k)
            text[k] = k % 7 == 6 ? qel::TextCode{' '} : qel::johabOfCodePoint(static_cast<char32_t>(syllable(random)));
        last = para;
    }
    // Done once for the finished chain, not after each of the 4,000 insertions.
    qel::renumberParas(head, head);
}

// Valid only after setUpModel; before that the directory is empty and the path would start at the
// root.
std::string pathOf(const char* name) {
    return g_dir + "/" + name;
}

void writeDoc(benchmark::State& state, bool compress) {
    makeHangulDoc();
    qel::g_config.set(qel::cfg::kCompress, compress);
    // Each iteration saves over the file of the one before, so the backup setting is turned off
    // for the timed saves.
    qel::g_config.set(qel::cfg::kBackup, 0);
    const std::string file = pathOf(compress ? "packed.qel" : "plain.qel");
    for (auto _ : state) {
        if (qel::saveDocFile(file.c_str(), qel::kSaveDoc, 1, false, false) != 1)
            state.SkipWithError("the save failed");
    }
    // The throughput is based on the plain size in both variants, so a separate save without
    // compression supplies it after the timing.
    qel::g_config.set(qel::cfg::kCompress, false);
    qel::saveDocFile(pathOf("size.qel").c_str(), qel::kSaveDoc, 1, false, false);
    const auto plainSize = std::filesystem::file_size(pathOf("size.qel"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plainSize));
    // The real size on disk, which shows what compression gained, since the throughput does not
    // depend on it.
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file));
}

void readDoc(benchmark::State& state, bool compress) {
    makeHangulDoc();
    qel::g_config.set(qel::cfg::kCompress, compress);
    const std::string file = pathOf(compress ? "packed.qel" : "plain.qel");
    // The file is written here, outside the timing, so reading can be run alone without the write
    // benchmarks.
    qel::saveDocFile(file.c_str(), qel::kSaveDoc, 1, false, false);
    // Compression is off during the timed loads of both variants, so the load cannot learn the
    // file's form from this setting.
    qel::g_config.set(qel::cfg::kCompress, false);
    qel::saveDocFile(pathOf("size.qel").c_str(), qel::kSaveDoc, 1, false, false);
    const auto plainSize = std::filesystem::file_size(pathOf("size.qel"));
    for (auto _ : state) {
        if (qel::loadDocFile(file.c_str(), qel::kLoadOpen) != 1)
            state.SkipWithError("the load failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plainSize));
}

void BM_WriteHangulDocPlain(benchmark::State& state) {
    writeDoc(state, false);
}
void BM_WriteHangulDocCompressed(benchmark::State& state) {
    writeDoc(state, true);
}
void BM_ReadHangulDocPlain(benchmark::State& state) {
    readDoc(state, false);
}
void BM_ReadHangulDocCompressed(benchmark::State& state) {
    readDoc(state, true);
}

BENCHMARK(BM_WriteHangulDocPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteHangulDocCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHangulDocPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHangulDocCompressed)->Unit(benchmark::kMillisecond);

} // namespace

// Written out in place of BENCHMARK_MAIN because the shared directory can go only after the last
// benchmark has finished.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    qel::test::removePrivateDir(g_dir);
    return 0;
}
