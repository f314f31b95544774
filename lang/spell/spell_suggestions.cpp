// The suggestions for a reported word: the generator is chosen by the word's state, and most
// candidates are verified by the analyser before they are offered. The suggestions for a word
// marked non-standard (state 3) are made in marked_suggestions.cpp.
#include "lang/quick_correct.h"
#include "lang/spell/spell_engine_state.h"
#include "lang/spell/suggestion_steps.h"
#include "lang/spell/suggestions.h"
#include "lang/spell/word_checker.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace qel {

namespace suggest {

namespace {

// --- Standard-form rewrite rules, tried on the word's jamo bytes.

enum class Where { Anywhere, Start, End };
struct RewriteRule {
    Where where;
    JamoPattern written;
    JamoPattern becomes;
};
constexpr RewriteRule kRewriteRules[] = {
    {Where::Anywhere, affixOf(U"ㅁ니"), affixOf(U"ㅂ니")},
    {Where::Anywhere, affixOf(U"율"), affixOf(U"률")},
    {Where::Anywhere, affixOf(U"률"), affixOf(U"율")},
    {Where::End, affixOf(U"코저"), affixOf(U"코자")},
    {Where::End, affixOf(U"코져"), affixOf(U"코자")},
    {Where::End, affixOf(U"컨대"), affixOf(U"건대")},
    {Where::Start, affixOf(U"고워"), affixOf(U"고와")},
    {Where::Start, affixOf(U"도워"), affixOf(U"도와")},
    {Where::Anywhere, affixOf(U"와"), affixOf(U"워")},
    {Where::Anywhere, affixOf(U"오아"), affixOf(U"와")},
    {Where::Anywhere, affixOf(U"ㅏ_아"), affixOf(U"ㅏ_")},
    {Where::Anywhere, affixOf(U"ㅓ_어"), affixOf(U"ㅓ_")},
    {Where::Anywhere, affixOf(U"ㅕ_어"), affixOf(U"ㅕ_")},
    {Where::Anywhere, affixOf(U"_려"), affixOf(U"ㄹ려")},
    {Where::End, affixOf(U"든가"), affixOf(U"든지")},
    {Where::Anywhere, affixOf(U"런지"), affixOf(U"는지")},
    {Where::Anywhere, affixOf(U"른지"), affixOf(U"는지")},
    {Where::End, affixOf(U"ㄹ런고"), affixOf(U"ㄹ런가")},
    {Where::End, affixOf(U"기로소니"), affixOf(U"기로서니")},
    {Where::End, affixOf(U"꺼리"), affixOf(U"거리")},
    {Where::End, affixOf(U"쟎"), affixOf(U"잖")},
    {Where::End, affixOf(U"길래"), affixOf(U"기에")},
    {Where::End, affixOf(U"지"), affixOf(U"치")},
    {Where::End, affixOf(U"치"), affixOf(U"지")},
};

} // namespace

bool matchesAt(const JamoBytes& text, std::size_t at, const JamoPattern& p) {
    const auto length = static_cast<std::size_t>(p.length);
    return at + length <= text.size() && std::equal(p.bytes.begin(), p.bytes.begin() + p.length, text.begin() + at);
}

JamoBytes replacedAt(const JamoBytes& text, std::size_t at, const JamoPattern& written, const JamoPattern& becomes) {
    JamoBytes out(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at));
    out.insert(out.end(), becomes.bytes.begin(), becomes.bytes.begin() + becomes.length);
    out.insert(out.end(), text.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(written.length)),
               text.end());
    return out;
}

// False when the list is full.
bool applyRewriteRules(const Codes& word) {
    const JamoBytes jamo = jamoOfCodes(word);
    for (const RewriteRule& rule : kRewriteRules) {
        for (std::size_t at = 0; at < jamo.size(); ++at) {
            if (!matchesAt(jamo, at, rule.written))
                continue;
            const bool atEnd = at + static_cast<std::size_t>(rule.written.length) == jamo.size();
            if ((rule.where == Where::Start && at != 0) || (rule.where == Where::End && !atEnd))
                continue;
            const Codes candidate = codesOfJamo(replacedAt(jamo, at, rule.written, rule.becomes));
            const int mark = checkCodes(candidate, kCandidatePredicate | kCandidateSubstantive);
            if (mark != 0 && !offer(static_cast<uint16_t>(mark), candidate, kMessageTypo))
                return false;
        }
    }
    return true;
}

} // namespace suggest

