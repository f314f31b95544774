// Building the Huffman codes of a compressed block: code lengths limited to a maximum from symbol
// frequencies, and the canonical codes of RFC 1951 for given lengths, bit-reversed for output.
#pragma once

#include <cstdint>
#include <span>

namespace qel::deflate {

// Fills lengths[s] for every symbol s of freqs (same size). Unused symbols get length 0. When fewer
// than two symbols are used, one or two symbols get length 1 so that the code stays complete:
// every decoder accepts a complete code, not every one accepts a lone code.
void buildCodeLengths(std::span<const uint32_t> freqs, unsigned maxBits, std::span<uint8_t> lengths);

// Fills codes[s] with the canonical code of each symbol of nonzero length, its bits reversed so that
// it can be sent least significant bit first.
void buildCanonicalCodes(std::span<const uint8_t> lengths, std::span<uint16_t> codes);

} // namespace qel::deflate
