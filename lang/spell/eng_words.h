// Shared by the English checker's word list and its suggestion makers: the stem check of the user
// and supplemental dictionaries on 8-bit words, the case of a suggestion and the suggestion list.
#pragma once

#include "lang/spell/spell_engine.h"

namespace qel {

// The English stem check of an 8-bit word of n letters: 1 accepted (found in the expected spelling;
// with writeBack found at all), 2 found and stored without capitals, -1 found but not accepted, 0
// not found.
int checkEngStem(const char* word, const char* expected, int n, bool writeBack);

// The case a suggestion is given: "'s" after it, all capitals, or a capital first letter.
struct EngCase {
    bool firstCapital = false;
    bool allCapitals = false;
    bool possessive = false;
};
// The case of the typed word; "'s" while the running suggestions cut it off.
EngCase engCaseOf(const char* typed);
void restoreEngCase(const char* word, const EngCase& c, EngWord& out);

// Lists the word in the typed word's case unless it is there already; a full list gives up its
// first entry from scanStart on that scored lower (never one for scanStart -1). True when listed.
bool offerEngSuggestion(const char* word, const char* typed, int score, int scanStart);
void clearEngSuggestions();

// How common an English word (lower case) is: 0 among the commonest words, 1 among the common
// ones, kEngRareLevel for any other.
inline constexpr int kEngRareLevel = 2;
int engCommonness(const char* word);

} // namespace qel
