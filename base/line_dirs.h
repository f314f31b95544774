// Direction bits of the system's own line-drawing pieces (codes 12307-12383: seven sets of eleven
// pieces). Line drawing, the renderer and the one-byte code fallback ask which strokes a piece has.
#pragma once

#include "base/text_code.h"

namespace qel {

enum LineDir : int {
    kLineLeft = 0x01,
    kLineRight = 0x02,
    kLineUp = 0x04,
    kLineDown = 0x08,
};

inline constexpr TextCode kFirstBasicLinePiece = 12307;
inline constexpr TextCode kLastBasicLinePiece = 12383;
inline constexpr int kLinePiecesPerSet = 11;

// Direction bits of a piece of sets 0 to 6; 0 for any other code.
int getBasicLineDirs(TextCode code);
// Direction bits of any line-drawing character the editor types and joins; the basic sets are the
// only ones so far.
int getLineDirs(TextCode code);

} // namespace qel
