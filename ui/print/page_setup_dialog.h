// The page set-up of the current document window: the dialog "편집 용지 설정" (paper, orientation,
// margins), the margin list, and the command that lays the document out again after a change.
#pragma once

namespace qel {

// The page set-up command: the dialog, then, when it changed anything, the page set-up made
// current again and the document laid out again.
void pageSetupCmd();
// The dialog; true when the document must be laid out again.
bool pageSetupDlg();
// The seven margins of the current window's page set-up beside a dialog at 8-pixel column x and
// pixel row y; true when a margin changed.
bool marginsDlg(int x, int y);

} // namespace qel
