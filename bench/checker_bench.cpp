// The word checker's speed once loaded, on real Korean text: the Hangul words of Debian's Korean
// FAQ (debian-faq-ko), repeated to 100,000 and to 200,000 words, one word a line, checked by
// check_words over the installed dictionaries and by `hunspell -d ko -l` with hunspell-ko, both as
// child processes in the same run. Each program's processor time for the longer file less its time
// for the shorter one is the time of 100,000 words with the loading cancelled out. Counters: words per
// second of each and "ratio", ours over hunspell's.
#include "base/child_process.h"
#include "base/unicode_map.h"
#include "tests/support/private_dir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace qel;

constexpr int kWords = 100000;
constexpr int kRounds = 7;
constexpr const char* kKoreanText = "/usr/share/doc/debian/FAQ/debian-faq.ko.txt.gz";

bool isHangulSyllable(char32_t c) {
    return c >= 0xAC00 && c <= 0xD7A3;
}

// The words of the text made only of Hangul syllables, once the marks around them are taken off
// (a word joined to Latin letters or digits, as "데비안(Debian)은", is left out).
std::vector<std::string> hangulWords(const std::string& text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\t' || text[i] == '\r'))
            ++i;
        const std::size_t begin = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\n' && text[i] != '\t' && text[i] != '\r')
            ++i;
        std::vector<char32_t> letters;
        for (std::size_t k = begin; k < i;)
            letters.push_back(decodeUtf8(text, k));
        const auto first = std::find_if(letters.begin(), letters.end(), isHangulSyllable);
        const auto last = std::find_if(letters.rbegin(), letters.rend(), isHangulSyllable).base();
        if (first >= last || !std::all_of(first, last, isHangulSyllable))
            continue;
        std::string word;
        for (auto c = first; c != last; ++c) {
            word += static_cast<char>(0xE0 | (*c >> 12));
            word += static_cast<char>(0x80 | ((*c >> 6) & 0x3F));
            word += static_cast<char>(0x80 | (*c & 0x3F));
        }
        words.push_back(word);
    }
    return words;
}

// The text's words repeated to `count`, one a line.
bool writeWords(const std::vector<std::string>& words, int count, const std::string& path) {
    std::ofstream out(path);
    for (int i = 0; i < count; ++i)
        out << words[static_cast<std::size_t>(i) % words.size()] << '\n';
    return static_cast<bool>(out.flush());
}

double childCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The processor time (user and system) of one run of the program on a file, in seconds: less
// swayed than the wall clock by the other work of a busy machine. Negative when the run fails.
double cpuSeconds(ChildSpec spec, const std::string& input) {
    spec.stdinFile = input;
    const double before = childCpuSeconds();
    return runChild(spec).succeeded() ? childCpuSeconds() - before : -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_CheckWordsAgainstHunspell(benchmark::State& state) {
    const test::PrivateDir dir("checker_bench");
    ChildSpec unzip;
    unzip.argv = {"gzip", "-dc", kKoreanText};
    unzip.stdoutFile = dir.file("text.txt");
    if (!runChild(unzip).succeeded()) {
        state.SkipWithError("the Korean FAQ of debian-faq-ko is needed");
        return;
    }
    const std::vector<uint8_t> bytes = test::readBytes(unzip.stdoutFile);
    const std::vector<std::string> words = hangulWords(std::string(bytes.begin(), bytes.end()));
    const std::string once = dir.file("words1.txt"), twice = dir.file("words2.txt"), output = dir.file("out.txt");
    if (words.empty() || !writeWords(words, kWords, once) || !writeWords(words, 2 * kWords, twice)) {
        state.SkipWithError("the words of the text cannot be written");
        return;
    }
    ChildSpec ours;
    ours.argv = {CHECK_WORDS_PATH};
    ours.stdoutFile = output;
    ours.extraEnv = {std::string("QELDIR=") + QEL_INSTALL_DIR, "QELUSERDIR=" + dir.path()};
    ChildSpec peer;
    peer.argv = {"hunspell", "-d", "ko", "-l"};
    peer.stdoutFile = output;
    // Each round times both programs on both lengths one right after the other, so that the
    // differences of a round see the same machine; the median round of each program counts.
    std::vector<double> oursSeconds, peerSeconds;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            for (const ChildSpec* spec : {&ours, &peer}) {
                const double shorter = cpuSeconds(*spec, once), longer = cpuSeconds(*spec, twice);
                if (shorter < 0 || longer < 0) {
                    state.SkipWithError((spec->argv.front() + " failed").c_str());
                    return;
                }
                (spec == &ours ? oursSeconds : peerSeconds).push_back(std::max(longer - shorter, 1e-6));
            }
        }
    }
    state.counters["text_words"] = static_cast<double>(words.size());
    state.counters["words_per_s_ours"] = kWords / median(oursSeconds);
    state.counters["words_per_s_hunspell"] = kWords / median(peerSeconds);
    state.counters["ratio"] = median(peerSeconds) / median(oursSeconds);
}
BENCHMARK(BM_CheckWordsAgainstHunspell)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