using namespace suggest;

namespace {

// --- State 1.

// The particle after a non-Hangul word changed to the other form of its pair.
void suggestParticlePair(const Codes& word, uint8_t detail) {
    struct Pair {
        char32_t afterFinal, afterOpen;
    };
    static constexpr Pair kPairs[] = {{U'은', U'는'}, {U'을', U'를'}, {U'이', U'가'}, {U'과', U'와'}};
    if (word.empty())
        return;
    const bool open = detail == 0xFF;
    Codes candidate = word;
    for (const Pair& p : kPairs) {
        if (word[0] == syllable(p.afterFinal) || word[0] == syllable(p.afterOpen)) {
            candidate[0] = syllable(open ? p.afterOpen : p.afterFinal);
            offer(kMarkOrdinary, candidate, kMessageParticlePair);
            return;
        }
    }
    // 으로 after a final other than ㄹ, 로 after no final or ㄹ.
    const bool euro = word.size() >= 2 && word[0] == syllable(U'으') && word[1] == syllable(U'로');
    if (euro && (open || detail == 1))
        candidate.erase(candidate.begin());
    else if (word[0] == syllable(U'로') && detail == 2)
        candidate.insert(candidate.begin(), syllable(U'으'));
    else
        return;
    offer(kMarkOrdinary, candidate, kMessageParticlePair);
}

void suggestEnglish(const Codes& word, bool (*poll)()) {
    if (!option(kOptCheckEnglish))
        return;
    std::array<char, kMaxEngWord + 2> ascii{};
    std::size_t n = 0;
    for (TextCode c : word) {
        if (!isLetter(c) && c != '\'')
            break;
        if (n + 1 >= ascii.size())
            return;
        ascii[n++] = static_cast<char>(c);
    }
    if (n == 0 || suggestEngWords(ascii.data(), poll, nullptr) == 0)
        return;
    for (const EngWord& w : engSuggestions()) {
        Codes text;
        for (std::size_t i = 0; i < w.size() && w[i] != 0; ++i)
            text.push_back(static_cast<TextCode>(static_cast<unsigned char>(w[i])));
        if (!text.empty() && !offer(kMarkOrdinary, text, kMessageTypo))
            return;
    }
}

// The word split into the compound's nouns, joined by blanks; true when one was offered.
bool suggestCompoundSplit(const Codes& word) {
    if (option(kOptCompoundNouns))
        return false;
    OptionGuard compound(kOptCompoundNouns, 1);
    std::vector<int> ends;
    bool remark = false;
    if (!splitCompoundNoun(word.data(), static_cast<int>(word.size()), ends, remark) || remark || ends.size() < 2)
        return false;
    Codes spaced;
    int from = 0;
    for (int end : ends) {
        if (!spaced.empty())
            spaced.push_back(' ');
        spaced.insert(spaced.end(), word.begin() + from, word.begin() + end);
        from = end;
    }
    offer(kMarkOrdinary, spaced, kMessageCompound);
    return true;
}

void suggestHanja(const Codes& word, bool (*poll)()) {
    if (!option(kOptCheckHanja))
        return;
    Codes terminated = word;
    terminated.push_back(0);
    if (!option(kOptCompoundNouns)) {
        std::vector<int> splits(word.size() + 1);
        OptionGuard compound(kOptCompoundNouns, 1);
        if (checkHanjaWord(terminated.data(), static_cast<int>(word.size()), splits.data()) ==
            static_cast<int>(word.size())) {
            Codes spaced;
            int from = 0;
            for (std::size_t k = 0; k < splits.size() && splits[k] != 0; ++k) {
                if (!spaced.empty())
                    spaced.push_back(' ');
                spaced.insert(spaced.end(), word.begin() + from, word.begin() + splits[k]);
                from = splits[k];
            }
            if (std::count(spaced.begin(), spaced.end(), ' ') > 0)
                offer(kMarkOrdinary, spaced, kMessageCompound);
        }
    }
    HanjaSuggestions found;
    suggestHanjaWords(terminated.data(), poll, found);
    for (int i = 0; i < found.count; ++i) {
        const auto& entry = found.entries[static_cast<std::size_t>(i)];
        Codes text(entry.begin(), std::find(entry.begin(), entry.end(), 0));
        if (!offer(kMarkOrdinary, text, kMessageHanja))
            return;
    }
}

// --- State 2: the blanks the entry's spacing marks ask for.

Codes rebuildSpacing(const Codes& word, const DicEntryInfo& entry) {
    Codes out;
    int solid = 0;
    bool typedBlank = false;
    for (TextCode c : word) {
        if (c == ' ') {
            typedBlank = true;
            continue;
        }
        if (solid > 0) {
            bool blank = false;
            for (int m = 0; m < entry.markCount; ++m) {
                const uint8_t mark = entry.marks[static_cast<std::size_t>(m)];
                if ((mark & kMarkPlaceMask) != solid)
                    continue;
                const uint8_t kind = mark & static_cast<uint8_t>(~kMarkPlaceMask);
                blank = kind == kMarkBlankRequired || (kind == kMarkBlankOptional && typedBlank);
            }
            if (blank)
                out.push_back(' ');
        }
        out.push_back(c);
        typedBlank = false;
        ++solid;
    }
    return out;
}

// --- State 4: the last 이 turned into 히 or the other way round.

bool swapIHi(Codes& word) {
    for (std::size_t i = word.size(); i-- > 0;) {
        if (word[i] != syllable(U'이') && word[i] != syllable(U'히'))
            continue;
        word[i] = word[i] == syllable(U'이') ? syllable(U'히') : syllable(U'이');
        if (i > 0 && word[i - 1] == ' ')
            word.erase(word.begin() + static_cast<std::ptrdiff_t>(i - 1));
        return true;
    }
    return false;
}

// --- State 6: the repeated part removed once.

Codes withoutRepeat(const Codes& word, const SpellResult& result) {
    const auto blank = std::find(word.begin(), word.end(), TextCode{' '});
    if (blank != word.end())
        return Codes(word.begin(), blank);
    int start = result.repeatStart, length = result.repeatLength;
    if (length == 0)
        start = result.detail >> 4, length = result.detail & 0x0F;
    const auto from = static_cast<std::size_t>(start / 3), count = static_cast<std::size_t>(length / 3);
    if (count == 0 || from + count > word.size())
        return {};
    Codes out = word;
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(from), out.begin() + static_cast<std::ptrdiff_t>(from + count));
    return out;
}

