// Small helpers the dictionary tests share: headwords as the reader takes them.
#pragma once

#include "base/text_code.h"

#include <vector>

namespace qel::test {

// The word with the 0 that ends it for the reader.
inline std::vector<TextCode> zeroEnded(std::vector<TextCode> word) {
    word.push_back(0);
    return word;
}

} // namespace qel::test
