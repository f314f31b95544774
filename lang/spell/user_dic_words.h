// What the user dictionary's file and its word operations share: the order of the records, and
// the Hanja words of the session taken out of the Hanja word dictionary at the save.
#pragma once

#include "lang/spell/spell_engine.h"

#include <vector>

namespace qel {

// The records' order: codes as unsigned numbers up to the shorter length, then the shorter first;
// a key starting with an English letter compares the record's letters in lower case.
int compareUserKey(const UserDicRecord& record, const TextCode* key, int n);
int compareUserRecords(const UserDicRecord& a, const UserDicRecord& b);
// The index of the item whose user-dictionary record (recordOf) has exactly the key, or where it
// would be inserted, as -1 - place.
template <typename Item, typename RecordOf>
int searchUserRecords(const std::vector<Item>& items, const TextCode* key, int n, RecordOf recordOf) {
    int low = 0, high = static_cast<int>(items.size()) - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c = compareUserKey(recordOf(items[static_cast<std::size_t>(mid)]), key, n);
        if (c == 0)
            return mid;
        if (c < 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return -1 - low;
}

// The analyser's entry for a user-dictionary record: its stem length, categories and marks, with
// the source the record was found in.
DicEntryInfo userRecordEntry(const UserDicRecord& record, DicSource source);
// False for a record read from a file whose counts do not fit its fields or whose marks stand
// outside its word: damage.
bool isSoundUserRecord(const UserDicRecord& record);
// Deletes the temporary Hanja words from the Hanja word dictionary (and so from this one).
void dropTemporaryHanjaWords();

} // namespace qel
