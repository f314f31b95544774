/*
 * Lets the user set up the fax command and start a fax, merge or preview. The settings list stores
 * each change at once and rebuilds its rows from the stored values, so there is nothing to confirm
 * or cancel when it closes. The send dialog works in two stages: a menu loop notes what was
 * chosen, and the work starts after the menu is gone. Printing reads the printer's paper from the
 * settings, so the fax paper is put there for the length of the call and the printer's own values
 * come back at the end.
 */
#include "ui/print/fax_dialog.h"

#include "base/byte_text.h"
#include "base/error_state.h"
#include "base/johab_literal.h"
#include "render/dev_scale.h"
#include "render/print/fax_device.h"
#include "render/print/print_job.h"
#include "render/print/print_ui_hooks.h"
#include "storage/config.h"
#include "storage/config_ranges.h"
#include "tools/fax_run.h"
#include "tools/fax_send.h"
#include "ui/print/print_dialog.h"
#include "ui/print/printer_setup.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/item_menu.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"
#include "ui/tools/merge_dialog.h"
#include "ui/tools/phone_book.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace qel {

using namespace literals;

namespace {

constexpr int kHelpFaxSend = 405;
constexpr int kHelpFaxNumber = 397;
constexpr int kHelpFaxSettings = 813;
constexpr int kHelpFaxSettingPrompt = 810;
constexpr int kHelpFaxPaper = 812;

constexpr const char* kDefaultFaxCommand = "sendfax";
constexpr const char* kDefaultFaxPhone = "-d ##";
constexpr const char* kNumberMark = "##";

constexpr std::size_t kSettingValueColumns = 10;
constexpr int kSettingItemWidth = 13 + static_cast<int>(kSettingValueColumns);
constexpr int kSettingPromptCells = 30;
constexpr int kNumberPromptCells = 49;
constexpr int kSendItemWidth = 22;

// The order is that of the list and of the labels in settingRowText, and kSettingRows counts the
// entries. Two switches rely on their default case: changeDialSetting for the exchange and
// settingRowText for the port. A new row needs a label and its own cases.
enum SettingRow : int {
    kRowCommand,
    kRowPhone,
    kRowExtra,
    kRowResolution,
    kRowPaper,
    kRowPasses,
    kRowPrefix,
    kRowDialling,
    kRowExchange,
    kRowPort,
    kSettingRows
};

// The first row is 0, so faxSendDlg can use -1 for nothing chosen.
enum SendRow : int { kRowNumber, kRowPhoneBook, kRowRange, kRowSettings, kRowMerge, kRowPreview, kSendRows };

// A command without a program, or a number form without the place of the number, can send
// nothing: the defaults stand in for them, in the file too.
void settleFaxDefaults() {
    const FaxSettings& settings = g_faxState.settings;
    if (settings.command.empty())
        setFaxSetting("faxcmd", kDefaultFaxCommand);
    // A form without the mark is replaced as a whole, not completed: "-n" becomes "-d ##".
    if (settings.phone.find(kNumberMark) == std::string::npos)
        setFaxSetting("faxphone", kDefaultFaxPhone);
}

// A prompt starting from the whole stored value; Enter stores what it holds, Esc keeps the value.
void askFaxSetting(const char* prompt, const char* key, const std::string& value) {
    std::array<char, kEditLineCodes> text{};
    // At most size - 1 bytes are copied into the zeroed buffer, so the text stays terminated
    // however long the stored value is. The copy also means that value, which may refer to the
    // live settings, is not needed once the prompt has started.
    std::memcpy(text.data(), value.data(), std::min(value.size(), text.size() - 1));
    if (promptInput(prompt, kEditBytes, kSettingPromptCells, text.data(), 0, 0, kHelpFaxSettingPrompt) != kKeyEscape)
        setFaxSetting(key, text.data());
}

// The rows of how the fax dials: the passes and the prefix asked, tone and exchange toggled.
void changeDialSetting(int row) {
    // The dial settings are read and written as one record: a single field changes and the others
    // go back as they were. Returning early, after Esc or a refused prefix, writes nothing.
    FaxDialSettings dial = faxDialSettings();
    switch (row) {
    case kRowPasses: {
        int16_t passes = static_cast<int16_t>(dial.passes);
        if (promptInt("전송 횟수는"_jh, 0, 0, &passes, 1, kMaxFaxPasses, kHelpFaxSettingPrompt) == kKeyEscape)
            return;
        dial.passes = passes;
        break;
    }
    case kRowPrefix: {
        std::array<char, kEditLineCodes> text{};
        std::memcpy(text.data(), dial.prefix.data(), std::min(dial.prefix.size(), text.size() - 1));
        // The limit is one less than the size of the settings field, which leaves room for the
        // terminator.
        if (promptInput("다이얼 앞번호는?"_jh, kEditNumeric, cfg::kFaxPrefix.count - 1, text.data(), 0, 0,
                        kHelpFaxSettingPrompt) == kKeyEscape)
            return;
        // The prefix may hold only what a fax number holds, and it may not begin with "-", which
        // the fax command would take for an option.
        if (text[0] == '-') {
            msgBox("앞번호는 - 로 시작할 수 없습니다."_jh, -1, 0, kHelpFaxSettingPrompt);
            return;
        }
        // An empty prefix skips the check and is stored, which is how a prefix is removed.
        if (text[0] != 0 && !isDialNumber(text.data())) {
            msgBox("앞번호에는 숫자와 , * # + - 만 쓸 수 있습니다."_jh, -1, 0, kHelpFaxSettingPrompt);
            return;
        }
        dial.prefix = text.data();
        break;
    }
    case kRowDialling:
        dial.tone = !dial.tone;
        break;
    default:
        dial.electronic = !dial.electronic;
        break;
    }
    setFaxDialSettings(dial);
}

std::string settingRowText(int row) {
    // Each label takes 13 bytes in Johab, two per syllable plus blanks, so the values line up;
    // with 10 bytes of value that makes the 23 of kSettingItemWidth.
    static const std::array<const char*, kSettingRows> labels = {
        "팩스 명령    "_jh, "번호지정형식 "_jh, "기타선택사항 "_jh, "전송 방식    "_jh, "팩스 용지    "_jh,
        "전송 횟수    "_jh, "다이얼앞번호 "_jh, "다이얼 방식  "_jh, "교환기       "_jh, "통신 포트    "_jh,
    };
    const FaxSettings& settings = g_faxState.settings;
    const FaxDialSettings dial = faxDialSettings();
    std::string value;
    switch (row) {
    case kRowCommand:
        value = settings.command;
        break;
    case kRowPhone:
        value = settings.phone;
        break;
    case kRowExtra:
        value = settings.extra;
        break;
    case kRowResolution:
        value = g_config.get(cfg::kFaxFine) ? "고해상도"_jh : "표준"_jh;
        break;
    case kRowPaper:
        value = paperName(g_config.get(cfg::kFaxPaperKind), kPaperOfFax);
        break;
    case kRowPasses:
        value = std::to_string(dial.passes);
        break;
    case kRowPrefix:
        value = dial.prefix;
        break;
    case kRowDialling:
        value = dial.tone ? "톤"_jh : "펄스"_jh;
        break;
    case kRowExchange:
        value = dial.electronic ? "전자식"_jh : "기계식"_jh;
        break;
    default:
        // Ports are stored from 0 and shown from 1: a stored 0 reads COM1.
        value = "COM" + std::to_string(g_config.get(cfg::kFaxPort) + 1);
        break;
    }
    // The value is shortened for display alone; the prompts start from the stored text, so a long
    // command can still be edited.
    return labels[static_cast<std::size_t>(row)] + cutBytes(value, kSettingValueColumns);
}

// The printer's paper as the dialog found it; the fax paper takes its place for the rows that
// print, and the destructor puts it back on every way out.
class PrinterPaperKeeper {
public:
    // Kind, width and length are saved together, because the kind alone would not bring back the
    // dimensions. The object must outlive the print run, so it is created before the menu in
    // faxSendDlg.
    PrinterPaperKeeper()
        : m_kind(g_config.get(cfg::kPrinterPaperKind)), m_width(g_config.get(cfg::kPrinterPaperWidth)),
          m_length(g_config.get(cfg::kPrinterPaperLength)) {}
    ~PrinterPaperKeeper() {
        g_config.set(cfg::kPrinterPaperKind, m_kind);
        g_config.set(cfg::kPrinterPaperWidth, m_width);
        g_config.set(cfg::kPrinterPaperLength, m_length);
    }
    // A copy would write the saved paper back a second time when destroyed, possibly while the fax
    // paper is still needed.
    PrinterPaperKeeper(const PrinterPaperKeeper&) = delete;
    PrinterPaperKeeper& operator=(const PrinterPaperKeeper&) = delete;

