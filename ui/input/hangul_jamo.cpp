/*
 * Joins jamo into compound letters and takes them apart again by scanning small constant tables,
 * and converts between jamo triples and syllable codes through old_hangul. The combine functions
 * look in the modern tables first and turn to the old-Hangul pairs last, if the caller allows old
 * Hangul, so a modern match wins. Splitting a final walks the same tables in the same order from
 * result to parts. Nothing here keeps state; 0 means both an empty slot and a pair that does not
 * combine.
 */
#include "ui/input/hangul_jamo.h"

#include "base/jamo_combinations.h"
#include "base/old_hangul.h"

#include <array>
#include <span>

namespace qel {

namespace {

// The result must be a jamo number from 1 up, because lookUp gives 0 for no match.
struct Combination {
    uint8_t first, second, result;
};

// These hold on every layout, since combineInitials does not look at its keyboard.
constexpr Combination kDoubleInitials[] = {
    {kConsG, kConsG, kConsGG}, {kConsD, kConsD, kConsDD}, {kConsB, kConsB, kConsBB},
    {kConsS, kConsS, kConsSS}, {kConsJ, kConsJ, kConsJJ},
};

// The romaja keyboard spells the other vowels with these, before the common ones.
constexpr Combination kRomajaVowels[] = {
    {kVowA, kVowI, kVowAe},   {kVowI, kVowA, kVowYa},   {kVowYa, kVowI, kVowYae}, {kVowEo, kVowI, kVowE},
    {kVowI, kVowEo, kVowYeo}, {kVowYeo, kVowI, kVowYe}, {kVowWa, kVowI, kVowWae}, {kVowI, kVowO, kVowYo},
    {kVowU, kVowI, kVowWi},   {kVowI, kVowU, kVowYu},
};
// Shared by the layouts. On the romaja keyboard a longer vowel can pass through both tables: 9 and
// 1 give 10 here, then 10 and 21 give 11 in kRomajaVowels.
constexpr Combination kCommonVowels[] = {
    {kVowO, kVowA, kVowWa}, {kVowO, kVowAe, kVowWae}, {kVowO, kVowI, kVowOe},  {kVowU, kVowEo, kVowWeo},
    {kVowU, kVowE, kVowWe}, {kVowU, kVowI, kVowWi},   {kVowEu, kVowI, kVowUi},
};
// Two steps on the 3-set keyboards: 1 and 1 give 25, then 25 and 21 give 26.
constexpr Combination kAraeAVowels[] = {{kVowA, kVowA, kVowAraeA}, {kVowAraeA, kVowI, kVowAraeAe}};

constexpr Combination kDoubledFinals[] = {{kConsG, kConsG, kConsGG}, {kConsS, kConsS, kConsSS}};
constexpr Combination kCommonFinals[] = {
    {kConsG, kConsS, kConsGS}, {kConsN, kConsJ, kConsNJ}, {kConsN, kConsH, kConsNH}, {kConsL, kConsG, kConsLG},
    {kConsL, kConsM, kConsLM}, {kConsL, kConsB, kConsLB}, {kConsL, kConsS, kConsLS}, {kConsL, kConsT, kConsLT},
    {kConsL, kConsP, kConsLP}, {kConsL, kConsH, kConsLH}, {kConsB, kConsS, kConsBS},
};

template <std::size_t N>
int lookUp(const Combination (&table)[N], int first, int second) {
    for (const Combination& c : table)
        if (c.first == first && c.second == second)
            return c.result;
    return 0;
}

// On the other keyboards a second G or S finds no match in kDoubledFinals, and the search goes on
// in the remaining tables.
bool doublesFinals(int keyboard) {
    return keyboard == 1 || keyboard == 3 || keyboard == 4;
}

// The old-Hangul pairs, consulted after the layout's own tables.
int lookUpOld(std::span<const old_hangul::JamoPair> pairs, int first, int second) {
    for (const old_hangul::JamoPair& p : pairs)
        if (p.first == first && p.second == second)
            return p.result;
    return 0;
}

// Finds the pair that gives a result. Without a match first and second keep their values, so
// splitFinal can go on to the next table.
template <std::size_t N>
int reverseOf(const Combination (&table)[N], int result, int& first, int& second) {
    for (const Combination& c : table)
        if (c.result == result) {
            first = c.first;
            second = c.second;
            return 1;
        }
    return 0;
}

} // namespace

int initialFieldOf(int consonant) {
    return old_hangul::initialFieldOf(consonant);
}

int medialFieldOf(int vowel) {
    return old_hangul::medialFieldOf(vowel);
}

int finalFieldOf(int consonant) {
    return old_hangul::finalFieldOf(consonant);
}

TextCode formSyllable(const JamoTriple& t) {
    // The upper bound is inclusive because numbers start at 1 and 0 is an empty slot. The check
    // must come before the casts to uint8_t, which would turn 257 into 1.
    auto fits = [](int number, int count) { return number >= 0 && number <= count; };
    if (!fits(t.initial, old_hangul::kConsonantCount) || !fits(t.medial, old_hangul::kVowelCount) ||
        !fits(t.final, old_hangul::kConsonantCount))
        return 0;
    return old_hangul::formHangulCode(
        {static_cast<uint8_t>(t.initial), static_cast<uint8_t>(t.medial), static_cast<uint8_t>(t.final)});
}

bool splitSyllableCode(TextCode code, JamoTriple& out) {
    old_hangul::OldSyllable parts;
    bool ok = old_hangul::splitHangulCode(code, parts);
    // A failed split empties the triple, so nothing from an earlier call stays in it.
    out = ok ? JamoTriple{parts.initial, parts.vowel, parts.final} : JamoTriple{};
    return ok;
}

int combineInitials(int, bool oldHangul, int first, int second) {
    if (int r = lookUp(kDoubleInitials, first, second))
        return r;
    return oldHangul ? lookUpOld(old_hangul::kOldInitialPairs, first, second) : 0;
}

int combineVowels(int keyboard, bool oldHangul, int first, int second) {
    if (keyboard == 5)
        if (int r = lookUp(kRomajaVowels, first, second))
            return r;
    if (int r = lookUp(kCommonVowels, first, second))
        return r;
    // The search ends here for keyboards 1 and 3: the old-Hangul vowel pairs are not consulted for
    // them, even with oldHangul set.
    if (isThreeSetKeyboard(keyboard))
        return lookUp(kAraeAVowels, first, second);
    // Keyboard 2 joins this pair whether or not oldHangul is set.
    if (keyboard == 2 && first == kVowAraeA && second == kVowI)
        return kVowAraeAe;
    return oldHangul ? lookUpOld(old_hangul::kOldVowelPairs, first, second) : 0;
}

int combineFinals(int keyboard, bool oldHangul, int first, int second) {
    if (doublesFinals(keyboard))
        if (int r = lookUp(kDoubledFinals, first, second))
            return r;
    if (int r = lookUp(kCommonFinals, first, second))
        return r;
    return oldHangul ? lookUpOld(old_hangul::kOldFinalPairs, first, second) : 0;
}

// Keeps the table order of combineFinals, so a compound comes apart into the pair that forms it on
// the same keyboard. Change the order in both together.
bool splitFinal(int keyboard, bool oldHangul, int final, int& first, int& second) {
    if (doublesFinals(keyboard) && reverseOf(kDoubledFinals, final, first, second))
        return true;
    if (reverseOf(kCommonFinals, final, first, second))
        return true;
    if (oldHangul)
        for (const old_hangul::JamoPair& p : old_hangul::kOldFinalPairs)
            if (p.result == final) {
                first = p.first;
                second = p.second;
                return true;
            }
    return false;
}

JamoTriple jamoInSlot(Jamo j) {
    JamoTriple t;
    switch (j.kind) {
    case kJamoConsonant:
    case kJamoInitial:
        t.initial = j.number;
        break;
    case kJamoVowel:
    case kJamoMedial:
        t.medial = j.number;
        break;
    // Any other kind lands here, kJamoNone and kJamoBreak included, so the caller has to sort
    // those out before it asks for a slot.
    default:
        t.final = j.number;
        break;
    }
    return t;
}

} // namespace qel
