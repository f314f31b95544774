// What the user dictionary's file and its word operations share: the order of the records, and
// the Hanja words of the session taken out of the Hanja word dictionary at the save.
#pragma once

#include "lang/spell/spell_engine.h"

namespace qel {

// The records' order: codes as unsigned numbers up to the shorter length, then the shorter first;
// a key starting with an English letter compares the record's letters in lower case.
int compareUserKey(const UserDicRecord& record, const TextCode* key, int n);
int compareUserRecords(const UserDicRecord& a, const UserDicRecord& b);
// False for a record read from a file whose counts do not fit its fields or whose marks stand
// outside its word: damage.
bool isSoundUserRecord(const UserDicRecord& record);
// Deletes the temporary Hanja words from the Hanja word dictionary (and so from this one).
void dropTemporaryHanjaWords();

} // namespace qel
