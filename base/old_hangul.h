// The old-Hangul letters and syllables: consonants 1-134 and vowels 1-66 with their conjoining jamo
// and collation values, and the table of syllables without field values, whose entry numbers Hangul
// codes with a medial field of 0 or 1 carry (devtools/gen_old_hangul.py generates the tables).
#pragma once

#include "base/text_code.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qel::old_hangul {

inline constexpr int kConsonantCount = 134;
inline constexpr int kVowelCount = 66;
inline constexpr std::size_t kSyllableCount = 1614;
// Extended indexes: lone initials 0-133, lone vowels 134-173, lone finals 174-307, then the table.
inline constexpr int kLoneVowelBase = 107;
inline constexpr int kFirstLoneVowel = kConsonantCount - kLoneVowelBase; // 27
inline constexpr int kLoneFinalBase = 173;
inline constexpr int kFirstSyllableIndex = 308;

// Jamo numbers; 0 for an empty slot.
struct OldSyllable {
    uint8_t initial = 0;
    uint8_t vowel = 0;
    uint8_t final = 0;
    friend bool operator==(const OldSyllable&, const OldSyllable&) = default;
};

// Ascending as unsigned byte triples (the binary search relies on it).
extern const std::array<OldSyllable, kSyllableCount> kSyllables;
// Collation value of each consonant number 0-134 (initials and finals) and vowel number 0-66.
extern const std::array<uint8_t, kConsonantCount + 1> kConsonantCollation;
extern const std::array<uint8_t, kVowelCount + 1> kVowelCollation;
// Conjoining jamo (U+1100...) of each number in its slot; 0 where the letter has no such form.
extern const std::array<uint16_t, kConsonantCount + 1> kInitialJamo;
extern const std::array<uint16_t, kConsonantCount + 1> kFinalJamo;
extern const std::array<uint16_t, kVowelCount + 1> kMedialJamo;

// The extended index of a triple: 308 + the entry of the table; a lone initial, vowel or final
// gives initial - 1, 107 + vowel or 173 + final; -1 when the triple has no such code.
int findOldSyllIndex(const OldSyllable& triple);
// The triple of entry n of the table; false when n is out of range.
bool getOldSyllJamo(int n, OldSyllable& out);
// The triple of an extended index 0-2047 (lone jamo or entry); false when it stands for nothing.
bool splitExtendedIndex(int index, OldSyllable& out);

// Field values of a jamo number in its slot of a Hangul code; -1 when it has none there.
int initialFieldOf(int consonant);
int medialFieldOf(int vowel);
int finalFieldOf(int consonant);

// The code of a triple: its field code when every part has a field value (fill for an empty slot),
// else the extended code of its index; 0 for an empty triple and one without any code.
TextCode formHangulCode(const OldSyllable& triple);
// The jamo numbers of a Hangul code, field-coded or extended; false for other codes, field values
// that stand for no letter and extended indexes without an entry.
bool splitHangulCode(TextCode code, OldSyllable& out);

} // namespace qel::old_hangul
