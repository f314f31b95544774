#include "storage/deflater.h"

#include "base/byte_order.h"
#include "base/crc32.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qel::deflate {

namespace {

constexpr unsigned kWindowMask = Deflater::kWindowSize - 1;
constexpr unsigned kHashMask = Deflater::kHashHeads - 1;

uint16_t load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Number of equal leading bytes of a and b, at most limit; compares eight bytes at a time and may
// read up to seven bytes past the limit.
unsigned commonLength(const uint8_t* a, const uint8_t* b, unsigned limit) {
    unsigned n = 0;
    while (n < limit) {
        uint64_t x, y;
        std::memcpy(&x, a + n, sizeof x);
        std::memcpy(&y, b + n, sizeof y);
        if (uint64_t diff = x ^ y) {
            unsigned equalBits =
                std::endian::native == std::endian::little ? std::countr_zero(diff) : std::countl_zero(diff);
            return std::min(limit, n + equalBits / 8);
        }
        n += 8;
    }
    return limit;
}

unsigned threeBytesKey(const uint8_t* p) {
    return ((loadLe32(p) & 0xFFFFFF) * 0x9E3779B1u) >> (32 - Deflater::kBytesHashBits);
}

} // namespace

void Deflater::compress(const uint8_t* data, std::size_t n) {
    do {
        fillWindow(data, n);
        processWindow(false);
    } while (n > 0);
}

bool Deflater::finish() {
    processWindow(true);
    flushBlock(true);
    m_writer.finish(m_crcRegister ^ 0xFFFFFFFFu, m_length);
    return !m_writer.writeFailed();
}

void Deflater::fillWindow(const uint8_t*& data, std::size_t& n) {
    if (m_position >= kWindowSize + kMaxDistance) {
        // Incompressible bytes go out as a stored block, which needs them all in the window: the
        // block ends before its start would slide out.
        if (m_literalRun >= kSkipAfter && m_blockStart < long{kWindowSize} && m_blockStart < long{m_position})
            flushBlock(false);
        slideWindow();
    }
    std::size_t room = 2 * kWindowSize - m_lookahead - m_position;
    std::size_t take = std::min(room, n);
    if (take == 0)
        return;
    std::memcpy(&m_window[m_position + m_lookahead], data, take);
    updateCrc32At(m_crcRegister, data, take);
    m_length += static_cast<uint32_t>(take);
    m_lookahead += static_cast<unsigned>(take);
    data += take;
    n -= take;
}

void Deflater::slideWindow() {
    std::memcpy(&m_window[0], &m_window[kWindowSize], kWindowSize);
    m_matchStart = m_matchStart >= kWindowSize ? m_matchStart - kWindowSize : 0;
    m_position -= kWindowSize;
    m_blockStart -= kWindowSize;
    m_slid = true;
    // Positions that slide out of the window become 0, which means none.
    auto slide = [](uint16_t& p) { p = p >= kWindowSize ? static_cast<uint16_t>(p - kWindowSize) : 0; };
    std::for_each(m_head.begin(), m_head.end(), slide);
    std::for_each(m_bytesHead.begin(), m_bytesHead.end(), slide);
    std::for_each(m_bytesChain.begin(), m_bytesChain.end(), slide);
}

// The hash of the chains is a rolling one over the last three bytes added; the key of the second
// chain is the three bytes themselves.
unsigned Deflater::insertString(unsigned position) {
    m_hash = ((m_hash << kHashShift) ^ m_window[position + kMinMatch - 1]) & kHashMask;
    uint16_t previous = m_head[m_hash];
    m_head[m_hash] = static_cast<uint16_t>(position);
    const unsigned slot = position & kWindowMask;
    m_numberInHash[slot] = ++m_hashCount[m_hash];
    const unsigned key = threeBytesKey(&m_window[position]);
    m_bytesChain[slot] = m_bytesHead[key];
    m_bytesHead[key] = static_cast<uint16_t>(position);
    return previous;
}

void Deflater::restartHash() {
    m_hash = ((unsigned(m_window[m_position]) << kHashShift) ^ m_window[m_position + 1]) & kHashMask;
}

