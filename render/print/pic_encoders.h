// The two picture codings of page-image output: the run-length coding of PCX rows and the LZW
// coder of GIF image data with its sub-block packing. Both append bytes to a caller's buffer, so
// the device decides when they reach the file.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace qel {

// Appends one PCX row of n bytes, run-length coded.
void appendPcxRow(std::vector<uint8_t>& out, const uint8_t* row, int n);

// Codes a stream of pixel indices as GIF LZW data in sub-blocks of at most 254 bytes. The
// terminating zero block is the caller's, who writes it once the image ends.
class GifLzwEncoder {
public:
    GifLzwEncoder(int minCodeSize, std::vector<uint8_t>& out);

    void putPixel(uint8_t pixel);
    // Sends the pending string, the end code and the last bits; the encoder is done afterwards.
    void finish();

private:
    static constexpr int kHashSize = 5003;
    static constexpr int kMaxBits = 12;
    static constexpr int kMaxCodes = 1 << kMaxBits;

    void sendCode(int code);
    void clearTable();
    void putByte(uint8_t byte);
    void flushBlock();

    std::vector<uint8_t>& m_out;
    std::array<int32_t, kHashSize> m_hashKeys{};
    std::array<uint16_t, kHashSize> m_hashCodes{};
    int m_hashShift = 0;
    int m_initBits = 0;
    int m_clearCode = 0;
    int m_endCode = 0;
    int m_bits = 0;
    int m_maxCode = 0;
    int m_nextCode = 0;
    bool m_clearPending = false;
    int m_prefix = -1; // the code of the string read so far; -1 before the first pixel
    uint32_t m_accumulator = 0;
    int m_accumulatedBits = 0;
    std::array<uint8_t, 254> m_block{};
    int m_blockLength = 0;
};

} // namespace qel
