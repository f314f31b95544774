// The fax command's dialog "팩스 보내기" (to a typed number, from the phone book, as a merge, or a
// preview on the fax paper) and its settings box "팩스 설정" (the fax command line pieces, the
// resolution and the fax paper, the sending passes, the dialling prefix, tone or pulse, the exchange
// and the modem port).
#pragma once

namespace qel {

// The settings box at 8-pixel column x and pixel row y; the settings change as each row is chosen.
// Ends with Esc.
void faxSettingsDlg(int x, int y);

// The fax dialog of the current document. While it is open the printer's paper stands for the fax
// paper in the rows that print; it is the printer's own again however the dialog ends.
void faxSendDlg();

} // namespace qel
