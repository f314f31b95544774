#include "ui/input/hangul_jamo.h"

#include "base/hangul_fields.h"

#include <array>

namespace qel {

namespace {

// Indexed by consonant number 0-42; -1: no field value in that slot.
constexpr std::array<int8_t, 43> kInitialFields = {-1, 2,  3,  -1, 4,  -1, -1, 5,  6,  7,  -1, -1, -1, -1, -1,
                                                   -1, -1, 8,  9,  10, 22, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                                   20, 0,  21, 23, 25, 26, 27, 28, 31, 24, 29, 30, -1};
constexpr std::array<int8_t, 43> kFinalFields = {-1, 2,  3,  4,  5,  6,  7,  8,  -1, 9,  10, 11, 12, 13, 14,
                                                 15, 16, 17, 19, -1, 20, 21, 22, 23, 24, -1, 25, 26, 27, 28,
                                                 29, -1, -1, -1, -1, -1, -1, -1, -1, 18, 30, 31, 0};
// Indexed by vowel number 0-26.
constexpr std::array<int8_t, 27> kMedialFields = {-1, 3,  4,  5,  6,  7,  10, 11, 12, 13, 14, 15, 18, 19,
                                                  20, 21, 22, 23, 26, 27, 28, 29, 17, 24, 25, 30, 31};

struct Combination {
    uint8_t first, second, result;
};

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
constexpr Combination kCommonVowels[] = {
    {kVowO, kVowA, kVowWa}, {kVowO, kVowAe, kVowWae}, {kVowO, kVowI, kVowOe},  {kVowU, kVowEo, kVowWeo},
    {kVowU, kVowE, kVowWe}, {kVowU, kVowI, kVowWi},   {kVowEu, kVowI, kVowUi},
};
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

bool doublesFinals(int keyboard) {
    return keyboard == 1 || keyboard == 3 || keyboard == 4;
}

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

int fieldIn(const int8_t* fields, std::size_t size, int number) {
    return number >= 0 && static_cast<std::size_t>(number) < size ? fields[number] : -1;
}

} // namespace

int initialFieldOf(int consonant) {
    return fieldIn(kInitialFields.data(), kInitialFields.size(), consonant);
}

int medialFieldOf(int vowel) {
    return fieldIn(kMedialFields.data(), kMedialFields.size(), vowel);
}

int finalFieldOf(int consonant) {
    return fieldIn(kFinalFields.data(), kFinalFields.size(), consonant);
}

TextCode formSyllable(const JamoTriple& t) {
    if (!t.initial && !t.medial && !t.final)
        return 0;
    int i = t.initial ? initialFieldOf(t.initial) : static_cast<int>(hangul::kInitialFill);
    int m = t.medial ? medialFieldOf(t.medial) : static_cast<int>(hangul::kMedialFill);
    int f = t.final ? finalFieldOf(t.final) : static_cast<int>(hangul::kFinalFill);
    if (i >= 0 && m >= 0 && f >= 0)
        return hangul::makeCode(static_cast<unsigned>(i), static_cast<unsigned>(m), static_cast<unsigned>(f));
    return 0;
}

bool splitSyllableCode(TextCode code, JamoTriple& out) {
    out = JamoTriple{};
    if (!hangul::isHangulCode(code))
        return false;
    auto numberOf = [](const int8_t* fields, std::size_t size, unsigned field, int& number) {
        for (std::size_t n = 1; n < size; ++n)
            if (fields[n] == static_cast<int>(field)) {
                number = static_cast<int>(n);
                return true;
            }
        return false;
    };
    unsigned i = hangul::initialOf(code), m = hangul::medialOf(code), f = hangul::finalOf(code);
    bool ok = true;
    if (i != hangul::kInitialFill)
        ok &= numberOf(kInitialFields.data(), kInitialFields.size(), i, out.initial);
    if (m != hangul::kMedialFill)
        ok &= numberOf(kMedialFields.data(), kMedialFields.size(), m, out.medial);
    if (f != hangul::kFinalFill)
        ok &= numberOf(kFinalFields.data(), kFinalFields.size(), f, out.final);
    return ok && (out.initial || out.medial || out.final);
}

int combineInitials(int, bool, int first, int second) {
    return lookUp(kDoubleInitials, first, second);
}

int combineVowels(int keyboard, bool oldHangul, int first, int second) {
    if (keyboard == 5)
        if (int r = lookUp(kRomajaVowels, first, second))
            return r;
    if (int r = lookUp(kCommonVowels, first, second))
        return r;
    if (isThreeSetKeyboard(keyboard))
        return lookUp(kAraeAVowels, first, second);
    if (keyboard == 2 || oldHangul)
        return first == kVowAraeA && second == kVowI ? kVowAraeAe : 0;
    return 0;
}

int combineFinals(int keyboard, bool, int first, int second) {
    if (doublesFinals(keyboard))
        if (int r = lookUp(kDoubledFinals, first, second))
            return r;
    return lookUp(kCommonFinals, first, second);
}

bool splitFinal(int keyboard, bool, int final, int& first, int& second) {
    if (doublesFinals(keyboard) && reverseOf(kDoubledFinals, final, first, second))
        return true;
    return reverseOf(kCommonFinals, final, first, second) != 0;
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
    default:
        t.final = j.number;
        break;
    }
    return t;
}

} // namespace qel
