// The writer of "qcrtsemi.dic": Hangul words as the keys a user presses for them on our 2-set and
// 3-set keyboards, stored backwards as tries of 4-byte nodes over pairs of keys, one section a
// keyboard, each behind its first-unit index and scrambled as the spelling engine's tables are.
#pragma once

#include "base/text_code.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qel::semiwriter {

// One stored key sequence; flagged ones (keys that also end an English word) are found but never
// converted.
struct SemiEntry {
    std::string keys; // in typing order
    bool flagged = false;
};

// The keys that type the Hangul word on the 2-set or the 3-set keyboard, one key a jamo where the
// layout has one; empty when a syllable has no keys there or the keys would not compose back into
// the word (checked with the input method's own conversion).
std::string keysOfWord(const std::vector<TextCode>& word, bool threeSet);

// A section: the first-unit index and the trie, each scrambled; the sizes in 4-byte units.
struct SemiSection {
    std::vector<uint8_t> index;
    std::vector<uint8_t> trie;
    int entries = 0;
};

// Builds a section from the entries (duplicates merged); false with a message when the trie does
// not fit the node form (65,535 nodes, sibling distances of 13 bits).
bool buildSemiSection(const std::vector<SemiEntry>& entries, SemiSection& out, std::string& error);

// The whole file: the header, then the 2-set and the 3-set section.
std::vector<uint8_t> semiFileBytes(const SemiSection& twoSet, const SemiSection& threeSet);

} // namespace qel::semiwriter
