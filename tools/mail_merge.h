// Mail merge: the merge data sources (the document in the other window, a dBASE table, the phone
// book), the values merge fields take for the current record, stepping through the records, and
// the merged document written to a file, one copy of the document per record.
#pragma once

#include "base/text_code.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qel {

enum MergeSourceKind : int {
    kMergeNone = 0,
    kMergeOtherWindow = 1,
    kMergeDbf = 2,
    kMergePhoneBook = 3,
    kMergeRelayout = 4, // the document is laid out again after a merge: fields show their names
};

struct MergeState;

// The open merge source and its current record; merge fields of the document take their values
// from it while it is open.
class MailMerge {
public:
    MailMerge();
    ~MailMerge();
    MailMerge(const MailMerge&) = delete;
    MailMerge& operator=(const MailMerge&) = delete;

    // Forgets the source without closing a table.
    void reset();
    // Whether a merge source is open, so that merge fields take the current record's values.
    bool isRunning() const;
    // The kind of source (MergeSourceKind).
    int kind() const;
    // The other window's data: fields per record and whole records.
    int fieldsPerRecord() const;
    int recordCount() const;

    // The other window's document as merge data: its first paragraph starts with the fields per
    // record N, then every paragraph is one field (record r, field f at paragraph f + r x N). False
    // with error 58 when it holds no field count or no whole record.
    bool readOtherWinData();
    // Field `number` (from 1) of the other window's current record, at most 158 codes,
    // 0-terminated; false with error 91 when there is no such field.
    bool otherWinFieldText(int number, TextCode* out) const;
    // Makes `kind` the source: the other window's data is checked; a table must be open already
    // (the phone book or the plain table the caller opened and browsed). False with the error set.
    bool openSource(int kind);
    // The records of the pass: a table's marked records (or its current one), the other window's
    // record count; the first record becomes current.
    uint32_t startRecords();
    // Moves to the next record; false when none is left.
    bool nextRecord();
    void setRecord(int index);
    // Closes the source (the table too) and leaves merging.
    void closeSource();
    // Lays the document out again with the fields showing their names, and puts the cursor back.
    void endView();
    // Writes the current document once per record of the open source into the document file
    // `name` (replacing it only once the new file is whole), each copy starting a new page. False
    // with the error set.
    bool writeMergedFile(const std::string& name);

private:
    std::unique_ptr<MergeState> m_state;
};

// The one merge of the program: the fields of whichever document is laid out or printed take
// their values from the source the merge dialog or the fax run opened.
MailMerge& mailMerge();

// Whether printing puts several document pages on one sheet: the option is on and the printer's
// sheet holds the page, at the print scale, at least twice across or down.
bool isNupPrint();
// The temporary document a merge printed several pages to a sheet goes through.
inline constexpr const char* kMergeTempName = "$$$$$$$$.$$M";

} // namespace qel