// --- State 7: a blank after each sentence mark that has more text after it.

bool isMarkCode(TextCode c) {
    return c != ' ' && !hangul::isHangulCode(c) && !isLetter(c) && !isHanjaCode(c) && !(c >= '0' && c <= '9');
}

bool passesAlone(Codes part) {
    while (!part.empty() && isMarkCode(part.back()))
        part.pop_back();
    if (part.empty())
        return true;
    part.push_back(0);
    SpellResult r;
    return checkSpellWord(part.data(), r) == 0;
}

void suggestSentenceSplit(const Codes& word) {
    Codes spaced, part;
    bool allPass = true, split = false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        spaced.push_back(word[i]);
        part.push_back(word[i]);
        if (isMarkCode(word[i]) && i + 1 < word.size() && !isMarkCode(word[i + 1])) {
            allPass = allPass && passesAlone(part);
            part.clear();
            spaced.push_back(' ');
            split = true;
        }
    }
    if (split && allPass && passesAlone(part))
        offer(kMarkOrdinary, spaced, kMessageSentenceMark);
}

// 않 (the stem of 않다, which follows an ending in -지) written solid before a predicate for the
// negative adverb 안: the adverb apart from the predicate, offered when the checker takes the
// predicate alone; true when it was offered.
bool suggestNegativeAdverb(const Codes& word) {
    if (word.size() < 2 || word[0] != syllable(U'않'))
        return false;
    const Codes predicate(word.begin() + 1, word.end());
    if (checkCodes(predicate, kCandidatePredicate) == 0 || !passesAlone(predicate))
        return false;
    Codes spaced{syllable(U'안'), ' '};
    spaced.insert(spaced.end(), predicate.begin(), predicate.end());
    offer(kMarkOrdinary, spaced, kMessageTypo);
    return true;
}

