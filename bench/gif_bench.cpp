// Decoding a 2000 x 2000 GIF picture of 200 colours (written by netpbm's pamtogif from a generated
// picture) into the scratch file the picture drawing reads: the whole file read, LZW-decoded and
// written row by row. When netpbm is installed, giftopnm's decoding of the same file is timed in
// the same run and the ratio is reported (counter "vs_giftopnm": how many times faster we are).
#include "base/child_process.h"
#include "base/fd_io.h"
#include "objects/picture_gif.h"
#include "objects/picture_input.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSide = 2000;

struct BenchDir {
    std::filesystem::path path;
    BenchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qel-gif-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~BenchDir() {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

// A picture of smooth bands and noise, so that the LZW table fills and clears many times.
bool writeSamplePicture(const std::filesystem::path& ppm) {
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n" << kSide << ' ' << kSide << "\n255\n";
    std::vector<char> row(3 * kSide);
    uint32_t noise = 12345;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            noise = noise * 1103515245 + 12345;
            const int k = ((x / 7 + y / 11) % 20) * 10 + static_cast<int>((noise >> 16) % 10);
            row[3 * x] = static_cast<char>(k);
            row[3 * x + 1] = static_cast<char>(255 - k);
            row[3 * x + 2] = static_cast<char>(k * 3);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    return static_cast<bool>(out);
}

double secondsOf(qel::ChildSpec spec) {
    const auto start = std::chrono::steady_clock::now();
    const qel::ChildResult result = qel::runChild(spec);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return result.succeeded() ? took.count() : -1.0;
}

bool decodeOnce(const BenchDir& dir) {
    const std::string scratch = (dir.path / "scratch").string();
    const int in = open((dir.path / "sample.gif").c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    int out = open(scratch.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        close(in);
        return false;
    }
    qel::PicInput input(in, 25600);
    qel::PicturePalette palette{};
    const bool decoded = qel::decodeGifToFile(input, qel::fdRowSink(&out), palette);
    const bool written = close(out) == 0;
    close(in);
    return decoded && written;
}

void BM_DecodeGif(benchmark::State& state) {
    BenchDir dir;
    const std::filesystem::path ppm = dir.path / "sample.ppm";
    qel::ChildSpec make;
    make.argv = {"pamtogif", ppm.string()};
    make.stdoutFile = (dir.path / "sample.gif").string();
    if (dir.path.empty() || !writeSamplePicture(ppm) || !qel::runChild(make).succeeded()) {
        state.SkipWithError("netpbm (pamtogif) is not installed or the sample could not be written");
        return;
    }
    for (auto _ : state) {
        if (!decodeOnce(dir)) {
            state.SkipWithError("the decoding failed");
            return;
        }
    }
    state.counters["pixels/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSide * kSide, benchmark::Counter::kIsRate);
    qel::ChildSpec theirs;
    theirs.argv = {"giftopnm", (dir.path / "sample.gif").string()};
    theirs.stdoutFile = (dir.path / "theirs.ppm").string();
    const double theirSeconds = secondsOf(theirs);
    if (theirSeconds > 0) {
        // Ours once more outside the loop, timed the same way.
        const auto start = std::chrono::steady_clock::now();
        decodeOnce(dir);
        const std::chrono::duration<double> ours = std::chrono::steady_clock::now() - start;
        state.counters["giftopnm_s"] = theirSeconds;
        state.counters["vs_giftopnm"] = theirSeconds / ours.count();
    } else {
        state.SetLabel("giftopnm not installed: no comparison");
    }
}
BENCHMARK(BM_DecodeGif)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
