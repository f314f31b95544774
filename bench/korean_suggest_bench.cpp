// The speed of the Korean suggestions: misspelt words made from common words by one changed letter
// or a final moved over a syllable boundary, one a line, through `check_words --suggest` over the
// installed dictionaries and through `hunspell -d ko -a` with hunspell-ko on the same file, both
// as child processes in the same run. Counters: words per second of each and "ratio", ours over
// hunspell's (hunspell takes a good part of a second a word: keep the list short).
#include "bench/peer_timing.h"
#include "tests/support/private_dir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>

namespace {

using namespace qel;

constexpr int kWords = 40;

void appendUtf8(std::string& s, char32_t cp) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
}

// A word with one syllable's vowel moved to a neighbouring vowel, or its final to the next syllable.
std::string misspelt(const std::u32string& word, std::mt19937& random) {
    std::u32string typo = word;
    const std::size_t at = random() % typo.size();
    const char32_t s = typo[at] - 0xAC00;
    const char32_t initial = s / 588, vowel = s / 28 % 21, final = s % 28;
    if (final != 0 && at + 1 < typo.size() && (typo[at + 1] - 0xAC00) / 588 == 11) {
        // ㅇ after a final: the final written into the next syllable (받침 ㄱ becomes initial ㄱ).
        static constexpr int kInitialOfFinal[28] = {-1, 0,  1, -1, 2,  -1, -1, 3,  5,  -1, -1, -1, -1, -1,
                                                    -1, -1, 6, 7,  -1, 9,  10, 11, 12, 14, 15, 16, 17, 18};
        if (kInitialOfFinal[final] >= 0) {
            typo[at] -= final;
            typo[at + 1] = 0xAC00 + static_cast<char32_t>(kInitialOfFinal[final]) * 588 + (typo[at + 1] - 0xAC00) % 588;
        }
    } else {
        typo[at] = 0xAC00 + initial * 588 + (vowel + 1 + random() % 2) % 21 * 28 + final;
    }
    std::string out;
    for (char32_t c : typo)
        appendUtf8(out, c);
    return out;
}

void writeWords(const std::string& path) {
    static const char32_t* const kWordsTyped[] = {U"학교에서", U"먹어요", U"공부했다", U"사람이",   U"읽었다",
                                                  U"하늘은",   U"나무가", U"만들어서", U"찾아보다", U"컴퓨터를"};
    std::mt19937 random(20261216);
    std::ofstream out(path);
    for (int i = 0; i < kWords; ++i)
        out << misspelt(kWordsTyped[static_cast<std::size_t>(i) % std::size(kWordsTyped)], random) << '\n';
}

void BM_KoreanSuggestionsAgainstHunspell(benchmark::State& state) {
    const test::PrivateDir dir("korean_suggest_bench");
    const std::string words = dir.path() + "/words.txt", output = dir.path() + "/out.txt";
    writeWords(words);
    ChildSpec ours;
    ours.argv = {CHECK_WORDS_PATH, "--suggest"};
    ours.stdinFile = words;
    ours.stdoutFile = output;
    ours.extraEnv = {std::string("QELDIR=") + QEL_INSTALL_DIR, "QELUSERDIR=" + dir.path()};
    ChildSpec peer = ours;
    peer.argv = {"hunspell", "-d", "ko", "-a"};
    peer.extraEnv = {};
    bench::comparePeers(state, kWords, ours, peer, "hunspell");
    std::remove(words.c_str());
    std::remove(output.c_str());
}
BENCHMARK(BM_KoreanSuggestionsAgainstHunspell)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
