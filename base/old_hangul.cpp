/*
 * Converts between a syllable held as initial, vowel and final numbers (0 for an absent part) and
 * a single text code. Forming a code first tries the direct way, in which each part has its own
 * field value. If a part has none, the triple is turned into an extended index, whose bits are
 * spread over the same three fields. Splitting tells the two apart by the medial field and undoes
 * either. Lone parts have index ranges of their own, and the syllables in the sorted list follow
 * them.
 */
#include "base/old_hangul.h"

#include "base/hangul_fields.h"

#include <algorithm>
#include <tuple>

namespace qel::old_hangul {

namespace {

// Indexed by consonant number 0-42; -1: no field value in that slot.
constexpr std::array<int8_t, 43> kInitialFields = {-1, 2,  3,  -1, 4,  -1, -1, 5,  6,  7,  -1, -1, -1, -1, -1,
                                                   -1, -1, 8,  9,  10, 22, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                                   20, 0,  21, 23, 25, 26, 27, 28, 31, 24, 29, 30, -1};
// A 0 here is a real field value (consonant 42); only -1 means none. The same consonant may differ
// by position: number 4 is field 4 as an initial but 5 as a final.
constexpr std::array<int8_t, 43> kFinalFields = {-1, 2,  3,  4,  5,  6,  7,  8,  -1, 9,  10, 11, 12, 13, 14,
                                                 15, 16, 17, 19, -1, 20, 21, 22, 23, 24, -1, 25, 26, 27, 28,
                                                 29, -1, -1, -1, -1, -1, -1, -1, -1, 18, 30, 31, 0};
// Indexed by vowel number 0-26.
constexpr std::array<int8_t, 27> kMedialFields = {-1, 3,  4,  5,  6,  7,  10, 11, 12, 13, 14, 15, 18, 19,
                                                  20, 21, 22, 23, 26, 27, 28, 29, 17, 24, 25, 30, 31};

int fieldIn(const int8_t* fields, std::size_t size, int number) {
    return number >= 0 && static_cast<std::size_t>(number) < size ? fields[number] : -1;
}

// The number whose field value is `field`; false when none has it.
bool numberOfField(const int8_t* fields, std::size_t size, unsigned field, uint8_t& number) {
    // Starts at 1 because number 0 stands for an absent part. On failure the caller's number keeps
    // its old value.
    for (std::size_t n = 1; n < size; ++n)
        if (fields[n] == static_cast<int>(field)) {
            number = static_cast<uint8_t>(n);
            return true;
        }
    return false;
}

bool lessTriple(const OldSyllable& a, const OldSyllable& b) {
    return std::tie(a.initial, a.vowel, a.final) < std::tie(b.initial, b.vowel, b.final);
}

} // namespace

int findOldSyllIndex(const OldSyllable& t) {
    if (t.initial > kConsonantCount || t.vowel > kVowelCount || t.final > kConsonantCount)
        return -1;
    if (t.initial && !t.vowel && !t.final)
        return t.initial - 1;
    // Extended codes hold only the lone vowels 27-66: the others have medial field values, and
    // 107 + vowel would read back as a lone initial.
    if (!t.initial && t.vowel && !t.final)
        return t.vowel >= kFirstLoneVowel ? kLoneVowelBase + t.vowel : -1;
    if (!t.initial && !t.vowel && t.final)
        return kLoneFinalBase + t.final;
    // The search needs kSyllables sorted by initial, then vowel, then final; lower_bound may stop
    // at a neighbour, hence the equality test.
    auto it = std::lower_bound(kSyllables.begin(), kSyllables.end(), t, lessTriple);
    if (it == kSyllables.end() || !(*it == t))
        return -1;
    return kFirstSyllableIndex + static_cast<int>(it - kSyllables.begin());
}

// Takes a position in kSyllables, not an extended index, and leaves out untouched on failure.
bool getOldSyllJamo(int n, OldSyllable& out) {
    if (n < 0 || static_cast<std::size_t>(n) >= kSyllableCount)
        return false;
    out = kSyllables[static_cast<std::size_t>(n)];
    return true;
}

bool splitExtendedIndex(int index, OldSyllable& out) {
    out = OldSyllable{};
    if (index < 0)
        return false;
    if (index < kConsonantCount) {
        out.initial = static_cast<uint8_t>(index + 1);
        return true;
    }
    if (index <= kLoneFinalBase) {
        // 134-173 are the lone vowels 27-66; the modern and field-coded vowels have field codes.
        out.vowel = static_cast<uint8_t>(index - kLoneVowelBase);
        return true;
    }
    // Finals count from 1, so the first lies just above kLoneFinalBase, which itself still belongs
    // to the vowels.
    if (index < kFirstSyllableIndex) {
        out.final = static_cast<uint8_t>(index - kLoneFinalBase);
        return true;
    }
    return getOldSyllJamo(index - kFirstSyllableIndex, out);
}

int initialFieldOf(int consonant) {
    return fieldIn(kInitialFields.data(), kInitialFields.size(), consonant);
}

int medialFieldOf(int vowel) {
    return fieldIn(kMedialFields.data(), kMedialFields.size(), vowel);
}

int finalFieldOf(int consonant) {
    return fieldIn(kFinalFields.data(), kFinalFields.size(), consonant);
}

TextCode formHangulCode(const OldSyllable& t) {
    if (!t.initial && !t.vowel && !t.final)
        return 0;
    // An absent part takes its fill value, since entry 0 of each table is -1 and would force the
    // extended way.
    int i = t.initial ? initialFieldOf(t.initial) : static_cast<int>(hangul::kInitialFill);
    int m = t.vowel ? medialFieldOf(t.vowel) : static_cast<int>(hangul::kMedialFill);
    int f = t.final ? finalFieldOf(t.final) : static_cast<int>(hangul::kFinalFill);
    if (i >= 0 && m >= 0 && f >= 0)
        return hangul::makeCode(static_cast<unsigned>(i), static_cast<unsigned>(m), static_cast<unsigned>(f));
    int e = findOldSyllIndex(t);
    if (e < 0)
        return 0;
    // Final gets bits 0-4, initial bits 5-9 and medial the rest. Lone vowel 27 has index 134 = 4 *
    // 32 + 6, giving initial 4, medial 0, final 6. The index must stay below 2048 to keep medial
    // at 0 or 1.
    return hangul::makeCode(static_cast<unsigned>(e >> 5) & 0x1F, static_cast<unsigned>(e >> 10), e & 0x1F);
}

bool splitHangulCode(TextCode code, OldSyllable& out) {
    out = OldSyllable{};
    if (!hangul::isHangulCode(code))
        return false;
    unsigned i = hangul::initialOf(code), m = hangul::medialOf(code), f = hangul::finalOf(code);
    // No vowel has medial field 0 or 1, so these values mark an extended index.
    if (m <= 1)
        return splitExtendedIndex(static_cast<int>(m << 10 | i << 5 | f), out);
    bool ok = true;
    if (i != hangul::kInitialFill)
        ok &= numberOfField(kInitialFields.data(), kInitialFields.size(), i, out.initial);
    if (m != hangul::kMedialFill)
        ok &= numberOfField(kMedialFields.data(), kMedialFields.size(), m, out.vowel);
    if (f != hangul::kFinalFill)
        ok &= numberOfField(kFinalFields.data(), kFinalFields.size(), f, out.final);
    // A code of three fills is refused, matching the 0 formed for an empty triple. After a failure
    // out may hold the parts that were found.
    return ok && (out.initial || out.vowel || out.final);
}

} // namespace qel::old_hangul
