// The spelling dictionaries as the user browses them: the look-up menu "사전 보기" with its three
// look-ups of a word in the spelling pane, the list of confusable words and the pop-up that compares
// the forms of one of them with the words they are confused with.
#pragma once

#include "base/text_code.h"
#include "gfx/key_code.h"

#include <span>
#include <vector>

namespace qel {

// The kinds of look-up, as the menu orders them; kLookUpConfusable opens the confusable list.
enum DicLookupKind : int { kLookUpMeaning = 0, kLookUpName = 1, kLookUpLoanword = 2, kLookUpConfusable = 3 };

// The menu "사전 보기": the chosen kind, or -1 for Esc.
int runDicLookupMenu();
// The spelling menu's "사전보기": the menu, then the chosen look-up or the confusable list.
void runDicLookupCmd();
// Looks up the word at the cursor in the spelling pane until Esc.
void lookUpWordAtCursor(int kind);
// Asks for a word (starting from `word`) and shows what the look-up of that kind finds, drawn in
// the pane's suggestion grid. once = false asks again after each look-up until Esc and returns
// nothing; once = true returns the first list that has items. key receives the key that ended the
// last question, count the number of items.
std::span<const TextCode* const> runDicLookup(const TextCode* word, KeyCode& key, int& count, bool once, int kind,
                                              std::vector<TextCode>& buffer);

// The list of the confusable-word dictionary's entries until Esc.
void runConfusList();
// Entry n of the list: its forms joined by "/" (a blank item outside the list).
void getConfusItem(int n, TextCode* out, int size);
// F2 and Enter of the list; the new current entry, or -1 for a key the list handles itself.
int onConfusListKey(KeyCode key, int current);
// The pop-up comparing each form of entry n with its confusable partners, until Enter or Esc; at
// the spelling prompt's fixed place, else beside the list.
void showWordComparison(int entry, bool fixedPlace);

} // namespace qel
