// The old-Hangul letter combinations of the input method: pairs of letter numbers (base/old_hangul.h)
// that type an archaic letter, one pair per letter, generated from libhangul-data's combination table
// by devtools/gen_jamo_combinations.py.
#pragma once

#include <cstdint>
#include <span>

namespace qel::old_hangul {

struct JamoPair {
    uint8_t first;
    uint8_t second;
    uint8_t result;
};

extern const std::span<const JamoPair> kOldInitialPairs;
extern const std::span<const JamoPair> kOldVowelPairs;
extern const std::span<const JamoPair> kOldFinalPairs;

} // namespace qel::old_hangul
