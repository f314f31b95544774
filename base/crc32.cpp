#include "base/crc32.h"
#include "base/byte_order.h"

#include <array>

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

} // namespace

uint32_t updateCrc32At(uint32_t& reg, const void* bytes, std::size_t n) {
    if (!bytes) {
        reg = kCrc32Start;
        return 0;
    }
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint32_t c = reg;
    const auto& t = kCrcTables;
    for (; n >= 8; n -= 8, p += 8) {
        uint32_t lo = c ^ loadLe32(p);
        uint32_t hi = loadLe32(p + 4);
        c = t[7][lo & 0xFF] ^ t[6][lo >> 8 & 0xFF] ^ t[5][lo >> 16 & 0xFF] ^ t[4][lo >> 24] ^ t[3][hi & 0xFF] ^
            t[2][hi >> 8 & 0xFF] ^ t[1][hi >> 16 & 0xFF] ^ t[0][hi >> 24];
    }
    for (; n; --n)
        c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
    reg = c;
    return c ^ 0xFFFFFFFFu;
}

} // namespace qel
