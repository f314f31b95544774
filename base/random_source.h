// The program's one source of random numbers: a seeded generator every caller shares, so a test can
// fix the seed and get the same numbers again. The cipher's keys and salts do not come from here:
// they take the system's getrandom.
#pragma once

#include <cstdint>

namespace qel {

struct RandomState {
    uint32_t next = 1; // the generator's state; seed 1 until seeded
};

// One per program: the random-source module's generator is seeded once and every caller draws from it.
extern RandomState g_random;

inline constexpr int kRandomMax = 32767;

// Starts the sequence again from `seed`; the sequence before any seeding is that of seed 1.
void seedRandom(unsigned seed);
// The next number of the sequence, 0 .. kRandomMax.
int nextRandom();
// Back to the unseeded sequence.
void resetRandom();

} // namespace qel
