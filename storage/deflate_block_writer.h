// The output half of the compressor: collects literals and matches of one block, chooses a stored,
// fixed or dynamic block by its size, and packs the bits into a 4096-byte buffer that goes to the
// write callback whenever it is full.
#pragma once

#include "storage/codec_callbacks.h"
#include "storage/deflate_format.h"

#include <array>
#include <cstdint>
#include <span>

namespace qel::deflate {

class DeflateBlockWriter {
public:
    // A block is emitted when this many symbols (literals and matches together) have been collected.
    static constexpr unsigned kSymbolsPerBlock = 4095;

    explicit DeflateBlockWriter(CodecWriteFn write) : m_write(std::move(write)) {}

    // Each returns true when the block is full and must be flushed.
    bool tallyLiteral(uint8_t byte);
    bool tallyMatch(unsigned distance, unsigned length);

    // Emits the collected symbols as one block. blockBytes are the uncompressed bytes the symbols
    // stand for, or an empty span when they are no longer all in the window (no stored block then).
    void flushBlock(std::span<const uint8_t> blockBytes, bool last);

    // Pads the last block to a byte, appends the CRC-32 and the length, and hands everything left to
    // the write callback.
    void finish(uint32_t crc, uint32_t length);

    // True once a write callback has failed; the bytes it was given are lost.
    bool writeFailed() const { return m_writeFailed; }

private:
    struct CodeTable {
        std::span<const uint8_t> lengths;
        std::span<const uint16_t> codes;
    };
    struct DynamicHeader;

    void buildDynamicHeader(DynamicHeader& header) const;
    uint64_t symbolBits(std::span<const uint8_t> litLenLengths, std::span<const uint8_t> distanceLengths) const;
    void sendDynamicHeader(const DynamicHeader& header);
    void sendSymbols(CodeTable litLen, CodeTable distance);
    void sendStoredBlock(std::span<const uint8_t> bytes, bool last);
    void resetBlock();

    void putBits(uint32_t value, unsigned count);
    void alignToByte();
    void putByte(uint8_t byte);
    void putWord32(uint32_t value);
    void flushOutput();

    CodecWriteFn m_write;
    bool m_writeFailed = false;

    std::array<uint8_t, kSymbolsPerBlock + 1> m_literalOrLength{}; // a literal, or a match length - 3
    std::array<uint16_t, kSymbolsPerBlock + 1> m_distance{};       // 0 for a literal
    unsigned m_symbolCount = 0;
    std::array<uint32_t, kFixedLitLenSymbols> m_litLenFreq{};
    std::array<uint32_t, kDistanceSymbols> m_distanceFreq{};

    uint64_t m_bitBuffer = 0;
    unsigned m_bitCount = 0;
    std::array<uint8_t, kCodecBufferSize> m_output{};
    std::size_t m_outputCount = 0;
};

} // namespace qel::deflate
