// Decode tables of the decompressor: a root table indexed by the next bits of the input, with
// subtables for codes longer than the root, whose entries say what a code means and how many bits
// it takes. Built from code lengths, checked for over-subscription and incompleteness.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qel::deflate {

enum class SymbolKind : uint8_t {
    Invalid,    // no code leads here, or the symbol may not occur
    Literal,    // value: the byte
    Length,     // value: the base length; extra: its extra bits
    EndOfBlock, //
    Distance,   // value: the base distance; extra: its extra bits
    Plain,      // a code-length symbol; value: the symbol
    Subtable,   // value: index of the subtable; extra: the subtable's index bits
};

// One entry in a 32-bit word, so a whole table stays small: bits 0-7 the bits the entry consumes
// at its level, 8-11 the kind, 12-15 the extra count, 16-31 the value.
class DecodeEntry {
public:
    constexpr DecodeEntry() = default;
    constexpr DecodeEntry(SymbolKind kind, unsigned value, unsigned extra, unsigned bits)
        : m_word(bits | unsigned(kind) << 8 | extra << 12 | value << 16) {}

    unsigned bits() const { return m_word & 0xFF; }
    SymbolKind kind() const { return static_cast<SymbolKind>(m_word >> 8 & 0xF); }
    unsigned extra() const { return m_word >> 12 & 0xF; }
    unsigned value() const { return m_word >> 16; }

    constexpr DecodeEntry withBits(unsigned bits) const { return DecodeEntry((m_word & ~0xFFu) | bits); }

private:
    constexpr explicit DecodeEntry(uint32_t word) : m_word(word) {}

    uint32_t m_word = 0;
};

// The three alphabets of RFC 1951, which decide what each symbol's entry means.
enum class Alphabet { LiteralLength, Distance, CodeLength };

enum class TableBuildResult { Ok, OverSubscribed, Incomplete, TooLarge };

// A decode table of Capacity entries with a root of RootBits.
template <unsigned RootBits, unsigned Capacity>
class HuffmanDecodeTable {
public:
    static constexpr unsigned kRootBits = RootBits;

    // Builds the table for the given code lengths (at most 15 bits each). An incomplete code is
    // built all the same (its unused entries stay invalid) but reported, so the caller decides.
    TableBuildResult build(std::span<const uint8_t> lengths, Alphabet alphabet);

    DecodeEntry root(uint64_t bits) const { return m_entries[bits & ((1u << RootBits) - 1)]; }
    // The entry of a subtable, given the bits that follow the root's.
    DecodeEntry sub(DecodeEntry link, uint64_t bits) const {
        return m_entries[link.value() + (bits & ((1u << link.extra()) - 1))];
    }

private:
    std::array<DecodeEntry, Capacity> m_entries{};
};

// Capacities: the root plus the subtables of the worst code the lengths allow. A subtable of 2^k
// entries needs at least k + 1 codes, so k = 5 subtables (32 entries for 6 codes) bound the
// literal/length table and k = 7 (128 for 8) the distance table.
using LitLenDecodeTable = HuffmanDecodeTable<10, 1024 + 288 * 32 / 6 + 32>;
using DistanceDecodeTable = HuffmanDecodeTable<8, 256 + 32 * 128 / 8>;
using CodeLengthDecodeTable = HuffmanDecodeTable<7, 128>;

} // namespace qel::deflate
