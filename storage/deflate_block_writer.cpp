/*
 * Turns a run of literals and matches into one DEFLATE block and sends the bytes on in buffer
 * loads. The tally calls record symbols and count their frequencies; flushBlock builds Huffman
 * codes from those counts, prices the block forms in bytes, writes the smallest and clears the
 * tallies. Bits gather in a 64-bit accumulator that spills whole words into the output buffer, and
 * a block may end in mid-byte, so the accumulator carries over to the next one. The caller flushes
 * when a tally returns true, flushes the closing block with last set, then calls finish.
 */
#include "storage/deflate_block_writer.h"

#include "base/byte_order.h"

#include "storage/huffman_encoder.h"

#include <algorithm>
#include <cstring>

namespace qel::deflate {

namespace {

// Length code (0..28) of each match length - 3.
constexpr std::array<uint8_t, 256> makeLengthCodes() {
    std::array<uint8_t, 256> codes{};
    for (unsigned code = 0; code < kLengthCodes; ++code) {
        unsigned first = kLengthBase[code] - kMinMatch;
        unsigned span = 1u << kLengthExtraBits[code];
        for (unsigned k = 0; k < span && first + k < 256; ++k)
            codes[first + k] = static_cast<uint8_t>(code);
    }
    // Code 27 has five extra bits, so its span of 32 runs over indexes 224 to 255 and takes in 258
    // as well. Setting index 255 after the loop makes sure code 28 stands there.
    codes[255] = kLengthCodes - 1; // 258 has a code of its own
    return codes;
}
constexpr std::array<uint8_t, 256> kLengthCodeOf = makeLengthCodes();

// Distance code of distance - 1: below 256 looked up directly, above by its bits from bit 7 up
// (every code from 16 on spans a multiple of 128 distances).
constexpr std::array<uint8_t, 512> makeDistanceCodes() {
    std::array<uint8_t, 512> codes{};
    for (unsigned code = 0; code < kDistanceSymbols; ++code) {
        unsigned first = kDistanceBase[code] - 1u;
        unsigned span = 1u << kDistanceExtraBits[code];
        // Both halves share one array: distance 300 gives d = 299, and 299 >> 7 = 2 puts code 16
        // in slot 258. The largest distance, 32768, lands in slot 511.
        for (unsigned d = first; d < first + span; ++d) {
            if (d < 256)
                codes[d] = static_cast<uint8_t>(code);
            else
                codes[256 + (d >> 7)] = static_cast<uint8_t>(code);
        }
    }
    return codes;
}
constexpr std::array<uint8_t, 512> kDistanceCodeTable = makeDistanceCodes();

// The distance must be 1 to 32768; 0 would wrap around and index far outside the table.
unsigned distanceCodeOf(unsigned distance) {
    unsigned d = distance - 1;
    return d < 256 ? kDistanceCodeTable[d] : kDistanceCodeTable[256 + (d >> 7)];
}

struct FixedCodes {
    std::array<uint16_t, kFixedLitLenSymbols> litLen{};
    std::array<uint16_t, kFixedDistanceSymbols> distance{};
};
const FixedCodes& fixedCodes() {
    static const FixedCodes codes = [] {
        FixedCodes c;
        buildCanonicalCodes(kFixedLitLenLengths, c.litLen);
        buildCanonicalCodes(kFixedDistanceLengths, c.distance);
        return c;
    }();
    return codes;
}

constexpr std::array<uint8_t, 3> kRepeatExtraBits = {2, 3, 7}; // of symbols 16, 17, 18

} // namespace

// The literal/length arrays have the fixed code's size, so both kinds of block pass through the
// same functions; the entries past kLitLenSymbols stay 0. Each token stands for at least one code
// length, so the token arrays cannot overflow.
struct DeflateBlockWriter::DynamicHeader {
    std::array<uint8_t, kFixedLitLenSymbols> litLenLengths{};
    std::array<uint16_t, kFixedLitLenSymbols> litLenCodes{};
    std::array<uint8_t, kDistanceSymbols> distanceLengths{};
    std::array<uint16_t, kDistanceSymbols> distanceCodes{};
    unsigned litLenCount = 0;   // HLIT + 257
    unsigned distanceCount = 0; // HDIST + 1
    // The code lengths of both codes as one run-length coded sequence: a code-length symbol and,
    // for the repeat symbols, the value of its extra bits.
    std::array<uint8_t, kLitLenSymbols + kDistanceSymbols> tokens{};
    std::array<uint8_t, kLitLenSymbols + kDistanceSymbols> tokenExtra{};
    unsigned tokenCount = 0;
    std::array<uint8_t, kCodeLengthSymbols> codeLengthLengths{};
    std::array<uint16_t, kCodeLengthSymbols> codeLengthCodes{};
    unsigned codeLengthCount = 0; // HCLEN + 4
    uint64_t bits = 0;            // everything after the 3 block header bits, before the symbols
};

// The stored distance 0 is what marks a literal when sendSymbols replays the block.
bool DeflateBlockWriter::tallyLiteral(uint8_t byte) {
    m_literalOrLength[m_symbolCount] = byte;
    m_distance[m_symbolCount] = 0;
    ++m_litLenFreq[byte];
    return ++m_symbolCount == kSymbolsPerBlock;
}

// Length 10 at distance 300 is stored as 7 and 300, and counts literal/length symbol 264 and
// distance code 16. The extra bits are left out here, since symbolBits adds them per code.
bool DeflateBlockWriter::tallyMatch(unsigned distance, unsigned length) {
    unsigned lengthIndex = length - kMinMatch;
    m_literalOrLength[m_symbolCount] = static_cast<uint8_t>(lengthIndex);
    m_distance[m_symbolCount] = static_cast<uint16_t>(distance);
    ++m_litLenFreq[kFirstLengthSymbol + kLengthCodeOf[lengthIndex]];
    ++m_distanceFreq[distanceCodeOf(distance)];
    return ++m_symbolCount == kSymbolsPerBlock;
}

void DeflateBlockWriter::buildDynamicHeader(DynamicHeader& h) const {
    buildCodeLengths(std::span(m_litLenFreq).first(kLitLenSymbols), kMaxCodeBits,
                     std::span(h.litLenLengths).first(kLitLenSymbols));
    buildCodeLengths(m_distanceFreq, kMaxCodeBits, h.distanceLengths);
    buildCanonicalCodes(h.litLenLengths, h.litLenCodes);
    buildCanonicalCodes(h.distanceLengths, h.distanceCodes);

    h.litLenCount = kLitLenSymbols;
    while (h.litLenCount > kFirstLengthSymbol && !h.litLenLengths[h.litLenCount - 1])
        --h.litLenCount;
    // One distance length is sent even for a block without matches, because the header field holds
    // the count minus 1.
    h.distanceCount = kDistanceSymbols;
    while (h.distanceCount > 1 && !h.distanceLengths[h.distanceCount - 1])
        --h.distanceCount;

    // RFC 1951 lets a run continue from the literal/length lengths into the distance lengths.
    std::array<uint8_t, kLitLenSymbols + kDistanceSymbols> all{};
    std::copy_n(h.litLenLengths.begin(), h.litLenCount, all.begin());
    std::copy_n(h.distanceLengths.begin(), h.distanceCount, all.begin() + h.litLenCount);
    const unsigned total = h.litLenCount + h.distanceCount;
    std::array<uint32_t, kCodeLengthSymbols> freq{};
    auto emit = [&](unsigned symbol, unsigned extra) {
        h.tokens[h.tokenCount] = static_cast<uint8_t>(symbol);
        h.tokenExtra[h.tokenCount++] = static_cast<uint8_t>(extra);
        ++freq[symbol];
    };
    // Each pass takes a whole run of equal lengths. 150 zeros become symbol 18 twice, for 138 and
    // 12, with extra values 127 and 1. Ten 8s become a plain 8, then symbol 16 for 6 and for 3, as
    // that symbol can only repeat a length already sent.
    for (unsigned i = 0; i < total;) {
        unsigned value = all[i];
        unsigned run = 1;
        while (i + run < total && all[i + run] == value)
            ++run;
        i += run;
        if (value == 0) {
            for (; run >= 11; run -= std::min(run, 138u))
                emit(kRepeatZeroLong, std::min(run, 138u) - 11);
            if (run >= 3) {
                emit(kRepeatZeroShort, run - 3);
                run = 0;
            }
        } else {
            emit(value, 0);
            --run;
            for (; run >= 3; run -= std::min(run, 6u))
                emit(kRepeatPrevious, std::min(run, 6u) - 3);
        }
        // At most two lengths are left here, too few for a repeat symbol, so they go out singly.
        for (; run > 0; --run)
            emit(value, 0);
    }

    buildCodeLengths(freq, kMaxCodeLengthBits, h.codeLengthLengths);
    buildCanonicalCodes(h.codeLengthLengths, h.codeLengthCodes);
    h.codeLengthCount = kCodeLengthSymbols;
    // The lengths travel in kCodeLengthOrder, so the unused tail is judged in that order and not
    // by symbol number.
    while (h.codeLengthCount > 4 && !h.codeLengthLengths[kCodeLengthOrder[h.codeLengthCount - 1]])
        --h.codeLengthCount;

    // This sum has to follow sendDynamicHeader field by field, or flushBlock compares wrong sizes.
    h.bits = 5 + 5 + 4 + 3 * h.codeLengthCount;
    for (unsigned t = 0; t < h.tokenCount; ++t) {
        unsigned symbol = h.tokens[t];
        h.bits += h.codeLengthLengths[symbol];
        if (symbol >= kRepeatPrevious)
            h.bits += kRepeatExtraBits[symbol - kRepeatPrevious];
    }
}

uint64_t DeflateBlockWriter::symbolBits(std::span<const uint8_t> litLenLengths,
                                        std::span<const uint8_t> distanceLengths) const {
    uint64_t bits = 0;
    for (unsigned s = 0; s < kEndOfBlock + 1; ++s)
        bits += uint64_t(m_litLenFreq[s]) * litLenLengths[s];
    for (unsigned c = 0; c < kLengthCodes; ++c)
        bits += uint64_t(m_litLenFreq[kFirstLengthSymbol + c]) *
                (litLenLengths[kFirstLengthSymbol + c] + kLengthExtraBits[c]);
    for (unsigned c = 0; c < kDistanceSymbols; ++c)
        bits += uint64_t(m_distanceFreq[c]) * (distanceLengths[c] + kDistanceExtraBits[c]);
    return bits;
}

void DeflateBlockWriter::flushBlock(std::span<const uint8_t> blockBytes, bool last) {
    // The end-of-block symbol is not tallied, yet each compressed block ends with it. It must be
    // counted before the codes are built, or it could get no code, and symbolBits would miss its
    // cost.
    m_litLenFreq[kEndOfBlock] = 1;
    DynamicHeader dynamic;
    buildDynamicHeader(dynamic);
    uint64_t dynamicBytes = (3 + dynamic.bits + symbolBits(dynamic.litLenLengths, dynamic.distanceLengths) + 7) / 8;
    uint64_t fixedBytes = (3 + symbolBits(kFixedLitLenLengths, kFixedDistanceLengths) + 7) / 8;
    uint64_t smaller = std::min(dynamicBytes, fixedBytes);

    const unsigned finalBit = last ? 1 : 0;
    // The 4 bytes are LEN and NLEN: 100 input bytes are stored when the better compressed form
    // takes 104 or more. A tie goes to the stored block, and between the two compressed forms to
    // the fixed one.
    if (!blockBytes.empty() && blockBytes.size() + 4 <= smaller) {
        sendStoredBlock(blockBytes, last);
    } else if (fixedBytes <= dynamicBytes) {
        putBits(finalBit | kFixedBlock << 1, 3);
        const FixedCodes& fixed = fixedCodes();
        sendSymbols({kFixedLitLenLengths, fixed.litLen}, {kFixedDistanceLengths, fixed.distance});
    } else {
        putBits(finalBit | kDynamicBlock << 1, 3);
        sendDynamicHeader(dynamic);
        sendSymbols({dynamic.litLenLengths, dynamic.litLenCodes}, {dynamic.distanceLengths, dynamic.distanceCodes});
    }
    if (last)
        alignToByte();
    resetBlock();
}

void DeflateBlockWriter::sendDynamicHeader(const DynamicHeader& h) {
    putBits(h.litLenCount - kFirstLengthSymbol, 5);
    putBits(h.distanceCount - 1, 5);
    putBits(h.codeLengthCount - 4, 4);
    for (unsigned i = 0; i < h.codeLengthCount; ++i)
        putBits(h.codeLengthLengths[kCodeLengthOrder[i]], 3);
    for (unsigned t = 0; t < h.tokenCount; ++t) {
        unsigned symbol = h.tokens[t];
        putBits(h.codeLengthCodes[symbol], h.codeLengthLengths[symbol]);
        if (symbol >= kRepeatPrevious)
            putBits(h.tokenExtra[t], kRepeatExtraBits[symbol - kRepeatPrevious]);
    }
}

// Codes must come with their first bit lowest, as putBits sends low bits first. Length 20 at
// distance 300 sends its length code, 1 in 2 extra bits, its distance code, then 43 in 7 extra
// bits.
void DeflateBlockWriter::sendSymbols(CodeTable litLen, CodeTable distance) {
    for (unsigned i = 0; i < m_symbolCount; ++i) {
        unsigned value = m_literalOrLength[i];
        unsigned dist = m_distance[i];
        if (dist == 0) {
            putBits(litLen.codes[value], litLen.lengths[value]);
            continue;
        }
        unsigned lengthCode = kLengthCodeOf[value];
        unsigned symbol = kFirstLengthSymbol + lengthCode;
        putBits(litLen.codes[symbol], litLen.lengths[symbol]);
        putBits(value + kMinMatch - kLengthBase[lengthCode], kLengthExtraBits[lengthCode]);
        unsigned distanceCode = distanceCodeOf(dist);
        putBits(distance.codes[distanceCode], distance.lengths[distanceCode]);
        putBits(dist - kDistanceBase[distanceCode], kDistanceExtraBits[distanceCode]);
    }
    putBits(litLen.codes[kEndOfBlock], litLen.lengths[kEndOfBlock]);
}

void DeflateBlockWriter::sendStoredBlock(std::span<const uint8_t> bytes, bool last) {
    putBits((last ? 1 : 0) | kStoredBlock << 1, 3);
    // The copy below goes straight to the output buffer, so the accumulator has to be emptied
    // first. LEN has 16 bits, which limits a block to 65535 bytes.
    alignToByte();
    // LEN, then its complement NLEN, each little-endian.
    const auto length = static_cast<uint16_t>(bytes.size());
    const auto complement = static_cast<uint16_t>(~length);
    putWord32(length | uint32_t{complement} << 16);
    while (!bytes.empty()) {
        // With a full buffer n would be 0 and the loop would not advance.
        if (m_outputCount == m_output.size())
            flushOutput();
        std::size_t n = std::min(bytes.size(), m_output.size() - m_outputCount);
        std::memcpy(&m_output[m_outputCount], bytes.data(), n);
        m_outputCount += n;
        bytes = bytes.subspan(n);
    }
}

// The symbol arrays keep their old contents, since only entries below the count are read. The
// accumulator is left alone because the next block continues in the same byte.
void DeflateBlockWriter::resetBlock() {
    m_symbolCount = 0;
    m_litLenFreq.fill(0);
    m_distanceFreq.fill(0);
}

void DeflateBlockWriter::finish(uint32_t crc, uint32_t length) {
    alignToByte();
    putWord32(crc);
    putWord32(length);
    flushOutput();
}

// The value must have no bits at or above count, or they would be ORed into what follows. Fewer
// than 32 bits are pending between calls, so up to 32 more fit.
void DeflateBlockWriter::putBits(uint32_t value, unsigned count) {
    m_bitBuffer |= uint64_t(value) << m_bitCount;
    m_bitCount += count;
    if (m_bitCount >= 32) {
        putWord32(static_cast<uint32_t>(m_bitBuffer));
        m_bitBuffer >>= 32;
        m_bitCount -= 32;
    }
}

// 13 pending bits become two bytes, the second with three zero bits on top. With nothing pending
// it writes nothing, so finish may repeat it after the last block.
void DeflateBlockWriter::alignToByte() {
    while (m_bitCount > 0) {
        putByte(static_cast<uint8_t>(m_bitBuffer));
        m_bitBuffer >>= 8;
        m_bitCount = m_bitCount > 8 ? m_bitCount - 8 : 0;
    }
    m_bitBuffer = 0;
}

void DeflateBlockWriter::putByte(uint8_t byte) {
    if (m_outputCount == m_output.size())
        flushOutput();
    m_output[m_outputCount++] = byte;
}

// Bypasses the accumulator, so a caller outside putBits must align first.
void DeflateBlockWriter::putWord32(uint32_t value) {
    if (m_output.size() - m_outputCount >= 4) {
        storeLe32(&m_output[m_outputCount], value);
        m_outputCount += 4;
        return;
    }
    uint8_t bytes[4];
    storeLe32(bytes, value);
    for (uint8_t byte : bytes)
        putByte(byte);
}

void DeflateBlockWriter::flushOutput() {
    if (m_outputCount == 0)
        return;
    // A missing callback or a short write counts as failure. The buffer is emptied all the same,
    // so compression runs on and the caller learns of it from writeFailed.
    long written = m_write ? m_write(m_output.data(), m_outputCount) : -1;
    if (written != static_cast<long>(m_outputCount))
        m_writeFailed = true;
    m_outputCount = 0;
}

} // namespace qel::deflate
