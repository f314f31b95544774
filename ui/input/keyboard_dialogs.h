// The dialogs around the keyboards and the settings they keep in g_config: choosing the current
// keyboard, assigning keyboards to the ten slots, naming the keyboard files and the spelling user
// dictionary, and the default paper and margins new documents take.
#pragma once

#include <string>

namespace qel {

// The keyboard groups and their sub-lists; the group list is centred when x and y are 0 (x in
// 8-pixel columns, y in pixels). Without out the choice becomes the current keyboard, with out
// it is only stored there. True when a keyboard was chosen.
bool keyboardChoiceDlg(int x, int y, int* out);
// The ten slots: Tab chooses a keyboard for the highlighted slot, Enter makes the slot's keyboard
// current, Esc closes.
void keyboardAssignDlg();

// The list of the other settings: the keyboard files, the spelling user dictionary and the
// default paper, until Esc.
void keyboardFilesDlg();
// The files of dir matching pattern in a list at (x, y); a chosen name goes to name. A name longer
// than the 12-character settings field is refused with a message. False for no file, Esc or a
// refused name.
bool pickFileInDir(int x, int y, const std::string& dir, const std::string& pattern, std::string& name);

// The default paper kind, size and margins of new documents.
void pageDefaultsDlg(int x, int y);
// The paper kinds at (x, y) on the current kind; a named paper sets kind, length and width, the
// user-defined one asks the size. False for Esc (at the list or either size prompt): nothing is
// changed then.
bool pickPaperKind(int x, int y, int& kind, int& length, int& width);

// Fills the input method's and the line editor's hooks with these dialogs and the code input.
void installKeyboardDialogs();

} // namespace qel
