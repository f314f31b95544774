// Our deflate codec against zlib on the same inputs: compression against zlib level 3 with a 4 KB
// window (raw, windowBits -12), decompression against zlib's raw inflate. Reports MB/s of
// uncompressed bytes and the compressed size of each. The inputs cover the decoder's paths: real
// text (a mix), repetitive bytes (long matches), random syllables (nearly all literals) and random
// bytes (stored blocks).
#include "storage/codec.h"
#include "tests/support/codec_samples.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

namespace {

using qel::test::Bytes;

// The values double as the benchmark argument. The registrations run DenseRange(kKoreanText,
// kRandom), here 0 to 3, so a new kind belongs between those two ends and needs its own case in
// both input and inputName.
enum InputKind { kKoreanText, kRepetitive, kRandomSyllables, kRandom };

// The first call builds all four inputs, whichever kind is asked for, and later calls return the
// same objects. The benchmarks call this before their timing loop, so the generation is not
// measured.
const Bytes& input(int kind) {
    static const Bytes text = qel::test::makeJohabText(1 << 20);
    static const Bytes repetitive = qel::test::makeRepetitiveBytes(1 << 20);
    static const Bytes syllables = qel::test::makeRandomSyllables(1 << 20);
    static const Bytes random = qel::test::makeRandomBytes(1 << 20);
    switch (kind) {
    case kKoreanText:
        return text;
    case kRepetitive:
        return repetitive;
    case kRandomSyllables:
        return syllables;
    default:
        return random;
    }
}

const char* inputName(int kind) {
    switch (kind) {
    case kKoreanText:
        return "korean_johab_1MB";
    case kRepetitive:
        return "repetitive_1MB";
    case kRandomSyllables:
        return "random_syllables_1MB";
    default:
        return "random_1MB";
    }
}

// No handle passes between the codec calls: the stream in progress is the codec's own state, so
// start, data and finish must run in this order. An input of 1,048,576 bytes goes in as 42 pieces
// of 24576 and a last one of 16384.
Bytes compressOurs(const Bytes& data) {
    Bytes out;
    // Incompressible input can come out slightly larger than it went in, hence the spare 1024.
    out.reserve(data.size() + 1024);
    // The sink returns the number of bytes it took. It holds out by reference, so the stream has
    // to be finished before out is returned.
    qel::startDeflate([&out](const uint8_t* bytes, std::size_t n) -> long {
        out.insert(out.end(), bytes, bytes + n);
        return static_cast<long>(n);
    });
    // The document stream hands the codec 24576 bytes at a time.
    for (std::size_t at = 0; at < data.size(); at += 24576)
        qel::deflateData(data.data() + at, std::min<std::size_t>(24576, data.size() - at));
    // Only after this is out the complete stream, with the 8-byte trailer that the callers
    // subtract from its size.
    qel::finishDeflate();
    return out;
}

Bytes compressZlib(const Bytes& data) {
    z_stream z{};
    // The negative window bits leave out zlib's header and checksum, so the size is that of the
    // deflate data alone; 12 gives 2^12 = 4096 bytes of window.
    deflateInit2(&z, 3, Z_DEFLATED, -12, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the parameters just set, so it is asked for after the init. A buffer
    // this large lets one Z_FINISH call take the whole input.
    Bytes out(deflateBound(&z, data.size()));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Call this after the timing loop, when the iteration count is final. It reads range(0) for the
// label, so it suits only benchmarks registered with an input kind.
void setCounters(benchmark::State& state, std::size_t rawSize, std::size_t compressedSize) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rawSize));
    // kIsRate divides by the measured time. With 100 iterations of 1,048,576 bytes in 2 seconds,
    // the value is 104.9 and the rate 52.4 MB/s.
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * rawSize) / 1e6, benchmark::Counter::kIsRate);
    state.counters["compressed"] = static_cast<double>(compressedSize);
    // Lower is better: 0.25 means the output is a quarter of the input.
    state.counters["ratio"] = static_cast<double>(compressedSize) / static_cast<double>(rawSize);
    state.SetLabel(inputName(static_cast<int>(state.range(0))));
}

