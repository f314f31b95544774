// The keyboard-macro editor: the keys of the eleven macros as a grid of key names in a box, where
// keys are deleted, typed in by pressing them, whole macros copied, cut, pasted, renamed, cleared,
// read from and written to macro files. It works on a copy of all eleven macros that replaces the
// program's macros only when the user says so on leaving.
#pragma once

namespace qel {

// 0 normally (also when refused, without showing anything, because a macro records or plays);
// -1 with the error code set when the working copy cannot be had.
int editMacrosCmd();

} // namespace qel
