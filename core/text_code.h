// The unit of document text: a 16-bit code, from 32 up a character, below 32 a control code.
#pragma once

#include <cstdint>

namespace qel {

using TextCode = uint16_t;

} // namespace qel
