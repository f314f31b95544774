// The mail-merge command: its dialog (output, data source, a dBASE table and its code set), the
// records chosen in the browser, and the merged copies printed, previewed or written to a file.
#pragma once

namespace qel {

void runMergeDlg();
// The dialog's choices (output, source, table and code set) back to their start.
void resetMergeDialog();

} // namespace qel
