// The pen sets of line drawing: which character draws given strokes in a set, the weights of each
// set, and the set a new stroke joins an existing character with.
#pragma once

#include "base/line_dirs.h"
#include "base/text_code.h"

namespace qel {

// Sets 0-6 are the system's own pieces, 7 the user's character, 8-14 the standard pieces.
inline constexpr int kLineSetCount = 15;
inline constexpr int kUserLineSet = 7;
inline constexpr int kFirstStandardLineSet = 8;

// Stroke weights: 0 thin, 1 double, 2 thick; 3-5 the same of the standard characters; 7 none.
inline constexpr int kLineWeightNone = 7;

// The arrow heads line drawing puts: the system's own and the standard ones.
inline constexpr TextCode kOwnArrowRight = 12289, kOwnArrowLeft = 12290, kOwnArrowUp = 12291, kOwnArrowDown = 12292;
inline constexpr TextCode kStdArrowRight = 13434, kStdArrowLeft = 13432, kStdArrowUp = 13379, kStdArrowDown = 13381;

struct LineDrawState {
    int pen = 0;               // the set drawing uses
    TextCode userChar = '*';   // the character of set 7
    bool lineDrawMode = false; // the mode runs: the status line shows its keys
};

// One per program: the line-drawing pen and its mode follow the user from window to window.
extern LineDrawState g_lineDraw;
void resetLineDraw();

// The horizontal and vertical weights of a set; kLineWeightNone outside 0-14 and for set 7.
int lineSetHWeight(int set);
int lineSetVWeight(int set);
// The piece of a set (0-14) for direction bits (0-15); a blank when the bits have no piece (no
// stroke or a single one) or the set is unknown. Set 7 gives the user's character.
TextCode getLineJoinChar(int bits, int set);
// The set to draw with when a stroke in moveDirs is added to the character `code` whose strokes
// are `dirs`, the pen being `pen`: the junction of the pen's weight in the moving direction and the
// existing weight across it where the two can be mixed, else the pen.
int composeLineSet(TextCode code, int dirs, int moveDirs, int pen);

} // namespace qel
