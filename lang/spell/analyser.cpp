// The Korean morphological analyser: a word unit in jamo bytes read as a dictionary stem followed
// by what may follow it. Analysis A takes the stem as a substantive (derivations, noun suffixes,
// particles, the copula); analysis B as a predicate (하 and the other stem-forming suffixes, the
// irregular stem classes, endings and what may follow an ending). The driver expands contracted
// spellings one at a time, always on a copy, when neither analysis covers the unit.
#include "lang/spell/analyser.h"
#include "lang/spell/word_checker.h"

#include "base/hangul_fields.h"

#include <algorithm>
#include <cstring>

namespace qel {

namespace {

// The flags of each category: 0x20 a verb, 0x10 an adjective (so 27, the adjectives that drop their
// 으, has 0x10 where the verbs of 26 have 0x20).
constexpr uint8_t kCategoryFlags[55] = {
    0x00, 0x70, 0x80, 0x82, 0x82, 0x84, 0x80, 0x84, 0x80, 0x80, 0x80, 0x80, 0x82, 0x70, // 0-13
    0x60, 0x50, 0x7C, 0x6C, 0x5C, 0x58, 0x58, 0x58, 0xDA, 0x60, 0x60, 0x68, 0x60, 0x50, // 14-27
    0x60, 0x60, 0x68, 0x58, 0x58, 0x50, 0x68, 0x58, 0x68, 0x58, 0x60, 0x50, 0x68, 0x58, // 28-41
    0x68, 0x58, 0x60, 0x50, 0x60, 0x50, 0x78, 0x78, 0x78, 0x40, 0x00, 0x00, 0x80,       // 42-54
};

// Medial fields.
constexpr unsigned kA = 3, kAe = 4, kYa = 5, kYae = 6, kEo = 7, kE = 10, kYeo = 11, kYe = 12, kO = 13, kWa = 14,
                   kWae = 15, kOe = 18, kYo = 19, kU = 20, kWo = 21, kEu = 27, kI = 29;
// Initial fields.
constexpr unsigned kInitN = 4, kInitS = 11, kInitNg = 13;
// Final fields.
constexpr uint8_t kFinD = 8, kFinR = 9, kFinM = 17, kFinB = 19, kFinS = 21, kFinSs = 22, kFinH = 29;

bool isInitial(uint8_t b) {
    return (b & kJamoByteClassMask) == kJamoByteInitial;
}
bool isMedial(uint8_t b) {
    return (b & kJamoByteClassMask) == kJamoByteMedial;
}
bool isFinal(uint8_t b) {
    return (b & kJamoByteClassMask) == kJamoByteFinal;
}
uint8_t fieldOf(uint8_t b) {
    return b & 0x1F;
}
bool option(int slot) {
    return g_spellEngine.options[static_cast<std::size_t>(slot)] != 0;
}

bool isBrightVowel(unsigned medial) {
    return medial == kA || medial == kYa || medial == kO || medial == kWa || medial == kYo;
}
bool isContractingVowel(unsigned medial) {
    return medial == kA || medial == kAe || medial == kYae || medial == kEo || medial == kE || medial == kYe;
}

// The final class and the vowel of the syllable that ends at byte end (exclusive): a stem that
// ends after its medial has no final of its own.
struct LastSyllable {
    uint8_t final = kJamoByteNoFinal;
    unsigned medial = 0;
};
LastSyllable lastSyllableBefore(const uint8_t* t, int end) {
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

Text textOf(const uint8_t* jamo, int n) {
    Text t;
    std::memcpy(t.bytes.data(), jamo, static_cast<std::size_t>(n));
    t.length = n;
    t.bytes[static_cast<std::size_t>(n)] = 0;
    return t;
}

// The text with the syllable at byte q, whose vowel is ㅕ, read as its initial with ㅣ and then 어
// (져 is 지어, 여 이어); what follows moves 3 bytes on. False when it does not fit.
bool splitYeo(const uint8_t* t, int q, Text& text) {
    text = textOf(t, jamoLength(t));
    const uint8_t with[] = {t[q], kJamoByteMedial | kI, kJamoByteNoFinal, kJamoByteInitial | kInitNg,
                            kJamoByteMedial | kEo};
    return text.replace(q, 2, with, 5);
}

// --- Stem look-up.

bool findStemCodes(const TextCode* key, int n, DicEntryInfo& entry, bool& firstMainLookUp) {
    // In number mode a prefix no dictionary knows, of at most the limit's syllables, is taken as
    // a noun that may also take 하다.
    const auto numberStem = [&] {
        if (stemLookUpMode().numberLimit <= 0 || n > stemLookUpMode().numberLimit)
            return false;
        entry = DicEntryInfo{};
        entry.source = kFromNumber;
        entry.categoryCount = 2;
        entry.categories[0] = kCategoryNoun;
        entry.categories[1] = kCategoryHadaNoun;
        return true;
    };
    std::array<TextCode, kMaxKeyCodes + 1> solid{};
    int m = 0;
    for (int i = 0; i < n && m < kMaxKeyCodes; ++i)
        if (key[i] != ' ')
            solid[static_cast<std::size_t>(m++)] = key[i];
    if (stemLookUpMode().replaceOnly)
        return findReplaceEntry(solid.data(), m, entry) >= 0;
    if (findUserEntry(solid.data(), m, entry) >= 0)
        return true;
    const bool restart = firstMainLookUp;
    firstMainLookUp = false;
    if (findMainWord(key, n, entry, restart) == 0)
        return true;
    return findSuppWord(solid.data(), entry) == m || numberStem();
}

// --- Pieces both analyses use.

struct Result {
    SpellAnalysis a;
    bool found = false;
};

// The particle part after a substantive whose last final class is finalClass, from byte p; the end
// of what it covers, or -1. Sets the copula and remark fields of a.
int analyseParticlePart(const uint8_t* t, int p, uint8_t finalClass, SpellAnalysis& a, bool allowCopula);

// The ending part of a predicate whose stem (with its suffix) ends at byte p.
struct StemForm {
    uint8_t category = 0;
    uint8_t flags = 0;
    int stemClass = 0;
    int variant = 1;
    bool classGiven = false;
};
int analyseEndingPart(const uint8_t* t, int p, const StemForm& stem, SpellAnalysis& a, int depth);
int analyseHonorific(const uint8_t* t, int p, const StemForm& s, SpellAnalysis& a);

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

int analyseEndingPart(const uint8_t* t, int p, const StemForm& stem, SpellAnalysis& a, int depth);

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
int skipNounSuffix(const uint8_t* t, int p, uint8_t category) {
    static constexpr JamoPattern kFamily[] = {jamoOf(U"가네"), jamoOf(U"가들"), jamoOf(U"가"),
                                              jamoOf(U"씨네"), jamoOf(U"씨들"), jamoOf(U"씨")};
    static constexpr JamoPattern kOthers[] = {jamoOf(U"들간"), jamoOf(U"들"), jamoOf(U"쯤"), jamoOf(U"용"),
                                              jamoOf(U"형"),   jamoOf(U"씩"), jamoOf(U"간"), jamoOf(U"별")};
    if (p % 3 != 0)
        return p;
    const auto scan = [&](const auto& list) {
        for (const JamoPattern& s : list)
            if (hasBytesAt(t, p, s))
                return p + s.length;
        return p;
    };
    return category == kCategoryFamilyName ? scan(kFamily) : scan(kOthers);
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

int remarkOf(const DicEntryInfo& entry, uint8_t categoryByte) {
    if (!(categoryByte & kNonStandardCategory))
        return 0;
    const int level = g_spellEngine.options[kOptConfusable];
    if (entry.confusableLevel > 0 && (level == 0 || entry.confusableLevel < level))
        return 0;
    return 1;
}

// The next, shorter stem end: an open syllable goes whole, otherwise its final byte.
int shorterStem(const uint8_t* t, int end) {
    if (end % 3 == 0 && t[end - 1] != kJamoByteNoFinal)
        return end - 1;
    return end % 3 == 0 ? end - 3 : end - (end % 3);
}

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

// The longest stem of the dictionaries at t (then shorter ones) whose category has `flag`, and
// the first of its categories that `analyseCategory` reads to an end; `kind` names the analysis.
Result analyseFromStem(const uint8_t* t, uint8_t flag, int kind,
                       int (*analyseCategory)(const uint8_t*, int, uint8_t, SpellAnalysis&)) {
    Result r;
    // A "-이/-히" error is kept while another category of the same stem may still read the text
    // without one (깨끗히: a non-standard word of its own before the wrong 깨끗 with -히).
    Result wrongAdverb;
    int from = -1;
    bool first = true;
    while (true) {
        DicEntryInfo entry;
        const int stemEnd = lookUpStemFrom(t, entry, from, first);
        if (stemEnd < 2)
            return r;
        for (int i = 0; i < entry.categoryCount; ++i) {
            const uint8_t byte = entry.categories[static_cast<std::size_t>(i)];
            const uint8_t category = categoryNumber(byte);
            if (category > 54 || !(categoryFlags(category) & flag))
                continue;
            SpellAnalysis a;
            const int end = analyseCategory(t, stemEnd, byte, a);
            if (end <= 0)
                continue;
            a.stemEnd = stemEnd;
            a.entry = entry;
            a.categoryIndex = i;
            a.category = category;
            a.covered = end;
            a.kind = a.currentKind = kind;
            // -2 marks a form that takes no remark of its entry.
            if (a.remarks != -2)
                a.remarks |= remarkOf(entry, byte);
            if (a.remarks == -2) {
                if (!wrongAdverb.found)
                    wrongAdverb = Result{a, true};
                continue;
            }
            r.a = a;
            r.found = true;
            return r;
        }
        if (wrongAdverb.found)
            return wrongAdverb;
        from = shorterStem(t, stemEnd);
        if (from < 2)
            return r;
    }
}

Result analyseSubstantive(const uint8_t* t) {
    return analyseFromStem(t, kCatSubstantive, 2, analyseSubstantiveCategory);
}

// --- Analysis B.

bool endsWithStem(const uint8_t* t, int stemEnd, const char32_t* const* list, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
        std::array<uint8_t, 12> bytes{};
        std::array<TextCode, 4> codes{};
        int m = 0;
        for (const char32_t* c = list[k]; *c; ++c)
            codes[static_cast<std::size_t>(m++)] = johabOfCodePoint(*c);
        encodeJamoBytes(codes.data(), bytes.data(), m);
        if (stemEnd >= m * 3 && std::memcmp(t + stemEnd - m * 3, bytes.data(), static_cast<std::size_t>(m * 3)) == 0)
            return true;
    }
    return false;
}

// The stem class of a predicate category; false when the stem's final refuses the category. end
// moves past a final that belongs to the stem.
bool stemClassOf(uint8_t category, const uint8_t* t, int& end, StemForm& s) {
    s.classGiven = true;
    const uint8_t next = t[end];
    const bool finalNext = isFinal(next) && end % 3 == 2;
    const auto movePast = [&](uint8_t fin, int cls) {
        if (finalNext && fieldOf(next) == fin) {
            s.stemClass = cls;
            s.variant = 1;
            ++end;
            return true;
        }
        return false;
    };
    switch (category) {
    case 16:
    case 17:
    case 18:
        s.stemClass = 1;
        return true;
    case 20:
        s.stemClass = 10;
        return true;
    case 25:
        if (movePast(kFinD, 6))
            return true;
        if (finalNext && fieldOf(next) == kFinR) {
            s.stemClass = 6, s.variant = 2, ++end;
            return true;
        }
        return false;
    case 26:
    case 27:
        // Variant 2 is the stem whose 으 was dropped before 아/어 (써, 예뻐), for verbs and
        // adjectives alike; the stem as written (쓴, 예쁜) is variant 1.
        s.stemClass = 5;
        s.variant = g_spellEngine.checker.restoredEuAt == end ? 2 : 1;
        return true;
    case 28:
        s.stemClass = 11;
        return true;
    case 29:
        s.stemClass = 12;
        return true;
    case 30:
    case 31:
        if (movePast(kFinB, 2))
            return true;
        s.stemClass = 2, s.variant = 2;
        return end % 3 == 0;
    case 32:
        if (movePast(kFinH, 7))
            return true;
        s.stemClass = 7, s.variant = 2;
        return true;
    case 33:
        s.stemClass = 13;
        return true;
    case 36:
    case 37:
        // Variant 2 is the stem whose 우 merged with 어 (퍼, 펐다, read as 푸어, 푸었다).
        s.stemClass = 4;
        s.variant = g_spellEngine.checker.restoredUAt == end ? 2 : 1;
        return true;
    case 38:
    case 39:
        s.stemClass = 4, s.variant = 2;
        return true;
    case 40:
    case 41:
        if (movePast(kFinS, 3))
            return true;
        s.stemClass = 3, s.variant = 2;
        return true;
    case 42:
    case 43:
        if (movePast(kFinR, 9))
            return true;
        s.stemClass = 9, s.variant = 2;
        return true;
    case 44:
    case 45:
    case 46:
    case 47:
        s.stemClass = 8, s.variant = category <= 45 ? 1 : 2;
        return true;
    default: {
        // A stem in 있 or 없 (있다, 재미없다, 재밌다) takes the endings of the stems of -있다 and
        // -없다 (있는, never 있은).
        static constexpr JamoPattern kEop = jamoOf(U"없");
        const int at = end % 3 == 2 ? end - 2 : end - 3; // the stem's last syllable
        const bool whole = end % 3 == 0 || finalNext;
        const uint8_t fin = end % 3 == 0 ? t[end - 1] : next;
        if (at >= 0 && whole &&
            ((fieldOf(t[at + 1]) == kI && isFinal(fin) && fieldOf(fin) == kFinSs) || hasBytesAt(t, at, kEop))) {
            s.stemClass = 10;
            end += end % 3 == 2 ? 1 : 0;
            return true;
        }
        s.stemClass = 0;
        return true;
    }
    }
}

// The stem-forming suffix of a category at byte p: the new end and category, or -1 when the
// category needs a suffix the text does not have.
int stemSuffix(const uint8_t* t, int p, uint8_t category, uint8_t& derived) {
    struct Row {
        uint8_t category;
        JamoPattern text;
        uint8_t result;
    };
    static constexpr Row kRows[] = {
        {16, jamoOf(U"하"), 16}, {17, jamoOf(U"하"), 17},   {18, jamoOf(U"하"), 18},   {16, jamoOf(U"되"), 14},
        {17, jamoOf(U"되"), 14}, {16, jamoOf(U"시키"), 14}, {17, jamoOf(U"시키"), 14}, {23, jamoOf(U"거리"), 14},
        {23, jamoOf(U"대"), 14}, {22, jamoOf(U"스러"), 31}, {24, jamoOf(U"뜨리"), 14}, {24, jamoOf(U"트리"), 14},
        {19, jamoOf(U"다"), 31}, {20, jamoOf(U"없"), 20},   {21, jamoOf(U"있"), 20},
    };
    bool hasRows = false;
    if (category == 48) {
        derived = 16;
        return p;
    }
    if (category == 49 || category == 50) {
        derived = 20;
        return p;
    }
    for (const Row& r : kRows) {
        if (r.category != category)
            continue;
        hasRows = true;
        if (p % 3 != 0)
            continue;
        const int n = r.text.length;
        const bool open = r.text.bytes[static_cast<std::size_t>(n - 1)] == kJamoByteNoFinal;
        const int compare = open ? n - 1 : n;
        if (std::memcmp(t + p, r.text.bytes.data(), static_cast<std::size_t>(compare)) != 0)
            continue;
        derived = r.result;
        return open && t[p + n - 1] == kJamoByteNoFinal ? p + n : p + compare;
    }
    derived = category;
    return hasRows ? -1 : p;
}

// The 하-contractions of categories 16-18: the text rewritten so that 하 follows the stem.
bool applyHaContraction(Text& text, int p) {
    struct Row {
        JamoPattern written;
        JamoPattern read;
        int when; // 0 always, 1 not after the listed stems or a voiceless final, 2 only after the stems
    };
    // After a voiceless final (ㄱ, ㄷ, ㅂ and the like) 하 drops whole (생각게, 깨끗지), never its
    // vowel alone (생각케, 깨끗치): rows 1 are refused there.
    static constexpr Row kRows[] = {
        {jamoOf(U"해"), jamoOf(U"하여"), 0},     {jamoOf(U"토록"), jamoOf(U"하도록"), 1},
        {jamoOf(U"코자"), jamoOf(U"하고자"), 1}, {jamoOf(U"케"), jamoOf(U"하게"), 1},
        {jamoOf(U"키"), jamoOf(U"하기"), 1},     {jamoOf(U"치"), jamoOf(U"하지"), 1},
        {jamoOf(U"컨대"), jamoOf(U"하건대"), 1}, {jamoOf(U"타"), jamoOf(U"하다"), 1},
        {jamoOf(U"지"), jamoOf(U"하지"), 2},     {jamoOf(U"건대"), jamoOf(U"하건대"), 2},
        {jamoOf(U"다"), jamoOf(U"하다"), 2},     {jamoOf(U"게"), jamoOf(U"하게"), 2},
        {jamoOf(U"도록"), jamoOf(U"하도록"), 2},
    };
    static constexpr const char32_t* kVoiceless[] = {U"생각", U"깨끗", U"익숙", U"섭섭", U"거북", U"넉넉"};
    // Johab finals ㄱ ㄲ ㄳ ㄷ ㅂ ㅄ ㅅ ㅆ ㅈ ㅊ ㅋ ㅌ ㅍ.
    static constexpr uint8_t kVoicelessFinals[] = {2, 3, 4, 8, 19, 20, 21, 22, 24, 25, 26, 27, 28};
    if (p % 3 != 0 || !isInitial(text.bytes[static_cast<std::size_t>(p)]))
        return false;
    const bool voiceless = endsWithStem(text.data(), p, kVoiceless, std::size(kVoiceless));
    const uint8_t stemFinal = text.bytes[static_cast<std::size_t>(p - 1)];
    const bool voicelessFinal =
        isFinal(stemFinal) && std::find(std::begin(kVoicelessFinals), std::end(kVoicelessFinals), fieldOf(stemFinal)) !=
                                  std::end(kVoicelessFinals);
    for (const Row& r : kRows) {
        if ((r.when == 1 && (voiceless || voicelessFinal)) || (r.when == 2 && !voiceless))
            continue;
        const int n = r.written.length;
        // The last syllable of the pattern keeps the text's own final (했 is 하였).
        if (std::memcmp(text.data() + p, r.written.bytes.data(), static_cast<std::size_t>(n - 1)) != 0)
            continue;
        JamoPattern read = r.read;
        read.bytes[static_cast<std::size_t>(read.length - 1)] = text.bytes[static_cast<std::size_t>(p + n - 1)];
        return text.replace(p, n, read.bytes.data(), read.length);
    }
    return false;
}

// The ending part of category 30/31 stems without their ㅂ: 워 is read 우어 and 와 오아 (the 우 or
// 오 taken into the stem, so that 어 or 아 follows it by its vowel), 우 before a final or 으-ending
// is read 으. p moves past a syllable taken into the stem. 와 follows only the one-syllable stems in
// ㅗ (도와, 고와), 워 all the others (누워, 가까워, 반가워); false for the other one.
bool rewriteBieupEnding(Text& text, int& p) {
    uint8_t* b = text.bytes.data() + p;
    if (p % 3 != 0 || fieldOf(b[0]) != kInitNg)
        return true;
    const unsigned m = fieldOf(b[1]);
    if (m == kWo || m == kWa) {
        const bool takesWa = p == 3 && fieldOf(text.bytes[1]) == kO;
        if ((m == kWa) != takesWa)
            return false;
        const uint8_t with[5] = {
            kJamoByteInitial | kInitNg, static_cast<uint8_t>(kJamoByteMedial | (m == kWo ? kU : kO)), kJamoByteNoFinal,
            kJamoByteInitial | kInitNg, static_cast<uint8_t>(kJamoByteMedial | (m == kWo ? kEo : kA))};
        if (text.replace(p, 2, with, 5))
            p += 3;
    } else if (m == kU) {
        b[1] = kJamoByteMedial | kEu;
    }
    return true;
}

// The honorific 시 between a predicate's stem (ending at byte p) and its ending: 시 after an open
// stem (가시다, 아시다, 하셨구려), 으시 after a final (먹으시다) and after the stems that changed
// their final (들으시다, 나으시다, 가까우시다). An irregular stem in its form before consonants takes
// neither (알으시다, 빨갛으시다, 듣으시다). The ending follows 시 as it follows any open regular stem,
// an ending that begins with a final in 시's own syllable (먹으실, 가십니다); the end of what it
// covers, or -1.
int analyseHonorific(const uint8_t* t, int p, const StemForm& s, SpellAnalysis& a) {
    static constexpr JamoPattern kSi = jamoOf(U"시"), kEusi = jamoOf(U"으시");
    const int q = p % 3 == 2 && t[p] == kJamoByteNoFinal ? p + 1 : p;
    const int cls = s.stemClass;
    if (q % 3 != 0 || (s.variant == 1 && (cls == 2 || cls == 3 || cls == 6 || cls == 7 || cls == 9)))
        return -1;
    const bool changedFinal = s.variant == 2 && (s.stemClass == 2 || s.stemClass == 3 || s.stemClass == 6);
    const bool open = lastSyllableBefore(t, q).final == kJamoByteNoFinal && !changedFinal;
    const JamoPattern& honorific = open ? kSi : kEusi;
    // 시 with any final of its own: the bytes before that final, then the final.
    const int finalAt = q + honorific.length - 1;
    for (int k = q; k < finalAt; ++k)
        if (t[k] != honorific.bytes[static_cast<std::size_t>(k - q)])
            return -1;
    if (!isFinal(t[finalAt]))
        return -1;
    const int next = t[finalAt] == kJamoByteNoFinal ? finalAt + 1 : finalAt;
    if (isUnitEnd(t, next))
        return -1;
    const StemForm si{s.category, s.flags, 0, 1, true};
    SpellAnalysis b = a;
    const int end = analyseEndingPart(t, next, si, b, 0);
    if (end < 0)
        return -1;
    a = b;
    a.particleStart = q;
    a.particleLength = end - q;
    return end;
}

int analysePredicateCategory(const uint8_t* original, int stemEnd, uint8_t categoryByte, SpellAnalysis& a) {
    const uint8_t category = categoryNumber(categoryByte);
    if (category == 1)
        return isUnitEnd(original, stemEnd) ? stemEnd : -1;
    Text text = textOf(original, jamoLength(original));
    int p = stemEnd;
    uint8_t derived = category;
    if (category >= 16 && category <= 18)
        applyHaContraction(text, p);
    const int afterSuffix = stemSuffix(text.data(), p, category, derived);
    if (afterSuffix < 0)
        return -1;
    p = afterSuffix;
    StemForm s;
    s.category = derived;
    s.flags = categoryFlags(derived);
    if (!stemClassOf(derived, text.data(), p, s))
        return -1;
    // Stem class rules on the ending's first syllable.
    const uint8_t* t = text.data();
    if (s.stemClass == 1 && p % 3 == 0 && fieldOf(t[p]) == kInitNg) {
        if (fieldOf(t[p + 1]) == kA)
            return -1;
        if (fieldOf(t[p + 1]) == kYeo)
            text.bytes[static_cast<std::size_t>(p + 1)] = kJamoByteMedial | kA;
    }
    if (s.stemClass == 2 && s.variant == 2 && !rewriteBieupEnding(text, p))
        return -1;
    if (s.stemClass == 0 && (category == 34 || category == 35) && p % 3 == 0) {
        if (fieldOf(t[p]) == kInitNg && fieldOf(t[p + 1]) == kEo)
            return -1;
        if (t[p] == (kJamoByteInitial | 7) && fieldOf(t[p + 1]) == kEo)
            text.bytes[static_cast<std::size_t>(p)] = kJamoByteInitial | kInitNg;
    }
    a.derivedEnd = text.original(p);
    a.derivedCategory = derived;
    if (isUnitEnd(t, p)) {
        const LastSyllable last = lastSyllableBefore(t, p);
        const bool merged =
            !(s.flags & kCatNoBareMerge) && last.final == kJamoByteNoFinal && isContractingVowel(last.medial);
        if (merged)
            return text.original(p);
        // A stem that keeps its ㄹ ends the unit with it as the determiner ㄹ (알 만하다, 만들 수).
        EndingMatch m;
        if (s.stemClass == 9 && s.variant == 1 && p % 3 == 0 && analyseEnding(t + p - 1, m) == 1 &&
            endingFits(m, t, p, s, true)) {
            a.particleStart = text.original(p - 1);
            a.particleLength = 1;
            return text.original(p);
        }
        return -1;
    }
    // A stem of class 12 takes 아 only as written contracted (와서, never 오아서); a stem of class 5
    // or 8 drops its 으 before 아 and 어 (써서, 불러서, never 쓰어서), and only such a stem may read a
    // 아/어 put back after an 으.
    const SpellCheckerState& restored = g_spellEngine.checker;
    const bool aeoNext =
        p % 3 == 0 && fieldOf(t[p]) == kInitNg && (fieldOf(t[p + 1]) == kA || fieldOf(t[p + 1]) == kEo);
    if (s.stemClass == 12 && !restored.analysingRestored && aeoNext && fieldOf(t[p + 1]) == kA)
        return -1;
    const bool dropsEu = s.stemClass == 5 || s.stemClass == 8;
    if (restored.restoredEuAt >= 0 ? !dropsEu || restored.restoredEuAt != p : dropsEu && aeoNext)
        return -1;
    // A stem that keeps its ㅎ (variant 1 of class 7) merges it with 아/어 (빨개, 하얘서, never
    // 빨갛아), and only such a stem reads a ㅎ put back before 아/어.
    const bool keepsHieut = s.stemClass == 7 && s.variant == 1;
    if (restored.restoredHieutAt >= 0 ? !keepsHieut || restored.restoredHieutAt != p : keepsHieut && aeoNext)
        return -1;
    // A stem of class 4 merges its 우 with 어 (퍼, 펐다, never 푸어), and only such a stem reads a
    // 우 put back before 어.
    const bool mergesU = s.stemClass == 4;
    if (restored.restoredUAt >= 0 ? !mergesU || restored.restoredUAt != p : mergesU && s.variant == 1 && aeoNext)
        return -1;
    int end = analyseEndingPart(t, p, s, a, 0);
    if (end < 0)
        end = analyseNominalisedStem(t, p, s, a);
    if (end < 0)
        end = analyseHonorific(t, p, s, a);
    if (end < 0 && derived != 32) {
        // The auxiliary 지 right after a stem whose 아/어 merged into it (보내지다).
        const LastSyllable last = lastSyllableBefore(t, p);
        if (last.final == kJamoByteNoFinal && isContractingVowel(last.medial))
            end = analyseAuxiliaryAt(t, p, true, false, a, 0);
    }
    if (end < 0)
        return -1;
    a.particleStart = text.original(a.particleStart);
    return text.original(end);
}

Result analysePredicate(const uint8_t* t) {
    return analyseFromStem(t, kCatPredicate, 3, analysePredicateCategory);
}

// --- Restorations of contracted spellings.

struct Restoration {
    JamoPattern written;
    JamoPattern read;
    int kind;
};
constexpr Restoration kRestorations[] = {
    {jamoOf(U"해"), jamoOf(U"하여"), 1},     {jamoOf(U"스런"), jamoOf(U"스러운"), 1},
    {jamoOf(U"어쩌"), jamoOf(U"어찌하"), 1}, {jamoOf(U"어째"), jamoOf(U"어찌하여"), 1},
    {jamoOf(U"놔"), jamoOf(U"놓아"), 1},     {jamoOf(U"예요"), jamoOf(U"이에요"), 2},
    {jamoOf(U"내게"), jamoOf(U"나에게"), 5}, {jamoOf(U"네게"), jamoOf(U"너에게"), 5},
    {jamoOf(U"제게"), jamoOf(U"저에게"), 5},
};
struct VowelRow {
    unsigned written, first, second;
    bool hieut = false; // the first syllable takes back the final ㅎ
    bool u = false;     // the 우 of a stem of class 4 (퍼 is 푸어)
};
// The rows with 으 put back the 으 a stem drops before 아/어 (써 is 쓰어, 바빠 바쁘아); only a stem
// of class 5 or 8 may use them. The five marked hieut put back the ㅎ a stem merges with 아/어
// (빨개 is 빨갛아, 하얘 하얗아, 누레 누렇어, 그래 그렇어); only a stem of class 7 may use them. The
// last row puts back the 우 a stem of class 4 merges with 어 (퍼 is 푸어); only such a stem may use it.
constexpr VowelRow kVowelRows[] = {
    {kYeo, kI, kEo},
    {kYa, kI, kA},
    {kWa, kO, kA},
    {kWo, kU, kEo},
    {kWae, kOe, kEo},
    {kEo, kEu, kEo},
    {kA, kEu, kA},
    {kAe, kA, kA, true},
    {kYae, kYa, kA, true},
    {kE, kEo, kEo, true},
    {kYe, kYeo, kEo, true},
    {kAe, kEo, kEo, true},
    {kEo, kU, kEo, false, true},
};

// Whether the syllable whose medial is at byte i is the 렇 or 떻 of 이렇다, 그렇다, 저렇다,
// 요렇다, 고렇다, 조렇다, 아무렇다 or 어떻다, which merge their ㅎ with 어 into ㅐ (그래, 어때)
// where the other stems in ㅓ take ㅔ (누레).
bool isReoheuStem(const uint8_t* t, int i) {
    static constexpr JamoPattern kBeforeReo[] = {jamoOf(U"이"), jamoOf(U"그"), jamoOf(U"저"),
                                                 jamoOf(U"요"), jamoOf(U"고"), jamoOf(U"조")};
    static constexpr JamoPattern kAmu = jamoOf(U"아무"), kEoSyllable = jamoOf(U"어");
    constexpr unsigned kInitDd = 6, kInitR = 7;
    if (i < 4)
        return false;
    const unsigned initial = fieldOf(t[i - 1]);
    if (initial == kInitDd)
        return hasBytesAt(t, i - 4, kEoSyllable);
    if (initial != kInitR)
        return false;
    for (const JamoPattern& p : kBeforeReo)
        if (hasBytesAt(t, i - 4, p))
            return true;
    return i >= 7 && hasBytesAt(t, i - 7, kAmu);
}

// One restored text: the pattern at byte i of the original, or the vowel row at medial byte i.
struct Restored {
    Text text;
    int place = 0;
    int rowKind = 0;
    bool noSubstantive = false;
    int euAt = -1;    // where a dropped 으's 아/어 begins in the text
    int hieutAt = -1; // where the 아/어 after a put-back ㅎ begins in the text
    int uAt = -1;     // where the 어 after a put-back 우 begins in the text
};

// The 르 a stem of class 8 contracts before 아/어 (불러 is 부르어, 몰라 모르아): a final ㄹ at byte
// i + 1 followed by 러 or 라 (final none or ㅆ).
bool restoreLeu(const Text& original, int i, Restored& out) {
    const uint8_t* t = original.data();
    if (!isMedial(t[i]) || i + 4 >= original.length || t[i + 1] != (kJamoByteFinal | kFinR) ||
        t[i + 2] != (kJamoByteInitial | 7) || (fieldOf(t[i + 3]) != kEo && fieldOf(t[i + 3]) != kA))
        return false;
    const uint8_t fin = t[i + 4];
    if (fin != kJamoByteNoFinal && fieldOf(fin) != kFinSs)
        return false;
    const uint8_t with[8] = {kJamoByteNoFinal,
                             kJamoByteInitial | 7,
                             kJamoByteMedial | kEu,
                             kJamoByteNoFinal,
                             kJamoByteInitial | kInitNg,
                             t[i + 3],
                             fin,
                             0};
    out.rowKind = 3;
    out.euAt = i + 5;
    out.noSubstantive = true;
    return out.text.replace(i + 1, 4, with, 7);
}

bool restoreAt(const Text& original, int i, int row, Restored& out) {
    out.text = original;
    const uint8_t* t = original.data();
    if (row < static_cast<int>(std::size(kRestorations))) {
        const Restoration& r = kRestorations[row];
        if (!isInitial(t[i]) || (r.kind == 5 && i != 0))
            return false;
        const int n = r.written.length;
        const bool openEnd = r.written.bytes[static_cast<std::size_t>(n - 1)] == kJamoByteNoFinal;
        const int compare = openEnd && r.kind == 1 ? n - 1 : n;
        if (i + n > original.length || std::memcmp(t + i, r.written.bytes.data(), static_cast<std::size_t>(compare)))
            return false;
        JamoPattern read = r.read;
        if (compare != n)
            read.bytes[static_cast<std::size_t>(read.length - 1)] = t[i + n - 1];
        out.rowKind = r.kind;
        return out.text.replace(i, n, read.bytes.data(), read.length);
    }
    if (row == static_cast<int>(std::size(kRestorations) + std::size(kVowelRows)))
        return restoreLeu(original, i, out);
    const VowelRow& v = kVowelRows[row - std::size(kRestorations)];
    if (!isMedial(t[i]) || fieldOf(t[i]) != v.written || i < 1)
        return false;
    const uint8_t fin = t[i + 1];
    if (fin != kJamoByteNoFinal && fieldOf(fin) != kFinSs)
        return false;
    const bool sOrNg = fieldOf(t[i - 1]) == kInitS || fieldOf(t[i - 1]) == kInitNg;
    if (v.written == kYeo && sOrNg && i == 1)
        return false;
    if (v.written == kAe && v.first == kEo && !isReoheuStem(t, i))
        return false;
    // 돼다 at the end stays as it is (it is no form of 되다); 됐 before 다 is 되었, 돼도 되어도.
    static constexpr JamoPattern kDa = jamoOf(U"다");
    if (v.written == kWae && fin == kJamoByteNoFinal && fieldOf(t[i - 1]) == 5 && i + 5 <= original.length &&
        hasBytesAt(t, i + 2, kDa) && isUnitEnd(t, i + 5))
        return false;
    const uint8_t with[5] = {static_cast<uint8_t>(kJamoByteMedial | v.first),
                             v.hieut ? static_cast<uint8_t>(kJamoByteFinal | kFinH) : kJamoByteNoFinal,
                             kJamoByteInitial | kInitNg, static_cast<uint8_t>(kJamoByteMedial | v.second), fin};
    out.rowKind = 3;
    out.euAt = v.first == kEu ? i + 2 : -1;
    out.hieutAt = v.hieut ? i + 2 : -1;
    out.uAt = v.u ? i + 2 : -1;
    out.noSubstantive = out.euAt >= 0 || out.hieutAt >= 0 || out.uAt >= 0 ||
                        (v.written == kYeo && sOrNg && i >= 4 && isFinal(t[i - 2]) && t[i - 2] != kJamoByteNoFinal);
    return out.text.replace(i, 2, with, 5);
}

// Whether a vowel restored at medial byte i lies in a syllable that an ending contracts further:
// 야, 냐, 져, 며, 와, 놔, or the 려 of 구려.
bool chainsFurther(const uint8_t* t, int i) {
    static constexpr JamoPattern kSyllables[] = {jamoOf(U"야"), jamoOf(U"냐"), jamoOf(U"져"),
                                                 jamoOf(U"며"), jamoOf(U"와"), jamoOf(U"놔")};
    static constexpr JamoPattern kGu = jamoOf(U"구"), kRyeo = jamoOf(U"려");
    if (i < 1)
        return false;
    const auto syllableIs = [&](const JamoPattern& p) { return t[i - 1] == p.bytes[0] && t[i] == p.bytes[1]; };
    for (const JamoPattern& p : kSyllables)
        if (syllableIs(p))
            return true;
    return syllableIs(kRyeo) && i >= 4 && hasBytesAt(t, i - 4, kGu);
}

void recordRestoration(SpellAnalysis& a, const Restored& r, const uint8_t* original) {
    a.restorationStart = r.place;
    a.restorationLength = r.text.delta;
    a.restorationPlace = r.place - r.place % 3;
    a.restorationSyllable = r.place % 3;
    std::memcpy(a.restoredBytes.data(), original + a.restorationPlace, std::min<std::size_t>(6, 15));
}

// 몰라 and 골라 spell both a stem of 르 before 아 (모르아) and a stem with the ending 라 or ㄹ라
// (몰 with 라, 고 with ㄹ라): a predicate read with an ending at the final ㄹ before 라 or 러, or
// just after it, is read again with the 르 put back, and that reading goes first when it covers as
// much.
void preferLeuStem(const Text& original, Result& rb, uint8_t* restoredB) {
    // The medial before the ㄹ: the ending begins with the ㄹ, or after the ㄹ a stem keeps (몰 with 라).
    const int i = rb.a.particleStart % 3 == 2 ? rb.a.particleStart - 1 : rb.a.particleStart - 2;
    Restored r;
    r.text = original;
    if (!rb.found || i < 1 || !restoreLeu(original, i, r))
        return;
    r.place = i;
    SpellCheckerState& checker = g_spellEngine.checker;
    checker.analysingRestored = true;
    checker.restoredEuAt = r.euAt;
    const Result x = analysePredicate(r.text.data());
    checker.analysingRestored = false;
    checker.restoredEuAt = -1;
    if (!x.found || x.a.covered <= r.text.changeAt)
        return;
    SpellAnalysis a = x.a;
    a.covered = r.text.original(a.covered);
    if (a.covered < rb.a.covered)
        return;
    recordRestoration(a, r, original.data());
    rb.a = a;
    if (restoredB)
        std::memcpy(restoredB, r.text.data(), static_cast<std::size_t>(r.text.length + 1));
}

} // namespace

uint8_t categoryFlags(uint8_t category) {
    return category < std::size(kCategoryFlags) ? kCategoryFlags[category] : 0;
}

bool hasBytesAt(const uint8_t* text, int i, const JamoPattern& p) {
    for (int k = 0; k < p.length; ++k)
        if (text[i + k] != p.bytes[static_cast<std::size_t>(k)])
            return false;
    return true;
}

bool isBlankAt(const uint8_t* text, int i) {
    return text[i] == ' ' && text[i + 1] == 0xFE;
}

bool isUnitEnd(const uint8_t* text, int i) {
    return text[i] == 0 || isBlankAt(text, i);
}

int jamoLength(const uint8_t* text) {
    int n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

StemLookUpMode& stemLookUpMode() {
    return g_spellEngine.checker.mode;
}

void setBothAnalyses(bool on) {
    g_spellEngine.checker.bothAnalyses = on;
}

bool bothAnalyses() {
    return g_spellEngine.checker.bothAnalyses;
}

int lookUpStemFrom(const uint8_t* jamo, DicEntryInfo& entry, int from, bool& firstMainLookUp) {
    const int total = jamoLength(jamo);
    const int limit = from < 0 ? total : std::min(from, total);
    if (limit <= 0 || limit > kMaxAnalysedBytes)
        return 0;
    std::array<TextCode, kMaxAnalysedBytes / 3 + 3> codes{};
    decodeJamoBytes(jamo, codes.data(), limit);
    int m = 0;
    while (codes[static_cast<std::size_t>(m)] != 0)
        ++m;
    const bool cutFinal = from >= 0 && isFinal(jamo[limit]) && limit % 3 == 2;
    for (int n = std::min(m, kMaxKeyCodes); n >= 1; --n) {
        const TextCode last = codes[static_cast<std::size_t>(n - 1)];
        if (last == ' ' || codes[0] == ' ' || !hangul::isHangulCode(codes[0]))
            continue;
        if (stemLookUpMode().numberLimit > 0 && n < m && codes[static_cast<std::size_t>(n)] == ' ')
            continue;
        std::array<TextCode, kMaxKeyCodes + 1> key{};
        std::copy_n(codes.begin(), n, key.begin());
        const auto hit = [&](int bytes) {
            int solid = 0;
            for (int k = 0; k < n; ++k)
                solid += key[static_cast<std::size_t>(k)] != ' ';
            entry.stemLength = static_cast<uint32_t>(solid);
            return bytes;
        };
        if (findStemCodes(key.data(), n, entry, firstMainLookUp))
            return hit(n * 3 - (cutFinal && n == m ? 1 : 0));
        if (hangul::isHangulCode(last) && hangul::finalOf(last) != hangul::kFinalFill) {
            key[static_cast<std::size_t>(n - 1)] =
                hangul::makeCode(hangul::initialOf(last), hangul::medialOf(last), hangul::kFinalFill);
            if (findStemCodes(key.data(), n, entry, firstMainLookUp))
                return hit(n * 3 - 1);
        }
    }
    return 0;
}

int lookUpStem(const uint8_t* jamo, DicEntryInfo& entry, int from) {
    bool first = true;
    return lookUpStemFrom(jamo, entry, from, first);
}

int analyseWord(const uint8_t* jamo, SpellAnalysis& a, SpellAnalysis& b, uint8_t* restoredA, uint8_t* restoredB) {
    a = SpellAnalysis{};
    b = SpellAnalysis{};
    const int length = jamoLength(jamo);
    if (length == 0 || length > kMaxAnalysedBytes)
        return 0;
    const bool goOn = option(kOptSpacing) || bothAnalyses();
    const Text original = textOf(jamo, length);
    Result ra = analyseSubstantive(original.data());
    Result rb;
    if (!ra.found || ra.a.remarks == 1 || goOn)
        rb = analysePredicate(original.data());
    preferLeuStem(original, rb, restoredB);
    const auto done = [&] { return (ra.found && rb.found) || ((ra.found || rb.found) && !goOn); };
    // A whole substantive ends the search unless both analyses are asked for: 와 is a noun, and read
    // as 오아 the predicate an auxiliary needs (김새와).
    const bool substantiveWhole = ra.found && ra.a.covered == length && !bothAnalyses();
    if (!done() && !substantiveWhole && !(rb.found && rb.a.covered == length)) {
        // The scan starts at the end of the first unit (of the second with the spacing check,
        // which reads a word over one blank: 학교 였다 is 학교 이었다) and moves towards the start.
        int unitEnd = 0;
        for (int unit = option(kOptSpacing) ? 2 : 1; unit > 0 && unitEnd < length; --unit) {
            if (isBlankAt(jamo, unitEnd))
                unitEnd += 3;
            while (unitEnd < length && !isBlankAt(jamo, unitEnd))
                unitEnd += 3;
        }
        bool restoredAny = false;
        // Each restoration is tried on the text as written; one made in a syllable that an ending
        // contracts further (야, 냐, 져, 며, 와, 놔, the 려 of 구려) may be followed by one more
        // before it when it does not analyse by itself.
        const auto scan = [&](const auto& self, const Text& base, int from, int depth) -> void {
            for (int i = from; i >= 0 && !restoredAny; --i) {
                const int rows = static_cast<int>(std::size(kRestorations) + std::size(kVowelRows)) + 1;
                for (int row = 0; row < rows && !restoredAny; ++row) {
                    Restored r;
                    if (!restoreAt(base, i, row, r))
                        continue;
                    r.place = i;
                    const bool enablesA =
                        r.rowKind == 2 || r.rowKind == 5 ||
                        (r.rowKind == 3 && r.euAt < 0 && kVowelRows[row - std::size(kRestorations)].written == kYeo &&
                         (fieldOf(jamo[i - 1]) == kInitS || fieldOf(jamo[i - 1]) == kInitNg));
                    g_spellEngine.checker.analysingRestored = true;
                    g_spellEngine.checker.restoredEuAt = r.euAt;
                    g_spellEngine.checker.restoredHieutAt = r.hieutAt;
                    g_spellEngine.checker.restoredUAt = r.uAt;
                    Result xa, xb = analysePredicate(r.text.data());
                    g_spellEngine.checker.analysingRestored = false;
                    g_spellEngine.checker.restoredEuAt = -1;
                    g_spellEngine.checker.restoredHieutAt = -1;
                    g_spellEngine.checker.restoredUAt = -1;
                    if ((enablesA || !ra.found) && !r.noSubstantive)
                        xa = analyseSubstantive(r.text.data());
                    const auto adopt = [&](Result& x, Result& into, uint8_t* out) {
                        if (!x.found || x.a.covered <= r.text.changeAt)
                            return;
                        SpellAnalysis s = x.a;
                        s.covered = r.text.original(s.covered);
                        if (into.found && into.a.covered >= s.covered)
                            return;
                        recordRestoration(s, r, jamo);
                        into.a = s;
                        into.found = true;
                        if (out)
                            std::memcpy(out, r.text.data(), static_cast<std::size_t>(r.text.length + 1));
                        restoredAny = true;
                    };
                    adopt(xa, ra, restoredA);
                    adopt(xb, rb, restoredB);
                    if (!restoredAny && depth < 2 && r.rowKind == 3 && r.euAt < 0 && r.hieutAt < 0 && r.uAt < 0 &&
                        chainsFurther(base.data(), i))
                        self(self, r.text, i - 2, depth + 1);
                }
            }
        };
        scan(scan, original, std::min(unitEnd, length) - 1, 0);
    }
    if (ra.found)
        a = ra.a;
    if (rb.found)
        b = rb.a;
    return ra.found || rb.found ? 1 : 0;
}

int analyseAfterWord(const uint8_t* jamo, uint8_t finalClass, SpellAnalysis& a) {
    a = SpellAnalysis{};
    if (jamoLength(jamo) > kMaxAnalysedBytes)
        return -1;
    const int end = analyseParticlePart(jamo, 0, finalClass, a, true);
    a.covered = std::max(end, 0);
    return end;
}

int analyseBest(const uint8_t* jamo, SpellAnalysis& best) {
    SpellAnalysis a, b;
    if (analyseWord(jamo, a, b, nullptr, nullptr) == 0) {
        best = SpellAnalysis{};
        return 0;
    }
    if (a.covered == 0) {
        best = b;
    } else if (b.covered == 0) {
        best = a;
    } else if (a.covered != b.covered) {
        best = a.covered > b.covered ? a : b;
    } else {
        const bool preferB = (b.remarks == 0 && a.remarks != 0 && a.covered > a.derivedEnd) ||
                             (b.remarks != 0 && b.covered <= b.derivedEnd);
        best = preferB ? b : a;
    }
    return best.covered;
}

} // namespace qel
