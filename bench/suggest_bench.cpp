// Suggestion speed: the English checker's suggestions for single-edit typos of common words (from
// scowl's english-words.20), in this process over the installed English dictionary, against
// `hunspell -d en_US -a` on the same typos as a child process in the same run. Counters: typos per
// second of each and "ratio", ours over hunspell's.
#include "base/child_process.h"
#include "lang/spell/spell_engine.h"
#include "tests/support/private_dir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace qel;

constexpr int kTypos = 300;

// The fixed seed gives the same typos in every run over the same word list. Each typo takes four
// draws: the word, the position, the letter and the kind of edit.
std::vector<std::string> makeTypos() {
    std::vector<std::string> common;
    std::ifstream in(std::string(QEL_SCOWL_DIR) + "/english-words.20");
    for (std::string w; std::getline(in, w);)
        if (w.size() >= 4 && w.size() <= 12 && w.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos)
            common.push_back(w);
    std::mt19937 random(61);
    std::vector<std::string> typos;
    // An unreadable word list leaves common empty; the loop must then not start, as random() % 0
    // is undefined.
    while (!common.empty() && static_cast<int>(typos.size()) < kTypos) {
        std::string w = common[random() % common.size()];
        const std::size_t p = random() % w.size();
        const char letter = static_cast<char>('a' + random() % 26);
        switch (random() % 4) {
        case 0:
            w[p] = letter;
            break;
        case 1:
            w.erase(p, 1);
            break;
        case 2:
            w.insert(p, 1, letter);
            break;
        default:
            // The last letter has no right neighbour to change places with, so there the word
            // stays as it is.
            if (p + 1 < w.size())
                std::swap(w[p], w[p + 1]);
        }
        typos.push_back(w);
    }
    return typos;
}

// Path hook for the spell engine: only the English slot gets a real dictionary name, the others a
// path ending in "none". snprintf cuts a path too long for the buffer.
char* installedPath(int slot, char* buffer, std::size_t size) {
    std::snprintf(buffer, size, "%s/lib/%s", QEL_INSTALL_DIR, slot == kSlotEnglish ? "engdic.dic" : "none");
    return buffer;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_EnglishSuggestionsAgainstHunspell(benchmark::State& state) {
    const test::PrivateDir dir("suggest_bench");
    const std::vector<std::string> typos = makeTypos();
    const std::string input = dir.path() + "/typos.txt", output = dir.path() + "/out.txt";
    {
        // The inner scope closes the stream, so the file is complete before hunspell reads it. In
        // -a mode a leading '^' marks the rest of the line as text to check, not a command.
        std::ofstream out(input);
        for (const std::string& t : typos)
            out << '^' << t << '\n';
    }
    // The three hooks must stay on one heap, since realloc and free take only blocks that the same
    // allocator gave out.
    setSpellAllocFn([](int32_t size) { return std::malloc(static_cast<std::size_t>(size)); });
    setSpellReallocFn([](void* p, int32_t size) { return std::realloc(p, static_cast<std::size_t>(size)); });
    setSpellFreeFn([](void* p) { std::free(p); });
    setSpellPathFn(installedPath);
    if (openEnglishDic() != 0) {
        state.SkipWithError("the installed English dictionary cannot be opened");
        return;
    }
    double ours = 1e9, theirs = 1e9;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (const std::string& t : typos)
            benchmark::DoNotOptimize(suggestEngWords(t.c_str(), nullptr, nullptr));
        ours = std::min(ours, secondsSince(start));
        // The child's time includes starting hunspell and loading its dictionary, while ours was
        // opened once before the timed rounds.
        ChildSpec spec;
        spec.argv = {"hunspell", "-d", "en_US", "-a"};
        spec.stdinFile = input;
        spec.stdoutFile = output;
        start = std::chrono::steady_clock::now();
        if (!runChild(spec).succeeded()) {
            state.SkipWithError("hunspell with hunspell-en-us is needed");
            break;
        }
        theirs = std::min(theirs, secondsSince(start));
    }
    closeEnglishDic();
    std::remove(input.c_str());
    std::remove(output.c_str());
    state.counters["typos_per_s_ours"] = kTypos / ours;
    state.counters["typos_per_s_hunspell"] = kTypos / theirs;
    // This reduces to theirs / ours, so above 1 we are faster: 0.1 s against 0.5 s is 3000 against
    // 600 typos a second, ratio 5.
    state.counters["ratio"] = (kTypos / ours) / (kTypos / theirs);
}
BENCHMARK(BM_EnglishSuggestionsAgainstHunspell)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
