// The unit of document text: a 16-bit code, from 32 up a character, below 32 a control code.
#pragma once

#include <cstdint>

namespace qel {

using TextCode = uint16_t;

// The ranges of TextCode values, each the first code of its range.
inline constexpr TextCode kFirstCharCode = 32;       // the blank; codes below are control codes
inline constexpr TextCode kFirstLatinCode = 33;      // ASCII and Latin up to 0x3FF
inline constexpr TextCode kFirstForeignCode = 0x400; // other foreign scripts up to 0x1EFF
inline constexpr TextCode kFirstKanaCode = 0x1F00;   // Japanese kana up to 0x1FFF
inline constexpr TextCode kFirstSymbolCode = 0x2000; // symbols up to 0x37FF
inline constexpr TextCode kFirstUserCode = 0x3800;   // user-defined characters up to 0x3FFF
inline constexpr TextCode kFirstHanjaCode = 0x4000;  // Hanja in KS C 5601 order up to 0x7FFF
inline constexpr TextCode kFirstHangulCode = 0x8000; // Johab syllables: bit 15 set

inline constexpr TextCode kParaEndCode = 13; // ends every paragraph, and only there

constexpr bool isCtrlCode(TextCode code) {
    return code < kFirstCharCode;
}

} // namespace qel
