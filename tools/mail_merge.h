// Mail merge: the merge data sources (the document in the other window, a dBASE table, the phone
// book), the values merge fields take for the current record, stepping through the records, and
// the merged document written to a file, one copy of the document per record.
#pragma once

#include "base/text_code.h"

#include <cstdint>
#include <string>

namespace qel {

enum MergeSourceKind : int {
    kMergeNone = 0,
    kMergeOtherWindow = 1,
    kMergeDbf = 2,
    kMergePhoneBook = 3,
    kMergeRelayout = 4, // the document is laid out again after a merge: fields show their names
};

struct MergeState {
    int kind = kMergeNone;
    // The other window's data: fields per record, whole records, the current record (from 0).
    int fieldsPerRecord = 0;
    int recordCount = 0;
    int current = 0;
    uint32_t dbfRecords = 0; // records of the pass over a table
    bool sourceOpened = false;
};

extern MergeState g_mergeState;
void resetMergeState();

// The other window's document as merge data: its first paragraph starts with the fields per
// record N, then every paragraph is one field (record r, field f at paragraph f + r x N). False
// with error 58 when it holds no field count or no whole record.
bool readOtherWinMergeData();
// Field `number` (from 1) of the other window's current record, at most 158 codes, 0-terminated;
// false with error 91 when there is no such field.
bool otherWinFieldText(int number, TextCode* out);
// Makes `kind` the source: the other window's data is checked; a table must be open already (the
// phone book or the plain table the caller opened and browsed). False with the error set.
bool openMergeSource(int kind);
// The records of the pass: a table's marked records (or its current one), the other window's
// record count; the first record becomes current.
uint32_t startMergeRecords();
// Moves to the next record; false when none is left.
bool nextMergeRecord();
void setMergeRecord(int index);
// Closes the source (the table too) and leaves merging.
void closeMergeSource();
// Lays the document out again with the fields showing their names, and puts the cursor back.
void endMergeView();

// Whether printing puts several document pages on one sheet: the option is on and the printer's
// sheet holds the page, at the print scale, at least twice across or down.
bool isNupPrint();
// The temporary document a merge printed several pages to a sheet goes through.
inline constexpr const char* kMergeTempName = "$$$$$$$$.$$M";

// Writes the current document once per record of the open source into the document file `name`
// (replacing it only once the new file is whole), each copy starting a new page. False with the
// error set.
bool writeMergedFile(const std::string& name);

} // namespace qel