void BM_CompressOurs(benchmark::State& state) {
    const Bytes& data = input(static_cast<int>(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state) {
        Bytes out = compressOurs(data);
        size = out.size() - 8; // the trailer is ours alone
        benchmark::DoNotOptimize(out.data());
    }
    setCounters(state, data.size(), size);
}

void BM_CompressZlib(benchmark::State& state) {
    const Bytes& data = input(static_cast<int>(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state) {
        Bytes out = compressZlib(data);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    setCounters(state, data.size(), size);
}

void BM_DecompressOurs(benchmark::State& state) {
    const Bytes& data = input(static_cast<int>(state.range(0)));
    const Bytes stream = compressOurs(data);
    Bytes out(24576);
    for (auto _ : state) {
        std::size_t at = 0;
        // The source hands over at most what is left and returns 0 once the stream is used up:
        // with 10,000 bytes left and requests of 4096 it gives 4096, 4096, 1808, then 0. The
        // position starts again at 0 in each iteration.
        qel::startInflate([&](uint8_t* buffer, std::size_t n) -> long {
            std::size_t take = std::min(n, stream.size() - at);
            std::copy_n(stream.data() + at, take, buffer);
            at += take;
            return static_cast<long>(take);
        });
        // Every piece overwrites the same buffer; the clobber keeps the compiler from dropping
        // those writes as unread.
        while (qel::inflateData(out.data(), out.size()) > 0)
            benchmark::ClobberMemory();
        // The trailer can be judged only after the loop above has drained the output.
        if (qel::finishInflate() != 0)
            state.SkipWithError("trailer check failed");
    }
    setCounters(state, data.size(), stream.size() - 8);
}

// zlib's raw inflate checks nothing; ours also runs the CRC-32 of the trailer check. This variant
// adds zlib's crc32 over the output for a like-for-like comparison.
template <bool WithCrc>
void decompressZlib(benchmark::State& state) {
    const Bytes& data = input(static_cast<int>(state.range(0)));
    const Bytes stream = compressOurs(data);
    Bytes out(24576);
    for (auto _ : state) {
        z_stream z{};
        // Our stream has no zlib header, so the window bits are negative here too. 15 is the
        // largest window, which accepts deflate data made with any smaller one.
        inflateInit2(&z, -15);
        z.next_in = const_cast<Bytef*>(stream.data());
        z.avail_in = static_cast<uInt>(stream.size() - 8);
        int status;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            // Z_OK means there is more to decode into a fresh buffer. The end of the stream and
            // every error both leave the loop, and the check below tells them apart.
            status = inflate(&z, Z_NO_FLUSH);
            // Each piece gets its own CRC from 0 instead of a running one. The value is not
            // compared with anything; only the work over the same bytes counts.
            if (WithCrc)
                benchmark::DoNotOptimize(crc32(0L, out.data(), static_cast<uInt>(out.size() - z.avail_out)));
            benchmark::ClobberMemory();
        } while (status == Z_OK);
        // Reaching the end is not enough: the decoded length must also match the input, which
        // shows that zlib read our stream in full.
        const bool complete = status == Z_STREAM_END && z.total_out == data.size();
        inflateEnd(&z);
        if (!complete)
            state.SkipWithError("zlib failed");
    }
    setCounters(state, data.size(), stream.size() - 8);
}

void BM_DecompressZlib(benchmark::State& state) {
    decompressZlib<false>(state);
}
void BM_DecompressZlibWithCrc(benchmark::State& state) {
    decompressZlib<true>(state);
}

// The CRC-32 alone over the random bytes, ours against zlib's crc32, in the piece size the
// decompressor hands out.
template <bool Zlib>
void crc32Pieces(benchmark::State& state) {
    const Bytes& data = input(kRandom);
    for (auto _ : state) {
        // Both checksums restart in each iteration and carry over from piece to piece, ours
        // through reg in place and zlib's through its return value. They are not compared with
        // each other.
        uint32_t reg = qel::kCrc32Start;
        uLong zlibCrc = 0;
        for (std::size_t at = 0; at < data.size(); at += 24576) {
            const std::size_t n = std::min<std::size_t>(24576, data.size() - at);
            if (Zlib)
                zlibCrc = crc32(zlibCrc, data.data() + at, static_cast<uInt>(n));
            else
                qel::updateCrc32At(reg, data.data() + at, n);
        }
        benchmark::DoNotOptimize(reg);
        benchmark::DoNotOptimize(zlibCrc);
    }
    // Computed here because setCounters needs a range argument, which the CRC benchmarks lack.
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * data.size()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_Crc32Ours(benchmark::State& state) {
    crc32Pieces<false>(state);
}
void BM_Crc32Zlib(benchmark::State& state) {
    crc32Pieces<true>(state);
}

// Both decompressors read the same stream, the one our compressor made.
BENCHMARK(BM_CompressOurs)->DenseRange(kKoreanText, kRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompressZlib)->DenseRange(kKoreanText, kRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecompressOurs)->DenseRange(kKoreanText, kRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecompressZlib)->DenseRange(kKoreanText, kRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecompressZlibWithCrc)->DenseRange(kKoreanText, kRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32Zlib)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
