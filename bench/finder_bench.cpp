// The quick finder over 500 generated documents: their words indexed once, then 1,000 words looked
// up with findWord. `grep -rlF` looking up the same words in the documents' texts (UTF-8 files, one
// grep a word, as a user without the index would) is timed in the same run, and the ratio of the
// look-ups is reported (counter "vs_grep": how many times faster we are). "found" and "grep_found"
// count the documents each way reports, so that the two are seen to do the same work; grep finds a
// few more, as it also matches a word inside a longer one.
#include "base/child_process.h"
#include "base/unicode_map.h"
#include "bench/bench_document.h"
#include "tools/quick_finder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace qel;

constexpr int kDocuments = 500;
constexpr int kParasPerDocument = 20;
constexpr int kWordsPerPara = 40;
constexpr int kVocabulary = 20000;
constexpr int kQueries = 1000;

// Words of two to four syllables that all end in the final ㄱ, which no particle does, so that the
// index keeps every word whole and grep finds the same documents.
std::vector<std::vector<TextCode>> makeVocabulary() {
    std::mt19937 random(3);
    std::vector<std::vector<TextCode>> words;
    for (int i = 0; i < kVocabulary; ++i) {
        std::vector<TextCode> word;
        for (int k = 0, n = static_cast<int>(random() % 3) + 2; k < n; ++k)
            word.push_back(johabOfCodePoint(static_cast<char32_t>(0xAC00 + random() % (19 * 21) * 28 + 1)));
        words.push_back(std::move(word));
    }
    return words;
}

// A document's paragraphs: words of the vocabulary separated by blanks.
std::vector<std::vector<TextCode>> makeDocument(const std::vector<std::vector<TextCode>>& vocabulary,
                                                std::mt19937& random) {
    std::vector<std::vector<TextCode>> paras;
    for (int p = 0; p < kParasPerDocument; ++p) {
        std::vector<TextCode> text;
        for (int w = 0; w < kWordsPerPara; ++w) {
            const std::vector<TextCode>& word = vocabulary[random() % vocabulary.size()];
            text.insert(text.end(), word.begin(), word.end());
            text.push_back(' ');
        }
        paras.push_back(std::move(text));
    }
    return paras;
}

void BM_FindWords(benchmark::State& state) {
    bench::InstalledFontScreen screen("finder-bench", 640, 480);
    bench::startBenchModel();
    const std::vector<std::vector<TextCode>> vocabulary = makeVocabulary();
    const std::filesystem::path texts = screen.user() / "texts";
    std::filesystem::create_directories(texts);

    const std::string index = (screen.user() / kIndexFileName).string();
    if (quickFinder().create(index) != 0) {
        state.SkipWithError("the index was not made");
        return;
    }
    std::mt19937 random(7);
    double indexing = 0;
    for (int d = 0; d < kDocuments; ++d) {
        const std::vector<std::vector<TextCode>> paras = makeDocument(vocabulary, random);
        const std::string path = (texts / ("doc" + std::to_string(d) + ".txt")).string();
        std::ofstream out(path);
        ParaNode* head = nullptr;
        for (const std::vector<TextCode>& para : paras) {
            out << textToUtf8(para.data(), para.size()) << '\n';
            bench::appendBenchPara(head, para);
        }
        const auto start = std::chrono::steady_clock::now();
        const int added = quickFinder().indexFile(path, 0x5A21, 0, head);
        indexing += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        freeParaList(head, kOwnerNone);
        if (added != 1) {
            state.SkipWithError("a document was not indexed");
            quickFinder().close();
            return;
        }
    }
    state.counters["index_s"] = indexing;

    std::vector<std::vector<TextCode>> queries;
    for (int q = 0; q < kQueries; ++q) {
        std::vector<TextCode> query = vocabulary[random() % vocabulary.size()];
        query.push_back(0);
        queries.push_back(std::move(query));
    }
    long found = 0;
    double ours = 0;
    for (auto _ : state) {
        found = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const std::vector<TextCode>& query : queries)
            if (quickFinder().findWord(query.data(), DateRange{},
                                       [&found](const std::string&) { return ++found > 0; }) != 0) {
                state.SkipWithError("a look-up failed");
                quickFinder().close();
                return;
            }
        ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    quickFinder().close();
    state.counters["found"] = static_cast<double>(found);
    state.counters["ours_s"] = ours;

    long grepFound = 0;
    const std::string listed = (screen.user() / "grep.out").string();
    const auto start = std::chrono::steady_clock::now();
    for (const std::vector<TextCode>& query : queries) {
        ChildSpec grep;
        grep.argv = {"grep", "-rlF", "--", textToUtf8(query.data(), query.size() - 1), texts.string()};
        grep.stdoutFile = listed;
        grep.extraEnv = {"LC_ALL=C"};
        const ChildResult result = runChild(grep);
        // grep exits with 1 when no file holds the word.
        if (result.outcome != ChildOutcome::Exited || result.exitStatus > 1) {
            state.SetLabel("grep did not run: no comparison");
            return;
        }
        std::ifstream in(listed);
        for (std::string line; std::getline(in, line);)
            ++grepFound;
    }
    const double theirs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["grep_found"] = static_cast<double>(grepFound);
    state.counters["grep_s"] = theirs;
    state.counters["vs_grep"] = theirs / ours;
}
BENCHMARK(BM_FindWords)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
