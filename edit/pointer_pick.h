// Picking what lies under the pointer in the document view: a silent repaint finds it and the
// cursor goes there. Without a mouse the keyboard moves a pointer over the view first.
#pragma once

namespace qel {

// Pixels one arrow key moves the keyboard pointer.
inline constexpr int kPointerStep = 8;

// The pick at the pointer of the last mouse key, or, when the last key came from the keyboard,
// at the keyboard pointer the user moves with the arrows and ends with Enter (Esc picks
// nothing). With textOnly only a text position is taken. A text position puts the cursor there;
// a cell of the table being edited is entered; a sub-text area (header, footer, note, caption) puts
// the cursor on its code and enters its text; a frame puts the cursor on its code and follows
// its link or hands it to the frame drag with the key that picked it. Returns the kind picked
// (HitKind; kHitNone when nothing was, and the cursor stays).
int pickAtPointer(bool textOnly);
// The keyboard pointer's command.
void pointerModeCmd();

} // namespace qel
