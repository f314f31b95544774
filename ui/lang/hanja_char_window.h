// The Hanja character dictionary window "한자 자전": up to 12 Hanja, each drawn large with its
// reading and meaning, radical and stroke count, pinyin with tone marks and explanation from
// "jajun.dic". Opened from the document (Shift+F9, the tools menu) and from the Hanja lists
// (Shift+F9); opened from the document for one Hanja it also inserts the pinyin or the entry.
#pragma once

#include "base/text_code.h"

namespace qel {

inline constexpr int kHanjaCharMax = 12;

// Shows the Hanja among the first 12 codes of text (with n other than -1, among the first n).
// fromList: opened from a Hanja list, so nothing is inserted.
void showHanjaChar(const TextCode* text, int n, bool fromList);

// The command of the tools menu and Shift+F9 in the document: the word at the cursor.
void hanjaCharCmd();

// Lets Shift+F9 in the Hanja candidate and radical lists open the window on the highlighted item.
void installHanjaCharKeys();

} // namespace qel
