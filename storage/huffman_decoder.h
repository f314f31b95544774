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

struct DecodeEntry {
    uint16_t value = 0;
    uint8_t bits = 0;  // bits the entry consumes at its level
    uint8_t extra = 0; // see SymbolKind
    SymbolKind kind = SymbolKind::Invalid;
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

    const DecodeEntry& root(uint32_t bits) const { return m_entries[bits & ((1u << RootBits) - 1)]; }
    const DecodeEntry& sub(const DecodeEntry& link, uint32_t bits) const {
        return m_entries[link.value + (bits & ((1u << link.extra) - 1))];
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
