// The spelling menu's option dialogs and its smaller dictionary lists: the languages checked, the
// check options, the choice of supplemental dictionaries and the editor of the mark dictionary.
#pragma once

namespace qel {

// The languages and the check options: choosing an item changes its value, Esc keeps the values in
// the engine and the settings.
void runSpellLangDlg();
void runSpellOptDlg();
// The supplemental dictionaries of the dictionary directory, Enter choosing one for the next check
// or taking it back; error 103 when there is none.
void runSuppDicDlg();
// The symbols the mark dictionary reads with a final sound: Ins adds one, Del deletes one.
void runMarkDicEditor();

// Fills the spelling menu's dialog items 1, 2, 4, 5 and 6.
void installSpellDialogs();

} // namespace qel
