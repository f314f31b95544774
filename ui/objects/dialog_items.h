// Pieces the object dialogs build their menus and small forms from: an item of a label and its
// value, the mark of a toggle, and the form that asks a pair of values across and down.
#pragma once

#include "base/length_units.h"

#include <cstdint>
#include <string>

namespace qel {

// The label padded with blanks to `labelBytes`, then the value.
std::string labelledItem(const char* label, const std::string& value, int labelBytes);
// The interface font's mark of a toggle that is on or off.
std::string toggleMark(bool on);
// The form `title` with the fields "가로" and "세로" (0 to `maximum` in `unit`), centred; false
// for Esc, which leaves both values as they were.
bool askAcrossDown(const char* title, int helpTopic, int maximum, LengthUnit unit, int16_t& across, int16_t& down);

} // namespace qel