// A predicate and its auxiliary written solid while option 1 wants them apart: the pair spaced at
// the auxiliary's start when the checker takes both parts as the user's options stand; empty when
// the word is no such pair.
Codes auxiliarySplitOf(const Codes& word) {
    if (option(kOptAuxiliaryPredicates))
        return {};
    int start = 0, remarks = 0;
    {
        OptionGuard auxiliary(kOptAuxiliaryPredicates, 1);
        OptionGuard compound(kOptCompoundNouns, 0);
        start = splitAuxiliaryPredicate(word.data(), static_cast<int>(word.size()), remarks);
    }
    if (start <= 0 || remarks != 0)
        return {};
    const Codes predicate(word.begin(), word.begin() + start), auxiliary(word.begin() + start, word.end());
    if (!passesAlone(predicate) || !passesAlone(auxiliary))
        return {};
    Codes spaced = predicate;
    spaced.push_back(' ');
    spaced.insert(spaced.end(), auxiliary.begin(), auxiliary.end());
    return spaced;
}

bool suggestAuxiliarySplit(const Codes& word) {
    const Codes spaced = auxiliarySplitOf(word);
    if (spaced.empty())
        return false;
    offer(kMarkOrdinary, spaced, kMessageAuxiliary);
    return true;
}

// --- A word that is two words written solid.

struct Analyses {
    SpellAnalysis substantive, predicate;
    int length = 0; // jamo bytes
    bool substantiveWhole() const { return substantive.covered == length && substantive.remarks == 0; }
    bool predicateWhole() const { return predicate.covered == length && predicate.remarks == 0; }
};

Analyses analysesOf(const Codes& part) {
    Analyses out;
    JamoBytes jamo = jamoOfCodes(part);
    out.length = static_cast<int>(jamo.size());
    if (out.length == 0 || out.length > kMaxAnalysedBytes)
        return out;
    jamo.push_back(0);
    const bool both = bothAnalyses();
    setBothAnalyses(true);
    analyseWord(jamo.data(), out.substantive, out.predicate, nullptr, nullptr);
    setBothAnalyses(both);
    return out;
}

// The blank a writer left out between a modifier and the noun it modifies: a predicate in its
// modifier form (할 수, 먹을 것, 있는 때) before a noun, or a determiner before a counter (세 가지,
// 몇 개, 두 번). Each part must pass the checker alone; the first such split is offered.
bool suggestMissingBlank(const Codes& word) {
    constexpr uint8_t kCategoryUninflected = 2, kCategoryCounter = 9;
    for (std::size_t at = 1; at < word.size(); ++at) {
        const Codes first(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(at));
        const Codes second(word.begin() + static_cast<std::ptrdiff_t>(at), word.end());
        const unsigned lastFinal = hangul::finalOf(first.back());
        const Analyses a = analysesOf(first), b = analysesOf(second);
        const bool modifier = a.predicateWhole() && (lastFinal == finalField(U'ㄴ') || lastFinal == finalField(U'ㄹ'));
        const bool determiner = a.substantiveWhole() && a.substantive.stemEnd == a.length &&
                                entryHasCategory(a.substantive.entry, kCategoryUninflected, true);
        if (!b.substantiveWhole() ||
            !(modifier || (determiner && entryHasCategory(b.substantive.entry, kCategoryCounter, true))))
            continue;
        if (!passesAlone(first) || !passesAlone(second))
            continue;
        Codes spaced = first;
        spaced.push_back(' ');
        spaced.insert(spaced.end(), second.begin(), second.end());
        offer(kMarkOrdinary, spaced, kMessageSpacing);
        return true;
    }
    return false;
}

// --- The quick-correction list and the slips of the keyboard.

