#include "storage/huffman_encoder.h"

#include "storage/deflate_format.h"

#include <algorithm>
#include <array>

namespace qel::deflate {

namespace {

// The largest alphabet a compressed block codes.
constexpr unsigned kMaxSymbols = kFixedLitLenSymbols;

// Counts how many codes of each length a Huffman tree over the sorted frequencies has, using the
// two-queue construction: leaves in frequency order, merged nodes in creation order, both sorted.
void countTreeDepths(std::span<const uint32_t> sortedFreqs, std::array<unsigned, 2 * kMaxSymbols>& lengthCounts) {
    const unsigned leaves = static_cast<unsigned>(sortedFreqs.size());
    std::array<uint64_t, 2 * kMaxSymbols> weight{};
    std::array<unsigned, 2 * kMaxSymbols> parent{};
    for (unsigned i = 0; i < leaves; ++i)
        weight[i] = sortedFreqs[i];
    unsigned nextLeaf = 0;
    unsigned nextMerged = leaves;
    auto takeSmallest = [&](unsigned created) {
        if (nextLeaf < leaves && (nextMerged >= created || weight[nextLeaf] <= weight[nextMerged]))
            return nextLeaf++;
        return nextMerged++;
    };
    unsigned created = leaves;
    for (; created < 2 * leaves - 1; ++created) {
        unsigned a = takeSmallest(created);
        unsigned b = takeSmallest(created);
        weight[created] = weight[a] + weight[b];
        parent[a] = parent[b] = created;
    }
    // Merged nodes are created after their children, so walking back from the root sets every
    // depth from a parent that already has one.
    std::array<unsigned, 2 * kMaxSymbols> depth{};
    unsigned root = created - 1;
    depth[root] = 0;
    for (unsigned node = root; node-- > 0;)
        depth[node] = depth[parent[node]] + 1;
    for (unsigned i = 0; i < leaves; ++i)
        ++lengthCounts[depth[i]];
}

// Moves codes longer than maxBits to maxBits, then restores the Kraft sum: each step takes one code
// off the longest length and splits a shorter leaf into two one bit longer, which lowers the sum by
// one unit of the longest length.
void limitLengthCounts(std::array<unsigned, 2 * kMaxSymbols>& counts, unsigned maxBits) {
    for (unsigned len = maxBits + 1; len < counts.size(); ++len) {
        counts[maxBits] += counts[len];
        counts[len] = 0;
    }
    uint64_t kraft = 0;
    for (unsigned len = 1; len <= maxBits; ++len)
        kraft += uint64_t(counts[len]) << (maxBits - len);
    while (kraft > (uint64_t(1) << maxBits)) {
        --counts[maxBits];
        for (unsigned len = maxBits - 1; len > 0; --len) {
            if (counts[len]) {
                --counts[len];
                counts[len + 1] += 2;
                break;
            }
        }
        --kraft;
    }
}

} // namespace

void buildCodeLengths(std::span<const uint32_t> freqs, unsigned maxBits, std::span<uint8_t> lengths) {
    std::fill(lengths.begin(), lengths.end(), uint8_t{0});
    std::array<uint16_t, kMaxSymbols> used{};
    unsigned usedCount = 0;
    for (unsigned s = 0; s < freqs.size(); ++s)
        if (freqs[s])
            used[usedCount++] = static_cast<uint16_t>(s);
    if (usedCount < 2) {
        unsigned first = usedCount ? used[0] : 0;
        unsigned second = first == 0 ? 1 : 0;
        lengths[first] = 1;
        lengths[second] = 1;
        return;
    }
    std::stable_sort(used.begin(), used.begin() + usedCount,
                     [&](uint16_t a, uint16_t b) { return freqs[a] < freqs[b]; });
    std::array<uint32_t, kMaxSymbols> sortedFreqs{};
    for (unsigned i = 0; i < usedCount; ++i)
        sortedFreqs[i] = freqs[used[i]];
    std::array<unsigned, 2 * kMaxSymbols> counts{};
    countTreeDepths(std::span<const uint32_t>(sortedFreqs.data(), usedCount), counts);
    limitLengthCounts(counts, maxBits);
    // The rarest symbols take the longest codes.
    unsigned next = 0;
    for (unsigned len = maxBits; len > 0; --len)
        for (unsigned k = 0; k < counts[len]; ++k)
            lengths[used[next++]] = static_cast<uint8_t>(len);
}

void buildCanonicalCodes(std::span<const uint8_t> lengths, std::span<uint16_t> codes) {
    std::array<unsigned, kMaxCodeBits + 1> countOfLength{};
    for (uint8_t len : lengths)
        ++countOfLength[len];
    countOfLength[0] = 0;
    std::array<unsigned, kMaxCodeBits + 2> nextCode{};
    for (unsigned len = 1; len <= kMaxCodeBits; ++len)
        nextCode[len + 1] = (nextCode[len] + countOfLength[len]) << 1;
    for (unsigned s = 0; s < lengths.size(); ++s) {
        unsigned len = lengths[s];
        if (!len) {
            codes[s] = 0;
            continue;
        }
        unsigned code = nextCode[len]++;
        unsigned reversed = 0;
        for (unsigned b = 0; b < len; ++b)
            reversed |= ((code >> b) & 1) << (len - 1 - b);
        codes[s] = static_cast<uint16_t>(reversed);
    }
}

} // namespace qel::deflate
