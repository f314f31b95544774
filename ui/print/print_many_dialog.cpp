/*
 * Keeps a list of documents to print together and edits it in a full list dialog. The list lives
 * in shared state, so closing the dialog keeps it and the next opening shows it again until
 * freePrintManyList drops it. Each pass builds abbreviated rows from the stored paths, runs the
 * list and applies the chosen row or special key to the stored paths by position.
 */
#include "ui/print/print_many_dialog.h"

#include "base/current_dir.h"
#include "base/error_state.h"
#include "base/johab_literal.h"
#include "base/path_text.h"
#include "core/bridge/help_topic_ids.h"
#include "gfx/key_code.h"
#include "render/print/print_job.h"
#include "storage/doc_summary.h"
#include "ui/files/doc_info_dialogs.h"
#include "ui/files/file_dialog.h"
#include "ui/menus/menu_engine.h"
#include "ui/toolkit/editable_list.h"

#include <algorithm>
#include <new>

namespace qel {

using namespace literals;

PrintManyState g_printMany;

namespace {

constexpr int kShownCells = 56;

// The values are positions in kSpecialKeys, so both must keep the same order.
enum SpecialKey : int { kSpecialIns, kSpecialDel, kSpecialPlus, kSpecialEquals, kSpecialPrint };

// The file dialog "인쇄할 파일은?" on the documents of the current directory; the chosen file goes
// in at `at`.
void insertDocument(int at) {
    std::vector<std::string>& files = g_printMany.files;
    // A full list ignores the request before the file dialog opens.
    if (static_cast<int>(files.size()) >= kMaxPrintMany)
        return;
    std::string name = "*.qel";
    std::string pattern = g_curDirState.curDirStr + name;
    if (runFileDlg(0, 0, "인쇄할 파일은?"_jh, name, pattern, false, help_topic::kPrintMany) == kFileDlgCancelled)
        return;
    // The list keeps whole paths however deep the document lies; rows show them abbreviated.
    files.insert(files.begin() + std::clamp(at, 0, static_cast<int>(files.size())), name);
}

// The summary of a listed document, written back when the box is confirmed.
void editSummary(const std::string& name) {
    DocSummary summary;
    std::string title;
    // If the summary cannot be read, nothing is shown and nothing is written back.
    if (!readDocSummary(name, summary, title))
        return;
    if (showSummaryDlg(nullptr, summary, title) != kKeyEscape)
        writeFileSummary(name, summary, title);
}

} // namespace

void freePrintManyList() {
    // Swapping with an empty vector gives the memory back, which clear() would not be sure to do;
    // the flag then makes the next opening reserve again.
    std::vector<std::string>().swap(g_printMany.files);
    g_printMany.allocated = false;
}

void printManyDlg() {
    static constexpr KeyCode kSpecialKeys[] = {kKeyIns, kKeyDel, '+', '=', kKeyAltP, 0};
    PrintManyState& s = g_printMany;
    // Reserving the full capacity here brings a lack of memory to light before the list is shown,
    // not in the middle of an insertion.
    if (!s.allocated) {
        try {
            s.files.reserve(kMaxPrintMany);
        } catch (const std::bad_alloc&) {
            setError(kErrOutOfMemory);
            return;
        }
        s.allocated = true;
    }
    EditableList list("여러 문서 한번에 인쇄"_jh, "Ins 삽입  Del 삭제  + 문서요약  @P 인쇄시작"_jh, kShownCells,
                      help_topic::kPrintMany, kSpecialKeys);
    for (;;) {
        const int count = static_cast<int>(s.files.size());
        std::vector<std::string> shown;
        for (const std::string& file : s.files)
            shown.push_back(abbrevPath(file, kShownCells));
        const int result = runEditableList(list, shown);
        const int current = list.current;
        if (result == kMenuEsc)
            return;
        if (result >= 0) {
            // The row after the last entry stands for a new one: with 3 files, choosing row 3
            // inserts, and choosing rows 0 to 2 does nothing.
            if (result == count)
                insertDocument(result);
            continue;
        }
        // The cursor may stand on that extra row, where there is no file to delete or summarise.
        const bool onEntry = current < count;
        // Special keys come back as -2 and below: -2 gives 0 for Ins, -6 gives 4 for starting the
        // print.
        switch (-result - 2) {
        case kSpecialIns:
            insertDocument(current);
            break;
        case kSpecialDel:
            if (onEntry)
                s.files.erase(s.files.begin() + current);
            break;
        case kSpecialPlus:
        case kSpecialEquals:
            if (onEntry)
                editSummary(s.files[static_cast<std::size_t>(current)]);
            break;
        case kSpecialPrint:
            if (count > 0)
                printDocList(s.files);
            break;
        default:
            break;
        }
    }
}

} // namespace qel
