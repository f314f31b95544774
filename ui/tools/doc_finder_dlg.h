// The document finder's screens: the dialog of options with its lists, directory prompt and date
// form, the counter of a search, the status box of an index build or tidy, and the list of found
// documents whose '+' edits a document's summary.
#pragma once

#include "gfx/key_code.h"

#include <string>

namespace qel {

struct MenuDesc;

// The command: shows the last found list or runs the dialog; a chosen document is opened with the
// cursor on the text searched.
void runDocFinder();

// '+' or '=' on item `index` of the found list: the summary dialog of that document; a change is
// written into the file and the item shows the new title. The item stays current (its index) when
// the key was one of them; -1 otherwise.
int editFoundDocSummary(MenuDesc& list, int index, KeyCode key);

} // namespace qel
