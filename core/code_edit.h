// Editing the settings of control codes at the cursor, the part without screens: which code the
// edit-code command opens, the frame the cursor is on or in, writing a code's settings into a new
// code or the one at the cursor, the ending every code editor shares, the merge-field name rule
// and the date formats the date-format list offers.
#pragma once

#include "base/text_code.h"

namespace qel {

struct FrameObj;

// The frame of the box, picture or line code at the cursor, else the frame whose text (caption,
// box text or equation) is being edited; null for neither.
FrameObj* getCursorFrame();

// The code kind the edit-code command opens: the editable code at the cursor; a box (10) when the
// cursor is in a frame's text, with that frame in `frame`; otherwise the nearest editable code
// before the cursor, and the cursor is moved onto it. -1 when there is none.
int findCodeToEdit(FrameObj** frame);

// Whether the cursor is not on a code `code` whose unit 1 is `subtype` (-1: any subtype).
bool isCursorNotOnCode(int code, int subtype);

// Writes `count` settings units (units 1 on) into code `code`: with isNew into a new code inserted
// at the cursor, else into the code at the cursor. The cursor stays on the code. False, with the
// text unchanged, when the insertion failed or the cursor is not on such a code.
bool putCodeAtCursor(int code, bool isNew, const TextCode* units, int count);

// After a code's settings changed: the document is modified, pagination is dirty from the cursor's
// line, the paragraph is laid out again and, for a new code, the cursor steps past it.
void refreshAfterCodeEdit(bool isNew);

// A merge-field name (Johab bytes): 1 to 10 characters, no blank or control character, not "0".
bool isValidFieldName(const char* name);
// The name of a merge-field code: up to 20 bytes in units 1 to 10, two a unit, the first in the
// low byte. `out` needs room for kMergeNameBytes + 1 bytes.
inline constexpr int kMergeNameUnits = 10;
inline constexpr int kMergeNameBytes = 2 * kMergeNameUnits;
void getMergeFieldName(const TextCode* code, char* out);
// Writes the name (cut to kMergeNameBytes) into units 1 to 10 of the code.
void setMergeFieldName(TextCode* code, const char* name);

// The formats of the date-format list (Johab bytes) and each one as it shows on the sample date,
// Monday 21 March 1994 at 10:40 (out: kDateTextUnits + 1 units).
inline constexpr int kDateFormatChoices = 13;
const char* getDateFormatChoice(int item);
void fmtDateSample(int item, TextCode* out);
// The list item whose format the 0-terminated format is, or -1.
int findDateFormatChoice(const TextCode* format);

} // namespace qel
