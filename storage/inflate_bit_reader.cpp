/*
 * Handles the input paths that may run dry: topping up the bit buffer byte by byte, and copying
 * whole bytes out in bulk. Both call fillInput() once m_input is used up.
 */
#include "storage/inflate_bit_reader.h"

#include <algorithm>
#include <cstring>

namespace qel::deflate {

void InflateBitReader::refillSlowly() {
    // At 55 bits or fewer another byte still fits in 64. When input ends early, the caller sees it
    // from the lower bit count.
    while (m_bitCount < 56) {
        if (m_inputPos == m_inputEnd && !fillInput())
            return;
        m_bits |= uint64_t(m_input[m_inputPos++]) << m_bitCount;
        m_bitCount += 8;
    }
}

bool InflateBitReader::fillInput() {
    // Overwrites the buffer from the start, so it may run only when every byte was consumed.
    m_inputPos = 0;
    m_inputEnd = 0;
    // Once the callback has said the data ended (or failed) it is not asked again.
    while (!m_inputEnded && m_inputEnd < m_input.size()) {
        const std::size_t wanted = m_input.size() - m_inputEnd;
        // A missing callback counts as a failed read.
        long got = m_read ? m_read(&m_input[m_inputEnd], wanted) : -1;
        if (got <= 0 || static_cast<std::size_t>(got) > wanted) {
            m_inputEnded = true;
            m_readFailed = got != 0;
            break;
        }
        m_inputEnd += static_cast<std::size_t>(got);
    }
    // Bytes gathered before an end or failure are still handed out.
    return m_inputEnd > 0;
}

std::size_t InflateBitReader::readAlignedBytes(uint8_t* destination, std::size_t n) {
    std::size_t copied = 0;
    // These bytes were loaded earlier, so they precede whatever m_input still holds.
    while (copied < n && m_bitCount >= 8) {
        destination[copied++] = static_cast<uint8_t>(m_bits);
        drop(8);
    }
    while (copied < n) {
        if (m_inputPos == m_inputEnd && !fillInput())
            break;
        std::size_t run = std::min(n - copied, m_inputEnd - m_inputPos);
        std::memcpy(destination + copied, &m_input[m_inputPos], run);
        m_inputPos += run;
        copied += run;
    }
    return copied;
}

} // namespace qel::deflate
