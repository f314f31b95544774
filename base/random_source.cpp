#include "base/random_source.h"

namespace qel {

RandomState g_random;

void seedRandom(unsigned seed) {
    g_random.next = seed;
}

int nextRandom() {
    // The linear congruential generator of the C standard's example rand(): a short, portable
    // sequence that add-ons may have been written against.
    g_random.next = g_random.next * 1103515245u + 12345u;
    return static_cast<int>(g_random.next / 65536u % 32768u);
}

void resetRandom() {
    g_random = RandomState{};
}

} // namespace qel
