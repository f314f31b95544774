// The 64 special symbols of the system's own (internal codes 0x37C0-0x37FF) and the characters they
// stand for. Only the double-line box-drawing pieces are known characters; the other codes have no
// character we can name, so the converters give them the full-width blank and the Unicode map U+FFFD.
#pragma once

#include "base/text_code.h"

#include <array>
#include <cstddef>

namespace qel {

inline constexpr TextCode kFirstSpecialSymbol = 0x37C0;
inline constexpr std::size_t kSpecialSymbolCount = 64;

// Indexed by code - 0x37C0; 0 for no known character. The pieces 0x37D5-0x37F8 are the box-drawing
// characters with double strokes in the order of code page 437 bytes 0xB5-0xD8; the seven single-line
// places of that run (0x37DF-0x37E5) are not line characters of this set and stay unnamed.
inline constexpr std::array<char32_t, kSpecialSymbolCount> kSpecialSymbolChars = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', 0,
    0,    0,    0,    0,    0,    0,    U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', 0,    0,    0,    0,    0,    0,    0,
};

} // namespace qel
