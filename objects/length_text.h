// Lengths written short for the narrow columns of the object and paper dialogs.
#pragma once

#include "base/length_units.h"

#include <cstdint>
#include <string>

namespace qel {

// The length in the unit (formatLen), cut to `columns` characters but never inside its whole
// number (a wider one is kept whole, for its field to show cut with the ellipsis); then a
// trailing "." is dropped, or else a trailing ".0".
std::string formatLenTrim(DocUnit length, LengthUnit unit, int columns);

// The first two values, each by formatLenTrim to `columns` characters, as "a,b"; then ",c" and
// ",d" in turn while the text stays within maxLen characters. The first two are always there,
// whole, even when they alone are longer than maxLen: the field shows the text cut with the
// ellipsis, never as a shorter number.
std::string formatLenList(int maxLen, const int16_t values[4], LengthUnit unit, int columns);

} // namespace qel
