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

// 13793-13860 (the KS X 1001 box-drawing row in its order): directions in the low nibble, the
// heavy ones in the high nibble.
constexpr unsigned char kMixedStrokes[kLastMixedLineChar - kFirstMixedLineChar + 1] = {
    0x03, 0x0C, 0x0A, 0x09, 0x05, 0x06, 0x0E, 0x0B, 0x0D, 0x07, 0x0F, // ─ │ ┌ ┐ ┘ └ ├ ┬ ┤ ┴ ┼
    0x33, 0xCC, 0xAA, 0x99, 0x55, 0x66, 0xEE, 0xBB, 0xDD, 0x77, 0xFF, // ━ ┃ ┏ ┓ ┛ ┗ ┣ ┳ ┫ ┻ ╋
    0xCE, 0x3B, 0xCD, 0x37, 0x3F, 0x2E, 0x8B, 0x1D, 0x47, 0xCF, 0x89, // ┠ ┯ ┨ ┷ ┿ ┝ ┰ ┥ ┸ ╂ ┒
    0x19, 0x45, 0x15, 0x46, 0x26, 0x8A, 0x2A, 0x4E, 0x8E, 0x6E, 0xAE, // ┑ ┚ ┙ ┖ ┕ ┎ ┍ ┞ ┟ ┡ ┢
    0x4D, 0x8D, 0x5D, 0x9D, 0x1B, 0x2B, 0x9B, 0xAB, 0x17, 0x27, 0x57, // ┦ ┧ ┩ ┪ ┭ ┮ ┱ ┲ ┵ ┶ ┹
    0x67, 0x1F, 0x2F, 0x4F, 0x8F, 0x5F, 0x6F, 0x9F, 0xAF, 0x7F, 0xBF, // ┺ ┽ ┾ ╀ ╁ ╃ ╄ ╅ ╆ ╇ ╈
    0xDF, 0xEF,                                                       // ╉ ╊
};

// 14293-14328 (the pieces with double strokes in the order of code page 437 bytes 0xB5-0xD8, the
// seven all-single ones among them left without a character): directions in the low nibble, the kind
// of double line in the high nibble.
constexpr unsigned char kDoubleStrokes[kLastDoubleLineChar - kFirstDoubleLineChar + 1] = {
    0x5D, 0x6D, 0x69, 0x59, 0x3D, 0x3C, 0x39, 0x35, 0x65, 0x55, // ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛
    0,    0,    0,    0,    0,    0,    0,                      // no character: the single pieces are in the KS row
    0x5E, 0x6E, 0x36, 0x3A, 0x37, 0x3B, 0x3E, 0x33, 0x3F, 0x57, // ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    0x67, 0x5B, 0x6B, 0x66, 0x56, 0x5A, 0x6A, 0x6F, 0x5F,       // ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪
};
} // namespace

int getBasicLineDirs(TextCode code) {
    if (code < kFirstBasicLinePiece || code > kLastBasicLinePiece)
        return 0;
    return kPieceDirs[(code - kFirstBasicLinePiece) % kLinePiecesPerSet];
}

int getMixedLineStrokes(TextCode code) {
    if (code >= kFirstMixedLineChar && code <= kLastMixedLineChar)
        return kMixedStrokes[code - kFirstMixedLineChar];
    if (code >= kFirstDoubleLineChar && code <= kLastDoubleLineChar)
        return kDoubleStrokes[code - kFirstDoubleLineChar];
    return 0;
}

int getLineDirs(TextCode code) {
    if (code <= kLastOwnLineCode)
        return getBasicLineDirs(code);
    return getMixedLineStrokes(code) & 0x0F;
}

int getLineCharSet(TextCode code) {
    constexpr TextCode kFirstOwnArrow = 12289;
    if (code >= kFirstOwnArrow && code <= kLastBasicLinePiece) {
        // Division toward zero: the arrows and stroke pieces just before the first set give 0 or 1.
        return (static_cast<int>(code) - kFirstBasicLinePiece) / kLinePiecesPerSet + 1;
    }
    const int strokes = getMixedLineStrokes(code);
    if (strokes == 0)
        return 0;
    const int high = strokes >> 4;
    if (code >= kFirstDoubleLineChar)
        return (high | 8) + 1;
    const bool heavyH = high & kLineHorizontal, heavyV = high & kLineVertical;
    if (heavyH && heavyV)
        return 10;
    if (heavyH)
        return 11;
    return heavyV ? 13 : 9;
}

int getArrowClass(TextCode code) {
    if (code >= 12289 && code <= 12293)
        return 1;
    if ((code >= 13382 && code <= 13385) || (code >= 8576 && code <= 8699))
        return 2;
    return 0;
}

} // namespace qel
