// The byte layout of unified font files and of the outline byte code of their glyphs: offsets,
// record sizes, flags and the number encoding. The reader, the rasterizer and our font builder
// all take their constants from here, so that what the builder writes is what the reader reads.
#pragma once

#include "base/byte_order.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qel::fontfile {

// Header: 512 bytes at the start of the file, numbers little-endian.
inline constexpr std::size_t kHeaderSize = 512;
inline constexpr std::array<uint8_t, 32> kSignature = {'H', 'a', 'n', ' ',  'U',  'n',  'i',  'f',  'i',  'e', 'd',
                                                       ' ', 'F', 'o', 'n',  't',  ' ',  'F',  'i',  'l',  'e', ' ',
                                                       '1', '.', '0', 0x1A, 0x04, 0x03, 0x02, 0x01, 0xFF, 0x00};
inline constexpr uint16_t kFormatNumber = 1;
inline constexpr std::size_t kNameSize = 32;

inline constexpr std::size_t kOffFormat = 32;
inline constexpr std::size_t kOffChecksum = 42;
inline constexpr std::size_t kOffFamilyName = 108;
inline constexpr std::size_t kOffFontName = 268;
inline constexpr std::size_t kOffScrambleName = 308;
inline constexpr std::size_t kOffEm = 378;
inline constexpr std::size_t kOffFirstBox = 380;
inline constexpr std::size_t kOffSecondBox = 388;
inline constexpr std::size_t kOffLanguageMask = 416;
inline constexpr std::size_t kOffWidthCount = 420;
inline constexpr std::size_t kOffOutlineSizeCount = 422;
inline constexpr std::size_t kOffBitmapSizeCount = 424;
inline constexpr std::size_t kOffWidthTable = 426;
inline constexpr std::size_t kOffFirstSizeRecord = 430;
// The checksum sums header bytes 0 .. 509.
inline constexpr std::size_t kChecksummedBytes = 510;

// Width records: {u32 length, u16 first, u16 last, u16 kind, ...}.
inline constexpr std::size_t kWidthRecordHead = 10;
inline constexpr std::size_t kWidthHangulHead = 110; // kind 2: head, group counts and group tables
inline constexpr std::size_t kJamoTableSize = 32;

// Size records: {u32 length, u16 pixel size, u16 kind, u16 group count, u32 group offset}.
inline constexpr std::size_t kSizeRecordSize = 14;
inline constexpr uint16_t kSizeKindBitmap = 0; // any other kind is an outline size class

// Glyph groups: {u32 length, u16 flags, u16 first, u16 last, u16 glyph count, u16 em, i16 box[4]}.
inline constexpr std::size_t kGroupHeadSize = 22;
inline constexpr uint16_t kGroupLookupMask = 0x0F;
inline constexpr uint16_t kGroupCommonBox = 0x10;  // every glyph has the group's box
inline constexpr uint16_t kGroupNoBaseline = 0x20; // glyphs carry no baseline offset

enum LookupKind : int {
    kLookupRange = 0,        // index = code - first
    kLookupCodeList = 1,     // index = position in a sorted list of codes
    kLookupComposed = 2,     // Hangul composed from jamo variants
    kLookupJamoPage = 3,     // codes with a medial field of 0 or 1
    kLookupComposedMoved = 4 // composed, with x and y offsets per component
};

// Shared tables open with {u16 length including these 4 bytes, i16 number}.
inline constexpr std::size_t kSharedTableHead = 4;
inline constexpr int16_t kEmptySharedTable = -1;
// Composed lookups: maxima, flags, 96 variant counts, group counts, a spare byte, 96 group numbers.
inline constexpr std::size_t kComposedTablePart = 296;
inline constexpr uint8_t kComposedHasDx = 0x01;
inline constexpr uint8_t kComposedHasDy = 0x02;

// Glyph records: a box of four i16 unless the group has one box; outline records then hold a u16
// program length and the program.
inline constexpr std::size_t kGlyphBoxSize = 8;
inline constexpr std::size_t kMaxOutlineProgram = 4096;
// Stored bitmaps this small can be kept in memory (at most this many per plain group).
inline constexpr std::size_t kMaxResidentBitmap = 72;
inline constexpr std::size_t kMaxResidentGlyphs = 256;

// Error codes of opening a style file.
enum OpenError : int {
    kFontOk = 0,
    kFontCannotSeek = 1,
    kFontHeaderUnreadable = 2,
    kFontBadSignature = 3,
    kFontBadFormat = 4,
    kFontBadChecksum = 5,
    kFontLanguageNotServed = 6,
    kFontNoWidths = 7,
    kFontBadWidths = 8,
    kFontNoSizeMemory = 9,
    kFontBadSizes = 10,
    kFontFamilyDiffers = 11,
    kFontScrambled = 12,
    kFontNotFound = 99,
    kFontOtherProduct = 999, // the extended driver's refusal of a file of another product
};

