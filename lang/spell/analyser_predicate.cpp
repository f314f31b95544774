// Analysis B of the analyser: the stem read as a predicate, with its stem class (the irregular
// stems), the stem-forming suffixes, the 하-contractions, the ㅂ stems before 아/어, the honorific
// and the ending part.
#include "lang/spell/analyser_steps.h"

#include <algorithm>

namespace qel::analyser {

namespace {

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
        s.variant = spellEngine().checker.restoredEuAt == end ? 2 : 1;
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
        s.variant = spellEngine().checker.restoredUAt == end ? 2 : 1;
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
        // (A ㅆ after an open stem is no 있 of its own: 보있듯이 is no form of 보이다.)
        static constexpr JamoPattern kEop = jamoOf(U"없");
        const int at = end % 3 == 2 ? end - 2 : end - 3; // the stem's last syllable
        const bool whole = end % 3 == 0 || (finalNext && fieldOf(next) != kFinSs);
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
// category needs a suffix the text does not have. humble: the noun takes 드리다 (부탁드리다).
int stemSuffix(const uint8_t* t, int p, uint8_t category, bool humble, uint8_t& derived) {
    struct Row {
        uint8_t category;
        JamoPattern text;
        uint8_t result;
        bool humbleOnly = false;
    };
    static constexpr Row kRows[] = {
        {16, jamoOf(U"하"), 16},   {17, jamoOf(U"하"), 17},         {18, jamoOf(U"하"), 18},
        {16, jamoOf(U"되"), 14},   {17, jamoOf(U"되"), 14},         {16, jamoOf(U"시키"), 14},
        {17, jamoOf(U"시키"), 14}, {16, jamoOf(U"드리"), 14, true}, {23, jamoOf(U"거리"), 14},
        {23, jamoOf(U"대"), 14},   {22, jamoOf(U"스러"), 31},       {24, jamoOf(U"뜨리"), 14},
        {24, jamoOf(U"트리"), 14}, {19, jamoOf(U"다"), 31},         {20, jamoOf(U"없"), 20},
        {21, jamoOf(U"있"), 20},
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
        if (r.category != category || (r.humbleOnly && !humble))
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
// ㅗ (도와, 고와), 워 all the others (누워, 가까워, 반가워); false for the other one, and for 아 or
// 어 straight after the stem (가까아서, 도아서), which never stands for 워 or 와.
bool rewriteBieupEnding(Text& text, int& p) {
    uint8_t* b = text.bytes.data() + p;
    if (p % 3 != 0 || fieldOf(b[0]) != kInitNg)
        return true;
    const unsigned m = fieldOf(b[1]);
    if (m == kA || m == kEo)
        return false;
    if (m == kWo || m == kWa) {
        const bool takesWa = p == 3 && fieldOf(text.bytes[1]) == kO;
        if ((m == kWa) != takesWa)
            return false;
        const uint8_t with[5] = {
            kJamoByteInitial | kInitNg, static_cast<uint8_t>(kJamoByteMedial | (m == kWo ? kU : kO)), kJamoByteNoFinal,
            kJamoByteInitial | kInitNg, static_cast<uint8_t>(kJamoByteMedial | (m == kWo ? kEo : kA))};
        if (text.replace(p, 2, with, 5))
            p += 3;
    } else if (m == kU && b[2] == (kJamoByteFinal | kFinM)) {
        // 움 is the nominaliser ㅁ after the stem's 우 (새로움, 가까움을).
        p += 2;
    } else if (m == kU) {
        b[1] = kJamoByteMedial | kEu;
    }
    return true;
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
    const int afterSuffix =
        stemSuffix(text.data(), p, category, entryHasCategory(a.entry, kCategoryHumbleAct), derived);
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
    // A short stem takes no ending that begins with a vowel (갖고, 머무는; never 갖어, 갖으면,
    // 머물었다): its long stem's forms stand for them (가져, 가지면, 머물렀다).
    if (derived == category && entryHasCategory(a.entry, kCategoryShortStem) && p % 3 == 0 && fieldOf(t[p]) == kInitNg)
        return -1;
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
    const SpellCheckerState& restored = spellEngine().checker;
    const bool aeoNext =
        p % 3 == 0 && fieldOf(t[p]) == kInitNg && (fieldOf(t[p + 1]) == kA || fieldOf(t[p + 1]) == kEo);
    if (s.stemClass == 12 && !restored.analysingRestored && aeoNext && fieldOf(t[p + 1]) == kA)
        return -1;
    const bool dropsEu = s.stemClass == 5 || s.stemClass == 8;
    if (restored.restoredEuAt >= 0 ? !dropsEu || restored.restoredEuAt != p : dropsEu && aeoNext)
        return -1;
    // A 르 stem (class 8) drops its 으 only with its ㄹ doubled (흘러, 머물러, 빨랐다; never 흐러,
    // 머무러, 빠랐다); a stem that drops its 으 alone (class 5: 따라, 치러, 들러) never doubles it.
    if (restored.restoredEuAt >= 0 && restored.restoredLeu != (s.stemClass == 8))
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

} // namespace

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

Result analysePredicate(const uint8_t* t) {
    return analyseFromStem(t, kCatPredicate, 3, analysePredicateCategory);
}

} // namespace qel::analyser
