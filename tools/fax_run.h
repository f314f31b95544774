// Fax runs: the current document faxed to a list of recipients (the marked records of the open
// table, one typed number, or the records of the other window's merge data), pass after pass
// while attempts fail, each attempt logged in "faxlog.txt" in the user directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qel {

// What the phone-book driver was started for.
enum FaxRunKind : int {
    kFaxRunPhoneBook = 1, // browse and dial; nothing is sent
    kFaxRunSend = 2,      // one printed document to the chosen entries
    kFaxRunMergeBook = 3, // a merged copy per phone-book entry
    kFaxRunMergeDbf = 4,  // a merged copy per record of a table
    kFaxRunMergeOther = 5 // a merged copy per record of the other window's data
};

// Where the recipients come from.
enum FaxRecipientSource : int {
    kFaxFromMarked = 0,
    kFaxFromTyped = 1,
    kFaxFromOtherWindow = 2,
};

struct FaxRunState {
    int source = kFaxFromMarked;
    std::string typedNumber;
    // The other window's records: a bit per record still to be sent, the fax number's field (from
    // 1) and the current record.
    std::vector<bool> pending;
    int numberField = 1;
    int current = 0;
    int logFd = -1;
};

// One per program: one fax run at a time sends to the marked records of the other window.
extern FaxRunState g_faxRun;
// Closes an open log and forgets the run.
void resetFaxRun();

// A dial number from a table or a typed number without the blanks, parentheses and dots people
// write into numbers.
std::string cleanDialNumber(std::string_view number);

// Creates "faxlog.txt" afresh in the user directory with its heading; false when it cannot.
bool openFaxLog();
void closeFaxLog();

// The other window's merge data as recipients: every record pending, the number in `field`.
// False with error 58 when the other window holds no merge data.
bool startOtherWindowRecipients(int field);

// One send run of a FaxRunKind to the recipients of g_faxRun.source: the document printed (once,
// or once per recipient for the merges), handed to the fax command per recipient, failures retried
// in further passes up to the pass setting, every attempt and the run's summary logged.
void sendFaxToRecipients(int kind);

} // namespace qel
