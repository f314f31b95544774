// The parts that follow a stem in the analyser: the particle part of a substantive (noun suffixes,
// particles, the copula with its endings), the ending part of a predicate (endings that fit the
// stem's class and last syllable, what may follow an ending, nominalisers and auxiliaries written
// solid).
#include "lang/spell/analyser_steps.h"

#include <algorithm>
#include <span>

namespace qel::analyser {

namespace {

// The text with the syllable at byte q, whose vowel is ㅕ, read as its initial with ㅣ and then 어
// (져 is 지어, 여 이어); what follows moves 3 bytes on. False when it does not fit.
bool splitYeo(const uint8_t* t, int q, Text& text) {
    text = textOf(t, jamoLength(t));
    const uint8_t with[] = {t[q], kJamoByteMedial | kI, kJamoByteNoFinal, kJamoByteInitial | kInitNg,
                            kJamoByteMedial | kEo};
    return text.replace(q, 2, with, 5);
}

bool classItemFits(uint8_t item, const StemForm& stem) {
    if (item >= kClassItemNever)
        return false;
    const int cls = item & 0x0F, variant = (item & 0x10) ? 2 : 1, condition = item >> 5;
    if (cls != stem.stemClass || variant != stem.variant)
        return false;
    if (condition == 0)
        return true;
    return condition == 4 ? (stem.flags & kCatCondition10) != 0 : (stem.flags & kCatCondition20) != 0;
}

// Whether a stem whose last syllable begins with this initial byte and drops its 으 takes 어
// whatever vowel comes before: the syllables 끄, 뜨, 쓰, 크 and 트 of the one-syllable verbs and of
// the stems made of them (본떠, 애써, 받아써), where the other stems take 아 after a bright vowel
// (아파, 바빠, 잠가).
bool takesEoAlways(uint8_t initialByte) {
    constexpr unsigned kInitGg = 3, kInitDd = 6, kInitSs = 12, kInitK = 17, kInitT = 18;
    const unsigned initial = fieldOf(initialByte);
    return initial == kInitGg || initial == kInitDd || initial == kInitSs || initial == kInitK || initial == kInitT;
}

bool connectorFits(int kind, const LastSyllable& s) {
    const bool hasFinal = s.final != kJamoByteNoFinal;
    switch (kind) {
    case 2:
        return !hasFinal;
    case 3:
        return hasFinal;
    case 4:
        return !isBrightVowel(s.medial);
    case 5:
        return isBrightVowel(s.medial);
    case 6:
        return !hasFinal && isContractingVowel(s.medial);
    default:
        return true;
    }
}

// What may follow an ending that may not end a unit: a nominaliser (ㅁ, 음, 기) and a particle.
int analyseNominalised(const uint8_t* t, int q, SpellAnalysis& a) {
    static constexpr JamoPattern kEum = jamoOf(U"음"), kGi = jamoOf(U"기");
    int p = -1;
    uint8_t finalClass = kJamoByteNoFinal;
    if (isFinal(t[q]) && fieldOf(t[q]) == kFinM) {
        p = q + 1;
        finalClass = t[q];
    } else if (hasBytesAt(t, q, kEum)) {
        p = q + 3;
        finalClass = kJamoByteFinal | kFinM;
    } else if (t[q] == kGi.bytes[0] && t[q + 1] == kGi.bytes[1]) {
        p = t[q + 2] == kJamoByteNoFinal ? q + 3 : q + 2;
    }
    if (p < 0)
        return -1;
    return analyseParticlePart(t, p, finalClass, a, false);
}

// The copula at byte c after a word whose last final class is cFinal: 이 with an ending that fits
// the copula's stem (the 이 may keep its final for the ending: 인, 일, 임), or an ending taken
// directly, the copula dropped, after no final (or ㄴ for a ㄴ ending), which must end the unit.
// The end of what it covers, or -1; sets the copula flag.
int analyseCopula(const uint8_t* t, int c, uint8_t cFinal, SpellAnalysis& a) {
    static constexpr JamoPattern kCopula = jamoOf(U"이");
    if (c % 3 == 0 && t[c] == kCopula.bytes[0] && t[c + 1] == kCopula.bytes[1]) {
        SpellAnalysis b = a;
        StemForm copula{kCategoryCopula, categoryFlags(kCategoryCopula), 0, 1, false};
        const int next = t[c + 2] == kJamoByteNoFinal ? c + 3 : c + 2;
        // An ending, or a nominaliser with its particle (학생임을, 학생이기도).
        int end = analyseEndingPart(t, next, copula, b, 1);
        if (end < 0)
            end = analyseNominalisedStem(t, next, copula, b);
        // The honorific after it (학생이시다, 학생이셨다).
        if (end < 0 && next == c + 3)
            end = analyseHonorific(t, next, copula, b);
        if (end > 0) {
            a = b;
            a.copula = 1;
            return end;
        }
    }
    EndingMatch m;
    const int taken = isUnitEnd(t, c) ? 0 : analyseEnding(t + c, m);
    // (Never with the connective 으, which follows a final only: 나무면, never 나무으면.)
    const bool connective = (m.kind & kEndingTypeMask) == 3;
    if (taken > 0 && m.afterSubstantive && !connective && isUnitEnd(t, c + taken) &&
        (cFinal == kJamoByteNoFinal || c % 3 == 2)) {
        a.copula = 1;
        a.particleStart = c;
        a.particleLength = taken;
        return c + taken;
    }
    // The honorific with the copula dropped after no final (나무시다, 가계부셨다).
    if (cFinal == kJamoByteNoFinal && c % 3 == 0 && c >= 3 && lastSyllableBefore(t, c).final == kJamoByteNoFinal) {
        SpellAnalysis b = a;
        const int end =
            analyseHonorific(t, c, StemForm{kCategoryCopula, categoryFlags(kCategoryCopula), 0, 1, false}, b);
        if (end > 0) {
            a = b;
            a.copula = 1;
            return end;
        }
    }
    return -1;
}

// The copula forms after the endings 서, 게 and 부터 at byte q (먹어서이다, 가서였다, 먹어서다): the
// copula 이, or 여 read as 이 and 어, with its ending. The ending part keeps its start; the end of
// what it covers, or -1.
int analyseCopulaAfterEnding(const uint8_t* t, int q, SpellAnalysis& a) {
    static constexpr JamoPattern kYeo = jamoOf(U"여");
    SpellAnalysis b = a;
    int end = -1;
    if (t[q] == kYeo.bytes[0] && t[q + 1] == kYeo.bytes[1]) {
        Text text;
        if (!splitYeo(t, q, text))
            return -1;
        end = analyseCopula(text.data(), q, kJamoByteNoFinal, b);
        end = end > 0 ? end - 3 : -1;
    } else {
        end = analyseCopula(t, q, kJamoByteNoFinal, b);
    }
    if (end < 0)
        return -1;
    const int start = a.particleStart;
    a = b;
    a.particleStart = start;
    a.particleLength = end - start;
    return end;
}

// A particle after an ending in 지 that ends at byte q (started at byte start), as the whole rest
// of the unit: the clause of a question (는지, 은지, ㄹ지, 었는지) is a noun phrase that takes the
// particles of one (하는지를, 있는지도, 왔는지에, 없는지는); the connective 지 of a negation takes
// 를, 는, 도 and 가 (먹지를 않다, 좋지가 않다). The end of what it covers, or -1.
int particleAfterJi(const uint8_t* t, int start, int q) {
    static constexpr JamoPattern kJi = jamoOf(U"지"), kDeun = jamoOf(U"든");
    struct After {
        JamoPattern text;
        bool afterConnective;
    };
    static constexpr After kParticles[] = {
        {jamoOf(U"를"), true},    {jamoOf(U"는"), true},    {jamoOf(U"도"), true},    {jamoOf(U"가"), true},
        {jamoOf(U"에는"), false}, {jamoOf(U"에도"), false}, {jamoOf(U"에"), false},   {jamoOf(U"만"), false},
        {jamoOf(U"의"), false},   {jamoOf(U"조차"), false}, {jamoOf(U"까지"), false}, {jamoOf(U"라도"), false},
        {jamoOf(U"부터"), false}, {jamoOf(U"와"), false},   {jamoOf(U"보다"), false},
    };
    if (q % 3 != 0 || q - start < 3 || !hasBytesAt(t, q - 3, kJi))
        return -1;
    // The ending's syllable before 지 ends in ㄴ or ㄹ (는지, 은지, 을지, 던지; not 든지): a question
    // clause.
    const uint8_t before = q - 4 >= start ? t[q - 4] : 0;
    const bool clause = isFinal(before) && (fieldOf(before) == kFinN || fieldOf(before) == kFinR) &&
                        !(q - 6 >= 0 && hasBytesAt(t, q - 6, kDeun));
    const bool connective = q - start == 3;
    if (!clause && !connective)
        return -1;
    for (const auto& [particle, afterConnective] : kParticles)
        if ((clause || afterConnective) && hasBytesAt(t, q, particle) && isUnitEnd(t, q + particle.length))
            return q + particle.length;
    return -1;
}

} // namespace

// A nominaliser straight after a predicate stem at byte p, with the particle after it (먹기를,
// 공부함을, 걸음이, 앎을). It must fit the stem class: after the regular classes (0, 1, 10-12) ㅁ
// after an open syllable, 음 after a final and 기; after the irregular ones ㅁ for classes 4, 5 and 8
// (variant 1: 씀, 예쁨) and 2 (variant 2), 음 for the stems that changed their final (classes 3 and 6,
// variant 2: 나음, 걸음), 기 after any stem that kept its final (variant 1), ㄻ after a stem that
// dropped its ㄹ (class 9, variant 2: 앎, 만듦). The end of what it covers, or -1.
int analyseNominalisedStem(const uint8_t* t, int p, const StemForm& s, SpellAnalysis& a) {
    static constexpr JamoPattern kEum = jamoOf(U"음"), kGi = jamoOf(U"기");
    constexpr uint8_t kFinRm = 11;
    const int cls = s.stemClass;
    const bool regular = cls == 0 || cls == 1 || cls == 10 || cls == 11 || cls == 12;
    const bool open = lastSyllableBefore(t, p).final == kJamoByteNoFinal;
    int q = -1;
    uint8_t finalClass = kJamoByteNoFinal;
    bool fits = false;
    if (p % 3 == 2 && isFinal(t[p]) && fieldOf(t[p]) == kFinM) {
        fits = regular ? open : (s.variant == 1 && (cls == 4 || cls == 5 || cls == 8)) || (s.variant == 2 && cls == 2);
        q = p + 1;
        finalClass = t[p];
    } else if (p % 3 == 2 && isFinal(t[p]) && fieldOf(t[p]) == kFinRm) {
        fits = cls == 9 && s.variant == 2;
        q = p + 1;
        finalClass = t[p];
    } else if (p % 3 == 0 && hasBytesAt(t, p, kEum)) {
        fits = regular ? !open : s.variant == 2 && (cls == 3 || cls == 6);
        q = p + 3;
        finalClass = kJamoByteFinal | kFinM;
    } else if (p % 3 == 0 && t[p] == kGi.bytes[0] && t[p + 1] == kGi.bytes[1]) {
        // 기 with its empty final byte, or leaving its final to the particle (먹긴).
        fits = regular || s.variant == 1;
        q = t[p + 2] == kJamoByteNoFinal ? p + 3 : p + 2;
    }
    if (!fits)
        return -1;
    SpellAnalysis b = a;
    b.particleStart = p;
    b.particleLength = 0;
    const int end = analyseParticlePart(t, q, finalClass, b, false);
    if (end < 0)
        return -1;
    a = b;
    a.particleStart = p;
    a.particleLength = end - p;
    return end;
}

// Whether the ending match may follow the stem: the connector condition on the stem's last
// syllable (skipped when the ending takes the stem's own final ㄹ) and one of its class items.
bool endingFits(const EndingMatch& m, const uint8_t* t, int p, const StemForm& stem, bool finalGiven) {
    const int kind = m.kind & kEndingTypeMask;
    if (!finalGiven && (!stem.classGiven || kind == 4 || kind == 5 || kind == 6)) {
        // A stem that drops its 으 takes 아 or 어 by the vowel of the syllable before (바빠, 예뻐).
        LastSyllable last = lastSyllableBefore(t, p);
        if ((stem.stemClass == 5 || stem.stemClass == 8) && (kind == 4 || kind == 5))
            last = p >= 6 && p % 3 == 0 && !(stem.stemClass == 5 && takesEoAlways(t[p - 3]))
                       ? lastSyllableBefore(t, p - 3)
                       : LastSyllable{};
        if (!connectorFits(kind, last))
            return false;
    }
    // The connective 으 follows a final: the stem's own, or the ㅂ or ㅅ it dropped (가까우면,
    // 나으면), never an open stem (가은, 쓰으니, 예쁘은). Without it the ending follows an open
    // stem, or the ㄹ a stem keeps (살면), never another final (먹면, 먹세요), unless the ending
    // lists the stem's class among those that take it after their final (먹나, 있나).
    if (!finalGiven && stem.classGiven && (kind == 2 || kind == 3)) {
        const bool changedFinal = stem.variant == 2 && (stem.stemClass == 2 || stem.stemClass == 3);
        const bool keepsR = stem.stemClass == 9 && stem.variant == 1;
        const bool open = lastSyllableBefore(t, p).final == kJamoByteNoFinal;
        const auto takenAfterFinal = [&] {
            return std::any_of(m.afterFinal.begin(), m.afterFinal.end(),
                               [&](uint8_t item) { return classItemFits(item, stem); });
        };
        if (kind == 3 ? open && !changedFinal : !open && !keepsR && !takenAfterFinal())
            return false;
    }
    // A stem that changes its final before a vowel keeps it only before a consonant: a ㄷ, ㅂ or ㅅ
    // (싣고, 돕지, 긋는) never stands before 아, 어 or 으 (실어, 도와, 그어, 도울래, never 싣어,
    // 돕을래, 긋은), and a kept ㄹ never before ㄴ or ㅅ (기우는, 사네, never 기울는, 살네).
    if (!finalGiven && stem.classGiven && stem.variant == 1 && p % 3 == 0 && isInitial(t[p])) {
        const unsigned initial = fieldOf(t[p]);
        const bool changesFinal = stem.stemClass == 2 || stem.stemClass == 3 || stem.stemClass == 6;
        if ((changesFinal && initial == kInitNg) || (stem.stemClass == 9 && (initial == kInitN || initial == kInitS)))
            return false;
    }
    const uint8_t connectors = m.kind & kEndingConnectorMask;
    if (connectors != 0) {
        const bool fits = ((connectors & 0x20) && stem.category == kCategoryCopula) ||
                          ((connectors & 0x40) && (stem.flags & kCatCondition10)) ||
                          ((connectors & 0x80) && (stem.flags & kCatCondition20));
        if (!fits)
            return false;
    }
    bool classFits = false;
    for (const auto& list : {m.first, m.second})
        for (uint8_t item : list)
            classFits = classFits || classItemFits(item, stem);
    return classFits;
}

// An auxiliary predicate written solid after a predicate at byte q: 지 (or 져, read as 지 and 어)
// of category 13, and after the ending 고 of a verb 프 (category 44) or 파 (category 46), each with
// its own ending. The end of what it covers, or -1.
int analyseAuxiliaryAt(const uint8_t* t, int q, bool afterAeo, bool afterGo, SpellAnalysis& a, int depth) {
    static constexpr JamoPattern kJi = jamoOf(U"지"), kJyeo = jamoOf(U"져"), kPeu = jamoOf(U"프"), kPa = jamoOf(U"파");
    if (q % 3 != 0 || depth > 3)
        return -1;
    const auto startsWith = [&](const JamoPattern& syllable) {
        return t[q] == syllable.bytes[0] && t[q + 1] == syllable.bytes[1];
    };
    const auto withEnding = [&](const uint8_t* text, const StemForm& aux, int shift) {
        const int next = text[q + 2] == kJamoByteNoFinal ? q + 3 : q + 2;
        SpellAnalysis b = a;
        int end = -1;
        if (isUnitEnd(text, next)) {
            const LastSyllable last = lastSyllableBefore(text, next);
            const bool merged =
                !(aux.flags & kCatNoBareMerge) && last.final == kJamoByteNoFinal && isContractingVowel(last.medial);
            end = merged ? next : -1;
        } else {
            end = analyseEndingPart(text, next, aux, b, depth + 1);
        }
        if (end < 0)
            return -1;
        a = b;
        if (a.particleStart > q)
            a.particleStart -= shift;
        return end - shift;
    };
    if (afterAeo && startsWith(kJi))
        return withEnding(t, StemForm{13, categoryFlags(13), 0, 1, true}, 0);
    if (afterAeo && startsWith(kJyeo)) {
        Text text;
        if (!splitYeo(t, q, text))
            return -1;
        return withEnding(text.data(), StemForm{13, categoryFlags(13), 0, 1, true}, 3);
    }
    if (afterGo && startsWith(kPeu))
        return withEnding(t, StemForm{44, categoryFlags(44), 8, 1, true}, 0);
    if (afterGo && startsWith(kPa))
        return withEnding(t, StemForm{46, categoryFlags(46), 8, 2, true}, 0);
    return -1;
}

int analyseEndingPart(const uint8_t* t, int p, const StemForm& stem, SpellAnalysis& a, int depth) {
    static constexpr JamoPattern kGo = jamoOf(U"고"), kSeo = jamoOf(U"서"), kGe = jamoOf(U"게"),
                                 kButeo = jamoOf(U"부터");
    if (isUnitEnd(t, p) || depth > 3)
        return -1;
    EndingMatch m;
    int start = p;
    int taken = analyseEnding(t + p, m);
    if (taken <= 0 || !endingFits(m, t, p, stem, false)) {
        // A stem ending in ㄹ lends its ㄹ to an ending that begins with it (살수록, 만들까).
        if (p % 3 != 0 || !isFinal(t[p - 1]) || fieldOf(t[p - 1]) != kFinR)
            return -1;
        taken = analyseEnding(t + p - 1, m);
        if (taken <= 1 || !endingFits(m, t, p, stem, true))
            return -1;
        start = p - 1;
    }
    const bool endsUnit = (m.kind & kEndingEndsUnit) != 0;
    const int q = start + taken;
    a.particleStart = start;
    a.particleLength = taken;
    if (m.nonStandard) {
        a.remarks |= 4;
        a.nonStandardNumbers |= lastEndingStandardNumber() & 0xFF;
    }
    if (isUnitEnd(t, q))
        return endsUnit ? q : -1;
    if (!endsUnit)
        return analyseNominalised(t, q, a);
    if (const int end = particleAfterJi(t, start, q); end > 0) {
        a.particleLength = end - start;
        return end;
    }
    // An ending that ends in the nominaliser 음 (었음, 겠음) takes a particle as a noun does
    // (수정했음을, 나타났음이).
    static constexpr JamoPattern kEum = jamoOf(U"음");
    if (q % 3 == 0 && q - start >= 3 && hasBytesAt(t, q - 3, kEum)) {
        SpellAnalysis b = a;
        const int end = analyseParticlePart(t, q, kJamoByteFinal | kFinM, b, false);
        if (end > q) {
            a = b;
            a.particleStart = start;
            a.particleLength = end - start;
            return end;
        }
    }
    if (stem.category == 32 || q % 3 != 0)
        return -1;
    // The copula after the endings 서 (with its 아 or 어, or merged: 먹어서, 가서), 게 and 부터
    // themselves, not after longer endings that end so (먹으면서).
    const bool aeoBefore =
        q - start == 6 && fieldOf(t[start]) == kInitNg && (fieldOf(t[start + 1]) == kA || fieldOf(t[start + 1]) == kEo);
    if ((hasBytesAt(t, q - 3, kSeo) && (q - start == 3 || aeoBefore)) ||
        (q - start == 3 && hasBytesAt(t, q - 3, kGe)) || (q - start == 6 && hasBytesAt(t, q - 6, kButeo))) {
        SpellAnalysis b = a;
        const int end = analyseCopulaAfterEnding(t, q, b);
        if (end > 0) {
            a = b;
            return end;
        }
    }
    // An auxiliary after the ending: 지 after an ending 어 or 아, 프 or 파 after 고.
    const uint8_t* last = t + q - 3;
    const bool afterAeo = last[0] == (kJamoByteInitial | kInitNg) &&
                          (fieldOf(last[1]) == kEo || fieldOf(last[1]) == kA) && last[2] == kJamoByteNoFinal;
    const bool afterGo = taken == 3 && hasBytesAt(t, start, kGo) && (stem.flags & kCatCondition20);
    SpellAnalysis b = a;
    const int end = analyseAuxiliaryAt(t, q, afterAeo, afterGo, b, depth);
    if (end < 0)
        return -1;
    a = b;
    return end;
}

// The noun suffixes a substantive may take before its particle.
int skipNounSuffix(const uint8_t* t, int p, uint8_t category, bool actionNoun, bool person) {
    static constexpr JamoPattern kFamily[] = {jamoOf(U"가네"), jamoOf(U"가들"), jamoOf(U"가"),
                                              jamoOf(U"씨네"), jamoOf(U"씨들"), jamoOf(U"씨")};
    static constexpr JamoPattern kOthers[] = {jamoOf(U"들간"), jamoOf(U"들"), jamoOf(U"쯤"), jamoOf(U"용"),
                                              jamoOf(U"형"),   jamoOf(U"씩"), jamoOf(U"간"), jamoOf(U"별")};
    // The Sino-Korean suffixes of the one who does, the device that does and the document of an
    // action make nouns of the nouns of two syllables and more that take 하다 (관리자, 변환기,
    // 계약서), which take 들 in turn.
    static constexpr JamoPattern kOfAction[] = {jamoOf(U"자들"), jamoOf(U"기들"), jamoOf(U"서들"),
                                                jamoOf(U"자"),   jamoOf(U"기"),   jamoOf(U"서")};
    // The honorific suffix of a person's title, post, role or kinship (팀장님, 고객님들), and of the
    // one who does an act (담당자님, 신청자님들); 들 follows it, never comes before it.
    static constexpr JamoPattern kHonorific[] = {jamoOf(U"님들"), jamoOf(U"님")};
    static constexpr JamoPattern kAgent = jamoOf(U"자");
    if (p % 3 != 0)
        return p;
    const auto scan = [&](int from, const auto& list) {
        for (const JamoPattern& s : list)
            if (hasBytesAt(t, from, s))
                return from + s.length;
        return from;
    };
    if (person && category == 5 && scan(p, kHonorific) != p)
        return scan(p, kHonorific);
    if (actionNoun && category == 5 && p >= 6 && scan(p, kOfAction) != p) {
        const int q = scan(p, kOfAction);
        return q == p + kAgent.length && hasBytesAt(t, p, kAgent) ? scan(q, kHonorific) : q;
    }
    return scan(p, category == kCategoryFamilyName ? std::span<const JamoPattern>(kFamily)
                                                   : std::span<const JamoPattern>(kOthers));
}

int analyseParticlePart(const uint8_t* t, int p, uint8_t finalClass, SpellAnalysis& a, bool allowCopula) {
    if (isBlankAt(t, p) && option(kOptSpacing)) {
        // A particle written after a blank still belongs to the stem (the spacing check reports it).
        SpellAnalysis after = a;
        const int end = isUnitEnd(t, p + 3) ? -1 : analyseParticlePart(t, p + 3, finalClass, after, allowCopula);
        if (end > p + 3 && (after.particleLength > 0 || after.copula)) {
            a = after;
            return end;
        }
        return p;
    }
    if (isUnitEnd(t, p))
        return p;
    // A lone final ends the unit only after an open syllable, as the particle ㄴ or ㄹ (나무란, 가늠쇨).
    if (isFinal(t[p]) && t[p + 1] == 0 && finalClass != kJamoByteNoFinal)
        return -1;
    if (allowCopula) {
        static constexpr JamoPattern kChains[] = {jamoOf(U"에서부터"), jamoOf(U"으로부터"), jamoOf(U"로부터"),
                                                  jamoOf(U"에서"),     jamoOf(U"까지"),     jamoOf(U"부터"),
                                                  jamoOf(U"끼리"),     jamoOf(U"으로"),     jamoOf(U"뿐")};
        int c = p;
        uint8_t cFinal = finalClass;
        if (c % 3 == 0) {
            for (const JamoPattern& chain : kChains) {
                if (hasBytesAt(t, c, chain)) {
                    c += chain.length;
                    cFinal = kJamoByteNoFinal;
                    break;
                }
            }
        }
        const int end = analyseCopula(t, c, cFinal, a);
        if (end > 0)
            return end;
    }
    ParticleInfo info;
    const int taken = findParticle(t + p, info);
    if (taken > 0 && isUnitEnd(t, p + taken) &&
        agreesWithFinal(info.classByte & kAgreementTypeMask, finalClass, 1) == 1) {
        a.particleStart = p;
        a.particleLength = taken;
        if (info.nonStandard) {
            a.remarks |= 2;
            a.nonStandardNumbers |= lastParticleStandardNumber() << 8;
        }
        return p + taken;
    }
    return -1;
}

} // namespace qel::analyser
