// The Hanja word dictionary "hanja.dic": 1024-byte blocks of a header, one hash bucket block chain per
// bucket of each word length, a pool of overflow blocks and, in the installed file, the further blocks
// of the chains after the pool; it maps a Hangul reading of n syllables to the Hanja words written with
// it. Each call opens the file, works and closes it; the first write copies the installed file into the
// user directory and works on the copy from then on.
#pragma once

#include "base/text_code.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace qel {

inline constexpr const char* kHanjaDicName = "hanja.dic";
inline constexpr std::size_t kHanjaBlockSize = 1024;
inline constexpr int kHanjaSlotCodes = 510;
inline constexpr int kHanjaLengthCount = 12;
inline constexpr int kHanjaOverflowBlocks = 972;
inline constexpr std::size_t kHanjaMagicSize = 32;
inline constexpr int kHanjaResultCodes = 400;
// The header's fields.
inline constexpr std::size_t kHanjaVersionAt = 32;
inline constexpr std::size_t kHanjaWordCountAt = 36;
inline constexpr std::size_t kHanjaBucketsAt = 40;
inline constexpr std::size_t kHanjaFlagsAt = 52;
inline constexpr uint8_t kHanjaFlagUsed = 100;

enum HanjaDicError : int {
    kErrHanjaDicOpen = 59,
    kErrHanjaDicRead = 60,
    kErrHanjaDicWrite = 61,
    kErrHanjaDicFull = 62,
};

// The 32 bytes the header starts with.
std::array<uint8_t, kHanjaMagicSize> hanjaDicMagic();
// The shortest reading length of a file version (2 for version 2, 1 for version 3); 0 for others.
int hanjaShortestLength(int version);
// The bucket a reading of n codes hashes to, among `buckets` of its length (not 0).
int hashHanjaReading(const TextCode* reading, int n, int buckets);

// The words of a reading of n codes, n codes each, in stored order, 0-terminated, at most 400 / n of
// them; null when a code is no Hangul syllable, n is outside the file's lengths, the file cannot be
// opened or read (error state 59 or 60) or nothing is stored.
std::unique_ptr<TextCode[]> lookupHanjaWords(const TextCode* reading, int n);
// Stores a word under a reading (both n codes) as the last word of the reading. False with error state
// 59 to 62 when it failed.
bool addHanjaWord(const TextCode* reading, const TextCode* word, int n);
// Removes the first occurrence of the word under the reading, and the word from the spelling user
// dictionary. True when found and removed.
bool delHanjaWord(const TextCode* reading, const TextCode* word, int n);
// Gives the stored words of a reading the order of `words` (count words of n codes, the same words as
// stored). The file is replaced as a whole, so a failure keeps the old order. False with error state 59
// to 61, or 60 when the words differ from the stored ones.
bool reorderHanjaWords(const TextCode* reading, const TextCode* words, int count, int n);

} // namespace qel
