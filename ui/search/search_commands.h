// The find and replace commands of the edit menu as the user meets them: the find form, the list of
// codes to find, the options prompt, the replace loop that asks before each replacement, find
// again in either direction, and going to a line or a page.
#pragma once

namespace qel {

// Sets up the search of the mode (SearchMode 0-4) with its dialogs and runs it; when nothing was
// set up, the two shape conditions are reset.
void findReplaceCmd(int mode);
// Runs the search of the search state again (find again); nothing when the find string is empty.
void runSearch(bool stepFirst);
// Turns the direction round and runs the search again, stepping off the match under the cursor.
void findAgainReverse();

// The form of the find and replace modes 0-3: the find string, in replace modes the replacement,
// in modes 2 and 3 the options. Esc leaves the search state unchanged (false).
bool findReplaceDlg(int mode);
// The list of codes to find: the key of the chosen code (0 for any code), or -1 for Esc.
int chooseCodeToFind();
// Replaces match after match from the cursor (or through the marked block); the number of
// replacements made.
int replaceLoop();

// The list of codes to find starts on its first item again.
void resetSearchCommands();

void gotoLineCmd();
void gotoPageCmd();

} // namespace qel
