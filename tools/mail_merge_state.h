// What the mail merge holds while a source is open, for tools/mail_merge.cpp.
#pragma once

#include "tools/mail_merge.h"

namespace qel {

struct MergeState {
    int kind = kMergeNone;
    // The other window's data: fields per record, whole records, the current record (from 0).
    int fieldsPerRecord = 0;
    int recordCount = 0;
    int current = 0;
    uint32_t dbfRecords = 0; // records of the pass over a table
    bool sourceOpened = false;
};

} // namespace qel