    // The fax paper is read at the time of the call, so a paper changed in the fax settings during
    // the same dialog is the one used. A repeated call does no harm, as the saved values are left
    // alone.
    void useFaxPaper() {
        g_config.set(cfg::kPrinterPaperKind, g_config.get(cfg::kFaxPaperKind));
        g_config.set(cfg::kPrinterPaperWidth, g_config.get(cfg::kFaxPaperWidth));
        g_config.set(cfg::kPrinterPaperLength, g_config.get(cfg::kFaxPaperLength));
    }

private:
    uint8_t m_kind;
    int16_t m_width;
    int16_t m_length;
};

void fillSendRows(ItemMenu& menu) {
    menu.setItem(kRowNumber, "번호 입력"_jh);
    menu.setItem(kRowPhoneBook, "번호부 이용"_jh);
    menu.setItem(kRowRange, "인쇄 범위   "_jh + printRangeText());
    menu.setItem(kRowSettings, "팩스 설정"_jh);
    menu.setItem(kRowMerge, "팩스 머지"_jh);
    menu.setItem(kRowPreview, "화면 인쇄"_jh);
}

} // namespace

void faxSettingsDlg(int x, int y) {
    ItemMenu menu("팩스 설정"_jh, kSettingItemWidth, kSettingRows, nullptr, kHelpFaxSettings, 0, x, y);
    for (;;) {
        // Runs before the rows are built, so a command cleared in the prompt shows up as the
        // default on the next pass instead of as an empty row.
        settleFaxDefaults();
        for (int row = 0; row < kSettingRows; ++row)
            menu.setItem(row, settingRowText(row));
        const int row = menu.run();
        const FaxSettings& settings = g_faxState.settings;
        switch (row) {
        // Esc is the one way out of this loop; by then the changes are already stored.
        case -1:
            return;
        case kRowCommand:
            askFaxSetting("팩스 전송 명령어는?"_jh, "faxcmd", settings.command);
            break;
        case kRowPhone:
            askFaxSetting("전화 번호 지정 형식은?"_jh, "faxphone", settings.phone);
            break;
        case kRowExtra:
            askFaxSetting("기타 선택 사항은?"_jh, "faxetc", settings.extra);
            break;
        case kRowResolution:
            g_config.set(cfg::kFaxFine, g_config.get(cfg::kFaxFine) ? 0 : 1);
            break;
        case kRowPaper:
            chooseConfigPaper(menu.sideColumn(), menu.itemRow(kRowPaper), kPaperOfFax, kHelpFaxPaper);
            break;
        case kRowPort:
            // Steps to the next port and wraps: from kFaxPortCount - 1 it returns to 0.
            g_config.set(cfg::kFaxPort, static_cast<uint8_t>((g_config.get(cfg::kFaxPort) + 1) % kFaxPortCount));
            break;
        // Passes, prefix, dialling and exchange end up here, as the other rows have their own
        // cases.
        default:
            changeDialSetting(row);
            break;
        }
    }
}

