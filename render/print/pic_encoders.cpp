#include "render/print/pic_encoders.h"

namespace qel {

void appendPcxRow(std::vector<uint8_t>& out, const uint8_t* row, int n) {
    constexpr int kLongestCount = 63;
    int at = 0;
    while (at < n) {
        const uint8_t byte = row[at];
        if (at + 1 < n && row[at + 1] == byte) {
            // The count is the number of equal neighbours that follow; the byte at the run's end is
            // written once more on its own, which decodes to the same row.
            int count = 0;
            while (count < kLongestCount && at + count + 1 < n && row[at + count] == row[at + count + 1])
                ++count;
            out.push_back(static_cast<uint8_t>(0xC0 | count));
            out.push_back(byte);
            at += count;
            continue;
        }
        if ((byte & 0xC0) == 0xC0)
            out.push_back(0xC1); // a byte with both top bits set would read as a count
        out.push_back(byte);
        ++at;
    }
}

GifLzwEncoder::GifLzwEncoder(int minCodeSize, std::vector<uint8_t>& out) : m_out(out) {
    // The probe shifts the pixel left by as many bits as the table lacks of a 16-bit index.
    int doublings = 0;
    for (long size = kHashSize; size < 65536; size *= 2)
        ++doublings;
    m_hashShift = 8 - doublings;
    m_initBits = minCodeSize + 1;
    m_clearCode = 1 << minCodeSize;
    m_endCode = m_clearCode + 1;
    m_bits = m_initBits;
    m_maxCode = (1 << m_bits) - 1;
    clearTable();
    sendCode(m_clearCode);
}

void GifLzwEncoder::clearTable() {
    m_hashKeys.fill(-1);
    m_nextCode = m_clearCode + 2;
}

void GifLzwEncoder::putPixel(uint8_t pixel) {
    if (m_prefix < 0) {
        m_prefix = pixel;
        return;
    }
    const int32_t key = (static_cast<int32_t>(pixel) << kMaxBits) + m_prefix;
    int index = (pixel << m_hashShift) ^ m_prefix;
    if (m_hashKeys[static_cast<std::size_t>(index)] == key) {
        m_prefix = m_hashCodes[static_cast<std::size_t>(index)];
        return;
    }
    if (m_hashKeys[static_cast<std::size_t>(index)] >= 0) {
        const int step = index == 0 ? 1 : kHashSize - index;
        do {
            index -= step;
            if (index < 0)
                index += kHashSize;
            if (m_hashKeys[static_cast<std::size_t>(index)] == key) {
                m_prefix = m_hashCodes[static_cast<std::size_t>(index)];
                return;
            }
        } while (m_hashKeys[static_cast<std::size_t>(index)] >= 0);
    }
    sendCode(m_prefix);
    m_prefix = pixel;
    if (m_nextCode < kMaxCodes) {
        m_hashCodes[static_cast<std::size_t>(index)] = static_cast<uint16_t>(m_nextCode++);
        m_hashKeys[static_cast<std::size_t>(index)] = key;
        return;
    }
    // The table is full: start again, so long images keep adapting to what follows.
    clearTable();
    m_clearPending = true;
    sendCode(m_clearCode);
}

void GifLzwEncoder::sendCode(int code) {
    m_accumulator |= static_cast<uint32_t>(code) << m_accumulatedBits;
    m_accumulatedBits += m_bits;
    while (m_accumulatedBits >= 8) {
        putByte(static_cast<uint8_t>(m_accumulator & 0xFF));
        m_accumulator >>= 8;
        m_accumulatedBits -= 8;
    }
    // The width follows the decoder, which widens as soon as the next code it will add needs it.
    if (m_clearPending) {
        m_bits = m_initBits;
        m_maxCode = (1 << m_bits) - 1;
        m_clearPending = false;
    } else if (m_nextCode > m_maxCode && m_bits < kMaxBits) {
        ++m_bits;
        m_maxCode = m_bits == kMaxBits ? kMaxCodes : (1 << m_bits) - 1;
    }
}

void GifLzwEncoder::finish() {
    if (m_prefix >= 0)
        sendCode(m_prefix);
    sendCode(m_endCode);
    if (m_accumulatedBits > 0)
        putByte(static_cast<uint8_t>(m_accumulator & 0xFF));
    m_accumulator = 0;
    m_accumulatedBits = 0;
    flushBlock();
}

void GifLzwEncoder::putByte(uint8_t byte) {
    m_block[static_cast<std::size_t>(m_blockLength++)] = byte;
    if (m_blockLength == static_cast<int>(m_block.size()))
        flushBlock();
}

void GifLzwEncoder::flushBlock() {
    if (m_blockLength == 0)
        return;
    m_out.push_back(static_cast<uint8_t>(m_blockLength));
    m_out.insert(m_out.end(), m_block.begin(), m_block.begin() + m_blockLength);
    m_blockLength = 0;
}

} // namespace qel
