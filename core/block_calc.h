// The block calculation: the sum or the average of the numbers written in the marked block (or
// in each selected cell of a cell block), put into the scrap as text for pasting; nothing is
// typed into the document.
#pragma once

#include "base/text_code.h"

#include <string>

namespace qel {

// Steps over blanks and parenthesised groups, each from "(" to the first ")" after it (a group
// never closed runs to `end`); returns where a number may start, at most `end`.
const TextCode* skipToNumber(const TextCode* pos, const TextCode* end);

// At a sign, a point or a digit: whether a ',' follows within the run of digits after it.
bool hasThousandsSep(const TextCode* pos, const TextCode* end);

// Puts ',' before every group of three integer digits counted from the point (or the end), never
// before the first digit nor after the sign; the fraction digits stay as they are.
void insThousandsSeps(std::string& number);

// The scrap becomes one paragraph holding the text (ASCII or Johab bytes). False, the scrap as it
// was, for an empty text or when memory runs out.
bool putTextInScrap(const std::string& text);

// Sums (average 0) or averages (1) the numbers of the block and puts the result into the scrap;
// the result is grouped in thousands when a number of the block was. A number of more digits than
// a decimal number keeps, or a sum past its 40 integer digits, is reported (a message in the error
// state) and the scrap keeps what it held. A block without numbers gives 0.
bool blockCalcCmd(int average);

} // namespace qel
