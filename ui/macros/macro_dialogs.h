// The dialogs of keyboard macros: the list of the eleven slots that picks one (and, to define a
// macro, edits its name) and the prompt for a repeat count, which the macro state asks for
// (core/bridge/keyboard_macro.h); and the commands that save one macro to a file of its own and read one
// back.
#pragma once

#include "core/bridge/keyboard_macro.h"

namespace qel {

// Mode 0 define (the slot's name is asked), 1 repeat; the slot or -1 for Esc.
int pickMacroSlotDlg(int mode);
// The repeat count 1-5000, or -1 for Esc.
int askMacroRepeatCount(int defaultCount);

// Asks a file name (".qem" by default, the macro's name as the file's title) and writes the macro
// there, asking before an existing file is overwritten. True when the file was written.
bool saveMacroFileCmd(const MacroRec& macro);
// Picks a macro file in the file dialog and reads it into `macro`; false when cancelled or when
// the file holds no macro (the record is then unchanged).
bool loadMacroFileCmd(MacroRec& macro);

} // namespace qel
