// The printer set-up: the dialog "프린터 설정" over the printer settings (description file, output
// port, transfer, feed, paper, angle, who makes the copies), the paper menu it shares with the page
// set-up and the fax settings, and the list of printer description files.
#pragma once

#include <string>
#include <vector>

namespace qel {

// Whose user paper size the paper menu shows and edits.
enum PaperSizeSource : int { kPaperOfPrinter = 0, kPaperOfDoc = 1, kPaperOfFax = 2 };

// The paper menu beside a dialog at 8-pixel column x and pixel row y: the eight named papers, and
// with `withUser` the row of a paper of the user's size, which opens the form "사용자 정의 용지
// 크기". `width` and `length` hold the current size (the user row shows it) and receive the chosen
// one; `changed` tells whether they differ from before. The chosen kind (0 the user's size, 1-8
// the named papers), or -1 for Esc, which leaves everything as it was.
int choosePaper(int x, int y, bool withUser, int kind, int& width, int& length, bool& changed, int helpTopic);

// The paper menu with the user row for the printer's or the fax's paper (kPaperOfPrinter,
// kPaperOfFax): the chosen kind and size go to that paper's settings; Esc keeps them.
void chooseConfigPaper(int x, int y, PaperSizeSource source, int helpTopic);

// The menu text of a paper kind: the named paper's row, or for kind 0 the user row with the user
// size of the source (Johab bytes, 23 columns).
std::string paperName(int kind, PaperSizeSource source);

// The list of printer description files of the driver directory matching "*" + pattern whose head
// carries the signature and version 2, by description; true with the chosen file's name in
// `result`. No such file, or Esc, leaves `result` as it was and gives false.
bool choosePrnDriverFile(const char* title, const char* pattern, std::string& result, int helpTopic);

// The rows of that list (description cut or padded to 37 columns, then the file name), sorted.
std::vector<std::string> listPrnDriverFiles(const std::string& dir, const char* pattern);

// The printer set-up dialog; the settings change as each row is chosen. Ends with Esc.
void printerSetupDlg();

} // namespace qel
