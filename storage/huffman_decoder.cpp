#include "storage/huffman_decoder.h"

#include "storage/deflate_format.h"

#include <algorithm>

namespace qel::deflate {

namespace {

constexpr unsigned kMaxSymbols = kFixedLitLenSymbols;

DecodeEntry entryOfSymbol(unsigned symbol, unsigned bits, Alphabet alphabet) {
    DecodeEntry e;
    e.bits = static_cast<uint8_t>(bits);
    switch (alphabet) {
    case Alphabet::LiteralLength:
        if (symbol < kEndOfBlock) {
            e.kind = SymbolKind::Literal;
            e.value = static_cast<uint16_t>(symbol);
        } else if (symbol == kEndOfBlock) {
            e.kind = SymbolKind::EndOfBlock;
        } else if (symbol - kFirstLengthSymbol < kLengthCodes) {
            e.kind = SymbolKind::Length;
            e.value = kLengthBase[symbol - kFirstLengthSymbol];
            e.extra = kLengthExtraBits[symbol - kFirstLengthSymbol];
        }
        break;
    case Alphabet::Distance:
        if (symbol < kDistanceSymbols) {
            e.kind = SymbolKind::Distance;
            e.value = kDistanceBase[symbol];
            e.extra = kDistanceExtraBits[symbol];
        }
        break;
    case Alphabet::CodeLength:
        e.kind = SymbolKind::Plain;
        e.value = static_cast<uint16_t>(symbol);
        break;
    }
    return e;
}

unsigned reverseBits(unsigned code, unsigned length) {
    unsigned reversed = 0;
    for (unsigned b = 0; b < length; ++b)
        reversed |= ((code >> b) & 1) << (length - 1 - b);
    return reversed;
}

} // namespace

template <unsigned RootBits, unsigned Capacity>
TableBuildResult HuffmanDecodeTable<RootBits, Capacity>::build(std::span<const uint8_t> lengths, Alphabet alphabet) {
    constexpr unsigned rootSize = 1u << RootBits;
    constexpr unsigned rootMask = rootSize - 1;
    static_assert(Capacity >= rootSize);
    std::array<unsigned, kMaxCodeBits + 1> countOfLength{};
    for (uint8_t len : lengths)
        ++countOfLength[len];
    countOfLength[0] = 0;
    int left = 1; // code space still free, in units of the current length
    for (unsigned len = 1; len <= kMaxCodeBits; ++len) {
        left = 2 * left - static_cast<int>(countOfLength[len]);
        if (left < 0)
            return TableBuildResult::OverSubscribed;
    }

    // Canonical codes, bit-reversed because the input is read least significant bit first.
    std::array<unsigned, kMaxCodeBits + 2> nextCode{};
    for (unsigned len = 1; len <= kMaxCodeBits; ++len)
        nextCode[len + 1] = (nextCode[len] + countOfLength[len]) << 1;
    std::array<uint16_t, kMaxSymbols> reversed{};
    for (unsigned s = 0; s < lengths.size(); ++s)
        if (lengths[s])
            reversed[s] = static_cast<uint16_t>(reverseBits(nextCode[lengths[s]]++, lengths[s]));

    // Each root slot that longer codes share gets a subtable as deep as the longest of them.
    std::array<uint8_t, rootSize> subtableBits{};
    for (unsigned s = 0; s < lengths.size(); ++s)
        if (lengths[s] > RootBits) {
            uint8_t& bits = subtableBits[reversed[s] & rootMask];
            bits = std::max<uint8_t>(bits, static_cast<uint8_t>(lengths[s] - RootBits));
        }
    unsigned used = rootSize;
    for (unsigned slot = 0; slot < rootSize; ++slot)
        used += subtableBits[slot] ? 1u << subtableBits[slot] : 0;
    if (used > Capacity)
        return TableBuildResult::TooLarge;
    // Entries no code reaches stay invalid.
    std::fill_n(m_entries.begin(), used, DecodeEntry{});
    used = rootSize;
    for (unsigned slot = 0; slot < rootSize; ++slot) {
        if (!subtableBits[slot])
            continue;
        DecodeEntry& link = m_entries[slot];
        link.kind = SymbolKind::Subtable;
        link.bits = RootBits;
        link.extra = subtableBits[slot];
        link.value = static_cast<uint16_t>(used);
        used += 1u << subtableBits[slot];
    }

    for (unsigned s = 0; s < lengths.size(); ++s) {
        const unsigned len = lengths[s];
        if (!len)
            continue;
        if (len <= RootBits) {
            DecodeEntry e = entryOfSymbol(s, len, alphabet);
            for (unsigned i = reversed[s]; i < rootSize; i += 1u << len)
                m_entries[i] = e;
            continue;
        }
        const DecodeEntry& link = m_entries[reversed[s] & rootMask];
        DecodeEntry e = entryOfSymbol(s, len - RootBits, alphabet);
        for (unsigned i = reversed[s] >> RootBits; i < (1u << link.extra); i += 1u << (len - RootBits))
            m_entries[link.value + i] = e;
    }
    return left > 0 ? TableBuildResult::Incomplete : TableBuildResult::Ok;
}

template class HuffmanDecodeTable<10, 1024 + 288 * 32 / 6 + 32>;
template class HuffmanDecodeTable<8, 256 + 32 * 128 / 8>;
template class HuffmanDecodeTable<7, 128>;

} // namespace qel::deflate
