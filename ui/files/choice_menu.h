// The small centred choice lists of the file commands (save format, second copy, Hangul code set,
// sort order): a title and a few items of interface text, answered with an index or Esc.
#pragma once

#include <initializer_list>

namespace qel {

// The chosen item's index, or -1 for Esc; `current` starts highlighted.
int runChoiceMenu(const char* title, std::initializer_list<const char*> items, int current, int helpTopic);

// The list "한글코드": Johab, KS C 5601 or the two-byte internal code; the chosen index also
// becomes the selected external code. -1 for Esc, keeping the selection.
int askHangulCodeSet(int current);

} // namespace qel
