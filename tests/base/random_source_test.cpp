// The one seeded random source: the sequence the C standard's example rand() gives, again after
// the same seed, and from the start again after a reset.
#include "base/random_source.h"

#include <gtest/gtest.h>

#include <vector>

namespace qel {
namespace {

std::vector<int> drawRandom(int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        out.push_back(nextRandom());
    return out;
}

TEST(RandomSource, UnseededItIsTheSequenceOfSeedOne) {
    // The first numbers of the example generator in the C standard, seeded with 1.
    EXPECT_EQ(drawRandom(5), (std::vector<int>{16838, 5758, 10113, 17515, 31051}));
    seedRandom(1);
    EXPECT_EQ(drawRandom(2), (std::vector<int>{16838, 5758}));
}

TEST(RandomSource, ASeedRepeatsItsSequenceAndResetStartsOver) {
    seedRandom(20240305);
    const std::vector<int> first = drawRandom(200);
    for (int value : first) {
        EXPECT_GE(value, 0);
        EXPECT_LE(value, kRandomMax);
    }
    seedRandom(20240305);
    EXPECT_EQ(drawRandom(200), first);
    seedRandom(7);
    EXPECT_NE(drawRandom(200), first);
    resetRandom();
    EXPECT_EQ(nextRandom(), 16838);
}

} // namespace
} // namespace qel
