/*
 * Checks two byte coders for raster rows, one for runs and one for differences from the row
 * before, in two ways. Fixed tables pin the exact output bytes, and seeded random rows are encoded
 * and then rebuilt by the small decoders here. The run coder takes each row alone, while the
 * difference coder keeps a seed row between calls, so its decoder must apply every output in the
 * same order to a buffer that starts as zeros.
 */
#include "render/drivers/raster_coders.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace qel {
namespace {

using Bytes = std::vector<uint8_t>;

// Decoders written from the coding rules alone, to check the coders by round trip.
Bytes unpackBits(const Bytes& in) {
    Bytes out;
    for (std::size_t i = 0; i < in.size();) {
        const int8_t head = static_cast<int8_t>(in[i++]);
        // A head of 0 to 127 precedes head + 1 literal bytes; a negative one repeats the next byte
        // 1 - head times, so 0x81 (-127) gives 128. -128 takes no data.
        if (head >= 0) {
            out.insert(out.end(), in.begin() + static_cast<long>(i), in.begin() + static_cast<long>(i) + head + 1);
            i += static_cast<std::size_t>(head) + 1;
        } else if (head != -128) {
            out.insert(out.end(), static_cast<std::size_t>(1 - head), in[i++]);
        }
    }
    return out;
}

void applyDeltaRow(const Bytes& in, Bytes& seed) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < in.size();) {
        // The top three bits hold the count less one, the low five the unchanged bytes to skip
        // since the last replaced one.
        const int count = (in[i] >> 5) + 1;
        std::size_t offset = in[i++] & 0x1F;
        // An offset of 31 continues in further bytes until one is below 255, so exactly 31 still
        // needs a trailing 0.
        if (offset == 31) {
            uint8_t more;
            do {
                more = in[i++];
                offset += more;
            } while (more == 255);
        }
        pos += offset;
        for (int k = 0; k < count; ++k)
            seed.at(pos++) = in[i++];
    }
}

TEST(PackBitsTest, WritesRunsByTheirBytes) {
    struct Case {
        Bytes in, out;
    };
    // A run stops at 128 bytes: 130 zeros leave a run of two, 129 nines a single literal.
    const Case cases[] = {
        {{}, {}},
        {{7}, {0x00, 7}},
        {{7, 7}, {0xFF, 7}},
        {{1, 2, 3}, {0x02, 1, 2, 3}},
        {{1, 2, 2, 2, 3}, {0x00, 1, 0xFE, 2, 0x00, 3}},
        {Bytes(128, 0xFF), {0x81, 0xFF}},
        {Bytes(130, 0), {0x81, 0, 0xFF, 0}},
        {Bytes(129, 9), {0x81, 9, 0x00, 9}},
    };
    for (const Case& c : cases) {
        Bytes out;
        packBitsEncode(c.in.data(), c.in.size(), out);
        EXPECT_EQ(out, c.out) << c.in.size() << " bytes";
    }
}

TEST(PackBitsTest, RandomRowsRoundTrip) {
    std::mt19937 rng(5);
    for (int round = 0; round < 500; ++round) {
        Bytes row(rng() % 700);
        for (uint8_t& b : row)
            b = static_cast<uint8_t>(rng() % 3 == 0 ? 0 : rng() % 4);
        Bytes out;
        packBitsEncode(row.data(), row.size(), out);
        EXPECT_EQ(unpackBits(out), row);
    }
}

TEST(DeltaRowTest, WritesCommandsByTheirBytes) {
    struct Case {
        Bytes seed, row, out;
    };
    Bytes zeros40(40, 0);
    Bytes far = zeros40;
    far[31] = 5;
    Bytes nine(12, 0);
    for (int i = 1; i <= 9; ++i)
        nine[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
    // Nine changed bytes exceed a command's eight: 0xE1 skips one and replaces eight, then 0x00
    // replaces the ninth.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {}},
        {{0, 0, 0}, {0, 4, 0}, {0x01, 4}},
        {zeros40, far, {0x1F, 0x00, 5}},
        {Bytes(12, 0), nine, {0xE1, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 9}},
        {{1, 2, 3, 4}, {9, 2, 8, 4}, {0x00, 9, 0x01, 8}},
    };
    for (const Case& c : cases) {
        DeltaRowSeed seed;
        seed.reset(c.seed.size());
        Bytes out;
        // Encoding a row makes it the next seed, so a nonzero seed is loaded this way and its
        // output dropped.
        if (c.seed != Bytes(c.seed.size(), 0))
            seed.encode(c.seed.data(), c.seed.size(), out);
        out.clear();
        seed.encode(c.row.data(), c.row.size(), out);
        EXPECT_EQ(out, c.out);
    }
}

TEST(DeltaRowTest, LongOffsetsUseContinuationBytes) {
    Bytes row(700, 0);
    row[31 + 255] = 1; // offset 286: 31, then 255, then 0
    // Index 618 lies 331 past the byte after the first change: 31 + 255 + 45.
    row[31 + 255 + 1 + 31 + 300] = 2;
    DeltaRowSeed seed;
    seed.reset(row.size());
    Bytes out;
    seed.encode(row.data(), row.size(), out);
    EXPECT_EQ(out, (Bytes{0x1F, 255, 0, 1, 0x1F, 255, 45, 2}));
}

TEST(DeltaRowTest, RandomRowSequencesRebuildEveryRowAndWideRowsGrowTheSeed) {
    std::mt19937 rng(11);
    DeltaRowSeed seed;
    seed.reset(64);
    Bytes decoded(5325 / 8 + 1, 0);
    Bytes previous(decoded.size(), 0);
    for (int round = 0; round < 300; ++round) {
        Bytes row = previous;
        // From round 150 rows widen from 64 to 666 bytes; the seed's added bytes must count as
        // zero, as they do in the decoded row.
        const std::size_t n = round < 150 ? 64 : row.size();
        for (int k = static_cast<int>(rng() % 40); k > 0; --k)
            row[rng() % n] = static_cast<uint8_t>(rng());
        Bytes out;
        seed.encode(row.data(), n, out);
        applyDeltaRow(out, decoded);
        ASSERT_TRUE(std::equal(row.begin(), row.begin() + static_cast<long>(n), decoded.begin())) << round;
        previous = row;
    }
    EXPECT_EQ(seed.size(), decoded.size());
}

} // namespace
} // namespace qel