// The word as quick correction writes it when it is typed: the pairs the user fixes while typing
// give the same answer in a text that was pasted or opened. Its message says what the check found.
void suggestQuickCorrection(const Codes& word, const SpellResult& result) {
    if (word.empty() || !std::all_of(word.begin(), word.end(), hangul::isHangulCode))
        return;
    std::vector<TextCode> corrected;
    if (!quickCorrectionOfWord(word.data(), static_cast<int>(word.size()), corrected))
        return;
    const SpellAnalysis& a = result.analysis;
    int kind = kMessageTypo;
    if (result.state == kStateAdverbIHi)
        kind = kMessageIHi;
    else if (result.state == kStateMarked && (a.remarks & 1) != 0)
        kind = a.entry.confusableLevel > 0 ? kMessageConfusableInfo : kMessageFromInfo;
    else if (result.state == kStateMarked && a.remarks > 0)
        kind = (a.remarks & 2) != 0 ? kMessageStandardParticle : kMessageStandardEnding;
    // A misspelt word's correction is marked as the typo generator marks its words.
    const int typo = kind == kMessageTypo ? checkCodes(corrected, kCandidatePredicate | kCandidateSubstantive) : 0;
    offer(static_cast<uint16_t>(typo != 0 ? typo : int{kMarkOrdinary}), corrected, kind);
}

// A word the spelling by the sound or a keyboard slip made of the reported one: offered when the
// checker takes it, or spaced when the checker wants its auxiliary apart. True when the generation
// stops (a full list or the poll).
bool tryRespelling(const TextCode* candidate, bool (*poll)()) {
    if (poll && poll())
        return true;
    if (isSuggested(candidate))
        return false;
    Codes text;
    for (const TextCode* c = candidate; *c != 0; ++c)
        text.push_back(*c);
    if (passesAlone(text)) {
        const int mark = checkCandidateCodes(candidate, kCandidatePredicate | kCandidateSubstantive);
        return !offer(static_cast<uint16_t>(mark != 0 ? mark : int{kMarkOrdinary}), text, kMessageTypo);
    }
    const Codes spaced = auxiliarySplitOf(text);
    return !spaced.empty() && !offer(kMarkOrdinary, spaced, kMessageAuxiliary);
}

