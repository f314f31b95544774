// The compressor: a 4 KB sliding window with hash chains and the greedy matcher of compression
// level 3 (which passes over positions between searches deep into a run without matches), feeding
// literals and matches to the block writer; keeps the CRC-32 and the length of the uncompressed
// bytes for the trailer.
#pragma once

#include "storage/codec_callbacks.h"
#include "storage/deflate_block_writer.h"

#include <array>
#include <cstdint>

namespace qel::deflate {

class Deflater {
public:
    static constexpr unsigned kWindowSize = 4096;
    static constexpr unsigned kMinLookahead = kMaxMatch + kMinMatch + 1;  // 262
    static constexpr unsigned kMaxDistance = kWindowSize - kMinLookahead; // 3834
    static constexpr unsigned kHashHeads = 1024;
    static constexpr unsigned kHashShift = 4;
    static constexpr unsigned kMaxChain = 32;
    static constexpr unsigned kNiceLength = 32;
    static constexpr unsigned kMaxInsertLength = 6;
    static constexpr unsigned kBytesHashBits = 13;
    static constexpr unsigned kBytesHeads = 1u << kBytesHashBits;
    // Literals in a row after which the input counts as incompressible and positions start being
    // passed over between searches; the gap grows by one every kSkipGrowth further literals, up to
    // kMaxSkip.
    static constexpr unsigned kSkipAfter = 256;
    static constexpr unsigned kSkipGrowth = 32;
    static constexpr unsigned kMaxSkip = 32;

    explicit Deflater(CodecWriteFn write) : m_writer(std::move(write)) {}

    // Compresses the next n bytes; may be called any number of times.
    void compress(const uint8_t* data, std::size_t n);
    // Compresses what remains, emits the final block and the trailer. Returns false when a write
    // callback failed on the way.
    bool finish();

private:
    void fillWindow(const uint8_t*& data, std::size_t& n);
    void slideWindow();
    void processWindow(bool finishing);
    unsigned insertString(unsigned position);
    // Sets the rolling hash to the two bytes at the position, as if they were the last added.
    void restartHash();
    unsigned findLongestMatch();
    bool startGap(bool finishing);
    bool passOverGap(bool finishing);
    bool canAdvance(bool finishing) const;
    void flushBlock(bool last);

    DeflateBlockWriter m_writer;

    // Two window sizes of bytes plus room for the matcher to compare past the last valid byte.
    std::array<uint8_t, 2 * kWindowSize + kMaxMatch + 16> m_window{};
    // The matcher's candidates are the positions of the current hash's chain, latest first, as far
    // as kMaxChain of them; only those whose first three bytes equal the current ones can match.
    // Instead of walking that chain, the search walks the positions with the same three bytes (a
    // second chain, keyed by the bytes themselves) and tells by a position's number within its
    // hash which of them the first chain would have reached.
    std::array<uint16_t, kHashHeads> m_head{};          // latest position of each hash; 0 means none
    std::array<uint16_t, kHashHeads> m_hashCount{};     // positions given each hash so far (mod 2^16)
    std::array<uint16_t, kWindowSize> m_numberInHash{}; // a position's hash's count once it was added
    std::array<uint16_t, kBytesHeads> m_bytesHead{};    // latest position of each three-byte key
    std::array<uint16_t, kWindowSize> m_bytesChain{};   // previous position with the same key
    bool m_slid = false;
    unsigned m_hash = 0;
    unsigned m_position = 0;
    unsigned m_lookahead = 0;
    unsigned m_matchStart = 0;
    long m_blockStart = 0; // goes below 0 when the window slides past the block's first bytes

    uint32_t m_crcRegister = 0xFFFFFFFFu;
    uint32_t m_length = 0;
    unsigned m_literalRun = 0; // literals since the last match
    unsigned m_gapLeft = 0;    // positions still to pass over without a search
};

} // namespace qel::deflate
