// The print command's dialog "인쇄": what is printed (range, copies, start numbers, the chained
// next file, the print options) and how (printer, picture files, preview), with its sub-dialogs.
#pragma once

#include <string>

namespace qel {

class ItemMenu;

// Flags set while a print dialog or the preview is open; the key-help line leaves the status row
// alone then.
enum PrintDlgOpenFlag : int {
    kPrintDlgOpenPreview = 1,
    kPrintDlgOpenPrint = 2,
    kPrintDlgOpenFax = 4,
    kPrintDlgOpenPicOut = 8,
};
extern int printDlgOpen;

// Holds a printDlgOpen flag for its lifetime.
class PrintDlgOpenScope {
public:
    explicit PrintDlgOpenScope(int flag) : m_flag(flag) { printDlgOpen |= flag; }
    ~PrintDlgOpenScope() { printDlgOpen &= ~m_flag; }
    PrintDlgOpenScope(const PrintDlgOpenScope&) = delete;
    PrintDlgOpenScope& operator=(const PrintDlgOpenScope&) = delete;

private:
    int m_flag;
};

inline constexpr int kMaxCopies = 1000;
inline constexpr int kMaxRangePage = 10000;

// The print dialog of the current document; with `previewOnly` it goes straight to the preview.
void printDlg(int previewOnly);
// The range menu beside a dialog at 8-pixel column x and pixel row y; true when a range was chosen.
bool chooseRange(int x, int y);
// The range row's value: "문서 전체" ... or "%d-%d" (Johab bytes).
std::string printRangeText();
// Asks the file a print to a file goes into, offering the document's name with ".prn"; false on
// Esc or an empty name.
bool askPrnFileName(std::string& name);
// Writes the current values into the dialog's eight rows.
void fillPrintRows(ItemMenu& menu);

} // namespace qel
