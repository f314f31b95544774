// Conversions between interface byte strings (ASCII and two-byte Johab) and 16-bit text. Both
// stop at the destination's room and always terminate it.
#pragma once

#include "base/text_code.h"

namespace qel {

// A byte below 128 becomes one unit; a byte of 128 or more and the byte after it become one unit
// (first byte high) when the second byte is above 32, otherwise the lead byte is dropped and the
// second byte taken on its own. Returns the number of units written, the 0 not counted.
int bytesToWstr(const char* source, TextCode* destination, int room);
// Hangul units (bit 15) become two bytes, high first; units up to 126 one byte; every other unit
// is dropped. Returns the number of bytes written, the 0 not counted. A Hangul unit that does
// not fit whole is not split.
int wstrToBytes(const TextCode* source, char* destination, int room);

} // namespace qel
