// The suggestions for a word marked non-standard (state 3): the standard form of its particle or
// ending from the standard-form tables, the replacement forms of its information block put into
// the word's inflection, then the rewrite rules and the typos.
#include "lang/spell/suggestion_steps.h"
#include "lang/spell/word_checker.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace qel::suggest {

namespace {

// --- State 3: standard forms of non-standard particles and endings.

// The word with the non-standard form of a table replaced by its standard form; empty when the
// row or its text is not found from the part's start.
JamoBytes withStandardForm(const JamoBytes& jamo, int kind, int number, int partStart) {
    int n = number;
    const StandardFormRow* row = standardFormRow(kind, findStandardForm(kind, nullptr, n));
    if (!row)
        return {};
    for (std::size_t at = static_cast<std::size_t>(std::max(partStart - 1, 0)); at < jamo.size(); ++at)
        if (matchesAt(jamo, at, row->written))
            return replacedAt(jamo, at, row->written, row->standard);
    return {};
}

// --- State 3: replacement forms of the information file, re-inflected.

// Joins a tail (jamo bytes, possibly starting with a final) to a substantive's text: a leading
// final goes into its last syllable.
JamoBytes joinJamo(JamoBytes head, const JamoBytes& tail) {
    std::size_t from = 0;
    if (!tail.empty() && (tail[0] & kJamoByteClassMask) == kJamoByteFinal && !head.empty()) {
        if (head.back() == kJamoByteNoFinal)
            head.back() = tail[0];
        from = 1;
    }
    head.insert(head.end(), tail.begin() + static_cast<std::ptrdiff_t>(from), tail.end());
    return head;
}

// The particle of the pairs at the start of a tail changed to fit the final before it.
JamoBytes fitParticle(const JamoBytes& stem, JamoBytes tail) {
    if (stem.empty() || tail.size() < 3)
        return tail;
    const bool open = stem.back() == kJamoByteNoFinal;
    struct Pair {
        JamoPattern afterFinal, afterOpen;
    };
    static constexpr Pair kPairs[] = {
        {affixOf(U"은"), affixOf(U"는")}, {affixOf(U"을"), affixOf(U"를")}, {affixOf(U"이"), affixOf(U"가")},
        {affixOf(U"과"), affixOf(U"와")}, {affixOf(U"은"), affixOf(U"ㄴ")}, {affixOf(U"을"), affixOf(U"ㄹ")},
    };
    for (const Pair& p : kPairs) {
        const JamoPattern& have = open ? p.afterFinal : p.afterOpen;
        const JamoPattern& want = open ? p.afterOpen : p.afterFinal;
        if (matchesAt(tail, 0, have) && (want.length == 3 || have.length == 1))
            return replacedAt(tail, 0, have, want);
    }
    return tail;
}

// The word's jamo bytes as the analysis read them: with a contraction it restored (치뤘다 read as
// 치루었다) the positions of the analysis count in the restored text.
JamoBytes writtenAsAnalysed(const JamoBytes& word, const SpellAnalysis& a) {
    if (a.restorationLength == 0 || word.size() > static_cast<std::size_t>(kMaxAnalysedBytes))
        return word;
    std::array<uint8_t, kMaxAnalysedBytes + 4> jamo{};
    std::copy(word.begin(), word.end(), jamo.begin());
    std::array<uint8_t, kMaxAnalysedBytes + 64> restoredA{}, restoredB{};
    SpellAnalysis substantive, predicate;
    const bool both = bothAnalyses();
    setBothAnalyses(true);
    analyseWord(jamo.data(), substantive, predicate, restoredA.data(), restoredB.data());
    setBothAnalyses(both);
    const auto& restored = a.kind == 3 ? restoredB : restoredA;
    const int length = jamoLength(restored.data());
    if (length == 0)
        return word;
    return JamoBytes(restored.begin(), restored.begin() + length);
}

struct Reinflected {
    Codes text;
    bool checked = false;
};

// A replacement stem of a category put into the checked word's place.
Reinflected reinflect(const Codes& replacement, uint8_t category, const JamoBytes& word, const SpellAnalysis& a) {
    Reinflected out;
    const JamoBytes stem = jamoOfCodes(replacement);
    const bool predicate = (categoryFlags(category) & kCatPredicate) != 0;
    if (a.kind != 3) {
        if (predicate) {
            Codes form = replacement;
            attachCitationEnding(form, category);
            out.text = form;
            out.checked = checkCodes(form, kCandidatePredicate | kCandidateSubstantive) != 0;
            return out;
        }
        Codes head = replacement;
        if (category == 22)
            head.insert(head.end(), {syllable(U'스'), syllable(U'레')});
        else if (category < 16 || category > 18)
            attachCitationEnding(head, category);
        const int from = (a.category == 3 || a.category == 4) ? a.derivedEnd : a.stemEnd;
        JamoBytes tail(word.begin() + std::min<std::ptrdiff_t>(from, static_cast<std::ptrdiff_t>(word.size())),
                       word.end());
        tail.erase(std::remove_if(tail.begin(), tail.end(), [](uint8_t b) { return b == ' '; }), tail.end());
        const JamoBytes headJamo = jamoOfCodes(head);
        out.text = codesOfJamo(joinJamo(headJamo, fitParticle(headJamo, tail)));
        out.checked = checkCodes(out.text, kCandidatePredicate | kCandidateSubstantive) != 0;
        return out;
    }
    const bool keepSuffix = category == a.category && category >= 16 && category <= 24;
    const JamoBytes written = writtenAsAnalysed(word, a);
    const int at = std::clamp<int>(keepSuffix ? a.stemEnd : a.derivedEnd, 0, static_cast<int>(written.size()));
    const std::span<const uint8_t> tail(written.begin() + at, written.end());
    const bool afterOpen = at > 0 && written[static_cast<std::size_t>(at - 1)] == kJamoByteNoFinal;
    for (const JamoBytes& form : inflectStem(stem, category, !keepSuffix, tail, afterOpen)) {
        const Codes candidate = codesOfJamo(form);
        if (out.text.empty())
            out.text = candidate;
        if (checkCodes(candidate, kCandidatePredicate | kCandidateSubstantive) != 0) {
            out.text = candidate;
            out.checked = true;
            return out;
        }
    }
    return out;
}

// Other categories a replacement item is tried under when its own fails.
uint8_t alternativeCategory(uint8_t category) {
    struct Alternative {
        uint8_t from, to;
    };
    static constexpr Alternative kAlternatives[] = {{26, 27}, {32, 33}, {36, 38}, {37, 39}, {44, 46}, {45, 47}};
    for (const Alternative& alt : kAlternatives)
        if (alt.from == category)
            return alt.to;
    return 0;
}

// The stem with its last vowel changed to its bright or dark partner (ㅏ and ㅓ, ㅗ and ㅜ, ...).
Codes withPartnerVowel(Codes stem) {
    struct Partners {
        char32_t bright, dark;
    };
    static constexpr Partners kPartners[] = {{U'ㅏ', U'ㅓ'}, {U'ㅗ', U'ㅜ'}, {U'ㅐ', U'ㅔ'}, {U'ㅑ', U'ㅕ'},
                                             {U'ㅛ', U'ㅠ'}, {U'ㅘ', U'ㅝ'}, {U'ㅙ', U'ㅞ'}, {U'ㅚ', U'ㅟ'}};
    if (stem.empty() || !hangul::isHangulCode(stem.back()))
        return stem;
    TextCode& last = stem.back();
    const unsigned vowel = hangul::medialOf(last);
    for (const Partners& p : kPartners) {
        const unsigned other = vowel == medialField(p.bright) ? medialField(p.dark)
                               : vowel == medialField(p.dark) ? medialField(p.bright)
                                                              : 0;
        if (other != 0) {
            last = hangul::makeCode(hangul::initialOf(last), other, hangul::finalOf(last));
            break;
        }
    }
    return stem;
}

// The replacement forms of a remarked stem; false when the entry has none.
bool suggestReplacementForms(const JamoBytes& word, const SpellAnalysis& a) {
    const DicEntryInfo& entry = a.entry;
    if (entry.source != kFromMainDic || entry.categoryCount == 0)
        return false;
    std::array<uint8_t, kInfoBlockBytes> block{};
    InfoBlock info;
    const bool v11 = isSpellDicV11();
    if (readInfoBlock(entry, a.categoryIndex, block) != 0 || !decodeInfoBlock(block, v11, info) ||
        info.replacements.empty())
        return false;
    const bool particle = (a.remarks & 2) != 0, ending = (a.remarks & 4) != 0;
    const int base = entry.confusableLevel > 0 ? kMessageConfusableInfo : kMessageFromInfo;
    const int kind = base == kMessageFromInfo ? (particle ? 9 : ending ? 10 : 1) : (particle ? 16 : ending ? 17 : 15);
    // The analysed word may start inside its unit (after a predicate its auxiliary follows): the
    // part before it is kept in front.
    const auto offset = std::min<std::size_t>(a.unitOffset, word.size());
    const Codes prefix = codesOfJamo(JamoBytes(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(offset)));
    const JamoBytes own(word.begin() + static_cast<std::ptrdiff_t>(offset), word.end());
    for (const InfoItem& item : info.replacements) {
        const int extra = v11 ? item.tag - 110 : 0;
        uint8_t category = categoryNumber(item.category != 0 ? item.category : a.category);
        Codes stem = item.text;
        Reinflected r = reinflect(stem, category, own, a);
        for (uint8_t alt = alternativeCategory(category); !r.checked && alt != 0; alt = alternativeCategory(alt)) {
            const Codes altStem = alt == 46 || alt == 47 ? withPartnerVowel(item.text) : item.text;
            const Reinflected other = reinflect(altStem, alt, own, a);
            if (other.checked) {
                r = other;
                stem = altStem;
                category = alt;
            }
        }
        r.text.insert(r.text.begin(), prefix.begin(), prefix.end());
        if (!offer(r.checked ? kMarkOrdinary : kMarkUnverified, r.text, kind, extra))
            return true;
        // Then the replacement's dictionary form (the same text for a bare noun is not listed twice).
        attachCitationEnding(stem, category);
        const bool known = checkCodes(stem, kCandidatePredicate | kCandidateSubstantive) != 0;
        if (!offer(known ? kMarkOrdinary : kMarkUnverified, stem, kind, extra))
            return true;
    }
    return true;
}

// A non-standard ending after a stem that conjugates irregularly (고마웁니다): the standard ending
// put on the stem again as its class asks (고맙습니다); true when the checker took one.
bool suggestInflectedStandardEnding(const JamoBytes& word, const SpellAnalysis& a) {
    int number = a.nonStandardNumbers & 0xFF;
    const StandardFormRow* row =
        standardFormRow(kStandardFormEnding, findStandardForm(kStandardFormEnding, nullptr, number));
    if (!row)
        return false;
    const JamoBytes written = writtenAsAnalysed(word, a);
    const auto stemEnd = static_cast<std::size_t>(std::clamp<int>(a.stemEnd, 0, static_cast<int>(written.size())));
    const auto derivedEnd =
        std::clamp<std::size_t>(static_cast<std::size_t>(std::max(a.derivedEnd, 0)), stemEnd, written.size());
    // What stands between the stem and the non-standard part (a pre-final ending) and after it is
    // kept; where the written form is not found as such, the standard form is the whole ending.
    JamoBytes tail(row->standard.bytes.begin(), row->standard.bytes.begin() + row->standard.length);
    for (std::size_t at = derivedEnd; at < written.size(); ++at) {
        if (!matchesAt(written, at, row->written))
            continue;
        tail = replacedAt(JamoBytes(written.begin() + static_cast<std::ptrdiff_t>(derivedEnd), written.end()),
                          at - derivedEnd, row->written, row->standard);
        break;
    }
    const JamoBytes stem(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(stemEnd));
    for (const JamoBytes& form : inflectStem(stem, a.category, true, tail, false)) {
        const Codes candidate = codesOfJamo(form);
        if (checkCodes(candidate, kCandidatePredicate | kCandidateSubstantive) != 0) {
            offer(kMarkOrdinary, candidate, kMessageStandardEnding);
            return true;
        }
    }
    return false;
}

} // namespace

