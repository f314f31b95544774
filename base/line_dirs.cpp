#include "base/line_dirs.h"

namespace qel {

namespace {
// The pieces of every set in the same order: corners and junctions row by row from the top left,
// then the horizontal and the vertical piece.
constexpr int kPieceDirs[kLinePiecesPerSet] = {
    kLineRight | kLineDown,                       // top left corner
    kLineLeft | kLineRight | kLineDown,           // top junction
    kLineLeft | kLineDown,                        // top right corner
    kLineRight | kLineUp | kLineDown,             // left junction
    kLineLeft | kLineRight | kLineUp | kLineDown, // crossing
    kLineLeft | kLineUp | kLineDown,              // right junction
    kLineRight | kLineUp,                         // bottom left corner
    kLineLeft | kLineRight | kLineUp,             // bottom junction
    kLineLeft | kLineUp,                          // bottom right corner
    kLineLeft | kLineRight,                       // horizontal
    kLineUp | kLineDown,                          // vertical
};
} // namespace

int getBasicLineDirs(TextCode code) {
    if (code < kFirstBasicLinePiece || code > kLastBasicLinePiece)
        return 0;
    return kPieceDirs[(code - kFirstBasicLinePiece) % kLinePiecesPerSet];
}

int getLineDirs(TextCode code) {
    return getBasicLineDirs(code);
}

} // namespace qel
