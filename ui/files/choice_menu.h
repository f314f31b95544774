// The small centred choice lists of the file commands (save format, second copy, Hangul code set,
// reading method, sort order): a title and a few items of interface text, answered with an index or Esc.
#pragma once

#include <initializer_list>

namespace qel {

// The chosen item's index, or -1 for Esc; `current` starts highlighted.
int runChoiceMenu(const char* title, std::initializer_list<const char*> items, int current, int helpTopic);

// The list "한글코드": Johab, KS C 5601 or the two-byte internal code, `current` selected; the
// chosen index becomes the selected external code (true). False for Esc, keeping the selection.
bool pickExtCode(int current);
// The menu "읽는 방식" of a text file: " 한글 줄", " 한글 문단" or " 영문"; -1 for Esc.
int chooseReadMethod(int preselected);

} // namespace qel