void suggestMarked(const Codes& word, const SpellResult& result, bool (*poll)()) {
    const SpellAnalysis& a = result.analysis;
    const JamoBytes jamo = jamoOfCodes(word);
    if (a.remarks > 0 && (a.remarks & 1) == 0) {
        // On a stem that conjugates irregularly the standard ending may change the stem's letters
        // (들읍니다 is 듣습니다, not 들습니다): the ending is put on the stem again first.
        const bool inflectFirst = a.remarks == 4 && a.kind == 3 && conjugatesIrregularly(a.category);
        if (inflectFirst && suggestInflectedStandardEnding(jamo, a))
            return;
        JamoBytes fixed = jamo;
        bool particle = false;
        if (a.remarks & 2) {
            fixed = withStandardForm(fixed, kStandardFormParticle, a.nonStandardNumbers >> 8, a.particleStart);
            particle = !fixed.empty();
        }
        if ((a.remarks & 4) && !fixed.empty())
            fixed = withStandardForm(fixed, kStandardFormEnding, a.nonStandardNumbers & 0xFF, a.particleStart);
        if (!fixed.empty()) {
            const Codes candidate = codesOfJamo(fixed);
            if (checkCodes(candidate, kCandidatePredicate | kCandidateSubstantive) != 0) {
                offer(kMarkOrdinary, candidate, particle ? kMessageStandardParticle : kMessageStandardEnding);
                return;
            }
        }
        if (!inflectFirst && a.remarks == 4 && a.kind == 3 && suggestInflectedStandardEnding(jamo, a))
            return;
        generateTypos(word.data(), static_cast<int>(word.size()), kTyposOfReportedWord, poll);
        return;
    }
    if (suggestReplacementForms(jamo, a))
        return;
    if (applyRewriteRules(word))
        generateTypos(word.data(), static_cast<int>(word.size()), kTyposOfReportedWord, poll);
}

} // namespace qel::suggest
