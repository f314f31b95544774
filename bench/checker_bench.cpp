// The word checker's speed on a generated text of 100,000 words (nouns with particles, predicates
// with endings, some random syllables), one word a line: check_words over the installed
// dictionaries against `hunspell -d ko -l` with hunspell-ko on the same file, both as child
// processes in the same run. Counters: words per second of each and "ratio", ours over hunspell's.
#include "bench/peer_timing.h"
#include "tests/support/private_dir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>

namespace {

using namespace qel;

constexpr int kWords = 100000;

std::string syllable(uint32_t index) {
    const uint32_t cp = 0xAC00 + index % 11172;
    std::string s;
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
    return s;
}

void writeWords(const std::string& path) {
    static const char* const kNouns[] = {"학교", "공부",   "사과", "하늘", "나무",
                                         "학생", "컴퓨터", "문서", "글자", "사람"};
    static const char* const kParticles[] = {"", "가", "를", "는", "에서", "도", "의", "로", "와", "만"};
    static const char* const kStems[] = {"먹", "가", "읽", "쓰", "공부하", "만들", "보", "주", "받", "찾"};
    static const char* const kEndings[] = {"다", "고", "지", "게", "는", "겠다", "던", "지만", "기", "면"};
    std::mt19937 random(20261216);
    std::ofstream out(path);
    for (int i = 0; i < kWords; ++i) {
        const uint32_t r = random();
        if (r % 5 == 0) {
            for (uint32_t n = 2 + r / 5 % 3; n > 0; --n)
                out << syllable(random());
        } else if (r % 5 < 3) {
            out << kNouns[r / 5 % 10] << kParticles[r / 50 % 10];
        } else {
            out << kStems[r / 5 % 10] << kEndings[r / 50 % 10];
        }
        out << '\n';
    }
}

void BM_CheckWordsAgainstHunspell(benchmark::State& state) {
    const test::PrivateDir dir("checker_bench");
    const std::string words = dir.path() + "/words.txt", output = dir.path() + "/out.txt";
    writeWords(words);
    ChildSpec ours;
    ours.argv = {CHECK_WORDS_PATH};
    ours.stdinFile = words;
    ours.stdoutFile = output;
    ours.extraEnv = {std::string("QELDIR=") + QEL_INSTALL_DIR, "QELUSERDIR=" + dir.path()};
    ChildSpec peer = ours;
    peer.argv = {"hunspell", "-d", "ko", "-l"};
    peer.extraEnv = {};
    bench::comparePeers(state, kWords, ours, peer, "hunspell");
    std::remove(words.c_str());
    std::remove(output.c_str());
}
BENCHMARK(BM_CheckWordsAgainstHunspell)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
