// The analyser's steps, shared between its files: the jamo fields it tests, the working text that
// restorations rewrite, the stem form an ending must fit, and the steps one file hands another
// (the particle and ending parts, the honorific, the stem loop of both analyses). Internal to the
// analyser (analyser.cpp, analyser_affixes.cpp, analyser_substantive.cpp, analyser_predicate.cpp).
#pragma once

#include "lang/spell/analyser.h"
#include "lang/spell/spell_engine_state.h"

#include <array>
#include <cstring>

namespace qel::analyser {

// Medial fields.
inline constexpr unsigned kA = 3, kAe = 4, kYa = 5, kYae = 6, kEo = 7, kE = 10, kYeo = 11, kYe = 12, kO = 13, kWa = 14,
                          kWae = 15, kOe = 18, kYo = 19, kU = 20, kWo = 21, kEu = 27, kI = 29;

// Initial fields.
inline constexpr unsigned kInitN = 4, kInitS = 11, kInitNg = 13;

// Final fields.
inline constexpr uint8_t kFinN = 5, kFinD = 8, kFinR = 9, kFinM = 17, kFinB = 19, kFinS = 21, kFinSs = 22, kFinH = 29;

inline bool isInitial(uint8_t b) {
    return (b & kJamoByteClassMask) == kJamoByteInitial;
}

inline bool isMedial(uint8_t b) {
    return (b & kJamoByteClassMask) == kJamoByteMedial;
}

inline bool isFinal(uint8_t b) {
    return (b & kJamoByteClassMask) == kJamoByteFinal;
}

inline uint8_t fieldOf(uint8_t b) {
    return b & 0x1F;
}

inline bool option(int slot) {
    return spellEngine().options[static_cast<std::size_t>(slot)] != 0;
}

inline bool isBrightVowel(unsigned medial) {
    return medial == kA || medial == kYa || medial == kO || medial == kWa || medial == kYo;
}

inline bool isContractingVowel(unsigned medial) {
    return medial == kA || medial == kAe || medial == kYae || medial == kEo || medial == kE || medial == kYe;
}

// The final class and the vowel of the syllable that ends at byte end (exclusive): a stem that
// ends after its medial has no final of its own.
struct LastSyllable {
    uint8_t final = kJamoByteNoFinal;
    unsigned medial = 0;
};

inline LastSyllable lastSyllableBefore(const uint8_t* t, int end) {
    LastSyllable s;
    for (int i = end - 1; i >= 0 && i >= end - 3; --i) {
        if (isFinal(t[i]) && i == end - 1)
            s.final = t[i];
        if (isMedial(t[i])) {
            s.medial = fieldOf(t[i]);
            break;
        }
    }
    return s;
}

// A working text: a copy of the unit that rewrites may change, with the change's place and size
// so that a coverage can be given back in the caller's bytes.
struct Text {
    std::array<uint8_t, kMaxAnalysedBytes + 64> bytes{};
    int length = 0;
    int changeAt = -1; // first byte after which the text differs from the original
    int delta = 0;     // bytes added by the change

    const uint8_t* data() const { return bytes.data(); }
    // Replaces n bytes at i by the pattern's bytes; false when the result would not fit.
    bool replace(int i, int n, const uint8_t* with, int m) {
        if (length - n + m > kMaxAnalysedBytes + 40)
            return false;
        std::memmove(bytes.data() + i + m, bytes.data() + i + n, static_cast<std::size_t>(length - i - n + 1));
        std::memcpy(bytes.data() + i, with, static_cast<std::size_t>(m));
        length += m - n;
        if (changeAt < 0 || i < changeAt)
            changeAt = i;
        delta += m - n;
        return true;
    }
    // A coverage of this text in bytes of the original.
    int original(int covered) const { return changeAt >= 0 && covered > changeAt ? covered - delta : covered; }
};

inline Text textOf(const uint8_t* jamo, int n) {
    Text t;
    std::memcpy(t.bytes.data(), jamo, static_cast<std::size_t>(n));
    t.length = n;
    t.bytes[static_cast<std::size_t>(n)] = 0;
    return t;
}

struct Result {
    SpellAnalysis a;
    bool found = false;
};

// What an ending must fit: the predicate's category (with its flags) and its stem class.
struct StemForm {
    uint8_t category = 0;
    uint8_t flags = 0;
    int stemClass = 0;
    int variant = 1;
    bool classGiven = false;
};

// --- The parts after a stem (analyser_affixes.cpp).

// The particle part after a substantive whose last final class is finalClass, from byte p; the end
// of what it covers, or -1. Sets the copula and remark fields of a.
int analyseParticlePart(const uint8_t* t, int p, uint8_t finalClass, SpellAnalysis& a, bool allowCopula);
// The ending part of a predicate whose stem (with its suffix) ends at byte p; the end of what it
// covers, or -1.
int analyseEndingPart(const uint8_t* t, int p, const StemForm& stem, SpellAnalysis& a, int depth);
// Whether the ending match may follow the stem ending at byte p.
bool endingFits(const EndingMatch& m, const uint8_t* t, int p, const StemForm& stem, bool finalGiven);
// A nominaliser straight after a predicate stem at byte p, with the particle after it.
int analyseNominalisedStem(const uint8_t* t, int p, const StemForm& s, SpellAnalysis& a);
// An auxiliary predicate written solid after a predicate at byte q.
int analyseAuxiliaryAt(const uint8_t* t, int q, bool afterAeo, bool afterGo, SpellAnalysis& a, int depth);
// The noun suffixes a substantive may take before its particle: the byte after them. actionNoun:
// the noun also takes 하다; person: the noun has the mark of a person (it takes 님).
int skipNounSuffix(const uint8_t* t, int p, uint8_t category, bool actionNoun, bool person);

// --- The two analyses (analyser_substantive.cpp, analyser_predicate.cpp) and their stem loop
// (analyser.cpp).

// The honorific 시 between a predicate's stem (ending at byte p) and its ending.
int analyseHonorific(const uint8_t* t, int p, const StemForm& s, SpellAnalysis& a);
// The longest stem whose category has `flag`, read by `analyseCategory`; `kind` names the analysis.
Result analyseFromStem(const uint8_t* t, uint8_t flag, int kind,
                       int (*analyseCategory)(const uint8_t*, int, uint8_t, SpellAnalysis&));
// Analysis A: the stem as a substantive.
Result analyseSubstantive(const uint8_t* t);
// Analysis B: the stem as a predicate.
Result analysePredicate(const uint8_t* t);

} // namespace qel::analyser
