#include "core/line_chars.h"

#include <array>

namespace qel {

LineDrawState g_lineDraw;

void resetLineDraw() {
    g_lineDraw = LineDrawState{};
}

namespace {

constexpr std::array<int, kLineSetCount> kHWeight = {0, 2, 2, 1, 0, 1, 0, 7, 3, 5, 5, 4, 3, 4, 3};
constexpr std::array<int, kLineSetCount> kVWeight = {0, 2, 0, 1, 2, 0, 1, 7, 3, 5, 3, 4, 5, 3, 4};

// The piece number for direction bits; -1 where the bits make no piece.
constexpr std::array<int, 16> kPieceOfDirs = {-1, -1, -1, 9, -1, 8, 6, 7, -1, 2, 0, 1, 10, 5, 3, 4};

// The pieces of the standard sets 8-14 in piece order.
constexpr TextCode kStandardPieces[7][kLinePiecesPerSet] = {
    {13795, 13800, 13796, 13799, 13803, 13801, 13798, 13802, 13797, 13793, 13794},
    {13806, 13811, 13807, 13810, 13814, 13812, 13809, 13813, 13808, 13804, 13805},
    {13832, 13816, 13826, 13820, 13819, 13822, 13830, 13818, 13828, 13804, 13794},
    {14313, 14315, 14299, 14316, 14318, 14297, 14312, 14314, 14300, 14317, 14298},
    {13831, 13821, 13825, 13815, 13824, 13817, 13829, 13823, 13827, 13793, 13805},
    {14325, 14321, 14296, 14310, 14328, 14293, 14324, 14319, 14302, 14317, 13794},
    {14326, 14322, 14295, 14311, 14327, 14294, 14323, 14320, 14301, 13793, 14298},
};

// The set of thin (0), double (1) or thick (2) strokes horizontally (first index) and vertically;
// 7 where such a set does not exist.
constexpr int kJunction[3][3] = {{0, 6, 4}, {5, 3, 7}, {2, 7, 1}};

} // namespace

int lineSetHWeight(int set) {
    return set >= 0 && set < kLineSetCount ? kHWeight[static_cast<std::size_t>(set)] : kLineWeightNone;
}

int lineSetVWeight(int set) {
    return set >= 0 && set < kLineSetCount ? kVWeight[static_cast<std::size_t>(set)] : kLineWeightNone;
}

TextCode getLineJoinChar(int bits, int set) {
    const int piece = kPieceOfDirs[static_cast<std::size_t>(bits & 15)];
    if (piece < 0 || set < 0 || set >= kLineSetCount)
        return ' ';
    if (set < kUserLineSet)
        return static_cast<TextCode>(kFirstBasicLinePiece + kLinePiecesPerSet * set + piece);
    if (set == kUserLineSet)
        return g_lineDraw.userChar;
    return kStandardPieces[set - kFirstStandardLineSet][piece];
}

int composeLineSet(TextCode code, int dirs, int moveDirs, int pen) {
    int existing = dirs != 0 ? getLineCharSet(code) - 1 : kUserLineSet;
    // Only the own sets, the user's character and the light standard set give an existing weight.
    if (existing < 0 || existing > kFirstStandardLineSet)
        existing = kUserLineSet;
    const int hExist = (dirs & kLineHorizontal) ? lineSetHWeight(existing) : kLineWeightNone;
    const int vExist = (dirs & kLineVertical) ? lineSetVWeight(existing) : kLineWeightNone;
    int h, v;
    if (moveDirs & kLineHorizontal) {
        h = lineSetHWeight(pen);
        v = vExist;
    } else {
        h = hExist;
        v = lineSetVWeight(pen);
    }
    // Thick strokes of the own sets have no mixed junctions.
    const bool mixable = code > kLastOwnLineCode || (h != 2 && v != 2);
    if (mixable && h != kLineWeightNone && v != kLineWeightNone) {
        const int m = kJunction[h >= 3 ? h - 3 : h][v >= 3 ? v - 3 : v];
        if (m != 7)
            return h < 3 && v < 3 ? m : m + kFirstStandardLineSet;
    }
    return pen;
}

} // namespace qel