void faxSendDlg() {
    PrinterPaperKeeper paper;
    printDlgOpen |= kPrintDlgOpenFax;
    int chosen = -1;
    std::string number;
    {
        ItemMenu menu("팩스 보내기"_jh, kSendItemWidth, kSendRows, nullptr, kHelpFaxSend);
        while (chosen < 0) {
            // Filled again on each pass because the range row shows the current range, which
            // chooseRange may have changed.
            fillSendRows(menu);
            const int row = menu.run();
            if (row < 0)
                break;
            switch (row) {
            case kRowRange:
                chooseRange(menu.sideColumn(), menu.itemRow(kRowRange));
                break;
            case kRowSettings:
                faxSettingsDlg(menu.sideColumn(), menu.itemRow(kRowSettings));
                break;
            case kRowNumber: {
                paper.useFaxPaper();
                // Set before the prompt, so Esc there also ends the menu loop. The number then
                // stays empty and the dispatch below sends nothing.
                chosen = row;
                std::array<char, kEditLineCodes> text{};
                if (promptInput("팩스번호"_jh, kEditNumeric, kNumberPromptCells, text.data(), 0, 0, kHelpFaxNumber) !=
                    kKeyEscape)
                    number = text.data();
                break;
            }
            // Phone book, merge and preview need no further question: they switch to the fax paper
            // and leave the loop.
            default:
                paper.useFaxPaper();
                chosen = row;
                break;
            }
        }
    }
    // The flag covers just the time the menu is up and is cleared before any of the work starts,
    // also after Esc.
    printDlgOpen &= ~kPrintDlgOpenFax;
    switch (chosen) {
    case kRowNumber:
        if (!number.empty())
            faxToNumber(number);
        break;
    case kRowPhoneBook:
        runPhoneBook(kFaxRunSend, nullptr);
        break;
    case kRowMerge:
        // The merge dialog takes no argument for its target, so the mode is set before the call
        // and cleared after it, or later code would still find the fax mode.
        g_printJob.mode = kPrintFax;
        runMergeDlg();
        g_printJob.mode = kPrintNone;
        break;
    case kRowPreview:
        g_printJob.mode = kPrintPreview;
        runPrintJob();
        redrawPrintScreen();
        break;
    // Esc in the menu leaves chosen at -1 and comes here; the paper keeper still writes back its
    // values on return.
    default:
        break;
    }
}

} // namespace qel
