// The dialog that prints a list of documents one after another: up to 99 names, inserted with the
// file dialog, removed with Del, their summaries read and edited with "+", printed with Alt+P.
#pragma once

#include <string>
#include <vector>

namespace qel {

inline constexpr int kMaxPrintMany = 99;

struct PrintManyState {
    std::vector<std::string> files; // full paths, in printing order
    bool allocated = false;         // the list is set up at first use and kept
};
// One per program: the list of files to print is kept between openings of the dialog.
extern PrintManyState g_printMany;

void printManyDlg();
// Frees the list (at shut-down and between tests).
void freePrintManyList();

} // namespace qel
