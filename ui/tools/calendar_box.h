// The calendar pop-up: a month's days in a week grid with the selected day's lunar date, the
// user's anniversaries marked and listed beside the grid with the month's solar terms; the arrow,
// page and Home/End keys move the selected day.
#pragma once

namespace qel {

void runCalendarBox();

} // namespace qel
