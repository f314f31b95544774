// The dialogs of keyboard macros: the list of the eleven slots that picks one (and, to define a
// macro, edits its name) and the prompt for a repeat count. installMacroDialogs hands them to the
// macro state (core/keyboard_macro.h).
#pragma once

namespace qel {

// Mode 0 define (the slot's name is asked), 1 repeat; the slot or -1 for Esc.
int pickMacroSlotDlg(int mode);
// The repeat count 1-5000, or -1 for Esc.
int askMacroRepeatCount(int defaultCount);
void installMacroDialogs();

} // namespace qel
