// The texts control codes stand for: their bracketed names, the formatted text of date codes, and
// the widths of code texts and numbers as layout measures them.
#pragma once

#include "base/text_code.h"

namespace qel {

struct CharShape;
struct ParaNode;

// Name display modes of getCodeName.
enum CodeNameMode : int { kCodeNamePlain = 0, kCodeNameBracketed = 1, kCodeNameKeyOnly = 2 };

// The code's key (code | subtype << 8) and, unless the mode is kCodeNameKeyOnly, its display text
// in `out` (Johab, cut to `size`): the name ("*" for an unknown key) and its detail, bracketed in
// the bracketed mode except for a paragraph end.
int getCodeName(const TextCode* code, char* out, int size, int mode);
// The key of the code at a unit; a paragraph end with a column, page or layout break gives 269.
int getCodeKey(const ParaNode* node, int unit);
// The width of the bracketed name: its length in bytes x half the shape's size.
int getCodeNameWidth(const TextCode* code, const CharShape& shape);
// Whether the document view shows every control code as its bracketed name (the show-codes
// option); never in the preview or on paper.
bool areCodesShown();
// How far the code at `index` of a line moves the pen as the view draws it: a control code other
// than the paragraph end takes its bracketed name's width while codes are shown; every other code
// its advance in the line (getCharAdvance). The caret walks the line with it too, so it stands
// where the character under it was drawn.
int getCharShownAdvance(const ParaNode* para, int line, int index);
// The width of a code's text: 16-bit for codes 8, 22, 28 and 29, otherwise a byte string; the
// characters of a note number count three quarters.
int getCodeTextWidth(int code, const CharShape& shape, const void* text);
// The width of "%d%c" with the number and, for a note, the page set-up's footnote suffix.
int getNumberTextWidth(int code, int number, const CharShape& shape);

// Longest date text, in units; `out` needs room for it and a terminating 0.
inline constexpr int kDateTextUnits = 40;
// The text of a date code, by its format (or "1년 2월 3일" when the format is empty).
void formatDateCodeText(const TextCode* dateCode, TextCode* out);

} // namespace qel
