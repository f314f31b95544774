// The character shape dialog and the commands that apply a shape to the block or to the next
// typed characters.
#pragma once

#include "core/char_shape_cond.h"

#include <string>

namespace qel {

// Edits `record`: mode 0 a full shape, 1 a condition (the shape to find), 2 a change (with the
// find item). Returns 0 on Esc, 1 when done, 2 when the user chose to find first.
int charShapeDlg(const char* title, CharShapeCond& record, int mode);
// The character shape command with a block marked.
void setBlockCharShape();
// The character shape command without a block: the shape of the next typed characters.
void setCursorCharShape();

// The font, width ratio and letter spacing of one script group of `record` (the dialog's group
// items); mode as charShapeDlg's.
void scriptShapeDlg(int group, CharShapeCond& record, int mode);

// The name of the representative font whose seven fonts are the shape's, else " ?".
const char* getRepFontName(const CharShape& shape);
// The name of the shape's font of a group; "?" for "any" or a font not registered.
const char* getScriptFontName(const CharShape& shape, int group);
// The name cut to `width` bytes without splitting a two-byte code, blank-filled to the width.
std::string fitNameToWidth(const char* name, int width);

} // namespace qel