// Scrambled glyph programs: each byte is XORed with the high byte of a 16-bit running state,
// which then becomes (state + the scrambled byte) x multiplier + addend. The start value and the
// multiplier are common to both scramblings; the addends tell them apart.
struct ScrambleKey {
    uint16_t start;
    uint16_t multiplier;
    uint16_t addend;
};
inline constexpr uint16_t kScrambleStart = 0x5A3C;
inline constexpr uint16_t kScrambleMultiplier = 0x6F2D;
inline constexpr ScrambleKey kScrambleA = {kScrambleStart, kScrambleMultiplier, 0x1F0B};
inline constexpr ScrambleKey kScrambleB = {kScrambleStart, kScrambleMultiplier, 0x3C97};
// The scrambling names of the header that select them (NUL-padded to 32 bytes).
inline constexpr const char* kScrambleNameA = "Ridudaz outline font for QEL 2.1";
inline constexpr const char* kScrambleNameB = "QEL 2.5 Extended Font";

inline void scrambleBytes(uint8_t* bytes, std::size_t n, const ScrambleKey& key) {
    uint16_t state = key.start;
    for (std::size_t i = 0; i < n; ++i) {
        const uint8_t scrambled = static_cast<uint8_t>(bytes[i] ^ (state >> 8));
        bytes[i] = scrambled;
        state = static_cast<uint16_t>((state + scrambled) * key.multiplier + key.addend);
    }
}

inline void unscrambleBytes(uint8_t* bytes, std::size_t n, const ScrambleKey& key) {
    uint16_t state = key.start;
    for (std::size_t i = 0; i < n; ++i) {
        const uint8_t scrambled = bytes[i];
        bytes[i] = static_cast<uint8_t>(scrambled ^ (state >> 8));
        state = static_cast<uint16_t>((state + scrambled) * key.multiplier + key.addend);
    }
}

// The outline byte code: opcodes, each followed by its operand numbers.
enum OutlineOp : uint8_t {
    kOpEnd = 0,
    kOpMove = 1, // 1, 2, 3: bit 0 dx present, bit 1 dy present
    kOpClose = 4,
    kOpLine = 5,   // 5, 6, 7: as move
    kOpCurve = 9,  // 9, 10, 11: bit 0 dx1 and dy3 present, bit 1 dy1 and dx3 present
    kOpHStem = 64, // position, width: a band of y
    kOpIgnored = 65,
    kOpVStem = 66, // position, width: a band of x
    kOpIgnored2 = 67,
    kOpHintToggle = 68,
};
inline constexpr int kIgnoredOperands = 6;

// Numbers: one byte for -123..123, two bytes for 124..1147 and their negatives, else -128 and an
// i16, low byte first.
inline void appendNumber(std::vector<uint8_t>& out, int value) {
    if (value >= -123 && value <= 123) {
        out.push_back(static_cast<uint8_t>(static_cast<int8_t>(value)));
    } else if (value >= 124 && value <= 1147) {
        int v = value - 124;
        out.push_back(static_cast<uint8_t>(124 + v / 256));
        out.push_back(static_cast<uint8_t>(v % 256));
    } else if (value <= -124 && value >= -1147) {
        int v = -value - 124;
        out.push_back(static_cast<uint8_t>(static_cast<int8_t>(-(124 + v / 256))));
        out.push_back(static_cast<uint8_t>(v % 256));
    } else {
        out.push_back(0x80);
        appendLe16(out, static_cast<uint16_t>(static_cast<int16_t>(value)));
    }
}

// The number at bytes[pos], advancing pos; nothing when the bytes end inside it.
inline std::optional<int> readNumber(const uint8_t* bytes, std::size_t length, std::size_t& pos) {
    if (pos >= length)
        return std::nullopt;
    const int b1 = static_cast<int8_t>(bytes[pos]);
    if (b1 >= -123 && b1 <= 123) {
        pos += 1;
        return b1;
    }
    if (b1 == -128) {
        if (length - pos < 3)
            return std::nullopt;
        int v = static_cast<int16_t>(loadLe16(bytes + pos + 1));
        pos += 3;
        return v;
    }
    if (length - pos < 2)
        return std::nullopt;
    const int b2 = bytes[pos + 1];
    pos += 2;
    if (b1 > 0)
        return (b1 - 124) * 256 + b2 + 124;
    return -((-b1 - 124) * 256 + b2 + 124);
}

} // namespace qel::fontfile
