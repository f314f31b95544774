// Rows of tables ruled with line-drawing characters: one paragraph a row, the cells between
// vertical pieces. Typing under ruled-line protection goes on in the next row of the cell instead
// of writing over a ruled line, and opens a new row when the next one has less room.
#pragma once

#include "base/text_code.h"

namespace qel {

struct ParaNode;

// Whether the code is a line piece (a character with strokes) or the wanted code itself.
bool isLinePieceOr(TextCode code, TextCode want);
// The first unit from `index` on (forward) or back from it (index itself included) that is a line
// piece or `want`; -1 when none is found before the paragraph's end or start.
int findLinePiece(const ParaNode* para, int index, bool forward, TextCode want);
// The unit of `other` that starts at `count` text cells from its start (the paragraph's end when
// it is shorter). `para` is the row the cells were counted in.
int cellIndexInRow(const ParaNode* para, const ParaNode* other, int count);
// The room (in cells) from unit n of `para` to its next line piece, less the room from unit m of
// `other` to its next line piece: above 0 when `other` has less room.
int cellWidthDiff(const ParaNode* para, int n, const ParaNode* other, int m);
// Copies the row after itself as a new ruled row: horizontal pieces, and the corners and junctions
// that open downward (below false) or upward (below true), become blanks; any other piece becomes
// the vertical piece of its set. The new paragraph takes the line-drawing style; the cursor stays.
// False when the copy could not be made.
bool addRuledRow(ParaNode* para, bool below);
// Every character from the index on that is no line piece becomes a blank (two for a full-width
// one).
void blankRowText(ParaNode* para, int from);
// Deletes backwards from the index with Backspace down to the paragraph's start, stepping over
// line pieces.
void clearRowText(ParaNode* para, int to);
// Moves the cursor, standing on a ruled line that a character `ch` must not overwrite, to the start
// of its cell in the next row, making that row first when the next one has less room. False when
// there is no next row to go to.
bool moveToNextRuledRow(TextCode ch);

} // namespace qel
