// The display options of the settings as the rest of the program reads them: the menu bar, status
// line, clock, short menus, ruler unit and line-and-column flags are copied from the settings record into
// the places the drawing code reads, so a changed option takes effect at once; and the check mark
// each item of the options menu shows.
#pragma once

namespace qel {

// Copies the display options of the settings to their readers and places the status line.
void applyScreenOptions();

// The check mark of a sub-item of the options menu (or of its page-outline item): 1 on, 0 off,
// -1 for items without a mark.
int optionCheckMark(int menu, int item, int sub);

} // namespace qel
