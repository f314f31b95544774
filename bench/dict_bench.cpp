// Page decoding of the compressed dictionaries: the reader walks every page of a dictionary made
// by our writer through its text window (our inflater, the trailer check and the copy into the
// window), and zlib's raw inflate with its crc32 decodes the same stored pages in the same run.
// Reports MB/s of decoded page bytes and "vs_zlib", our speed over zlib's.
#include "base/byte_order.h"
#include "devtools/dict_file_writer.h"
#include "lang/dict/dictionary.h"
#include "tests/support/private_dir.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <fstream>

namespace {

using namespace qel;

// A Latin dictionary of 3000 entries with texts of mixed words, about 150 pages.
std::vector<uint8_t> makeDictionary() {
    std::vector<DictSourceEntry> entries;
    uint32_t state = 99;
    for (int n = 0; n < 3000; ++n) {
        DictSourceEntry e;
        for (int k = n; k > 0 || e.headword.empty(); k /= 26)
            e.headword.push_back(static_cast<TextCode>('a' + k % 26));
        for (int k = 0; k < 200; ++k) {
            state = state * 1103515245u + 12345u;
            e.text.push_back(static_cast<TextCode>(k % 6 == 0 ? ' ' : 'a' + (state >> 16) % 20));
        }
        entries.push_back(std::move(e));
    }
    std::string error;
    return buildDictFile(DictMode::Latin, std::move(entries), error);
}

// Decodes every page through the reader's window; the decoded bytes.
std::size_t walkOurs(Dictionary& dict) {
    dict.index().loadBlock(0);
    int leaf = 1;
    while (dict.index().block()[static_cast<std::size_t>(leaf)].unit & 1)
        ++leaf;
    dict.entryText(leaf);
    std::size_t pages = 2;
    while (dict.nextPage())
        ++pages;
    return pages * kDictPageBytes;
}

std::size_t walkZlib(const std::vector<uint8_t>& file, std::vector<uint8_t>& out) {
    const uint32_t table = loadLe32(&file[30]) ^ kDictMask32;
    const uint32_t pages = (loadLe16(&file[34]) ^ kDictMask16) + 1u;
    std::size_t total = 0;
    for (uint32_t k = 0; k < pages; ++k) {
        const uint32_t start = loadLe32(&file[table + 4 * k]) ^ kDictMask32;
        const uint32_t end = loadLe32(&file[table + 4 * k + 4]) ^ kDictMask32;
        std::vector<uint8_t> stored(file.begin() + start, file.begin() + end);
        for (std::size_t i = kDictPageMaskAt; i < kDictPageMaskAt + 4; ++i)
            stored[i] ^= static_cast<uint8_t>(kDictMask32 >> (8 * (i - kDictPageMaskAt)));
        z_stream z{};
        inflateInit2(&z, -15);
        z.next_in = stored.data();
        z.avail_in = static_cast<uInt>(stored.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        inflate(&z, Z_FINISH);
        const std::size_t produced = out.size() - z.avail_out;
        benchmark::DoNotOptimize(crc32(0, out.data(), static_cast<uInt>(produced)));
        inflateEnd(&z);
        total += produced;
    }
    return total;
}

void BM_DictPages(benchmark::State& state) {
    const std::string dir = qel::test::makePrivateDir("dict-bench");
    const std::vector<uint8_t> file = makeDictionary();
    std::ofstream(dir + "/bench.dic", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    Dictionary dict;
    if (!dict.open(255, dir + "/bench.dic")) {
        state.SkipWithError("cannot open the dictionary");
        return;
    }
    std::vector<uint8_t> out(kDictPageBytes);
    std::size_t bytes = 0;
    std::chrono::duration<double> ours{}, theirs{};
    for (auto _ : state) {
        dict.close();
        dict.open(255, dir + "/bench.dic");
        auto start = std::chrono::steady_clock::now();
        bytes += walkOurs(dict);
        ours += std::chrono::steady_clock::now() - start;
        start = std::chrono::steady_clock::now();
        walkZlib(file, out);
        theirs += std::chrono::steady_clock::now() - start;
    }
    state.counters["MB/s"] = static_cast<double>(bytes) / 1e6 / ours.count();
    state.counters["vs_zlib"] = theirs.count() / ours.count();
    dict.close();
    qel::test::removePrivateDir(dir);
}
BENCHMARK(BM_DictPages)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
