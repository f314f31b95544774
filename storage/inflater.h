// The decompressor: reads RFC 1951 blocks through the bit reader, decodes them into a buffer that
// keeps 32 KB of history, hands the bytes out in requests of any size, and checks the CRC-32 and
// length trailer at the end. Suspends only between symbols, so any request size resumes cleanly.
#pragma once

#include "storage/codec_callbacks.h"
#include "storage/deflate_format.h"
#include "storage/huffman_decoder.h"
#include "storage/inflate_bit_reader.h"

#include <array>
#include <cstdint>

namespace qel::deflate {

class Inflater {
public:
    // RFC 1951 lets a distance reach 32768 bytes back, so that much history is kept.
    static constexpr std::size_t kHistorySize = 32768;
    static constexpr std::size_t kDecodeSpan = 65536;

    explicit Inflater(CodecReadFn read);

    // Places up to n bytes in buffer: n while data remains, fewer at the end, 0 after the end,
    // -1 on bad or truncated data (and on every call after that).
    long inflate(uint8_t* buffer, std::size_t n);
    // Starts decoding a new series of blocks at the next whole byte of the input, with no history;
    // the CRC and the count go on.
    void resetDecoder();
    // 0 when the trailer matches, or when decoding stopped before the last block ended (nothing
    // to check then); 1 when the trailer differs, is missing, or the data was bad.
    int finish();

private:
    enum class Stage { BlockHeader, StoredBlock, HuffmanBlock, Finished, Failed };

    bool decodeUntil(std::size_t target);
    bool readBlockHeader();
    bool readDynamicTables();
    bool copyStoredBlock(std::size_t target);
    bool decodeHuffmanBlock(std::size_t target);
    void endBlock();
    void slideHistory();
    void deliver(uint8_t* destination, std::size_t n);

    InflateBitReader m_input;
    Stage m_stage = Stage::BlockHeader;
    bool m_finalBlock = false;
    uint32_t m_storedLeft = 0;

    LitLenDecodeTable m_fixedLitLen;
    DistanceDecodeTable m_fixedDistance;
    LitLenDecodeTable m_dynamicLitLen;
    DistanceDecodeTable m_dynamicDistance;
    CodeLengthDecodeTable m_codeLengthTable;
    const LitLenDecodeTable* m_litLen = nullptr;
    const DistanceDecodeTable* m_distance = nullptr;

    // A decoding step that starts before the target may write past it: a literal, a whole match,
    // and the match copy's last 16-byte store.
    static constexpr std::size_t kDecodeOverrun = 1 + kMaxMatch + 16;

    // Decoded bytes: [0, m_delivered) handed out, [m_delivered, m_end) waiting.
    std::array<uint8_t, kHistorySize + kDecodeSpan + kDecodeOverrun> m_buffer{};
    std::size_t m_end = 0;
    std::size_t m_delivered = 0;

    uint32_t m_crcRegister = 0xFFFFFFFFu;
    uint32_t m_count = 0;
};

} // namespace qel::deflate
