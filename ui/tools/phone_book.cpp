/*
 * Opens a list of recipients, lets the user choose records in the browser, and for each choice
 * shows the dial box or sends the fax. The run kind given to runPhoneBook decides the source,
 * whether a log is opened, and how the source is closed again. The choice travels to the sending
 * code through the shared g_faxRun, filled from the browser's result and g_dbfSource. A merge with
 * the other window has no browser and sends once. The box functions here reach the fax code as
 * hooks, set by installFaxBoxHooks.
 */
#include "ui/tools/phone_book.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "storage/config.h"
#include "tools/dbf_source.h"
#include "tools/fax_run.h"
#include "tools/fax_send.h"
#include "tools/mail_merge.h"
#include "tools/office_ui_hooks.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/popup_box.h"
#include "ui/tools/dbf_browser.h"

#include <array>
#include <cstdio>
#include <string>

namespace qel {

using namespace literals;

namespace {

constexpr int kFaxBoxWidth = 351;
constexpr int kFaxBoxHeight = 93;
constexpr int kDialBoxWidth = 343;
constexpr int kDialBoxHeight = 97;
constexpr int kStatusLeft = 88;
constexpr int kStatusRight = 343;
constexpr int kLineBytes = 200;

// Formats into a fixed buffer, so a line is cut at 199 bytes. The second text defaults to empty,
// and a format with a single %s ignores it.
void drawBoxLine(int x, int right, int y, const char* format, const char* a, const char* b = "") {
    std::array<char, kLineBytes> line{};
    std::snprintf(line.data(), line.size(), format, a, b);
    drawStrAt(x, right, y, 0, line.data(), 0);
}

void openFaxBox(int attempt, int count, const char* name, const char* number) {
    openTitledPopup(0, 0, kFaxBoxWidth, kFaxBoxHeight, "팩스를 보냅니다."_jh, " Esc 중단"_jh);
    std::array<char, 32> order{};
    std::snprintf(order.data(), order.size(), "%d/%d", attempt, count);
    drawBoxLine(8, kFaxBoxWidth - 8, 22, "    순서: %s"_jh, order.data());
    drawBoxLine(8, kFaxBoxWidth - 8, 40, "  수신자: %s"_jh, name);
    drawBoxLine(8, kFaxBoxWidth - 8, 58, "팩스번호: %s"_jh, number);
}

void closeFaxBox() {
    closePopup();
}

// The phone book's entry to dial: the typed number after Tab, else the current entry's name and
// telephone number. Nothing is dialled; the box shows what would be.
void showDialBox(int how) {
    std::string name, number;
    if (how == 2) {
        number = g_dbfSource.typedNumber;
    } else {
        std::array<char, 160> who{}, phone{};
        // The conditions run in order, so the marked records are started before either column is
        // read; if one of the three fails, no box is opened.
        if (startMarkedRecs() == 0 || !getDbfColumnText(kDbfRoleName, who.data(), static_cast<int>(who.size())) ||
            !getDbfColumnText(kDbfRolePhone, phone.data(), static_cast<int>(phone.size())))
            return;
        name = who.data();
        number = phone.data();
    }
    const FaxDialSettings dial = faxDialSettings();
    openTitledPopup(0, 0, kDialBoxWidth, kDialBoxHeight, "전화를 겁니다."_jh, nullptr);
    drawBoxLine(5, kDialBoxWidth - 5, 22, "    이름: %s"_jh, name.c_str());
    drawBoxLine(5, kDialBoxWidth - 5, 40, "    번호: %s%s"_jh, dial.prefix.c_str(), cleanDialNumber(number).c_str());
    // The port setting counts from 0, so a stored 0 is shown as COM1.
    const std::string port = "COM" + std::to_string(g_config.get(cfg::kFaxPort) + 1);
    drawBoxLine(5, kDialBoxWidth - 5, 58, "통신포트: %s"_jh, port.c_str());
    drawBoxLine(5, kDialBoxWidth - 5, 76, "  교환기: %s"_jh, dial.electronic ? "전자식"_jh : "기계식"_jh);
    closePopup();
}

// The fax number's field of the other window's records; -1 for Esc.
int askNumberField() {
    // Field numbers count from 1, which lets the caller take -1, or anything not above 0, as no
    // answer.
    int16_t field = 1;
    if (promptInt("팩스 번호 필드는"_jh, 0, 0, &field, 1, mailMerge().fieldsPerRecord(),
                  help_topic::kPhoneNumberField) == kKeyEscape)
        return -1;
    return field;
}

bool openRecipients(int kind, const char* dbfName) {
    if (kind == kFaxRunMergeOther) {
        // The records have to be read before the question, because the number of fields per record
        // is its upper limit.
        if (!mailMerge().readOtherWinData())
            return false;
        const int field = askNumberField();
        return field > 0 && startOtherWindowRecipients(field);
    }
    const bool book = kind != kFaxRunMergeDbf;
    if (!openDbfFile(book ? kDbfPhoneBook : kDbfPlainTable, book ? kPhoneBookDirFile : dbfName))
        return false;
    // The two merge kinds also need the mail merge opened over the table; the other kinds work on
    // the open table directly.
    if (kind == kFaxRunMergeBook || kind == kFaxRunMergeDbf)
        return mailMerge().openSource(kind == kFaxRunMergeBook ? kMergePhoneBook : kMergeDbf);
    return true;
}

// Mirrors openRecipients: the phone book and plain sending close the table themselves, the merge
// kinds close through the mail merge. It is also called after a failed open, so it has to cope
// with a source that is only partly open.
void closeRecipients(int kind) {
    if (kind == kFaxRunPhoneBook || kind == kFaxRunSend)
        closeDbfFile();
    else
        mailMerge().closeSource();
}

} // namespace

void runPhoneBook(int kind, const char* dbfName) {
    resetFaxRun();
    if (!openRecipients(kind, dbfName)) {
        closeRecipients(kind);
        return;
    }
    // Browsing the phone book sends nothing, so it leaves the log of the last run as it is.
    if (kind != kFaxRunPhoneBook && !openFaxLog()) {
        closeRecipients(kind);
        return;
    }
    if (kind == kFaxRunMergeOther) {
        // No browser follows to show what went wrong: the error stays for the caller to report.
        sendFaxToRecipients(kind);
        closeFaxLog();
        closeRecipients(kind);
        return;
    }
    // Apart from the table merge, the run kind is handed to the browser as its mode, so the values
    // of those kinds must agree with the browse modes.
    const int mode = kind == kFaxRunMergeDbf ? kBrowseFaxMerge : kind;
    for (;;) {
        const int how = browseDbf(mode);
        // A result of 0 ends the run, 2 means a typed number, and other results mean the marked
        // records. After each dial box or sending the browser comes back.
        if (how == 0)
            break;
        g_faxRun.source = how == 2 ? kFaxFromTyped : kFaxFromMarked;
        g_faxRun.typedNumber = g_dbfSource.typedNumber;
        if (kind == kFaxRunPhoneBook)
            showDialBox(how);
        else
            sendFaxToRecipients(kind);
    }
    // The phone book gets here too without having opened a log, so closeFaxLog must accept that.
    closeFaxLog();
    closeRecipients(kind);
    // kErrFaxBoard is left set for the caller to see; other errors end with the run.
    if (g_errorState.code != kErrFaxBoard)
        resetErrorState();
}

void drawFaxStatus(const char* text) {
    // The line lies at 93 - 17 = 76, one step of 18 below the fax number at 58, and starts at 88
    // to leave room for a label on its left.
    drawStrAt(kStatusLeft, kStatusRight, kFaxBoxHeight - 17, 0, text, 0);
}

void openPhoneBook() {
    runPhoneBook(kFaxRunPhoneBook, nullptr);
}

void installFaxBoxHooks() {
    OfficeUiHooks& office = g_officeUiHooks;
    office.openFaxBox = openFaxBox;
    office.closeFaxBox = closeFaxBox;
    office.faxStatus = drawFaxStatus;
}

} // namespace qel
