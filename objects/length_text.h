// Lengths written short for the narrow columns of the object and paper dialogs.
#pragma once

#include "base/length_units.h"

#include <string>

namespace qel {

// The length in the unit (formatLen), cut to `columns` characters; then a trailing "." is dropped,
// or else a trailing ".0".
std::string formatLenTrim(DocUnit length, LengthUnit unit, int columns);

} // namespace qel
