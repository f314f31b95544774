#include "base/crc32.h"
#include "base/byte_order.h"

#include <array>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QEL_CRC32_CARRYLESS 1
#include <immintrin.h>
#endif

namespace qel {

namespace {

// Eight tables, so the loop can take eight bytes per step; table 0 is the usual byte-at-a-time table
// and each further table advances its entry by one more zero byte.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CrcTables makeCrcTables() {
    CrcTables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (int k = 1; k < 8; ++k)
        for (uint32_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

constexpr CrcTables kCrcTables = makeCrcTables();

uint32_t crcByTables(uint32_t c, const uint8_t* p, std::size_t n) {
    const auto& t = kCrcTables;
    for (; n >= 8; n -= 8, p += 8) {
        uint32_t lo = c ^ loadLe32(p);
        uint32_t hi = loadLe32(p + 4);
        c = t[7][lo & 0xFF] ^ t[6][lo >> 8 & 0xFF] ^ t[5][lo >> 16 & 0xFF] ^ t[4][lo >> 24] ^ t[3][hi & 0xFF] ^
            t[2][hi >> 8 & 0xFF] ^ t[1][hi >> 16 & 0xFF] ^ t[0][hi >> 24];
    }
    for (; n; --n)
        c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
    return c;
}

#ifdef QEL_CRC32_CARRYLESS

// Folding with the carry-less multiply. The data is taken in 16-byte lanes; a lane read least
// significant bit first holds the polynomial x^64 L(x) + H(x), L from its first eight bytes and H
// from the last eight, each with its first bit as the highest power. Moving a lane n bits further
// into the message multiplies it by x^n, and only the remainder modulo the CRC polynomial P
// matters, so the lane is replaced by L * (x^(64+n) mod P) + H * (x^n mod P): a value of at most
// 96 bits that is added into the lane n bits on. Four lanes side by side fold 512 bits at a time;
// the last lane and the bytes after it go through the tables.

// x^n mod P, bit k holding the coefficient of x^k.
constexpr uint32_t xPowerModP(unsigned n) {
    uint32_t r = 1;
    for (unsigned k = 0; k < n; ++k)
        r = (r << 1) ^ ((r & 0x80000000u) ? 0x04C11DB7u : 0);
    return r;
}

// The multiplier for x^n mod P in the reflected order of the lanes. The product of two reflected
// 64-bit values comes out one bit short of the lane's order, so the constant carries x^(n-1) and
// the missing factor x comes from that shift; the coefficient of x^k sits in bit 63 - k.
constexpr uint64_t foldMultiplier(unsigned n) {
    const uint32_t r = xPowerModP(n - 1);
    uint64_t placed = 0;
    for (unsigned k = 0; k < 32; ++k)
        placed |= uint64_t((r >> k) & 1) << (63 - k);
    return placed;
}

constexpr uint64_t kFold512Low = foldMultiplier(64 + 512);
constexpr uint64_t kFold512High = foldMultiplier(512);
constexpr uint64_t kFold128Low = foldMultiplier(64 + 128);
constexpr uint64_t kFold128High = foldMultiplier(128);

__attribute__((target("pclmul"))) inline __m128i foldLane(__m128i lane, __m128i multipliers, __m128i next) {
    const __m128i low = _mm_clmulepi64_si128(lane, multipliers, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, multipliers, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// At least 64 bytes.
__attribute__((target("pclmul"))) uint32_t crcByFolding(uint32_t c, const uint8_t* p, std::size_t n) {
    auto load = [](const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    // The register enters as the first four bytes of the message, added to them.
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(c)));
    __m128i x1 = load(p + 16);
    __m128i x2 = load(p + 32);
    __m128i x3 = load(p + 48);
    p += 64;
    n -= 64;
    const __m128i by512 = _mm_set_epi64x(static_cast<long long>(kFold512High), static_cast<long long>(kFold512Low));
    for (; n >= 64; n -= 64, p += 64) {
        x0 = foldLane(x0, by512, load(p));
        x1 = foldLane(x1, by512, load(p + 16));
        x2 = foldLane(x2, by512, load(p + 32));
        x3 = foldLane(x3, by512, load(p + 48));
    }
    const __m128i by128 = _mm_set_epi64x(static_cast<long long>(kFold128High), static_cast<long long>(kFold128Low));
    x1 = foldLane(x0, by128, x1);
    x2 = foldLane(x1, by128, x2);
    x3 = foldLane(x2, by128, x3);
    for (; n >= 16; n -= 16, p += 16)
        x3 = foldLane(x3, by128, load(p));
    alignas(16) uint8_t last[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(last), x3);
    return crcByTables(crcByTables(0, last, 16), p, n);
}

bool cpuHasCarrylessMultiply() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("pclmul") != 0;
    }();
    return has;
}

#endif

} // namespace

uint32_t updateCrc32At(uint32_t& reg, const void* bytes, std::size_t n) {
    if (!bytes) {
        reg = kCrc32Start;
        return 0;
    }
    const auto* p = static_cast<const uint8_t*>(bytes);
#ifdef QEL_CRC32_CARRYLESS
    if (n >= 64 && cpuHasCarrylessMultiply())
        reg = crcByFolding(reg, p, n);
    else
        reg = crcByTables(reg, p, n);
#else
    reg = crcByTables(reg, p, n);
#endif
    return reg ^ 0xFFFFFFFFu;
}

uint32_t updateCrc32ByTables(uint32_t& reg, const void* bytes, std::size_t n) {
    reg = crcByTables(reg, static_cast<const uint8_t*>(bytes), n);
    return reg ^ 0xFFFFFFFFu;
}

} // namespace qel
