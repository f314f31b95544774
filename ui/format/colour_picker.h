// The colour list the formatting dialogs share: the eight character and shade colours by name.
#pragma once

namespace qel {

// The names of colours 0-7 (Johab).
const char* getColourName(int colour);

// The colour list with its first row at (x columns, y pixels) and `colour` highlighted (any other
// value starts on the first); the chosen colour 0-7, or -1 on Esc.
int pickColor(int x, int y, int colour);

} // namespace qel
