// Document lengths (DocUnit, 1/1800 inch), the units users see and type them in, and the 16.16
// fixed-point conversions between the two, with the overflow flag that makes a caller refuse an
// entry that does not fit.
#pragma once

#include "base/johab_literal.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qel {

// 1 point = 25, 1 inch = 1800, 1 mm = 9000/127, one character = 125.
using DocUnit = int32_t;
// Signed, 16 fraction bits.
using Fixed16 = int32_t;
inline constexpr Fixed16 kFixed16One = 65536;

// The unit of a numeric field: bits 0-6 the kind, bit 7 a field that also accepts percent.
using LengthUnit = uint8_t;
enum LengthUnitKind : uint8_t {
    kUnitMillimetre = 0,
    kUnitInch = 1,
    kUnitPoint = 2,
    kUnitGeup = 3, // a quarter millimetre
    kUnitCharacter = 4,
    kUnitDocUnit = 5,
    kUnitPercent = 6,
    kUnitPlain = 7, // a plain integer the caller reads itself
};
inline constexpr LengthUnit kUnitKindMask = 0x7F;
inline constexpr LengthUnit kUnitAcceptsPercent = 0x80;

// The letters a user types after a number, in kind order; the last one only in percent-accepting fields.
inline constexpr const char* kUnitLetters = "mipgcb%";

// The unit names shown in prompts, by kind (Johab bytes; each fits a 7-byte slot).
inline constexpr std::array<const char*, 8> kUnitNames = {
    "mm",
    kJohabLiteral<"인치">.data(),
    kJohabLiteral<"포인트">.data(),
    kJohabLiteral<"급">.data(),
    kJohabLiteral<"글자">.data(),
    "bu",
    "%",
    "",
};

// One unit in DocUnit as numerator / denominator, kinds 0-6.
struct UnitSize {
    uint32_t numerator;
    uint32_t denominator;
};
inline constexpr std::array<UnitSize, 7> kUnitSizes = {{
    {9000, 127},
    {1800, 1},
    {25, 1},
    {2250, 127},
    {125, 1},
    {1, 1},
    {1, 1},
}};

// LenOverflow: set when a conversion does not fit, never cleared by the conversions. A caller
// clears it before converting an entry and refuses the entry when it is set afterwards.
extern bool g_lenOverflow;
// Clears g_lenOverflow: the state at load.
void resetLengthUnits();

// Longest text formatLen, fmtFixed16 and fmtInt write, with its terminator.
inline constexpr std::size_t kLenTextSize = 24;

// a x b / c truncated toward zero, with the sign of a. Sets g_lenOverflow (and returns the
// largest value of that sign) when the result does not fit a Fixed16, or when c is 0.
Fixed16 mulDivFixed(Fixed16 a, uint32_t b, uint32_t c);

// a x b / c rounded to the nearest integer, halves away from zero; c must not be 0. Inline: text
// layout calls it for every measured character and line, often with a constant divisor.
inline int32_t mulDivRound(int32_t a, int32_t b, int32_t c) {
    int64_t product = static_cast<int64_t>(a) * b;
    int64_t half = c / 2;
    return static_cast<int32_t>((product >= 0 ? product + half : product - half) / c);
}

// The value in the unit of the kind, as text without the unit name; kind 7 (and any kind beyond
// the table) writes the plain integer. Every 32-bit value is written exactly as far as the shown
// decimals go. The output is cut to fit the buffer and always terminated.
void formatLen(DocUnit value, LengthUnit kind, char* out, std::size_t size);

// Reads an entry such as "10", "1.5i", "12 P", "50*" or "30%" in a field of the given unit and
// returns it in DocUnit. A unit letter changes the kind (bit 7 kept); "n*" is n percent of the
// reference. Results must fit 16 bits: an entry beyond -32767..32767 DocUnit (or whose number does
// not fit a Fixed16) sets g_lenOverflow and returns 0. The text after the number is lowered in place.
DocUnit parseLen(char* text, LengthUnit* kind, DocUnit reference);

// The value in decimal with as many decimals as its precision needs, at most max(1, 4 - L) where L
// counts the characters before the point.
void fmtFixed16(Fixed16 value, char* out, std::size_t size);
// "%d" of the value; returns the number of characters written.
int fmtInt(int value, char* out, std::size_t size);
// The fraction of the digits at the start of the text (those after a decimal point) in 1/65536,
// rounded; 65536 when it rounds up to a whole unit.
Fixed16 parseFraction(const char* digits);

} // namespace qel
