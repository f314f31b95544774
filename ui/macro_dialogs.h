// The dialogs of keyboard macros: the list of the eleven slots that picks one (and, to define a
// macro, edits its name) and the prompt for a repeat count, which the macro state asks for
// (core/keyboard_macro.h).
#pragma once

namespace qel {

// Mode 0 define (the slot's name is asked), 1 repeat; the slot or -1 for Esc.
int pickMacroSlotDlg(int mode);
// The repeat count 1-5000, or -1 for Esc.
int askMacroRepeatCount(int defaultCount);

} // namespace qel
