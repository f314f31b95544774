#include "ui/tools/merge_dialog.h"

#include "base/code_conv.h"
#include "base/error_state.h"
#include "base/file_system.h"
#include "base/file_ui_hooks.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "core/doc_slot.h"
#include "render/dev_scale.h"
#include "render/print/print_job.h"
#include "tools/dbf_source.h"
#include "tools/fax_run.h"
#include "tools/mail_merge.h"
#include "ui/files/choice_menu.h"
#include "ui/files/doc_commands.h"
#include "ui/files/file_dialog.h"
#include "ui/toolkit/item_menu.h"
#include "ui/toolkit/message_box.h"
#include "ui/tools/dbf_browser.h"
#include "ui/tools/phone_book.h"

#include <string>
#include <vector>

namespace qel {

using namespace literals;

namespace {

constexpr int kSourceListColumn = 12;
constexpr int kSourceListY = 34;

enum MergeItem { kItemPrint = 0, kItemSource = 1, kItemFile = 2, kItemPreview = 3 };
enum SourceChoice { kSourceOtherWindow = 0, kSourceDbf = 1, kSourcePhoneBook = 2 };

// What the dialog keeps between its runs.
struct MergeDialogState {
    int item = kItemPrint;
    int source = kSourceOtherWindow;
    std::string dbfName;
    int dbfCode = kExtCodeJohab;
};

MergeDialogState g_dialog;

const char* sourceName(int source) {
    switch (source) {
    case kSourceDbf:
        return "DBF파일"_jh;
    case kSourcePhoneBook:
        return "전화번호부"_jh;
    default:
        return "반대 창"_jh;
    }
}

// The source list; a table is kept only when both its name and its code set were answered.
void chooseSource() {
    MergeDialogState& d = g_dialog;
    const std::vector<std::string> items = {sourceName(kSourceOtherWindow), sourceName(kSourceDbf),
                                            sourceName(kSourcePhoneBook)};
    const int chosen =
        runPickList(nullptr, items, nullptr, d.source, kSourceListColumn, kSourceListY, help_topic::kMergeSource);
    if (chosen < 0)
        return;
    if (chosen != kSourceDbf) {
        d.source = chosen;
        return;
    }
    std::string name;
    if (selectFileByExt("DBF파일 이름은?"_jh, ".dbf", help_topic::kDbfFileName, name) != 13)
        return;
    const int savedCode = g_codeConvState.extCodeKind;
    if (!pickExtCode(d.dbfCode))
        return;
    d.dbfCode = g_codeConvState.extCodeKind;
    setExtCode(savedCode);
    d.dbfName = name;
    d.source = kSourceDbf;
}

// Opens the chosen source and lets the user choose a table's records; false when nothing is to
// be done (the error set, or Esc in the browser).
bool openChosenSource(bool preview) {
    const MergeDialogState& d = g_dialog;
    if (d.source == kSourceOtherWindow)
        return mailMerge().openSource(kMergeOtherWindow);
    const bool phoneBook = d.source == kSourcePhoneBook;
    if (!phoneBook)
        setExtCode(d.dbfCode);
    if (!openDbfFile(phoneBook ? kDbfPhoneBook : kDbfPlainTable, phoneBook ? "qel.dir" : d.dbfName.c_str()))
        return false;
    if (browseDbf(kBrowseMailMerge) != 1) {
        closeDbfFile();
        return false;
    }
    if (preview)
        closeDbfView();
    return mailMerge().openSource(phoneBook ? kMergePhoneBook : kMergeDbf);
}

// Each record printed (or previewed) in turn until one fails or none is left.
void printRecords(bool preview) {
    do {
        g_printJob.mode = preview ? kPrintPreview : kPrintPrinter;
        setDevScale();
        if (!runPrintJob())
            break;
    } while (mailMerge().nextRecord());
}

// The fax driver over the chosen source; a table is read in the code set chosen for it.
void faxMerge() {
    const MergeDialogState& d = g_dialog;
    switch (d.source) {
    case kSourceDbf: {
        const int savedCode = g_codeConvState.extCodeKind;
        setExtCode(d.dbfCode);
        runPhoneBook(kFaxRunMergeDbf, d.dbfName.c_str());
        setExtCode(savedCode);
        break;
    }
    case kSourcePhoneBook:
        runPhoneBook(kFaxRunMergeBook, nullptr);
        break;
    default:
        runPhoneBook(kFaxRunMergeOther, nullptr);
        break;
    }
}

} // namespace

void resetMergeDialog() {
    g_dialog = MergeDialogState{};
}

void runMergeDlg() {
    MergeDialogState& d = g_dialog;
    const bool faxing = g_printJob.mode == kPrintFax;
    std::string outputName;
    for (;;) {
        std::string source = "자료 종류  "_jh;
        source += sourceName(d.source);
        const std::vector<std::string> items = {"인쇄 시작 "_jh, source, "파일 만들기 "_jh, "화면 인쇄 "_jh};
        const int chosen = runPickList(faxing ? "팩스 머지"_jh : "메일 머지"_jh, items, nullptr, d.item, 0, 0,
                                       help_topic::kMergeDialog);
        if (chosen < 0)
            return;
        d.item = chosen;
        if (chosen == kItemSource) {
            chooseSource();
            continue;
        }
        if (d.source == kSourceOtherWindow && g_docWindows.winCount < 2) {
            msgBox("창을 분리하고 자료 파일을 불러온 다음 실행하십시오."_jh, -1, -1, help_topic::kMergeSplitFirst);
            continue;
        }
        if (chosen == kItemFile) {
            outputName = curDocSlot().fileName;
            std::string docTitle;
            if (askFileNameForm("메일 머지 결과"_jh, outputName, docTitle, help_topic::kMergeOutput) == kKeyEscape ||
                outputName.empty())
                continue;
            // The result replaces the file it is written to, offered as the letter's own name: an
            // existing file is replaced only when the user says so ("no" preselected).
            if (fileExists(outputName) && askFileQuestion(outputName, "를 덮어쓸까요?"_jh, 1) != 0)
                continue;
        }
        break;
    }

    DocSlot& slot = curDocSlot();
    const uint8_t modified = slot.modified;
    const bool preview = d.item == kItemPreview;
    std::string tempName;
    if (faxing && d.item == kItemPrint) {
        // Each record's copy is faxed to the record's own number by the fax driver.
        faxMerge();
    } else if (openChosenSource(preview)) {
        mailMerge().startRecords();
        if (d.item == kItemFile) {
            mailMerge().writeMergedFile(outputName);
        } else if (isNupPrint()) {
            // Several pages on a sheet: the records' copies go into one document printed whole,
            // so that they share sheets.
            tempName = installDir(kDirTemp) + kMergeTempName;
            removeFile(tempName);
            if (!mailMerge().writeMergedFile(tempName))
                tempName.clear();
        } else {
            printRecords(preview);
        }
    }
    const ErrorState kept = g_errorState;
    mailMerge().closeSource();
    mailMerge().endView();
    slot.modified = modified;
    g_errorState = kept;
    if (!tempName.empty()) {
        printDocFile(tempName, !preview);
        if (g_errorState.code == kErrNone)
            removeFile(tempName);
    }
}

} // namespace qel
