#include "storage/inflater.h"

#include "base/byte_order.h"
#include "base/crc32.h"

#include <algorithm>
#include <cstring>

namespace qel::deflate {

namespace {

constexpr std::size_t kBufferLimit = Inflater::kHistorySize + Inflater::kDecodeSpan;
// The history slides back once less than this room is left for decoding.
constexpr std::size_t kMinDecodeRoom = 4096;

// The entry of the next code and the bits it takes, without taking them. Invalid when the input
// ends before the code does.
struct NextSymbol {
    DecodeEntry entry;
    unsigned bits;
};

template <class Table>
NextSymbol peekSymbol(const Table& table, InflateBitReader& in) {
    in.refill();
    const uint64_t bits = in.peek();
    DecodeEntry e = table.root(bits);
    unsigned used = 0;
    if (e.kind() == SymbolKind::Subtable) {
        used = e.bits();
        e = table.sub(e, bits >> used);
    }
    used += e.bits();
    if (used > in.available())
        return {DecodeEntry{}, 0};
    return {e, used};
}

template <class Table>
DecodeEntry decodeSymbol(const Table& table, InflateBitReader& in) {
    NextSymbol next = peekSymbol(table, in);
    if (next.entry.kind() != SymbolKind::Invalid)
        in.drop(next.bits);
    return next.entry;
}

} // namespace

Inflater::Inflater(CodecReadFn read) : m_input(std::move(read)) {
    m_fixedLitLen.build(kFixedLitLenLengths, Alphabet::LiteralLength);
    m_fixedDistance.build(kFixedDistanceLengths, Alphabet::Distance);
}

void Inflater::resetDecoder() {
    m_stage = Stage::BlockHeader;
    m_finalBlock = false;
    m_storedLeft = 0;
    m_input.alignToByte();
    m_end = 0;
    m_delivered = 0;
}

long Inflater::inflate(uint8_t* buffer, std::size_t n) {
    std::size_t produced = 0;
    while (produced < n) {
        if (m_stage == Stage::Failed)
            return -1;
        if (m_delivered == m_end) {
            if (m_stage == Stage::Finished)
                break;
            if (m_end + kMinDecodeRoom > kBufferLimit)
                slideHistory();
            std::size_t target = std::min(kBufferLimit, m_end + (n - produced));
            if (!decodeUntil(target)) {
                m_stage = Stage::Failed;
                return -1;
            }
            continue;
        }
        std::size_t run = std::min(m_end - m_delivered, n - produced);
        deliver(buffer + produced, run);
        produced += run;
    }
    return static_cast<long>(produced);
}

void Inflater::deliver(uint8_t* destination, std::size_t n) {
    const uint8_t* source = &m_buffer[m_delivered];
    if (destination)
        std::memcpy(destination, source, n);
    updateCrc32At(m_crcRegister, source, n);
    m_count += static_cast<uint32_t>(n);
    m_delivered += n;
}

void Inflater::slideHistory() {
    std::memmove(&m_buffer[0], &m_buffer[m_end - kHistorySize], kHistorySize);
    m_end = m_delivered = kHistorySize;
}

bool Inflater::decodeUntil(std::size_t target) {
    while (m_end < target) {
        switch (m_stage) {
        case Stage::BlockHeader:
            if (!readBlockHeader())
                return false;
            break;
        case Stage::StoredBlock:
            if (!copyStoredBlock(target))
                return false;
            break;
        case Stage::HuffmanBlock:
            if (!decodeHuffmanBlock(target))
                return false;
            break;
        case Stage::Finished:
            return true;
        case Stage::Failed:
            return false;
        }
    }
    return true;
}

bool Inflater::readBlockHeader() {
    uint32_t header;
    if (!m_input.take(3, header))
        return false;
    m_finalBlock = header & 1;
    switch (header >> 1) {
    case kStoredBlock: {
        m_input.alignToByte();
        uint8_t lengths[4];
        if (m_input.readAlignedBytes(lengths, 4) != 4)
            return false;
        const unsigned length = loadLe16(lengths);
        const unsigned complement = loadLe16(lengths + 2);
        if ((length ^ complement) != 0xFFFF)
            return false;
        m_storedLeft = length;
        m_stage = Stage::StoredBlock;
        if (length == 0)
            endBlock();
        return true;
    }
    case kFixedBlock:
        m_litLen = &m_fixedLitLen;
        m_distance = &m_fixedDistance;
        m_stage = Stage::HuffmanBlock;
        return true;
    case kDynamicBlock:
        if (!readDynamicTables())
            return false;
        m_litLen = &m_dynamicLitLen;
        m_distance = &m_dynamicDistance;
        m_stage = Stage::HuffmanBlock;
        return true;
    default:
        return false;
    }
}

bool Inflater::readDynamicTables() {
    uint32_t litLenCount, distanceCount, codeLengthCount;
    if (!m_input.take(5, litLenCount) || !m_input.take(5, distanceCount) || !m_input.take(4, codeLengthCount))
        return false;
    litLenCount += kFirstLengthSymbol;
    distanceCount += 1;
    codeLengthCount += 4;
    if (litLenCount > kLitLenSymbols || distanceCount > kDistanceSymbols)
        return false;

    std::array<uint8_t, kCodeLengthSymbols> codeLengthLengths{};
    for (unsigned i = 0; i < codeLengthCount; ++i) {
        uint32_t len;
        if (!m_input.take(3, len))
            return false;
        codeLengthLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(len);
    }
    if (m_codeLengthTable.build(codeLengthLengths, Alphabet::CodeLength) == TableBuildResult::OverSubscribed)
        return false;

    // Both codes' lengths form one sequence; a repeat may run from one into the other.
    std::array<uint8_t, kLitLenSymbols + kDistanceSymbols> lengths{};
    const unsigned total = litLenCount + distanceCount;
    for (unsigned i = 0; i < total;) {
        const DecodeEntry e = decodeSymbol(m_codeLengthTable, m_input);
        if (e.kind() != SymbolKind::Plain)
            return false;
        unsigned symbol = e.value();
        if (symbol < kRepeatPrevious) {
            lengths[i++] = static_cast<uint8_t>(symbol);
            continue;
        }
        uint32_t extra;
        unsigned repeat;
        uint8_t value = 0;
        if (symbol == kRepeatPrevious) {
            if (i == 0 || !m_input.take(2, extra))
                return false;
            value = lengths[i - 1];
            repeat = 3 + extra;
        } else if (symbol == kRepeatZeroShort) {
            if (!m_input.take(3, extra))
                return false;
            repeat = 3 + extra;
        } else {
            if (!m_input.take(7, extra))
                return false;
            repeat = 11 + extra;
        }
        if (repeat > total - i)
            return false;
        std::fill_n(&lengths[i], repeat, value);
        i += repeat;
    }

    // Without a code for the end of the block the block could never end.
    if (lengths[kEndOfBlock] == 0)
        return false;
    if (m_dynamicLitLen.build(std::span(lengths).first(litLenCount), Alphabet::LiteralLength) != TableBuildResult::Ok)
        return false;
    // An incomplete distance code is allowed (one code, or none in a block of literals only); a
    // distance that uses a missing code is caught while decoding.
    TableBuildResult distanceResult =
        m_dynamicDistance.build(std::span(lengths).subspan(litLenCount, distanceCount), Alphabet::Distance);
    return distanceResult == TableBuildResult::Ok || distanceResult == TableBuildResult::Incomplete;
}

bool Inflater::copyStoredBlock(std::size_t target) {
    std::size_t want = std::min<std::size_t>(m_storedLeft, target - m_end);
    std::size_t got = m_input.readAlignedBytes(&m_buffer[m_end], want);
    m_end += got;
    m_storedLeft -= static_cast<uint32_t>(got);
    if (got < want)
        return false;
    if (m_storedLeft == 0)
        endBlock();
    return true;
}

void Inflater::endBlock() {
    if (m_finalBlock) {
        m_stage = Stage::Finished;
        // The trailer starts at the next whole byte.
        m_input.alignToByte();
    } else {
        m_stage = Stage::BlockHeader;
    }
}

namespace {

// Copies a match whose source starts dist bytes back, 16 or 8 bytes at a time; may then write up
// to 15 bytes past the match. The bytes from the source on repeat with period dist, so
// a copy from a whole number of periods back reads the same bytes; below eight bytes that is the
// first multiple of dist of eight or more, once eight bytes exist.
void copyMatch(uint8_t* out, std::size_t dist, unsigned length) {
    uint8_t* const end = out + length;
    if (dist >= 16) {
        for (; out < end; out += 16)
            std::memcpy(out, out - dist, 16);
    } else if (dist >= 8) {
        for (; out < end; out += 8)
            std::memcpy(out, out - dist, 8);
    } else {
        const uint8_t* const from = out - dist;
        for (unsigned k = 0; k < 8; ++k)
            out[k] = from[k];
        const std::size_t period = dist * ((8 + dist - 1) / dist);
        for (out += 8; out < end; out += 8)
            std::memcpy(out, out - period, 8);
    }
}

} // namespace

bool Inflater::decodeHuffmanBlock(std::size_t target) {
    uint8_t* const buffer = m_buffer.data();
    uint8_t* out = buffer + m_end;
    uint8_t* const stop = buffer + target;
    const LitLenDecodeTable& litLen = *m_litLen;
    const DistanceDecodeTable& distance = *m_distance;
    InflateBitReader& in = m_input;
    for (;;) {
        // While the input buffer holds plenty, the bits of a whole step are always at hand (56 after
        // a refill; a match takes at most 15 + 5 + 15 + 13) and nothing checks for the input's end.
        BitCursor c = in.lend();
        bool failed = false;
        bool blockEnded = false;
        while (out < stop && c.hasRoom()) {
            c.refill();
            DecodeEntry e = litLen.root(c.peek());
            if (e.kind() == SymbolKind::Literal) {
                c.drop(e.bits());
                *out++ = static_cast<uint8_t>(e.value());
                e = litLen.root(c.peek());
                if (e.kind() == SymbolKind::Literal) {
                    c.drop(e.bits());
                    *out++ = static_cast<uint8_t>(e.value());
                    continue;
                }
                c.refill();
            }
            if (e.kind() == SymbolKind::Subtable) {
                c.drop(e.bits());
                e = litLen.sub(e, c.peek());
            }
            c.drop(e.bits());
            if (e.kind() == SymbolKind::Literal) {
                *out++ = static_cast<uint8_t>(e.value());
                continue;
            }
            if (e.kind() != SymbolKind::Length) {
                blockEnded = e.kind() == SymbolKind::EndOfBlock;
                failed = !blockEnded;
                break;
            }
            const unsigned length = e.value() + c.take(e.extra());
            DecodeEntry d = distance.root(c.peek());
            if (d.kind() == SymbolKind::Subtable) {
                c.drop(d.bits());
                d = distance.sub(d, c.peek());
            }
            c.drop(d.bits());
            const std::size_t dist = d.value() + c.take(d.extra());
            if (d.kind() != SymbolKind::Distance || dist > static_cast<std::size_t>(out - buffer)) {
                failed = true;
                break;
            }
            copyMatch(out, dist, length);
            out += length;
        }
        in.takeBack(c);
        if (failed)
            return false;
        if (blockEnded)
            break;

        // Near the end of the input buffer or at the target: one symbol, each step checking that
        // its bits are there.
        NextSymbol next = peekSymbol(litLen, in);
        const DecodeEntry e = next.entry;
        if (out >= stop) {
            // An end-of-block code right at the target is taken too, so that a request that ends
            // exactly with the data still reaches the trailer.
            if (e.kind() == SymbolKind::EndOfBlock) {
                in.drop(next.bits);
                break;
            }
            m_end = static_cast<std::size_t>(out - buffer);
            return true;
        }
        if (e.kind() == SymbolKind::Invalid)
            return false;
        in.drop(next.bits);
        if (e.kind() == SymbolKind::Literal) {
            *out++ = static_cast<uint8_t>(e.value());
            continue;
        }
        if (e.kind() == SymbolKind::EndOfBlock)
            break;
        if (e.kind() != SymbolKind::Length)
            return false;
        uint32_t extra;
        if (!in.take(e.extra(), extra))
            return false;
        const unsigned length = e.value() + extra;
        const DecodeEntry d = decodeSymbol(distance, in);
        if (d.kind() != SymbolKind::Distance || !in.take(d.extra(), extra))
            return false;
        const std::size_t dist = d.value() + extra;
        if (dist > static_cast<std::size_t>(out - buffer))
            return false;
        copyMatch(out, dist, length);
        out += length;
    }
    m_end = static_cast<std::size_t>(out - buffer);
    endBlock();
    return true;
}

int Inflater::finish() {
    if (m_stage == Stage::Failed)
        return 1;
    if (m_stage != Stage::Finished)
        return 0;
    // Decoded bytes the caller did not take still belong to the data the trailer describes.
    deliver(nullptr, m_end - m_delivered);
    uint8_t trailer[8];
    if (m_input.readAlignedBytes(trailer, 8) != 8)
        return 1;
    const uint32_t crc = m_crcRegister ^ 0xFFFFFFFFu;
    return loadLe32(trailer) == crc && loadLe32(trailer + 4) == m_count ? 0 : 1;
}

} // namespace qel::deflate
