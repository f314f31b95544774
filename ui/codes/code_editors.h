// The prompts that give control codes their settings: hide and odd-page codes, page-number
// positions, date formats and file-name codes, new numbers, overlapped characters, index marks and
// merge fields. Each editor either inserts a new code at the cursor (only once every prompt was
// answered) or changes the code at the cursor in place.
#pragma once

#include "base/text_code.h"
#include "core/ctrl_codes.h"

#include <array>

namespace qel {

// What an editor answers besides kCodeEditDone and kCodeEditNothing: a prompt ended with Esc.
enum CodeEditResult : int { kCodeEditNothing = 0, kCodeEditDone = 1, kCodeEditEsc = 27 };

enum HideSubtype : int { kOddPageStart = 0, kHideOnPage = 1 };

// Code 21: subtype 0 starts on an odd page and asks nothing; subtype 1 asks the items to hide.
int editHideCode(int subtype, bool isNew);
// Code 20: the page number's position and style; a new one also brings in the page-number style.
int editPageNumPos(bool isNew);
// Code 7: a format from the list, or one the user types (remembered for the next new code).
int editDateFormat(bool isNew);
// A date code that shows the document's file name, or its path and file name.
int insFileNameCode();
// Code 19: the number a kind (page, footnote, endnote, picture, table, equation) restarts at.
int editNewNumber(int kind, bool isNew);
// Code 23: two or three characters drawn over each other.
int editOverlapChars(bool isNew);
// Code 26: the first and second word of an index entry.
int editIndexMark(bool isNew);
// Code 25 at the cursor: a contents mark of the kind (0 headings, 1 tables, 2 pictures).
int insContentsMark(int kind);
// Code 22: a merge field's name; an invalid one sets error 91.
int editMergeField(bool isNew);

struct CodeEditorState {
    // The date format last typed for a new code (0-terminated).
    std::array<TextCode, kDateFormatCodeUnits + 1> userDateFormat{};
};

// One per program: the code editors offer the date format last typed, in either window.
extern CodeEditorState g_codeEditors;
void resetCodeEditors();

} // namespace qel
