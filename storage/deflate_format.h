// The fixed parts of the RFC 1951 bit format that the compressor and the decompressor share: the
// length and distance alphabets with their extra bits, the order of the code-length code lengths
// and the fixed Huffman code lengths.
#pragma once

#include <array>
#include <cstdint>

namespace qel::deflate {

inline constexpr unsigned kMinMatch = 3;
inline constexpr unsigned kMaxMatch = 258;
inline constexpr unsigned kMaxCodeBits = 15;
inline constexpr unsigned kMaxCodeLengthBits = 7;

inline constexpr unsigned kEndOfBlock = 256;
inline constexpr unsigned kFirstLengthSymbol = 257;
inline constexpr unsigned kLengthCodes = 29;
inline constexpr unsigned kLitLenSymbols = 286; // the symbols a dynamic block may declare
inline constexpr unsigned kFixedLitLenSymbols = 288;
inline constexpr unsigned kDistanceSymbols = 30;
inline constexpr unsigned kFixedDistanceSymbols = 32;
inline constexpr unsigned kCodeLengthSymbols = 19;

// The code-length symbols that repeat: 16 the previous length 3-6 times, 17 a zero 3-10 times,
// 18 a zero 11-138 times.
inline constexpr unsigned kRepeatPrevious = 16;
inline constexpr unsigned kRepeatZeroShort = 17;
inline constexpr unsigned kRepeatZeroLong = 18;

enum BlockType : unsigned { kStoredBlock = 0, kFixedBlock = 1, kDynamicBlock = 2 };

inline constexpr std::array<uint16_t, kLengthCodes> kLengthBase = {
    3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
inline constexpr std::array<uint8_t, kLengthCodes> kLengthExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

inline constexpr std::array<uint16_t, kDistanceSymbols> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
inline constexpr std::array<uint8_t, kDistanceSymbols> kDistanceExtraBits = {
    0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

inline constexpr std::array<uint8_t, kCodeLengthSymbols> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                             11, 4,  12, 3, 13, 2, 14, 1, 15};

constexpr std::array<uint8_t, kFixedLitLenSymbols> makeFixedLitLenLengths() {
    std::array<uint8_t, kFixedLitLenSymbols> lengths{};
    for (unsigned s = 0; s < kFixedLitLenSymbols; ++s)
        lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    return lengths;
}
inline constexpr std::array<uint8_t, kFixedLitLenSymbols> kFixedLitLenLengths = makeFixedLitLenLengths();

constexpr std::array<uint8_t, kFixedDistanceSymbols> makeFixedDistanceLengths() {
    std::array<uint8_t, kFixedDistanceSymbols> lengths{};
    lengths.fill(5);
    return lengths;
}
inline constexpr std::array<uint8_t, kFixedDistanceSymbols> kFixedDistanceLengths = makeFixedDistanceLengths();

} // namespace qel::deflate
