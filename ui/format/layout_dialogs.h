// The layout menu's dialogs: the columns of the layout the cursor stands in, and the footnote
// layout of the current window's page set-up.
#pragma once

namespace qel {

// Count, gap and divider line of the columns; the last row applies them, Esc changes nothing.
// True when they were applied.
bool columnsDlg();
// The gaps around the footnotes, their number shape and separator line, each stored as it is
// chosen; on Esc the document is laid out again when a gap or the number shape changed.
void footnoteLayoutDlg();

} // namespace qel