// A predicate whose irregular stem was conjugated as a regular one (싣었다, 도웠다, 푸었다, 기울는,
// 부르었다): the written ending put on the stem again the way its class conjugates (실었다, 도왔다,
// 펐다, 기우는, 불렀다). The first form the checker takes is offered; false when none is.
bool suggestIrregularConjugation(const Codes& word) {
    // The irregular categories, each with the final its stem keeps before a consonant (0 none).
    struct Irregular {
        uint8_t category;
        char32_t final;
    };
    static constexpr Irregular kIrregular[] = {
        {25, U'ㄷ'}, {26, 0}, {27, 0},     {30, U'ㅂ'}, {31, U'ㅂ'}, {32, U'ㅎ'}, {34, 0}, {35, 0},
        {36, 0},     {37, 0}, {40, U'ㅅ'}, {41, U'ㅅ'}, {42, U'ㄹ'}, {43, U'ㄹ'}, {44, 0}, {45, 0},
    };
    JamoBytes jamo = jamoOfCodes(word);
    // A short stem before a vowel: its long stem's form (갖으므로, 가지므로).
    for (const JamoBytes& form : inflectLongStem(jamo)) {
        const Codes candidate = codesOfJamo(form);
        if (const int mark = checkCodes(candidate, kCandidatePredicate); mark != 0) {
            offer(static_cast<uint16_t>(mark), candidate, kMessageTypo);
            return true;
        }
    }
    // A 르 stem that dropped its 으 before 아/어 without doubling its ㄹ (흐러, 머무렀다, 빠랐다):
    // the ㄹ put back on the syllable before (흘러, 머물렀다, 빨랐다).
    const unsigned initialR = hangul::initialOf(johabOfCodePoint(U'라'));
    const unsigned finalR = hangul::finalOf(johabOfCodePoint(U'알'));
    for (std::size_t i = 1; i < word.size(); ++i) {
        const unsigned medial = hangul::medialOf(word[i]);
        if (hangul::initialOf(word[i]) != initialR || hangul::finalOf(word[i - 1]) != hangul::kFinalFill ||
            (medial != medialField(U'ㅏ') && medial != medialField(U'ㅓ')))
            continue;
        Codes candidate = word;
        candidate[i - 1] = hangul::makeCode(hangul::initialOf(word[i - 1]), hangul::medialOf(word[i - 1]), finalR);
        if (const int mark = checkCodes(candidate, kCandidatePredicate); mark != 0) {
            offer(static_cast<uint16_t>(mark), candidate, kMessageTypo);
            return true;
        }
    }
    const int length = static_cast<int>(jamo.size());
    jamo.push_back(0);
    int from = -1;
    bool first = true;
    while (true) {
        DicEntryInfo entry;
        const int stemEnd = lookUpStemFrom(jamo.data(), entry, from, first);
        if (stemEnd < 2 || stemEnd >= length)
            return false;
        for (int i = 0; i < entry.categoryCount; ++i) {
            const uint8_t category = categoryNumber(entry.categories[static_cast<std::size_t>(i)]);
            const auto irregular = std::find_if(std::begin(kIrregular), std::end(kIrregular),
                                                [&](const Irregular& r) { return r.category == category; });
            if (irregular == std::end(kIrregular))
                continue;
            // The stem as the dictionary holds it, and the ending after the final it kept.
            auto at = static_cast<std::size_t>(stemEnd);
            if (stemEnd % 3 == 2) {
                if (irregular->final == 0 ||
                    jamo[at] != static_cast<uint8_t>(kJamoByteFinal | finalField(irregular->final)))
                    continue;
                ++at;
            }
            const JamoBytes stem(jamo.begin(), jamo.begin() + stemEnd);
            JamoBytes tail(jamo.begin() + static_cast<std::ptrdiff_t>(at), jamo.end() - 1);
            const bool afterOpen = stemEnd % 3 == 0 && jamo[static_cast<std::size_t>(stemEnd - 1)] == kJamoByteNoFinal;
            // 워 and 와 after a ㅂ stem are its 우 or 오 with 어 or 아.
            if (irregular->final == U'ㅂ' && tail.size() >= 2 && tail[0] == (kJamoByteInitial | initialField(U'ㅇ'))) {
                if (tail[1] == (kJamoByteMedial | medialField(U'ㅝ')))
                    tail[1] = kJamoByteMedial | medialField(U'ㅓ');
                else if (tail[1] == (kJamoByteMedial | medialField(U'ㅘ')))
                    tail[1] = kJamoByteMedial | medialField(U'ㅏ');
            }
            for (const JamoBytes& form : inflectStem(stem, category, true, tail, afterOpen)) {
                const Codes candidate = codesOfJamo(form);
                const int mark = candidate == word ? 0 : checkCodes(candidate, kCandidatePredicate);
                if (mark != 0) {
                    offer(static_cast<uint16_t>(mark), candidate, kMessageTypo);
                    return true;
                }
            }
        }
        from = stemEnd % 3 == 0 && jamo[static_cast<std::size_t>(stemEnd - 1)] != kJamoByteNoFinal
                   ? stemEnd - 1
                   : stemEnd - (stemEnd % 3 == 0 ? 3 : stemEnd % 3);
        if (from < 2)
            return false;
    }
}

void suggestMisspelt(const Codes& word, const SpellResult& result, bool (*poll)()) {
    if (result.detail != 0) {
        suggestParticlePair(word, result.detail);
        return;
    }
    if (isLetter(word[0])) {
        suggestEnglish(word, poll);
        return;
    }
    if (hangul::isHangulCode(word[0])) {
        if (suggestNegativeAdverb(word) || suggestCompoundSplit(word) || suggestAuxiliarySplit(word))
            return;
        // The likeliest first: a spelling by the sound, an irregular stem conjugated as a regular
        // one, a blank left out, a slip of the keys; then the rewrite rules and the similar letters,
        // which make many more words.
        const auto respelt = [poll](const TextCode* candidate) { return tryRespelling(candidate, poll); };
        const int n = static_cast<int>(word.size());
        if (forEachSoundSpelling(word.data(), n, respelt))
            return;
        suggestIrregularConjugation(word);
        suggestMissingBlank(word);
        if (forEachKeySlip(word.data(), n, respelt) || !applyRewriteRules(word))
            return;
        generateTypos(word.data(), n, kTyposOfReportedWord, poll);
        // A key left out makes many words of a few letters: tried when nothing closer was found.
        if (int count = 0; endSuggestions(count).empty())
            forEachDroppedKey(word.data(), n, respelt);
        return;
    }
    if (isHanjaCode(word[0]))
        suggestHanja(word, poll);
}

