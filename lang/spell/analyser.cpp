// The Korean morphological analyser: a word unit in jamo bytes read as a dictionary stem followed
// by what may follow it. Analysis A takes the stem as a substantive (analyser_substantive.cpp);
// analysis B as a predicate (analyser_predicate.cpp); the parts after a stem are read in
// analyser_affixes.cpp. This file holds the stem look-up, the stem loop both analyses share and
// the driver, which expands contracted spellings one at a time, always on a copy, when neither
// analysis covers the unit.
#include "lang/spell/analyser.h"
#include "lang/spell/analyser_steps.h"
#include "lang/spell/word_checker.h"

#include "base/hangul_fields.h"

#include <algorithm>
#include <cstring>

namespace qel {

namespace analyser {

namespace {

// The flags of each category: 0x20 a verb, 0x10 an adjective (so 27, the adjectives that drop their
// 으, has 0x10 where the verbs of 26 have 0x20).
constexpr uint8_t kCategoryFlags[56] = {
    0x00, 0x70, 0x80, 0x82, 0x82, 0x84, 0x80, 0x84, 0x80, 0x80, 0x80, 0x80, 0x82, 0x70, // 0-13
    0x60, 0x50, 0x7C, 0x6C, 0x5C, 0x58, 0x58, 0x58, 0xDA, 0x60, 0x60, 0x68, 0x60, 0x50, // 14-27
    0x60, 0x60, 0x68, 0x58, 0x58, 0x50, 0x68, 0x58, 0x68, 0x58, 0x60, 0x50, 0x68, 0x58, // 28-41
    0x68, 0x58, 0x60, 0x50, 0x60, 0x50, 0x78, 0x78, 0x78, 0x40, 0x00, 0x00, 0x80, 0x00, // 42-55
};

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

int remarkOf(const DicEntryInfo& entry, uint8_t categoryByte) {
    if (!(categoryByte & kNonStandardCategory))
        return 0;
    const int level = spellEngine().options[kOptConfusable];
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

// --- Restorations of contracted spellings.

struct Restoration {
    JamoPattern written;
    JamoPattern read;
    int kind;
};

constexpr Restoration kRestorations[] = {
    {jamoOf(U"해"), jamoOf(U"하여"), 1},       {jamoOf(U"어쩌"), jamoOf(U"어찌하"), 1},
    {jamoOf(U"어째"), jamoOf(U"어찌하여"), 1}, {jamoOf(U"놔"), jamoOf(U"놓아"), 1},
    {jamoOf(U"예요"), jamoOf(U"이에요"), 2},   {jamoOf(U"내게"), jamoOf(U"나에게"), 5},
    {jamoOf(U"네게"), jamoOf(U"너에게"), 5},   {jamoOf(U"제게"), jamoOf(U"저에게"), 5},
};
// (스런 is no contraction of 스러운: 갑작스런 and 자랑스런 stand for 갑작스러운, 자랑스러운.)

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
    bool leu = false; // the 으 came back with the 르 of a 르 stem (흘러 read as 흐르어)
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
    out.leu = true;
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
    // The two syllables from the restoration's syllable on, as far as the word goes: the word ends
    // at its terminating zero, and a caller's buffer need hold no more than that.
    a.restoredBytes.fill(0);
    for (std::size_t k = 0; k < 6 && original[a.restorationPlace + static_cast<int>(k)] != 0; ++k)
        a.restoredBytes[k] = original[a.restorationPlace + static_cast<int>(k)];
}

// Analysis B of a restored text, the analyser told what was put back where.
Result analyseRestoredPredicate(const Restored& r) {
    SpellCheckerState& checker = spellEngine().checker;
    checker.analysingRestored = true;
    checker.restoredEuAt = r.euAt;
    checker.restoredLeu = r.leu;
    checker.restoredHieutAt = r.hieutAt;
    checker.restoredUAt = r.uAt;
    const Result x = analysePredicate(r.text.data());
    checker.analysingRestored = false;
    checker.restoredEuAt = -1;
    checker.restoredLeu = false;
    checker.restoredHieutAt = -1;
    checker.restoredUAt = -1;
    return x;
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
    const Result x = analyseRestoredPredicate(r);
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
            if (category > kCategoryShortStem || !(categoryFlags(category) & flag))
                continue;
            SpellAnalysis a;
            // The entry is known while its category is read (a short stem's mark, a noun that is
            // also an adverb).
            a.entry = entry;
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

} // namespace analyser

using namespace analyser;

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
    return spellEngine().checker.mode;
}

void setBothAnalyses(bool on) {
    spellEngine().checker.bothAnalyses = on;
}

bool bothAnalyses() {
    return spellEngine().checker.bothAnalyses;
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
                    Result xa, xb = analyseRestoredPredicate(r);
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

namespace {

// 께 honours a person: a word read both as a noun that names none with 께 (할, 줄, 볼) and as a
// predicate with 께 or ㄹ께 written for the ending ㄹ게 (할께, 줄께, 볼께) is that predicate.
bool isGeWrittenGgeAfterNoun(const uint8_t* jamo, const SpellAnalysis& a, const SpellAnalysis& b) {
    static constexpr JamoPattern kGge = jamoOf(U"께");
    return a.kind == 2 && a.particleLength >= 2 && jamo[a.particleStart] == kGge.bytes[0] &&
           jamo[a.particleStart + 1] == kGge.bytes[1] && !entryHasCategory(a.entry, kCategoryPerson) && b.kind == 3 &&
           (b.remarks & 4) != 0 && b.covered == a.covered;
}

} // namespace

int analyseBest(const uint8_t* jamo, SpellAnalysis& best, RestoredText* restored) {
    SpellAnalysis a, b;
    RestoredText restoredA{}, restoredB{};
    if (restored)
        restored->fill(0);
    if (analyseWord(jamo, a, b, restored ? restoredA.data() : nullptr, restored ? restoredB.data() : nullptr) == 0) {
        best = SpellAnalysis{};
        return 0;
    }
    bool takeB = false;
    if (a.covered == 0 || b.covered == 0)
        takeB = a.covered == 0;
    else if (a.covered != b.covered)
        takeB = b.covered > a.covered;
    else
        takeB = (b.remarks == 0 && a.remarks != 0 && a.covered > a.derivedEnd) ||
                (b.remarks != 0 && b.covered <= b.derivedEnd) || isGeWrittenGgeAfterNoun(jamo, a, b);
    best = takeB ? b : a;
    if (restored)
        *restored = takeB ? restoredB : restoredA;
    return best.covered;
}

} // namespace qel
