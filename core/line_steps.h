// Stepping line by line through the current text with each line's page, column and vertical
// place: the searches vertical cursor moves and page keys are made of.
#pragma once

#include "core/page_records.h"

namespace qel {

// The line's y over stacked pages (page x paper length + y in the column), paginating as needed;
// `pos` gets its page, column and y.
int placeLine(LinePos& pos);
// From `pos` down (or up) through the text: with nextOnly the first line reached; otherwise the
// first line of the start column (on a page without that column: of its last column) at least
// `distance` away, or the farthest one short of it at the text's end or start. `pos` stays when
// no line lies that way.
void findLineBelow(LinePos& pos, int distance, bool nextOnly);
void findLineAbove(LinePos& pos, int distance, bool nextOnly);

} // namespace qel
