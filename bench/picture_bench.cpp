// Decoding and dithering a 3000 x 3000 picture into a one-bit page at 300 dpi: an LZW TIFF and a
// 24-bit BMP, both written by netpbm from one generated image, against netpbm's own decoding and
// dithering of the same files (tifftopnm or bmptopnm piped into pamditherbw) timed in the same
// run; counter "vs_netpbm" says how many times faster ours is. And a page of 75 frames of one
// picture file against one frame of it drawn alone in the same run.
#include "base/child_process.h"
#include "bench/bench_document.h"
#include "objects/frame_obj.h"
#include "objects/object_services.h"
#include "objects/picture_formats.h"
#include "objects/picture_obj.h"
#include "objects/picture_raster.h"
#include "objects/picture_tiff.h"
#include "tests/support/private_dir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace {

using namespace qel;

constexpr int kSide = 3000;

struct Samples {
    std::string dir;
    std::string tiff, bmp;
    bool ok = false;
    Samples() {
        dir = test::makePrivateDir("picture-bench");
        const std::string ppm = dir + "/page.ppm";
        {
            std::ofstream out(ppm, std::ios::binary);
            out << "P6\n" << kSide << " " << kSide << "\n255\n";
            std::vector<char> row(std::size_t(kSide) * 3);
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    // Smooth shading with some detail: gradients, rings and a checker of text size.
                    row[std::size_t(3 * x)] = static_cast<char>(x * 255 / kSide);
                    row[std::size_t(3 * x + 1)] = static_cast<char>((x * x + y * y) / 997 & 255);
                    row[std::size_t(3 * x + 2)] = static_cast<char>(((x / 24 + y / 24) & 1) ? 230 : y * 255 / kSide);
                }
                out.write(row.data(), static_cast<std::streamsize>(row.size()));
            }
        }
        tiff = dir + "/page.tif";
        bmp = dir + "/page.bmp";
        ChildSpec toTiff{{"pnmtotiff", "-lzw", "-rowsperstrip", "64"}, ppm, tiff};
        ChildSpec toBmp{{"ppmtobmp", "-windows", "-bpp=24"}, ppm, bmp};
        ok = runChild(toTiff).succeeded() && runChild(toBmp).succeeded();
        unlink(ppm.c_str());
    }
    ~Samples() { test::removePrivateDir(dir); }
};

Samples& samples() {
    static Samples s;
    return s;
}

// Identifies, decodes and dithers the whole picture to 3000 one-bit rows; the ink count.
long decodeAndDither(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    PicInput input(fd, 25600);
    PictureState state;
    long ink = 0;
    if (identifyRasterPicture(input, path, state) != 0 && checkPictureState(state, input.size())) {
        std::vector<uint8_t> scratch;
        PicInput scratchInput{std::span<const uint8_t>()};
        PicInput* rows = &input;
        if (state.method == kDecodeLzwFile) {
            scratch.reserve(state.rowBytes * std::size_t(state.height));
            decodeLzwToFile(input, state, [&](const uint8_t* p, std::size_t n) {
                scratch.insert(scratch.end(), p, p + n);
                return true;
            });
            scratchInput = PicInput(scratch);
            rows = &scratchInput;
        }
        PictureRowDecoder decoder(*rows, state);
        RowConverter converter(state, kSide, 1, 8);
        std::vector<uint8_t> source(state.rowBytes + 8), out(converter.rowLength());
        for (int y = 0; y < kSide; ++y) {
            decoder.nextRow(source.data());
            converter.convert(source.data(), y, out.data());
            ink += out[0];
        }
    }
    close(fd);
    return ink;
}

double netpbmSeconds(const std::string& decoder, const std::string& path) {
    ChildSpec spec;
    spec.argv = shellArgv(decoder + " '" + path + "' 2>/dev/null | pamditherbw -fs > /dev/null");
    const auto start = std::chrono::steady_clock::now();
    ChildResult result = runChild(spec);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return result.succeeded() ? took.count() : -1.0;
}

void BM_DecodeAndDither(benchmark::State& state) {
    Samples& s = samples();
    if (!s.ok) {
        state.SkipWithError("netpbm is not installed");
        return;
    }
    const bool tiff = state.range(0) == 0;
    const std::string& path = tiff ? s.tiff : s.bmp;
    long ink = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ink = decodeAndDither(path));
    state.SetLabel(tiff ? "3000 x 3000 LZW TIFF" : "3000 x 3000 24-bit BMP");
    const auto start = std::chrono::steady_clock::now();
    decodeAndDither(path);
    const std::chrono::duration<double> ours = std::chrono::steady_clock::now() - start;
    const double theirs = netpbmSeconds(tiff ? "tifftopnm" : "bmptopnm", path);
    if (theirs > 0) {
        state.counters["netpbm_s"] = theirs;
        state.counters["vs_netpbm"] = theirs / ours.count();
    }
}
BENCHMARK(BM_DecodeAndDither)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// 75 frames showing the 24-bit BMP at one size, drawn on the screen one after another, against one
// frame of it drawn alone, each from empty render caches. Counters "frames_vs_one_min" and
// "frames_vs_one_median": the 75 frames' time over the one frame's, over the iterations.
void BM_FramesOfOnePicture(benchmark::State& state) {
    Samples& s = samples();
    if (!s.ok) {
        state.SkipWithError("netpbm is not installed");
        return;
    }
    bench::InstalledFontScreen screen("picture-frames-bench", 640, 480);
    constexpr int kFrames = 75;
    std::vector<PictureObj> frames(kFrames);
    for (PictureObj& frame : frames) {
        frame.ownerCode = kCodePicture;
        frame.hScale = frame.vScale = 0; // the box sets the size
    }
    const PictureArea area{0, 0, 1200, 900, 0, 0};
    const auto secondsToDraw = [&](int count) {
        for (PictureObj& frame : frames)
            freePicCache(&frame);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            int w = 0, h = 0;
            renderPicture(&frames[static_cast<std::size_t>(i)], s.bmp, &w, &h, false, &area);
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> ratios;
    for (auto _ : state) {
        const double one = secondsToDraw(1);
        ratios.push_back(secondsToDraw(kFrames) / one);
    }
    for (PictureObj& frame : frames)
        freePicCache(&frame);
    std::sort(ratios.begin(), ratios.end());
    state.counters["frames_vs_one_min"] = ratios.front();
    state.counters["frames_vs_one_median"] = ratios[ratios.size() / 2];
    state.SetLabel("75 frames of one 3000 x 3000 BMP");
}
BENCHMARK(BM_FramesOfOnePicture)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
