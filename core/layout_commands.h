// The layout menu's paragraph commands: breaks at the cursor, number codes, and block and
// widow/orphan protection over the marked paragraphs.
#pragma once

#include <cstdint>

namespace qel {

struct ParaNode;

// Splits the paragraph at the cursor and sets the break: kParaColumnBreak or kParaPageBreak on
// the part before the cursor, kParaLayoutBreak on the part after it; the cursor goes to the
// start of the second part. False, with nothing changed, inside a protected block or when the
// paragraph cannot be split.
bool insParaBreak(int kind);

// A number code (page, footnote, endnote, picture, table or equation number, 0-5) at the cursor.
bool insNumberCode(int numberKind);

// The first and last paragraph of the marked block (the cursor's paragraph without one) and
// their flags before a change.
void getBlockParaFlags(ParaNode*& first, ParaNode*& last, uint8_t& firstFlags, uint8_t& lastFlags);

// Kind 0: keeps the paragraphs together on one page (a range joins a range it overlaps); kind 1:
// protects them against widow and orphan lines.
void protectBlockParas(int kind);
// Takes the protection off the paragraphs; a range cut in the middle leaves its two ends
// protected as ranges of their own.
void unprotectBlockParas(int kind);

} // namespace qel
