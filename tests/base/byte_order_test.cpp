// The byte-order helpers against glibc's <endian.h> conversions, which know the host's order
// independently of ours.
#include "base/byte_order.h"

#include <gtest/gtest.h>

#include <endian.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace qel;

// The narrower tests cut these down to their low bits: 0x0123456789ABCDEF becomes 0x89ABCDEF for
// 32 bits and 0xCDEF for 16. Values with differing bytes reveal a wrong order, while 0 and the
// all-ones values read the same in both orders.
constexpr uint64_t kValues[] = {0,
                                1,
                                0x80,
                                0xFF,
                                0x0100,
                                0x7FFF,
                                0x8000,
                                0xFFFF,
                                0x12345678,
                                0x80000000u,
                                0xFFFFFFFFu,
                                0x0123456789ABCDEFull,
                                0xFFFFFFFFFFFFFFFFull};

// Reads the bytes in the host's own order. memcpy is used because p need not be aligned for T, and
// a pointer cast would break the aliasing rules.
template <typename T>
T fromBytes(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

TEST(ByteOrder, LoadsAndStoresMatchGlibc) {
    for (uint64_t value : kValues) {
        SCOPED_TRACE(value);
        const auto v16 = static_cast<uint16_t>(value);
        const auto v32 = static_cast<uint32_t>(value);
        uint8_t b[8] = {};

        // Each store is checked through glibc first, and the matching load is then checked on the
        // same bytes, so a store and a load that are wrong in the same way cannot cancel out.
        storeLe16(b, v16);
        EXPECT_EQ(le16toh(fromBytes<uint16_t>(b)), v16);
        EXPECT_EQ(loadLe16(b), v16);
        storeBe16(b, v16);
        EXPECT_EQ(be16toh(fromBytes<uint16_t>(b)), v16);
        EXPECT_EQ(loadBe16(b), v16);

        storeLe32(b, v32);
        EXPECT_EQ(le32toh(fromBytes<uint32_t>(b)), v32);
        EXPECT_EQ(loadLe32(b), v32);
        storeBe32(b, v32);
        EXPECT_EQ(be32toh(fromBytes<uint32_t>(b)), v32);
        EXPECT_EQ(loadBe32(b), v32);

        storeBe64(b, value);
        EXPECT_EQ(be64toh(fromBytes<uint64_t>(b)), value);
        EXPECT_EQ(loadBe64(b), value);
        // Here glibc produces the little-endian bytes, and loadLe64 is tested on them by itself.
        const uint64_t little = htole64(value);
        std::memcpy(b, &little, sizeof little);
        EXPECT_EQ(loadLe64(b), value);
    }
}

TEST(ByteOrder, AppendsMatchStoresInBothContainerKinds) {
    for (uint64_t value : kValues) {
        SCOPED_TRACE(value);
        const auto v32 = static_cast<uint32_t>(value);
        // Both containers start with one byte, which shows that appending keeps what is there. It
        // also puts the values at the odd offsets 1 and 3, and the size at 1 + 2 + 4 = 7.
        std::string text = "x";
        std::vector<uint8_t> bytes{7};
        appendLe16(text, static_cast<uint16_t>(value));
        appendLe32(text, v32);
        appendBe16(bytes, static_cast<uint16_t>(value));
        appendBe32(bytes, v32);
        // The sizes are asserted because the reads below would otherwise run past the end.
        ASSERT_EQ(text.size(), 7u);
        ASSERT_EQ(bytes.size(), 7u);
        const auto* t = reinterpret_cast<const uint8_t*>(text.data());
        EXPECT_EQ(t[0], 'x');
        EXPECT_EQ(loadLe16(t + 1), static_cast<uint16_t>(value));
        EXPECT_EQ(loadLe32(t + 3), v32);
        EXPECT_EQ(bytes[0], 7);
        EXPECT_EQ(loadBe16(&bytes[1]), static_cast<uint16_t>(value));
        EXPECT_EQ(loadBe32(&bytes[3]), v32);
    }
}

} // namespace