// Whether the checker, with the user's options, takes an item's text: each part between blanks of
// a Hangul text. Other texts were found by generators of their own, a particle's other form stands
// for the particle alone, and the blanks of a spacing item are the dictionary's own word on them
// (or were checked part by part).
bool acceptedByChecker(const TextCode* text, int kind) {
    if (kind == kMessageParticlePair || kind == kMessageSpacing)
        return true;
    Codes part;
    for (const TextCode* c = text;; ++c) {
        if (*c == ' ' || *c == 0) {
            if (!part.empty()) {
                part.push_back(0);
                SpellResult r;
                if (checkSpellWord(part.data(), r) != 0)
                    return false;
                part.clear();
            }
            if (*c == 0)
                return true;
            continue;
        }
        if (!hangul::isHangulCode(*c))
            return true;
        part.push_back(*c);
    }
}

} // namespace

int checkCandidate(const uint8_t* jamo, int which) {
    const int length = jamoLength(jamo);
    if (length == 0 || length > kMaxAnalysedBytes)
        return 0;
    SpellAnalysis substantive, predicate;
    const bool both = bothAnalyses();
    setBothAnalyses(true);
    const int found = analyseWord(jamo, substantive, predicate, nullptr, nullptr);
    setBothAnalyses(both);
    if (found == 0)
        return 0;
    const bool n = (which & kCandidateSubstantive) && substantive.covered == length && substantive.remarks == 0;
    const bool v = (which & kCandidatePredicate) && predicate.covered == length && predicate.remarks == 0;
    return n && v ? kMarkTypoBoth : n ? kMarkTypoSubstantive : v ? kMarkTypoPredicate : 0;
}

int checkCandidateCodes(const TextCode* codes, int which) {
    int n = 0;
    while (codes[n] != 0)
        ++n;
    if (n == 0 || n * 3 > kMaxAnalysedBytes)
        return 0;
    std::array<uint8_t, kMaxAnalysedBytes + 4> jamo{};
    encodeJamoBytes(codes, jamo.data(), n);
    return checkCandidate(jamo.data(), which);
}

std::span<const TextCode* const> makeSpellSuggestions(const TextCode* text, const SpellResult& result, int& count,
                                                      int maxItems, TextCode* buffer, std::size_t capacity,
                                                      SuggestionCallback onItem, bool (*poll)()) {
    beginSuggestions(buffer, capacity, maxItems, onItem);
    if (!text || result.state == kStateTooLong || result.length == 0)
        return endSuggestions(count);
    const Codes word(text + result.start, text + result.start + result.length);
    OptionGuard confusable(kOptConfusable, 0);
    // No word the checker itself would report is offered. The checks of the candidates leave the
    // check loop's place in its text (the context it resumes from) as it was.
    spellEngine().suggestions.accepts = acceptedByChecker;
    const SpellCheckerState place = spellEngine().checker;
    Codes terminated = word;
    terminated.push_back(0);
    if ((result.state == kStateMisspelt && result.detail == 0) || result.state == kStateSpacing ||
        result.state == kStateAdverbIHi)
        suggestFromReplaceBuffer(terminated.data());
    if ((result.state == kStateMisspelt && result.detail == 0) || result.state == kStateMarked ||
        result.state == kStateAdverbIHi)
        suggestQuickCorrection(word, result);
    switch (result.state) {
    case kStateMisspelt:
        suggestMisspelt(word, result, poll);
        break;
    case kStateSpacing:
        offer(kMarkOrdinary, rebuildSpacing(word, result.analysis.entry), kMessageSpacing);
        break;
    case kStateAdverbIHi:
        if (Codes swapped = word; swapIHi(swapped))
            offer(kMarkOrdinary, swapped, kMessageIHi);
        break;
    case kStateMarked:
        suggestMarked(word, result, poll);
        break;
    case kStateRepeated:
        if (const Codes once = withoutRepeat(word, result); !once.empty())
            offer(kMarkOrdinary, once, kMessageRepeated);
        break;
    case kStateNoBlankAfterMark:
        suggestSentenceSplit(word);
        if (isLetter(word[0]))
            suggestEnglish(word, poll);
        break;
    default:
        break;
    }
    spellEngine().suggestions.accepts = nullptr;
    spellEngine().checker = place;
    return endSuggestions(count);
}

} // namespace qel
