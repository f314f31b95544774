// The two row coders the raster printer drivers share: PackBits run-length coding and PCL delta-row
// coding (compression method 3) against a seed row. Each plane of a job keeps its own seed row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qel {

// Appends `n` bytes of `src` PackBits-coded to `out`: a repeat run starts at two equal bytes and is
// written as the byte 1 - count and the byte; a literal run as count - 1 and its bytes; a run holds
// at most 128 bytes.
void packBitsEncode(const uint8_t* src, std::size_t n, std::vector<uint8_t>& out);

// A seed row for delta-row coding, sized once to the job's widest row.
class DeltaRowSeed {
public:
    // Makes the seed `bytes` long and all zero.
    void reset(std::size_t bytes) { seed_.assign(bytes, 0); }
    // Zeroes the seed, keeping its size.
    void clear() { seed_.assign(seed_.size(), 0); }
    std::size_t size() const { return seed_.size(); }

    // Appends the delta-row coding of the first `n` bytes of `row` against the seed to `out` and makes
    // those bytes the seed. A row equal to the seed appends nothing. `n` beyond the seed's size grows
    // the seed (with zeros) first, so no row is ever cut.
    void encode(const uint8_t* row, std::size_t n, std::vector<uint8_t>& out);

private:
    std::vector<uint8_t> seed_;
};

} // namespace qel