// Called when the hash's chain holds a position in reach. The chain's walk stops after kMaxChain
// positions, or at the first one after the first that is not above the limit; the first is taken
// when no more than kMaxDistance back.
unsigned Deflater::findLongestMatch() {
    const uint8_t* scan = &m_window[m_position];
    const uint32_t scanBytes = loadLe32(scan) & 0xFFFFFF;
    // The greedy matcher never carries a previous match into the search, so the chain is never
    // shortened and any match of 3 bytes or more counts.
    unsigned best = kMinMatch - 1;
    const unsigned limit = m_position > kMaxDistance ? m_position - kMaxDistance : 0;
    const uint16_t ownNumber = m_hashCount[m_hash];
    for (unsigned candidate = m_bytesChain[m_position & kWindowMask]; candidate != 0 && candidate >= limit;
         candidate = m_bytesChain[candidate & kWindowMask]) {
        // Equal bytes mean an equal hash, but for the stream's second position: the rolling hash
        // started from nothing and took in only its second and third bytes.
        const bool sameHash =
            (loadLe32(&m_window[candidate]) & 0xFFFFFF) == scanBytes &&
            (candidate != 1 || m_slid || (((unsigned(m_window[2]) << kHashShift) ^ m_window[3]) & kHashMask) == m_hash);
        // Place in the hash's chain, counted from 1 for the latest position before this one.
        const unsigned place = static_cast<uint16_t>(ownNumber - m_numberInHash[candidate & kWindowMask]);
        if (!sameHash || (candidate == limit && place != 1)) {
            if (candidate == limit)
                break;
            continue;
        }
        if (place > kMaxChain)
            break;
        const uint8_t* match = &m_window[candidate];
        // Cheap rejections first: the bytes that would extend the best match, then the first two.
        if (load16(match + best - 1) == load16(scan + best - 1) && load16(match) == load16(scan)) {
            unsigned length = 2 + commonLength(scan + 2, match + 2, kMaxMatch - 2);
            if (length > best) {
                m_matchStart = candidate;
                best = length;
                if (length >= kNiceLength)
                    break;
            }
        }
    }
    return best;
}

// Whether the position may be coded: it has the lookahead of the longest match, or the input is
// ending.
bool Deflater::canAdvance(bool finishing) const {
    return m_lookahead >= kMinLookahead || (finishing && m_lookahead > 0);
}

// Far into a run of literals the bytes are taken for incompressible (packed or random data): the
// next few positions go out as literals without a search and without entering the chains, more of
// them the longer the run. Text seldom goes that long without a match, so what is written for it
// stays as it was. The gap depends on the run alone, never on how the input came in pieces.
// False while positions of the gap remain.
bool Deflater::startGap(bool finishing) {
    m_gapLeft = std::min((m_literalRun - kSkipAfter) / kSkipGrowth, kMaxSkip);
    m_literalRun += m_gapLeft;
    return m_gapLeft == 0 || passOverGap(finishing);
}

// Passes over the gap's positions while there is the lookahead a search would have needed, so
// that blocks and slides fall where they would with searches; false while some remain.
bool Deflater::passOverGap(bool finishing) {
    while (m_gapLeft > 0) {
        if (!canAdvance(finishing))
            return false;
        const bool blockFull = m_writer.tallyLiteral(m_window[m_position]);
        --m_gapLeft;
        --m_lookahead;
        ++m_position;
        if (blockFull)
            flushBlock(false);
    }
    restartHash();
    return true;
}

void Deflater::processWindow(bool finishing) {
    if (m_gapLeft > 0 && !passOverGap(finishing))
        return;
    // The run is counted in a local: the literals the writer stores could alias a member.
    unsigned literalRun = m_literalRun;
    while (canAdvance(finishing)) {
        unsigned candidate = insertString(m_position);
        unsigned matchLength = 0;
        if (candidate != 0 && m_position - candidate <= kMaxDistance)
            matchLength = std::min(findLongestMatch(), m_lookahead);
        bool blockFull;
        if (matchLength >= kMinMatch) {
            blockFull = m_writer.tallyMatch(m_position - m_matchStart, matchLength);
            literalRun = 0;
            m_lookahead -= matchLength;
            if (matchLength <= kMaxInsertLength) {
                for (unsigned k = 1; k < matchLength; ++k)
                    insertString(m_position + k);
                m_position += matchLength;
            } else {
                // Long matches are skipped without hashing their strings; the rolling hash restarts
                // from the two bytes at the new position.
                m_position += matchLength;
                restartHash();
            }
        } else {
            blockFull = m_writer.tallyLiteral(m_window[m_position]);
            --m_lookahead;
            ++m_position;
            ++literalRun;
        }
        if (blockFull)
            flushBlock(false);
        if (literalRun > kSkipAfter) {
            m_literalRun = literalRun;
            if (!startGap(finishing))
                return;
            literalRun = m_literalRun;
        }
    }
    m_literalRun = literalRun;
}

void Deflater::flushBlock(bool last) {
    std::span<const uint8_t> blockBytes;
    if (m_blockStart >= 0)
        blockBytes = std::span(&m_window[static_cast<std::size_t>(m_blockStart)], m_position - m_blockStart);
    m_writer.flushBlock(blockBytes, last);
    m_blockStart = m_position;
}

} // namespace qel::deflate
