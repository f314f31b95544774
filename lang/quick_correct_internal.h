// What the files of quick correction share: the dash that marks a suffix rule, the length of a text
// and the order of entries, and the reading of a whole dictionary file.
#pragma once

#include "lang/quick_correct.h"
#include "lang/spell/spell_dic_format.h"

#include <cstddef>
#include <string>
#include <vector>

namespace qel::quick_correct {

inline constexpr TextCode kDash = '-';

// The largest semi dictionary: the header and, for each section, an index and a trie of as many
// 4-byte units as their 16-bit sizes can number.
inline constexpr std::size_t kQcorrSemiFileMax =
    kQcorrSemiHeaderSize + kQcorrSemiSections * std::size_t{0xFFFF} * (kTrieIndexEntrySize + kTrieNode4Size);

// The codes of a text before its 0, at most max.
int textLength(const TextCode* text, int max = kQcorrTextCodes);
// The order of two entries of one group: by their reversed jamo for suffix order, else by text.
bool entryBefore(const QcorrEntry& a, const QcorrEntry& b, bool suffixOrder);
void clearDic(QcorrDic& dic);
// The whole file of at most maxBytes; false when it cannot be opened or read, or is larger.
bool readFileBytes(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& bytes);

} // namespace qel::quick_correct
