// The suggestions for a reported word: the generator is chosen by the word's state, and most
// candidates are verified by the analyser before they are offered.
#include "lang/spell/suggestions.h"
#include "lang/spell/word_checker.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace qel {

namespace {

using Codes = std::vector<TextCode>;
using JamoBytes = std::vector<uint8_t>;

bool option(int slot) {
    return g_spellEngine.options[static_cast<std::size_t>(slot)] != 0;
}

// Sets an option for the lifetime of the guard.
class OptionGuard {
public:
    OptionGuard(int slot, int32_t value) : m_slot(slot), m_old(g_spellEngine.options[static_cast<std::size_t>(slot)]) {
        g_spellEngine.options[static_cast<std::size_t>(slot)] = value;
    }
    OptionGuard(const OptionGuard&) = delete;
    OptionGuard& operator=(const OptionGuard&) = delete;
    ~OptionGuard() { g_spellEngine.options[static_cast<std::size_t>(m_slot)] = m_old; }

private:
    int m_slot;
    int32_t m_old;
};

bool isLetter(TextCode c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isHanjaCode(TextCode c) {
    return c >= kFirstHanjaCode && c <= 0x7FFF;
}

TextCode syllable(char32_t c) {
    return johabOfCodePoint(c);
}

JamoBytes jamoOfCodes(const Codes& codes) {
    JamoBytes out(codes.size() * 3 + 1);
    encodeJamoBytes(codes.data(), out.data(), static_cast<int>(codes.size()));
    out.resize(codes.size() * 3);
    return out;
}

Codes codesOfJamo(const JamoBytes& bytes) {
    Codes out(bytes.size() + 1);
    JamoBytes terminated = bytes;
    terminated.push_back(0);
    decodeJamoBytes(terminated.data(), out.data(), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(std::find(out.begin(), out.end(), 0) - out.begin()));
    return out;
}

// Adds a text (without terminator); false when the list is full.
bool offer(uint16_t mark, Codes text, int kind, int extra = 0) {
    text.push_back(0);
    return addSuggestion(mark, text.data(), nullptr, kind, extra) == 0;
}

int checkCodes(const Codes& text, int which) {
    Codes terminated = text;
    terminated.push_back(0);
    return checkCandidateCodes(terminated.data(), which);
}

// The typo generator's flags for a reported word: both analyses, the word itself left out.
constexpr int kTyposOfReportedWord = kCandidatePredicate | kCandidateSubstantive | kTypoOthersOnly;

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
// the auxiliary's start, offered when the checker takes both parts as the user's options stand.
bool suggestAuxiliarySplit(const Codes& word) {
    if (option(kOptAuxiliaryPredicates))
        return false;
    int start = 0, remarks = 0;
    {
        OptionGuard auxiliary(kOptAuxiliaryPredicates, 1);
        OptionGuard compound(kOptCompoundNouns, 0);
        start = splitAuxiliaryPredicate(word.data(), static_cast<int>(word.size()), remarks);
    }
    if (start <= 0 || remarks != 0)
        return false;
    const Codes predicate(word.begin(), word.begin() + start), auxiliary(word.begin() + start, word.end());
    if (!passesAlone(predicate) || !passesAlone(auxiliary))
        return false;
    Codes spaced = predicate;
    spaced.push_back(' ');
    spaced.insert(spaced.end(), auxiliary.begin(), auxiliary.end());
    offer(kMarkOrdinary, spaced, kMessageAuxiliary);
    return true;
}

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
        suggestIrregularConjugation(word);
        if (applyRewriteRules(word))
            generateTypos(word.data(), static_cast<int>(word.size()), kTyposOfReportedWord, poll);
        return;
    }
    if (isHanjaCode(word[0]))
        suggestHanja(word, poll);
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
    Codes terminated = word;
    terminated.push_back(0);
    if ((result.state == kStateMisspelt && result.detail == 0) || result.state == kStateSpacing ||
        result.state == kStateAdverbIHi)
        suggestFromReplaceBuffer(terminated.data());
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
    return endSuggestions(count);
}

} // namespace qel
