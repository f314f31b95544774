// The word checker's pieces that the lemma list, the user dictionary and the command-line checker
// share: the token kinds, the English final-sound guess, the Hanja word check and the one-word
// check the spelling screen runs.
#pragma once

#include "lang/spell/spell_engine.h"

#include <vector>

namespace qel {

enum TokenKind : int {
    kTokenHangul = 1,
    kTokenEnglish = 2,
    kTokenDigits = 3,
    kTokenHanja = 4,
};

// The pseudo-code of an English word whose final sound is not known: either particle form fits.
inline constexpr TextCode kUnknownFinalCode = 0x001F;
// The code whose final sound a Korean reader gives the English word of n letters: a one-letter
// word keeps its letter, a guessed word gets a syllable with that final, others kUnknownFinalCode.
TextCode guessEnglishFinal(const TextCode* word, int n);
bool isEnglishWordKnown(const TextCode* word, int n);

// The particle part after a word whose final class is given (0xC1 none, 0xC2-0xDD, 0xDE unknown):
// a particle, a particle chain or the copula with its ending; the jamo bytes covered, or -1.
int analyseAfterWord(const uint8_t* jamo, uint8_t finalClass, SpellAnalysis& a);

// The Hangul reading of a Hanja word (the initial-sound rule on its first Hanja), up to the first
// code without one; its length.
int readHanjaWord(const TextCode* word, int n, TextCode* reading);
// Groups of Hanja taken for one another, each {n, n codes}, ended by 0: table A (Hanja encoded more
// than once) serves the word check, table B (look-alikes) the Hanja suggestions.
extern const uint16_t kHanjaVariantsA[];
extern const uint16_t kHanjaVariantsB[];
// Whether a Hanja word in which one Hanja is replaced by another of its group in table A is known.
bool checkHanjaVariants(const TextCode* word, int n);

// The first lemma of a Hangul word of n codes (of its first five), empty when it lists only itself.
std::vector<TextCode> firstLemma(const TextCode* word, int n);
// Whether the lemma is among the word's first five.
bool lemmasContain(const TextCode* word, int n, const std::vector<TextCode>& lemma);
// The length of the lemma without a final 하다.
int lemmaStemLength(const std::vector<TextCode>& lemma);

// The word split greedily into known nouns of two syllables or more (the last may carry a particle
// or an ending), as the compound-noun option accepts it: each part's end, and whether a part is
// remarked.
bool splitCompoundNoun(const TextCode* word, int n, std::vector<int>& ends, bool& remark);

// The auxiliary-predicate split that option 1 accepts (먹어보다 as 먹어 and 보다): the code where the
// auxiliary starts, 0 when the word is no such pair; remarks gets the analysis' remark flags.
int splitAuxiliaryPredicate(const TextCode* word, int n, int& remarks);

// The check of one word as the spelling screen makes it: 0 when it passes, 1 with the result.
int checkSpellWord(const TextCode* word, SpellResult& result);

} // namespace qel
