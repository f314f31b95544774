// The cross-reference commands of the Tools menu: targets and references inserted at the cursor
// and edited, the target chooser (also of another document file) and the make command that rewrites
// every reference's text until none changes.
#pragma once

#include "core/payloads.h"

#include <array>

namespace qel {

// Inserts a cross-reference code at the cursor: kind 0 a target, asking its name (starting from the
// text at the cursor) with the number kind the object after it suggests; kind 1 a reference, whose
// target and number kind come from the settings dialog. Esc inserts nothing.
void insCrossRef(int kind);
// Edits the cross-reference code under the cursor: a reference's settings, a target's name.
void editCrossRef();
// The reference settings: target, number kind, done. True when done with a target named.
bool refSettingsDlg(CrossRefPayload& payload);
// Lists the targets of table t and a last row for another document file, whose targets then go
// into table 2 and are listed instead. True with the chosen target's name and number kind.
bool refTargetChooser(int t, std::array<char, kCrossRefNameSize>& name, uint16_t& kind);
// The chooser over the current window's targets, inserting nothing.
void browseRefTargets();
// Rewrites every reference's text from the targets' numbers, pass after pass until the texts stay
// the same (at most 98 passes), also through the documents chained for printing.
void makeCrossRefs();

} // namespace qel
