// The syllable prefix code: Korean text packed into a bit stream in which the most frequent
// syllables and syllable pairs take 4 to 12 bits. Dictionary texts and the help file hold their
// text in it; this module owns its two code tables, the encoder and the decoder.
#pragma once

#include "base/text_code.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qel {

inline constexpr int kFrequentSyllableCount = 872; // values 0-871
inline constexpr int kSyllablePairCount = 128;     // values 872-999
inline constexpr int kFirstPairValue = kFrequentSyllableCount;
inline constexpr int kFirstAsciiValue = 1000; // values 1000-1094 stand for the codes 32-126
inline constexpr int kLiteralValue = 1095;    // a 16-bit code follows

using SyllablePair = std::array<TextCode, 2>;

// Entry 0 is the blank, the others Johab syllables in order of frequency.
const std::array<TextCode, kFrequentSyllableCount>& frequentSyllables();
const std::array<SyllablePair, kSyllablePairCount>& syllablePairs();

// Decodes a stream of n bytes into out, followed by a 0. The stream ends at its last bit or where
// the rest of its last byte is all 1 bits (the padding). Returns the number of codes written
// (without the 0), or -1 when the stream is damaged: a value cut off by the end of the bytes, or
// more codes than capacity - 1. On -1, out holds whatever was decoded before, 0-terminated.
int decodeSyllPrefix(const uint8_t* bytes, std::size_t n, TextCode* out, std::size_t capacity);

// The shortest stream for the text (pairs and single syllables chosen for the fewest bits),
// padded with 1 bits to a whole byte. An empty text gives no bytes.
std::vector<uint8_t> encodeSyllPrefix(std::span<const TextCode> text);

} // namespace qel
