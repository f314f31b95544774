// Analysis A of the analyser: the stem read as a substantive, with its derivations (-하다, -적,
// -이/-히 adverbs), noun suffixes and the particle part.
#include "lang/spell/analyser_steps.h"

#include <algorithm>

namespace qel::analyser {

namespace {

// --- Analysis A.

int analyseSubstantiveCategory(const uint8_t* t, int stemEnd, uint8_t categoryByte, SpellAnalysis& a) {
    static constexpr JamoPattern kHi = jamoOf(U"히"), kI = jamoOf(U"이"), kJeok = jamoOf(U"적"),
                                 kSeure = jamoOf(U"스레"), kSeureoi = jamoOf(U"스러이"), kDap = jamoOf(U"답");
    const uint8_t category = categoryNumber(categoryByte);
    const uint8_t finalClass = stemEnd % 3 == 0 ? t[stemEnd - 1] : kJamoByteNoFinal;
    a.derivedEnd = stemEnd;
    a.derivedCategory = category;
    if (category == kCategoryBare)
        return isUnitEnd(t, stemEnd) ? stemEnd : -1;
    int type = category;
    if (category == 3 || category == 4 || category == 12 || category == 22) {
        if (stemEnd % 3 != 0)
            return -1;
        int end = -1;
        if (category == 3) {
            if (hasBytesAt(t, stemEnd, kHi))
                end = stemEnd + 3;
            else if (option(kOptAdverbIHi) && hasBytesAt(t, stemEnd, kI))
                end = stemEnd + 3, a.remarks = -2;
        } else if (category == 4) {
            if (hasBytesAt(t, stemEnd, kI))
                end = stemEnd + 3;
            else if (hasBytesAt(t, stemEnd, kHi))
                end = stemEnd + 3, a.remarks = -2;
        } else if (category == 12) {
            if (hasBytesAt(t, stemEnd, kJeok))
                end = stemEnd + 3;
        } else if (hasBytesAt(t, stemEnd, kSeureoi)) {
            end = stemEnd + kSeureoi.length;
        } else if (hasBytesAt(t, stemEnd, kSeure)) {
            end = stemEnd + kSeure.length;
        }
        if (end < 0)
            return -1;
        a.derivedEnd = end;
        type = category == 12 ? 12 : 11;
    }
    const int p = a.derivedEnd;
    if (type == 11) {
        // Each particle with the final it agrees with: 1 after a final (잘은), 2 after none
        // (빨리는), 0 either.
        struct After {
            JamoPattern text;
            int agreement;
        };
        static constexpr After kAfter[] = {{jamoOf(U"은"), 1}, {jamoOf(U"이나마"), 1}, {jamoOf(U"이라도"), 1},
                                           {jamoOf(U"야"), 2}, {jamoOf(U"는"), 2},     {jamoOf(U"도"), 0},
                                           {jamoOf(U"만"), 0}};
        if (isUnitEnd(t, p))
            return p;
        const bool open = lastSyllableBefore(t, p).final == kJamoByteNoFinal;
        for (const auto& [s, agreement] : kAfter)
            if (hasBytesAt(t, p, s) && isUnitEnd(t, p + s.length) && (agreement == 0 || open == (agreement == 2))) {
                a.particleStart = p;
                a.particleLength = s.length;
                return p + s.length;
            }
        return -1;
    }
    if (type == 10)
        return isUnitEnd(t, p) ? p : -1;
    if (type == 12) {
        if (isUnitEnd(t, p))
            return p;
        static constexpr JamoPattern kEuro = jamoOf(U"으로");
        if (hasBytesAt(t, p, kEuro) && isUnitEnd(t, p + kEuro.length))
            return p + kEuro.length;
        if (hasBytesAt(t, p, kI) && isUnitEnd(t, p + 3))
            return p + 3;
        SpellAnalysis b = a;
        const int end = analyseParticlePart(t, p, kJamoByteFinal | 2, b, true);
        if (end > p && b.copula) {
            a = b;
            return end;
        }
        return -1;
    }
    const int afterSuffix = skipNounSuffix(t, p, category);
    uint8_t suffixFinal = finalClass;
    if (afterSuffix != p) {
        a.derivedEnd = afterSuffix;
        suffixFinal = t[afterSuffix - 1];
    }
    // 답 with an ending: the noun read as a stem of -답다 (category 19).
    if (category != 8 && category != kCategoryFamilyName && afterSuffix % 3 == 0 && t[afterSuffix] == kDap.bytes[0] &&
        t[afterSuffix + 1] == kDap.bytes[1]) {
        SpellAnalysis b = a;
        StemForm stem{31, categoryFlags(31), 2, 1, true};
        const int end = analyseEndingPart(t, afterSuffix + 3, stem, b, 0);
        if (end > 0 && fieldOf(t[afterSuffix + 2]) == kFinB) {
            a = b;
            a.derivedEnd = afterSuffix + 3;
            a.derivedCategory = 31;
            return end;
        }
    }
    // A pronoun without a final takes 는 and 를 contracted to its final (그건, 이걸, 난, 널).
    if (category == 6 && afterSuffix % 3 == 2 && isFinal(t[afterSuffix]) &&
        (fieldOf(t[afterSuffix]) == kFinR || fieldOf(t[afterSuffix]) == 5) && isUnitEnd(t, afterSuffix + 1)) {
        a.particleStart = afterSuffix;
        a.particleLength = 1;
        return afterSuffix + 1;
    }
    // A pronoun of place takes 에서 shortened to 서 (여기서, 어디서, 거기서).
    static constexpr JamoPattern kSeo = jamoOf(U"서");
    if (category == 6 && afterSuffix % 3 == 0 && hasBytesAt(t, afterSuffix, kSeo) && isUnitEnd(t, afterSuffix + 3)) {
        a.particleStart = afterSuffix;
        a.particleLength = 3;
        return afterSuffix + 3;
    }
    // The pronouns 나, 너 and 저 change their vowel before 가 (내가, 네가, 제가): never 너가.
    static constexpr JamoPattern kChangingPronouns[] = {jamoOf(U"나"), jamoOf(U"너"), jamoOf(U"저")};
    static constexpr JamoPattern kGa = jamoOf(U"가");
    if (category == 6 && afterSuffix == 3 && hasBytesAt(t, 3, kGa) && isUnitEnd(t, 6) &&
        std::any_of(std::begin(kChangingPronouns), std::end(kChangingPronouns),
                    [&](const JamoPattern& pronoun) { return hasBytesAt(t, 0, pronoun); }))
        return -1;
    return analyseParticlePart(t, afterSuffix, suffixFinal, a, true);
}

} // namespace

Result analyseSubstantive(const uint8_t* t) {
    return analyseFromStem(t, kCatSubstantive, 2, analyseSubstantiveCategory);
}

} // namespace qel::analyser
