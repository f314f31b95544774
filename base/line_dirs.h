// Strokes of the line-drawing characters: the system's own pieces (codes 12307-12383: seven sets of
// eleven pieces) and the standard box-drawing characters (13793-13860 with light and heavy strokes,
// 14293-14328 with single and double ones). Line drawing, typing, the cursor, the renderer and the
// one-byte code fallback ask which strokes a character has.
#pragma once

#include "base/text_code.h"

namespace qel {

enum LineDir : int {
    kLineLeft = 0x01,
    kLineRight = 0x02,
    kLineUp = 0x04,
    kLineDown = 0x08,
};
inline constexpr int kLineHorizontal = kLineLeft | kLineRight;
inline constexpr int kLineVertical = kLineUp | kLineDown;

inline constexpr TextCode kFirstBasicLinePiece = 12307;
inline constexpr TextCode kLastBasicLinePiece = 12383;
inline constexpr int kLinePiecesPerSet = 11;

// The standard box-drawing characters: light and heavy strokes, then single and double ones.
inline constexpr TextCode kFirstMixedLineChar = 13793;
inline constexpr TextCode kLastMixedLineChar = 13860;
inline constexpr TextCode kFirstDoubleLineChar = 14293;
inline constexpr TextCode kLastDoubleLineChar = 14328;
// Codes up to this one are the system's own; getLineDirs reads the standard strokes above it.
inline constexpr TextCode kLastOwnLineCode = 13311;

// Direction bits of a piece of sets 0 to 6; 0 for any other code.
int getBasicLineDirs(TextCode code);
// The stroke byte of a standard box-drawing character; 0 for other codes. The low nibble holds the
// direction bits. Its high nibble holds, for 13793-13860, the directions whose strokes are heavy;
// for 14293-14328 the kind of double line: 3 every stroke double, 5 the horizontal strokes double,
// 6 the vertical strokes double, 0 all single.
int getMixedLineStrokes(TextCode code);
// Direction bits of any line-drawing character.
int getLineDirs(TextCode code);
// The line set a character belongs to, plus one: 1-7 for the own sets 0-6 (and the own arrows
// before them), 9-15 for the standard sets 8-14 by the weights of the strokes; 0 for codes that
// are no line character.
int getLineCharSet(TextCode code);
// 1 for the own arrow heads (12289-12293), 2 for the standard arrows (13382-13385, 8576-8699),
// else 0.
int getArrowClass(TextCode code);

} // namespace qel
