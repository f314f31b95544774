/*
 * Sends a fax to one typed number, to the records of another window or to the marked database
 * records, and logs every attempt. The source, the recipients still pending and the log descriptor
 * live in g_faxRun, so the source has to be set up before sending, and the log opened first if one
 * is wanted. Each pass walks the recipients, sends and records the result; further passes go on
 * while failures remain and the pass setting allows. Merge kinds print a fresh fax file for each
 * recipient, while a plain send prints one file and reuses it.
 */
#include "tools/fax_run.h"

#include "base/clock.h"
#include "base/code_conv.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "render/print/fax_device.h"
#include "tools/dbf_source.h"
#include "tools/fax_send.h"
#include "tools/mail_merge.h"
#include "tools/office_ui_hooks.h"

#include <unistd.h>

#include <array>
#include <cstdio>

namespace qel {

using namespace literals;

FaxRunState g_faxRun;

// The log is closed first because the assignment would lose its descriptor.
void resetFaxRun() {
    closeFaxLog();
    g_faxRun = FaxRunState{};
}

namespace {

constexpr int kFaxValueBytes = 159;
constexpr int kFaxValueCodes = 158;
constexpr const char* kLogName = "faxlog.txt";

// kFailed lets the run go on to the next recipient; kFailedStop ends all passes.
enum AttemptResult : int { kSent = 0, kFailed = 1, kFailedStop = 2 };

// Without an open log the text is dropped, so sending does not depend on the log.
void writeLog(const char* text) {
    if (g_faxRun.logFd >= 0)
        writeFd(g_faxRun.logFd, text, std::char_traits<char>::length(text));
}

bool isMergeKind(int kind) {
    return kind >= kFaxRunMergeBook && kind <= kFaxRunMergeOther;
}

// --- The recipients of each source: a pass starts with their count and the first as current.

int nextPending(int from) {
    const std::vector<bool>& pending = g_faxRun.pending;
    for (int i = from; i < static_cast<int>(pending.size()); ++i)
        if (pending[static_cast<std::size_t>(i)])
            return i;
    return -1;
}

int startRecipients() {
    FaxRunState& r = g_faxRun;
    switch (r.source) {
    case kFaxFromTyped:
        return 1;
    case kFaxFromOtherWindow: {
        // Counts only records still pending, so a later pass gets the number of those that failed
        // before.
        int count = 0;
        for (const bool bit : r.pending)
            count += bit ? 1 : 0;
        r.current = nextPending(0);
        if (r.current >= 0)
            mailMerge().setRecord(r.current);
        return count;
    }
    default:
        return static_cast<int>(startMarkedRecs());
    }
}

// The fax number and the name of the current recipient; false when they cannot be read.
bool recipientValues(std::string& number, std::string& name) {
    FaxRunState& r = g_faxRun;
    switch (r.source) {
    case kFaxFromTyped:
        number = name = r.typedNumber;
        return true;
    case kFaxFromOtherWindow: {
        std::array<TextCode, kFaxValueCodes + 1> codes{};
        if (r.current < 0 || !mailMerge().otherWinFieldText(r.numberField, codes.data()))
            return false;
        std::array<char, kFaxValueBytes + 1> bytes{};
        convStrToExt(codes.data(), bytes.data(), bytes.size());
        // The field serves as number and name alike, so the box and the log show it in both
        // places.
        number = name = bytes.data();
        return true;
    }
    default: {
        std::array<char, kFaxValueBytes + 1> fax{}, who{};
        if (!getDbfColumnText(kDbfRoleFax, fax.data(), static_cast<int>(fax.size())) ||
            !getDbfColumnText(kDbfRoleName, who.data(), static_cast<int>(who.size())))
            return false;
        number = fax.data();
        name = who.data();
        return true;
    }
    }
}

// In another window's list a failed recipient stays pending, which is how the next pass finds it
// again.
void recordResult(bool sent) {
    FaxRunState& r = g_faxRun;
    if (r.source == kFaxFromMarked)
        clearCurRecMark(sent);
    else if (r.source == kFaxFromOtherWindow && r.current >= 0)
        r.pending[static_cast<std::size_t>(r.current)] = !sent;
}

bool nextRecipient() {
    FaxRunState& r = g_faxRun;
    switch (r.source) {
    case kFaxFromTyped:
        return false;
    case kFaxFromOtherWindow:
        // Searches only forward from the current record, so one that just failed is not retried
        // within the same pass.
        r.current = nextPending(r.current + 1);
        if (r.current < 0)
            return false;
        mailMerge().setRecord(r.current);
        return true;
    default:
        return seekNextMarkedRec() == 0;
    }
}

// --- One attempt: the fax box open while the fax command runs.

int sendOne(int attempt, int count, const std::string& name, const std::string& number) {
    // The number with its prefix is for the box and the validity check; makeDialString() is given
    // the number without it.
    const std::string dialled = faxDialSettings().prefix + number;
    const OfficeUiHooks& ui = g_officeUiHooks;
    if (ui.openFaxBox)
        ui.openFaxBox(attempt, count, name.c_str(), dialled.c_str());
    int result = kSent;
    if (!isDialNumber(number) || !isDialNumber(dialled)) {
        // A number the fax command would refuse fails this recipient only; the prefix alone is
        // no number.
        if (ui.faxStatus)
            ui.faxStatus("팩스 번호가 올바르지 않습니다."_jh);
        result = kFailed;
    } else if (!sendFaxFile(makeDialString(number))) {
        // An error code means trouble beyond this one call, so the run stops; without one only
        // this recipient counts as failed.
        result = g_errorState.code != 0 ? kFailedStop : kFailed;
    }
    if (ui.closeFaxBox)
        ui.closeFaxBox();
    return result;
}

void logAttempt(int attempt, const std::string& name, const std::string& number, bool sent) {
    const WallTime now = currentTime();
    std::array<char, 2 * kFaxValueBytes + 64> line{};
    std::snprintf(line.data(), line.size(), " #%-4d %-12s  %-12s  %s  %2d:%02d\n", attempt, name.c_str(),
                  number.c_str(), sent ? "성공"_jh : "실패"_jh, now.hour, now.minute);
    writeLog(line.data());
}

void logSummary(int recipients, int attempts, int failures) {
    std::array<char, 128> line{};
    std::snprintf(line.data(), line.size(), "\n 보낼 곳: %-4d  시도: %-4d  성공: %-4d  실패:%-4d \n"_jh, recipients,
                  attempts, attempts - failures, failures);
    writeLog(line.data());
}

// Without the hook, Esc counts as not pressed.
bool escPressed() {
    return g_officeUiHooks.escPressed && g_officeUiHooks.escPressed();
}

} // namespace

// Drops blanks, parentheses and dots but keeps everything else, hyphens included: "(02) 55.1-2"
// becomes "02551-2".
std::string cleanDialNumber(std::string_view number) {
    std::string clean;
    for (const char c : number)
        if (c != ' ' && c != '(' && c != ')' && c != '.')
            clean += c;
    return clean;
}

bool openFaxLog() {
    closeFaxLog();
    const std::string name = installDir(kDirUser) + kLogName;
    // Any earlier log is removed, so the file covers only what is logged from here on.
    removeFile(name);
    const int fd = createFile(name);
    if (fd < 0)
        return false;
    g_faxRun.logFd = fd;
    const WallTime today = currentTime();
    std::array<char, 96> head{};
    std::snprintf(head.data(), head.size(), "<< FAX 전송 기록 >> \t\t %d.%d.%d \n"_jh, today.year, today.month,
                  today.day);
    writeLog(head.data());
    const std::string columns = "       수신자        팩스번호      결과  시간"_jh;
    writeLog((columns + "\n").c_str());
    // One '=' per byte of the heading line; a Johab syllable has two bytes and takes two columns,
    // so the rule matches its width.
    writeLog((std::string(columns.size(), '=') + "\n").c_str());
    return true;
}

void closeFaxLog() {
    if (g_faxRun.logFd >= 0)
        closeFd(g_faxRun.logFd);
    // Marks the log as closed, which makes a second call harmless and turns writeLog() into a
    // no-op.
    g_faxRun.logFd = -1;
}

bool startOtherWindowRecipients(int field) {
    // Opened before any state changes, so a failure leaves the previous source in place;
    // recordCount() below also needs the opened source.
    if (!mailMerge().openSource(kMergeOtherWindow))
        return false;
    FaxRunState& r = g_faxRun;
    r.source = kFaxFromOtherWindow;
    r.pending.assign(static_cast<std::size_t>(mailMerge().recordCount()), true);
    r.numberField = field;
    r.current = 0;
    return true;
}

void sendFaxToRecipients(int kind) {
    if (refusePulseDialling())
        return;
    // A pass setting of 0 makes one pass and is stored back as 1.
    const FaxDialSettings dial = faxDialSettings();
    setFaxDialSettings(dial);
    const bool merging = isMergeKind(kind);
    if (!openFaxFile())
        return;
    int counted = 0, attempts = 0, failures = 0;
    bool stop = false;
    for (int pass = 0;; ++pass) {
        const int count = startRecipients();
        if (count <= 0) {
            // No recipients in a later pass just ends the run with its summary; in the first pass
            // there is nothing to send, so the file is removed and no summary written.
            if (pass > 0)
                break;
            deleteFaxFile();
            clearFaxFileFlag();
            return;
        }
        if (pass == 0) {
            counted = count;
            // A plain send prints once, in the first pass, and only after at least one recipient
            // is known. Later passes reuse that file.
            if (kind == kFaxRunSend && !printIntoFaxFile()) {
                deleteFaxFile();
                clearFaxFileFlag();
                return;
            }
        }
        int passAttempts = 0, passFailures = 0;
        for (;;) {
            std::string number, name;
            if (!recipientValues(number, name))
                break;
            number = cleanDialNumber(number);
            // Done after the recipient's values are read, with its record current, so that each
            // merged file is printed for that recipient. It is deleted again right after the
            // attempt.
            if (merging && (!openFaxFile() || !printIntoFaxFile())) {
                deleteFaxFile();
                break;
            }
            const int result = sendOne(passAttempts + 1, counted, name, number);
            if (merging)
                deleteFaxFile();
            ++passAttempts;
            passFailures += result == kSent ? 0 : 1;
            recordResult(result == kSent);
            logAttempt(passAttempts, name, number, result == kSent);
            if (result == kFailedStop || escPressed()) {
                stop = true;
                break;
            }
            // The count taken at the start of the pass bounds it, even if nextRecipient() would
            // find another.
            if (passAttempts >= count || !nextRecipient())
                break;
        }
        if (pass == 0) {
            attempts = passAttempts;
            failures = passFailures;
        } else {
            // Only successes of a repeat pass change the totals. With 10 attempts and 4 failures,
            // a second pass that tries 4 and fails 1 gives 4 - (4 - 1) = 1 failure; attempts stays
            // 10, so the summary shows 9 sent.
            failures -= passAttempts - passFailures;
        }
        // Passes count from 0, so a setting of 3 allows passes 0, 1 and 2.
        if (stop || failures <= 0 || pass + 1 >= dial.passes)
            break;
    }
    if (kind == kFaxRunSend)
        deleteFaxFile();
    logSummary(counted, attempts, failures);
    clearFaxFileFlag();
}

} // namespace qel
