/*
 * Turns a list of code lengths into a table that decodes one symbol in at most two lookups.
 * Templates computed at compile time say what each symbol means; build() checks the lengths,
 * assigns the codes, reserves subtables for codes longer than the root, and stamps each template,
 * with its bit count, over every index that starts with the symbol's code. The header's root() and
 * sub() then only read m_entries.
 */
#include "storage/huffman_decoder.h"

#include "storage/deflate_format.h"

#include <algorithm>

namespace qel::deflate {

namespace {

// build() indexes arrays of this size by symbol, so its lengths span must not be longer.
constexpr unsigned kMaxSymbols = kFixedLitLenSymbols;

// What each symbol of an alphabet means, without its bits.
using EntryTemplates = std::array<DecodeEntry, kMaxSymbols>;

constexpr EntryTemplates makeTemplates(Alphabet alphabet) {
    // Symbols no case assigns keep the Invalid kind, so literal/length symbols 286 and 287 can
    // have codes yet decode as errors.
    EntryTemplates t{};
    for (unsigned symbol = 0; symbol < kMaxSymbols; ++symbol) {
        switch (alphabet) {
        case Alphabet::LiteralLength:
            if (symbol < kEndOfBlock)
                t[symbol] = DecodeEntry(SymbolKind::Literal, symbol, 0, 0);
            else if (symbol == kEndOfBlock)
                t[symbol] = DecodeEntry(SymbolKind::EndOfBlock, 0, 0, 0);
            else if (symbol - kFirstLengthSymbol < kLengthCodes)
                t[symbol] = DecodeEntry(SymbolKind::Length, kLengthBase[symbol - kFirstLengthSymbol],
                                        kLengthExtraBits[symbol - kFirstLengthSymbol], 0);
            break;
        case Alphabet::Distance:
            if (symbol < kDistanceSymbols)
                t[symbol] = DecodeEntry(SymbolKind::Distance, kDistanceBase[symbol], kDistanceExtraBits[symbol], 0);
            break;
        case Alphabet::CodeLength:
            t[symbol] = DecodeEntry(SymbolKind::Plain, symbol, 0, 0);
            break;
        }
    }
    return t;
}

constexpr EntryTemplates kLitLenTemplates = makeTemplates(Alphabet::LiteralLength);
constexpr EntryTemplates kDistanceTemplates = makeTemplates(Alphabet::Distance);
constexpr EntryTemplates kCodeLengthTemplates = makeTemplates(Alphabet::CodeLength);

const EntryTemplates& templatesOf(Alphabet alphabet) {
    switch (alphabet) {
    case Alphabet::LiteralLength:
        return kLitLenTemplates;
    case Alphabet::Distance:
        return kDistanceTemplates;
    default:
        return kCodeLengthTemplates;
    }
}

constexpr std::array<uint8_t, 256> makeByteReversal() {
    std::array<uint8_t, 256> r{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned v = 0;
        for (unsigned k = 0; k < 8; ++k)
            v |= ((b >> k) & 1) << (7 - k);
        r[b] = static_cast<uint8_t>(v);
    }
    return r;
}
constexpr std::array<uint8_t, 256> kByteReversal = makeByteReversal();

// The code of the given length (at most 16 bits) with its bits in reverse order.
unsigned reverseBits(unsigned code, unsigned length) {
    // Reverses all 16 bits, then shifts out the padding: code 110 of length 3 becomes 0x6000, and
    // shifted right by 13 gives 011.
    const unsigned reversed16 = unsigned(kByteReversal[code & 0xFF]) << 8 | kByteReversal[code >> 8 & 0xFF];
    return reversed16 >> (16 - length);
}

} // namespace

// Both error returns come before the first write to m_entries, so a rejected set of lengths leaves
// the previous table in place.
template <unsigned RootBits, unsigned Capacity>
TableBuildResult HuffmanDecodeTable<RootBits, Capacity>::build(std::span<const uint8_t> lengths, Alphabet alphabet) {
    constexpr unsigned rootSize = 1u << RootBits;
    constexpr unsigned rootMask = rootSize - 1;
    static_assert(Capacity >= rootSize);
    // Four partial counts, so that runs of equal lengths do not wait on one counter.
    std::array<std::array<unsigned, kMaxCodeBits + 1>, 4> partialCounts{};
    for (std::size_t s = 0; s < lengths.size(); ++s)
        ++partialCounts[s & 3][lengths[s]];
    std::array<unsigned, kMaxCodeBits + 1> countOfLength{};
    for (unsigned len = 1; len <= kMaxCodeBits; ++len)
        countOfLength[len] =
            partialCounts[0][len] + partialCounts[1][len] + partialCounts[2][len] + partialCounts[3][len];
    // Lengths 1, 2, 2 take this through 1, 1, 0 and are complete; 1, 1, 1 give -1 at once. A lone
    // 1-bit code leaves half the space free.
    int left = 1; // code space still free, in units of the current length
    for (unsigned len = 1; len <= kMaxCodeBits; ++len) {
        left = 2 * left - static_cast<int>(countOfLength[len]);
        if (left < 0)
            return TableBuildResult::OverSubscribed;
    }

    // Canonical codes, bit-reversed because the input is read least significant bit first.
    std::array<unsigned, kMaxCodeBits + 2> nextCode{};
    // Each length's first code follows the last shorter one, extended by a zero bit. Lengths 1, 2,
    // 2 get 0, 10, 11. The write to len + 1 is why the array has one more element than the counts.
    for (unsigned len = 1; len <= kMaxCodeBits; ++len)
        nextCode[len + 1] = (nextCode[len] + countOfLength[len]) << 1;
    std::array<uint16_t, kMaxSymbols> reversed{};
    for (unsigned s = 0; s < lengths.size(); ++s)
        if (lengths[s])
            reversed[s] = static_cast<uint16_t>(reverseBits(nextCode[lengths[s]]++, lengths[s]));

    // Each root slot that longer codes share gets a subtable as deep as the longest of them.
    unsigned longCodes = 0;
    for (unsigned len = RootBits + 1; len <= kMaxCodeBits; ++len)
        longCodes += countOfLength[len];
    // Left uninitialised, because without long codes linkedCount stays 0 and neither array is
    // read.
    std::array<uint8_t, rootSize> subtableBits;
    std::array<uint16_t, rootSize> linkedSlots;
    unsigned linkedCount = 0;
    unsigned used = rootSize;
    if (longCodes) {
        subtableBits.fill(0);
        for (unsigned s = 0; s < lengths.size(); ++s) {
            if (lengths[s] <= RootBits)
                continue;
            // After reversal the low bits are the code's first bits, so long codes with a common
            // prefix meet in one slot.
            const unsigned slot = reversed[s] & rootMask;
            // Zero can mean "not seen yet" because a long code has at least one bit beyond the
            // root.
            if (!subtableBits[slot])
                linkedSlots[linkedCount++] = static_cast<uint16_t>(slot);
            subtableBits[slot] = std::max<uint8_t>(subtableBits[slot], static_cast<uint8_t>(lengths[s] - RootBits));
        }
        for (unsigned k = 0; k < linkedCount; ++k)
            used += 1u << subtableBits[linkedSlots[k]];
        if (used > Capacity)
            return TableBuildResult::TooLarge;
    }
    // A complete code reaches every entry; otherwise the entries no code reaches stay invalid.
    if (left > 0)
        std::fill_n(m_entries.begin(), used, DecodeEntry{});
    // Walks the slots in the order they were recorded, handing out the same sizes that were
    // checked against Capacity.
    used = rootSize;
    for (unsigned k = 0; k < linkedCount; ++k) {
        const unsigned slot = linkedSlots[k];
        m_entries[slot] = DecodeEntry(SymbolKind::Subtable, used, subtableBits[slot], RootBits);
        used += 1u << subtableBits[slot];
    }

    const EntryTemplates& templates = templatesOf(alphabet);
    for (unsigned s = 0; s < lengths.size(); ++s) {
        const unsigned len = lengths[s];
        if (!len)
            continue;
        if (len <= RootBits) {
            const DecodeEntry e = templates[s].withBits(len);
            // The bits above the code belong to later input and may be anything, so the entry
            // repeats every 2^len slots: a 3-bit code fills 128 of 1024 root entries.
            for (unsigned i = reversed[s]; i < rootSize; i += 1u << len)
                m_entries[i] = e;
            continue;
        }
        // Needs the links written above, which no short code overwrites since no code is a prefix
        // of another.
        const DecodeEntry link = m_entries[reversed[s] & rootMask];
        // The link already consumes RootBits, so this entry counts only the rest. With a 10-bit
        // root, a 12-bit code in a 3-bit subtable fills two entries, four apart.
        const DecodeEntry e = templates[s].withBits(len - RootBits);
        for (unsigned i = reversed[s] >> RootBits; i < (1u << link.extra()); i += 1u << (len - RootBits))
            m_entries[link.value() + i] = e;
    }
    // Lengths that are all zero also end here as Incomplete, with every root entry invalid.
    return left > 0 ? TableBuildResult::Incomplete : TableBuildResult::Ok;
}

// build() is defined in this file, so each size used elsewhere needs an instantiation here that
// matches the header's aliases.
template class HuffmanDecodeTable<10, 1024 + 288 * 32 / 6 + 32>;
template class HuffmanDecodeTable<8, 256 + 32 * 128 / 8>;
template class HuffmanDecodeTable<7, 128>;

} // namespace qel::deflate
