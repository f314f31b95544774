// Direction bits of the system's own line-drawing pieces.
#include "base/line_dirs.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

// Bit 1 is a stroke to the left, 2 right, 4 up and 8 down, so ┌ is 2 + 8 = 10.
TEST(LineDirs, PiecesOfEverySetInOrder) {
    // ┌ ┬ ┐ ├ ┼ ┤ └ ┴ ┘ ─ │
    const int kDirs[11] = {10, 11, 9, 14, 15, 13, 6, 7, 5, 3, 12};
    for (int set = 0; set < 7; ++set)
        for (int piece = 0; piece < 11; ++piece)
            EXPECT_EQ(getBasicLineDirs(static_cast<TextCode>(12307 + 11 * set + piece)), kDirs[piece])
                << "set " << set << " piece " << piece;
}

TEST(LineDirs, OtherCodesHaveNoStrokes) {
    // 12306 and 12384 lie just outside the seven sets, which end at 12307 + 76 = 12383.
    for (TextCode code : {0, 32, 12289, 12306, 12384, 13793, 14317, 0x8861})
        EXPECT_EQ(getBasicLineDirs(code), 0) << code;
}

} // namespace
} // namespace qel
