// The jamo numbering of the Hangul input method (consonants 1-30 from ㄱ to ㅎ with the clusters
// among them, vowels 1-21 from ㅏ to ㅣ, archaic ones above), the field values of each jamo in a
// syllable code, forming and splitting syllables, and the combination tables of the layouts.
#pragma once

#include "base/text_code.h"

#include <cstdint>

namespace qel {

enum JamoKind : uint8_t {
    kJamoNone = 0,
    kJamoConsonant = 1, // 2-set: initial or final by position
    kJamoVowel = 2,     // 2-set
    kJamoInitial = 3,   // 3-set
    kJamoMedial = 4,    // 3-set
    kJamoFinal = 5,     // 3-set
    kJamoBreak = 6,     // the old-Hangul syllable break
};

struct Jamo {
    uint8_t kind = kJamoNone;
    uint8_t number = 0; // the jamo number; for kind 0 the character the key gives
};

// Consonant numbers of the modern letters and clusters.
enum ConsonantNumber : uint8_t {
    kConsG = 1,
    kConsGG = 2,
    kConsGS = 3,
    kConsN = 4,
    kConsNJ = 5,
    kConsNH = 6,
    kConsD = 7,
    kConsDD = 8,
    kConsL = 9,
    kConsLG = 10,
    kConsLM = 11,
    kConsLB = 12,
    kConsLS = 13,
    kConsLT = 14,
    kConsLP = 15,
    kConsLH = 16,
    kConsM = 17,
    kConsB = 18,
    kConsBB = 19,
    kConsBS = 20,
    kConsS = 21,
    kConsSS = 22,
    kConsNg = 23,
    kConsJ = 24,
    kConsJJ = 25,
    kConsC = 26,
    kConsK = 27,
    kConsT = 28,
    kConsP = 29,
    kConsH = 30,
};

enum VowelNumber : uint8_t {
    kVowA = 1,
    kVowAe = 2,
    kVowYa = 3,
    kVowYae = 4,
    kVowEo = 5,
    kVowE = 6,
    kVowYeo = 7,
    kVowYe = 8,
    kVowO = 9,
    kVowWa = 10,
    kVowWae = 11,
    kVowOe = 12,
    kVowYo = 13,
    kVowU = 14,
    kVowWeo = 15,
    kVowWe = 16,
    kVowWi = 17,
    kVowYu = 18,
    kVowEu = 19,
    kVowUi = 20,
    kVowI = 21,
    kVowAraeA = 25,
    kVowAraeAe = 26,
};

// Jamo numbers of a syllable; 0 for an empty slot.
struct JamoTriple {
    int initial = 0;
    int medial = 0;
    int final = 0;
};

// Field values of a jamo number in its slot; -1 when it has none there.
int initialFieldOf(int consonant);
int medialFieldOf(int vowel);
int finalFieldOf(int consonant);

// The code of a triple: its field code, else the extended code of an old-Hangul syllable or lone
// letter (base/old_hangul.h); 0 when it cannot be formed (an empty triple neither).
TextCode formSyllable(const JamoTriple& triple);
// A typed jamo alone in its slot: consonants and initials as initial, vowels and medials as
// medial, finals as final.
JamoTriple jamoInSlot(Jamo j);
// The jamo numbers of a syllable code, field-coded or extended (a lone jamo fills only its slot);
// false for other codes.
bool splitSyllableCode(TextCode code, JamoTriple& out);

// Combination tables; 0 when the pair does not combine on that keyboard.
int combineInitials(int keyboard, bool oldHangul, int first, int second);
int combineVowels(int keyboard, bool oldHangul, int first, int second);
int combineFinals(int keyboard, bool oldHangul, int first, int second);
// The two parts of a compound final by the keyboard's final table; false for a single final.
bool splitFinal(int keyboard, bool oldHangul, int final, int& first, int& second);

// The Hangul keyboards with the 3-set layout (1 and 3).
constexpr bool isThreeSetKeyboard(int keyboard) {
    return keyboard == 1 || keyboard == 3;
}

} // namespace qel
