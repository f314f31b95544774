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
// their flags before a change; false when either is missing.
bool getBlockParaFlags(ParaNode*& first, ParaNode*& last, uint8_t& firstFlags, uint8_t& lastFlags);

// Kind 0: keeps the paragraphs together on one page (a range joins a range it overlaps); kind 1:
// protects them against widow and orphan lines.
void protectBlockParas(int kind);
// Takes the protection off the paragraphs; a range cut in the middle leaves its two ends
// protected as ranges of their own.
void unprotectBlockParas(int kind);

// The columns of the page holding the cursor, as the layout that starts them sets them.
struct ColumnSettings {
    int16_t count = 1;   // 1 to 8
    int16_t gap = 0;     // DocUnit between two columns
    uint8_t divider = 0; // 0 none, 1-4 the line kinds
};
ColumnSettings getCursorPageColumns();
// The widest gap `count` columns of at least a quarter inch (360 units) each leave between the
// margins; 0 for a single column or when even the narrowest columns do not fit.
int getMaxColumnGap(int count);
// The gap shown for `count` columns: a multi-column layout without a gap gets 355 units; then
// the gap is lowered to the widest there is room for.
int16_t fitColumnGap(int count, int16_t gap);
// Gives the layout the cursor stands in (from the paragraph after the last layout break before
// it, or from the text's top) the column settings and lays the pages out again. False when the
// shape cannot be interned (the error state says why).
bool applyColumns(const ColumnSettings& columns);

} // namespace qel
