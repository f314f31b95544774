// Analysis A of the analyser: the stem read as a substantive, with its derivations (-하다, -적,
// -이/-히 adverbs), noun suffixes and the particle part.
#include "lang/spell/analyser_steps.h"

#include <algorithm>

namespace qel::analyser {

namespace {

// --- Analysis A.

// The length of the 서 (the short 에서, or the subject of a number of people) that the substantive
// ending at byte p (a syllable boundary) takes as the whole rest of the unit, 이서 after a final; 0
// when it takes none. A place takes it after a final as after none (학교서, 서울서, 집서, 아래서);
// the other nouns that take it are those that are also adverbs of distance or direction (멀리서,
// 가까이서, 이리서), 혼자 (혼자서), a noun made of a pronoun of place at its end (여기저기서), a
// native numeral with a final (둘이서, 셋이서, 몇이서; the Sino-Korean 일, 삼, 육, 칠, 팔, 십, 백,
// 천, 만, 억 count no people so).
int seoLength(const uint8_t* t, int p, uint8_t category, const DicEntryInfo& entry) {
    static constexpr JamoPattern kSeo = jamoOf(U"서"), kIseo = jamoOf(U"이서");
    static constexpr JamoPattern kSinoNumerals[] = {jamoOf(U"일"), jamoOf(U"삼"), jamoOf(U"육"), jamoOf(U"칠"),
                                                    jamoOf(U"팔"), jamoOf(U"십"), jamoOf(U"백"), jamoOf(U"천"),
                                                    jamoOf(U"만"), jamoOf(U"억")};
    if (p % 3 != 0 || p < 3)
        return 0;
    const bool seo = hasBytesAt(t, p, kSeo) && isUnitEnd(t, p + kSeo.length);
    if (category == 5 && entryHasCategory(entry, kCategoryPlace))
        return seo ? kSeo.length : 0;
    const bool open = t[p - 1] == kJamoByteNoFinal;
    if (!open) {
        const bool numeral = category == 8 && hasBytesAt(t, p, kIseo) && isUnitEnd(t, p + kIseo.length) &&
                             std::none_of(std::begin(kSinoNumerals), std::end(kSinoNumerals),
                                          [&](const JamoPattern& n) { return hasBytesAt(t, p - 3, n); });
        return numeral ? kIseo.length : 0;
    }
    if (!seo)
        return 0;
    // The adverbs of distance and direction in -이 and -리 that are also nouns (멀리, 가까이, 이리,
    // 저리; not 다, 모두, 가장), and 혼자, the count of one person beside 둘이, 셋이.
    static constexpr JamoPattern kI = jamoOf(U"이"), kHi = jamoOf(U"히"), kRi = jamoOf(U"리"), kAlone = jamoOf(U"혼자");
    if (category == 5 && entryHasCategory(entry, 11) && (hasBytesAt(t, p - 3, kI) || hasBytesAt(t, p - 3, kRi)))
        return kSeo.length;
    if (category == 5 && p == kAlone.length && hasBytesAt(t, 0, kAlone))
        return kSeo.length;
    // The same noun held as an adverb in -이 or -히 of its stem (가까이 of 가까).
    if (category == 5 && p >= 6 && (hasBytesAt(t, p - 3, kI) || hasBytesAt(t, p - 3, kHi))) {
        DicEntryInfo stem;
        std::array<uint8_t, kMaxAnalysedBytes + 1> head{};
        std::copy(t, t + p - 3, head.begin());
        if (lookUpStem(head.data(), stem, p - 3) == p - 3 &&
            entryHasCategory(stem, hasBytesAt(t, p - 3, kI) ? uint8_t{4} : uint8_t{3}))
            return kSeo.length;
    }
    if (category != 5 || p < 9)
        return 0;
    // The last two syllables a pronoun of the dictionary.
    DicEntryInfo tail;
    std::array<uint8_t, 7> last{};
    std::copy(t + p - 6, t + p, last.begin());
    return lookUpStem(last.data(), tail, 6) == 6 && entryHasCategory(tail, 6) ? kSeo.length : 0;
}

// Whether the stem ending at byte p is one of the question pronouns 뭐, 누구, 어디 and 언제 with
// the ㄴ of the copula's 인 as its final, before 가, 지 or 데 (뭔가, 누군지, 어딘데).
bool isQuestionPronounBeforeN(const uint8_t* t, int p) {
    static constexpr JamoPattern kPronouns[] = {jamoOf(U"뭐"), jamoOf(U"누구"), jamoOf(U"어디"), jamoOf(U"언제")};
    static constexpr JamoPattern kEndings[] = {jamoOf(U"가"), jamoOf(U"지"), jamoOf(U"데")};
    if (p % 3 != 2 || t[p] != (kJamoByteFinal | kFinN) ||
        std::none_of(std::begin(kEndings), std::end(kEndings),
                     [&](const JamoPattern& e) { return t[p + 1] == e.bytes[0] && t[p + 2] == e.bytes[1]; }))
        return false;
    return std::any_of(std::begin(kPronouns), std::end(kPronouns), [&](const JamoPattern& pronoun) {
        return pronoun.length == p + 1 && std::equal(t, t + p, pronoun.bytes.begin());
    });
}

int analyseSubstantiveCategory(const uint8_t* t, int stemEnd, uint8_t categoryByte, SpellAnalysis& a) {
    static constexpr JamoPattern kGa = jamoOf(U"가");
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
    // (A stem that no dictionary holds, taken as a noun in number mode, is no noun of an action.)
    const bool actionNoun = entryHasCategory(a.entry, 16) && a.entry.source != kFromNumber;
    const int afterSuffix = skipNounSuffix(t, p, category, actionNoun, entryHasCategory(a.entry, kCategoryPerson));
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
    // The question pronouns take the copula's 인 contracted to their final (뭔가, 누군지, 어딘데,
    // 언젠가요 as 무엇인가, 누구인지, 어디인데, 언제인가요): read with the 이 put back. With 가 they
    // are indefinite pronouns that take particles, as 무언가 does (누군가가, 뭔가를, 어딘가에).
    if (afterSuffix == stemEnd && isQuestionPronounBeforeN(t, stemEnd)) {
        Text text = textOf(t, jamoLength(t));
        const uint8_t with[] = {kJamoByteNoFinal, kI.bytes[0], kI.bytes[1], t[stemEnd]};
        SpellAnalysis b = a;
        if (text.replace(stemEnd, 1, with, sizeof with)) {
            const int end = analyseParticlePart(text.data(), stemEnd + 1, kJamoByteNoFinal, b, true);
            if (end > stemEnd + 1 && b.copula) {
                a = b;
                a.particleStart = stemEnd;
                a.particleLength = text.original(end) - stemEnd;
                return text.original(end);
            }
        }
        const int afterGa = stemEnd + 1 + kGa.length;
        b = a;
        if (hasBytesAt(t, stemEnd + 1, kGa)) {
            const int end = analyseParticlePart(t, afterGa, kJamoByteNoFinal, b, false);
            if (end > afterGa && b.particleLength > 0) {
                a = b;
                a.particleStart = stemEnd;
                a.particleLength = end - stemEnd;
                return end;
            }
        }
    }
    // A pronoun of place takes 에서 shortened to 서 (여기서, 어디서, 거기서).
    static constexpr JamoPattern kSeo = jamoOf(U"서");
    if (category == 6 && afterSuffix % 3 == 0 && hasBytesAt(t, afterSuffix, kSeo) && isUnitEnd(t, afterSuffix + 3)) {
        a.particleStart = afterSuffix;
        a.particleLength = 3;
        return afterSuffix + 3;
    }
    if (const int seo = afterSuffix == stemEnd ? seoLength(t, stemEnd, category, a.entry) : 0; seo > 0) {
        a.particleStart = stemEnd;
        a.particleLength = seo;
        return stemEnd + seo;
    }
    // The pronouns 나, 너 and 저 change their vowel before 가 (내가, 네가, 제가): never 너가.
    static constexpr JamoPattern kChangingPronouns[] = {jamoOf(U"나"), jamoOf(U"너"), jamoOf(U"저")};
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
