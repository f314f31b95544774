// The input side of the decompressor: a 4096-byte buffer filled through the read callback and a
// 64-bit bit buffer taken from it least significant bit first. The end of the input is never
// papered over: whoever needs bits that are not there learns it and fails.
#pragma once

#include "base/byte_order.h"
#include "storage/codec_callbacks.h"

#include <array>
#include <cstdint>

namespace qel::deflate {

// The bit buffer of a decoding loop, held in registers while the reader's input buffer has plenty
// of bytes: no refill needs to ask whether the input ends. Bits above the count may hold a copy of
// the next byte's bits, which the next refill ORs in again unchanged.
class BitCursor {
public:
    // One step of the decoding loop refills at most twice, each refill reading eight bytes and
    // advancing at most seven.
    static constexpr std::size_t kMinInput = 16;

    bool hasRoom() const { return static_cast<std::size_t>(m_end - m_next) >= kMinInput; }
    // Tops the bit buffer up to at least 56 bits.
    void refill() {
        m_bits |= loadLe64(m_next) << m_count;
        m_next += (63 - m_count) >> 3;
        m_count |= 56;
    }
    uint64_t peek() const { return m_bits; }
    void drop(unsigned count) {
        m_bits >>= count;
        m_count -= count;
    }
    uint32_t take(unsigned count) {
        auto value = static_cast<uint32_t>(m_bits & ((uint64_t(1) << count) - 1));
        drop(count);
        return value;
    }

private:
    friend class InflateBitReader;

    uint64_t m_bits;
    unsigned m_count;
    const uint8_t* m_next;
    const uint8_t* m_end;
};

class InflateBitReader {
public:
    explicit InflateBitReader(CodecReadFn read) : m_read(std::move(read)) {}

    // Tops the bit buffer up to at least 56 bits, or to what the input still has.
    void refill() {
        if (m_inputEnd - m_inputPos >= 8) {
            m_bits |= loadLe64(&m_input[m_inputPos]) << m_bitCount;
            m_inputPos += (63 - m_bitCount) >> 3;
            m_bitCount |= 56;
            // The load brought part of the next, unconsumed byte along; keep only whole bytes.
            m_bits &= (uint64_t(1) << m_bitCount) - 1;
            return;
        }
        refillSlowly();
    }

    unsigned available() const { return m_bitCount; }
    // The next bits, zero beyond the available ones.
    uint64_t peek() const { return m_bits; }
    void drop(unsigned count) {
        m_bits >>= count;
        m_bitCount -= count;
    }
    // Takes count (at most 32) bits; false when the input ends first.
    bool take(unsigned count, uint32_t& value) {
        if (count > m_bitCount) {
            refill();
            if (count > m_bitCount)
                return false;
        }
        value = static_cast<uint32_t>(m_bits & ((uint64_t(1) << count) - 1));
        drop(count);
        return true;
    }

    // Takes count bits the caller knows are available.
    uint32_t takeAvailable(unsigned count) {
        auto value = static_cast<uint32_t>(m_bits & ((uint64_t(1) << count) - 1));
        drop(count);
        return value;
    }

    // Drops the bits up to the next byte boundary.
    void alignToByte() { drop(m_bitCount & 7); }
    // Copies up to n whole bytes at a byte boundary: first those held in the bit buffer, then the
    // input's. Returns the number copied, fewer than n only when the input ended.
    std::size_t readAlignedBytes(uint8_t* destination, std::size_t n);

    // The bit buffer and the input position for a fast loop, and back.
    BitCursor lend() const {
        BitCursor c;
        c.m_bits = m_bits;
        c.m_count = m_bitCount;
        c.m_next = m_input.data() + m_inputPos;
        c.m_end = m_input.data() + m_inputEnd;
        return c;
    }
    void takeBack(const BitCursor& c) {
        m_bitCount = c.m_count;
        m_bits = c.m_bits & ((uint64_t(1) << m_bitCount) - 1);
        m_inputPos = static_cast<std::size_t>(c.m_next - m_input.data());
    }

    // True when the read callback reported a failure rather than the end of the data.
    bool readFailed() const { return m_readFailed; }

private:
    void refillSlowly();
    bool fillInput();

    CodecReadFn m_read;
    bool m_inputEnded = false;
    bool m_readFailed = false;
    std::array<uint8_t, kCodecBufferSize> m_input{};
    std::size_t m_inputPos = 0;
    std::size_t m_inputEnd = 0;
    uint64_t m_bits = 0; // bits above m_bitCount are always zero
    unsigned m_bitCount = 0;
};

} // namespace qel::deflate
