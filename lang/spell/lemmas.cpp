// The lemma list, which turns an inflected Hangul word into its candidate dictionary forms, and the
// English stem check, which lets the English checker accept words of the user and supplemental
// dictionaries with the capitals they were stored with.
#include "base/hangul_fields.h"
#include "base/johab_literal.h"
#include "lang/spell/analyser.h"
#include "lang/spell/spell_engine_state.h"
#include "lang/spell/word_checker.h"

#include <algorithm>

namespace qel {

namespace {

constexpr int kMaxLemmaWord = 19;
constexpr int kLemmaScorePerSyllable = 6;
// The stem categories of the ㅅ-irregular verbs and adjectives (짓다, 낫다).
constexpr uint8_t kSiotVerb = 40, kSiotAdjective = 41;

struct Lemma {
    std::vector<TextCode> text;
    int score = 0;
};

// Restores the options and the stem look-up mode the lemma search changes, however it ends.
class LemmaSearchScope {
public:
    LemmaSearchScope()
        : m_compound(spellEngine().options[kOptCompoundNouns]),
          m_auxiliary(spellEngine().options[kOptAuxiliaryPredicates]) {
        spellEngine().options[kOptCompoundNouns] = 0;
        spellEngine().options[kOptAuxiliaryPredicates] = 0;
    }
    ~LemmaSearchScope() {
        spellEngine().options[kOptCompoundNouns] = m_compound;
        spellEngine().options[kOptAuxiliaryPredicates] = m_auxiliary;
        stemLookUpMode().numberLimit = 0;
    }
    LemmaSearchScope(const LemmaSearchScope&) = delete;
    LemmaSearchScope& operator=(const LemmaSearchScope&) = delete;

private:
    int32_t m_compound;
    int32_t m_auxiliary;
};

bool isHangulWord(const TextCode* word, int n) {
    if (n < 1 || n > kMaxLemmaWord)
        return false;
    return std::all_of(word, word + n, [](TextCode c) { return hangul::isHangulCode(c); });
}

// The word as the analysis read it: the written word, or the text with what the writing contracted
// or dropped put back (컸다 read as 크었다, 기뻐서 as 기쁘어서), in whose bytes its stem end lies.
std::vector<TextCode> analysedText(const TextCode* word, int n, const RestoredText& restored) {
    if (restored[0] == 0)
        return {word, word + n};
    std::vector<TextCode> text(restored.size());
    decodeJamoBytes(restored.data(), text.data(), static_cast<int>(restored.size()));
    text.resize(static_cast<std::size_t>(std::find(text.begin(), text.end(), 0) - text.begin()));
    return text;
}

// An open stem written before an ending of a vowel (지 + 었다) is the ㅅ-irregular stem that dropped
// its ㅅ (짓다) when its entry has that category: an open stem such as 지다 contracts with the vowel
// (졌다) where the ㅅ stem cannot, so the written 아, 어 or 으 shows the ㅅ stem. The analysis, which reads
// the word either way, takes the entry's first category that fits. `text` is the word as the
// analysis read it; a word it read with a contraction undone (졌다 as 지었다) was written without the
// vowel.
uint8_t siotStemCategory(const SpellAnalysis& a, const std::vector<TextCode>& text, const TextCode* word, int n,
                         int syllables) {
    const uint8_t category = categoryNumber(a.category);
    constexpr int kPredicate = 3;
    if (a.kind != kPredicate || category == kSiotVerb || category == kSiotAdjective ||
        syllables >= static_cast<int>(text.size()) || !std::equal(text.begin(), text.end(), word, word + n) ||
        hangul::finalOf(text[static_cast<std::size_t>(syllables - 1)]) != hangul::kFinalFill)
        return category;
    // The ending's first syllable: 아, 어 or 으 with what follows in it (았, 었, 은).
    const TextCode next = text[static_cast<std::size_t>(syllables)];
    const auto is = [&](char32_t vowel) {
        const TextCode v = johabOfCodePoint(vowel);
        return hangul::initialOf(next) == hangul::initialOf(v) && hangul::medialOf(next) == hangul::medialOf(v);
    };
    if (!is(U'아') && !is(U'어') && !is(U'으'))
        return category;
    for (int i = 0; i < a.entry.categoryCount; ++i) {
        const uint8_t other = categoryNumber(a.entry.categories[static_cast<std::size_t>(i)]);
        if (other == kSiotVerb || other == kSiotAdjective)
            return other;
    }
    return category;
}

// The analyses of the word with stems of at most limit syllables taken as nouns where no
// dictionary knows them; each accepted analysis gives one lemma, longest stem first.
std::vector<Lemma> findLemmas(const TextCode* word, int n) {
    std::vector<Lemma> lemmas;
    std::array<uint8_t, kMaxLemmaWord * 3 + 3> jamo{};
    encodeJamoBytes(word, jamo.data(), n);
    for (int limit = n - 1; limit >= 1;) {
        stemLookUpMode().numberLimit = limit;
        SpellAnalysis a;
        RestoredText restored;
        if (analyseBest(jamo.data(), a, &restored) < n * 3 || a.stemEnd <= 0)
            break;
        const std::vector<TextCode> text = analysedText(word, n, restored);
        const int syllables = std::min((a.stemEnd + 2) / 3, static_cast<int>(text.size()));
        std::vector<TextCode> stem(text.begin(), text.begin() + syllables);
        if (a.stemEnd % 3 != 0) {
            TextCode& last = stem.back();
            last = hangul::makeCode(hangul::initialOf(last), hangul::medialOf(last), hangul::kFinalFill);
        }
        const uint8_t category = siotStemCategory(a, text, word, n, syllables);
        attachCitationEnding(stem, category);
        const bool noun = category == kCategoryNoun && a.derivedEnd <= a.stemEnd;
        if (!noun)
            lemmas.clear();
        lemmas.push_back({std::move(stem), kLemmaScorePerSyllable * (n - syllables)});
        // A dictionary stem longer than the limit comes back however the limit falls.
        if (!noun || syllables <= 1 || syllables > limit)
            break;
        limit = syllables - 1;
    }
    return lemmas;
}

} // namespace

std::span<const TextCode* const> listLemmas(const TextCode* word, int& count, int maxItems, TextCode* buffer,
                                            std::size_t capacity, SuggestionCallback onItem) {
    beginSuggestions(buffer, capacity, maxItems, onItem);
    int n = 0;
    while (word && word[n] != 0)
        ++n;
    std::vector<Lemma> lemmas;
    if (isHangulWord(word, n)) {
        const LemmaSearchScope scope;
        lemmas = findLemmas(word, n);
    }
    if (word)
        lemmas.push_back({std::vector<TextCode>(word, word + n), 0});
    std::stable_sort(lemmas.begin(), lemmas.end(), [](const Lemma& a, const Lemma& b) { return a.score > b.score; });
    for (Lemma& lemma : lemmas) {
        lemma.text.push_back(0);
        if (addSuggestion(kMarkOrdinary, lemma.text.data(), nullptr, 0, 0) < 0)
            break;
    }
    return endSuggestions(count);
}

namespace {

std::vector<std::vector<TextCode>> lemmaTexts(const TextCode* word, int n) {
    std::vector<TextCode> text(word, word + n);
    text.push_back(0);
    std::array<TextCode, 5 * (kMaxLemmaWord + 8)> buffer{};
    int count = 0;
    // The list is made in a buffer of this frame: the list a caller may be filling comes back
    // afterwards, so that no list is left pointing into the frame.
    const SuggestionListState outer = spellEngine().suggestions;
    std::vector<std::vector<TextCode>> out;
    for (const TextCode* item : listLemmas(text.data(), count, 5, buffer.data(), buffer.size(), nullptr)) {
        std::vector<TextCode> lemma;
        for (const TextCode* c = item + 1; *c != 0; ++c)
            lemma.push_back(*c);
        out.push_back(std::move(lemma));
    }
    spellEngine().suggestions = outer;
    return out;
}

} // namespace

std::vector<TextCode> firstLemma(const TextCode* word, int n) {
    const std::vector<std::vector<TextCode>> lemmas = lemmaTexts(word, n);
    if (lemmas.empty() || std::equal(lemmas[0].begin(), lemmas[0].end(), word, word + n))
        return {};
    return lemmas[0];
}

bool lemmasContain(const TextCode* word, int n, const std::vector<TextCode>& lemma) {
    const std::vector<std::vector<TextCode>> lemmas = lemmaTexts(word, n);
    return std::find(lemmas.begin(), lemmas.end(), lemma) != lemmas.end();
}

int lemmaStemLength(const std::vector<TextCode>& lemma) {
    const int n = static_cast<int>(lemma.size());
    if (n > 2 && lemma[static_cast<std::size_t>(n - 2)] == johabOfCodePoint(U'하') &&
        lemma[static_cast<std::size_t>(n - 1)] == johabOfCodePoint(U'다'))
        return n - 2;
    return n;
}

namespace {

bool hasCapitals(const TextCode* word, int n) {
    return std::any_of(word, word + n, [](TextCode c) { return c >= 'A' && c <= 'Z'; });
}

} // namespace

int checkEnglishStem(TextCode* word, const TextCode* expected, int lengthAndMode) {
    const bool writeBack = (lengthAndMode & kEnglishStemWriteBack) != 0;
    const int n = lengthAndMode & ~kEnglishStemWriteBack;
    if (!word || n <= 0 || n > kMaxKeyCodes)
        return 0;
    std::vector<TextCode> stored;
    DicEntryInfo entry;
    if (const int at = findUserEntry(word, n, entry); at >= 0) {
        const UserDicRecord& r = spellEngine().userDic.records[static_cast<std::size_t>(at)];
        stored.assign(r.word.begin(), r.word.begin() + r.length());
    } else {
        std::array<TextCode, kMaxKeyCodes + 1> key{};
        std::copy_n(word, n, key.begin());
        if (findSuppWord(key.data(), entry) != n)
            return 0;
        // The walk matched case-blind; the trie's match holds the spelling with its capitals.
        const std::span<const uint16_t> match = getTrieMatch();
        if (static_cast<int>(match.size()) != n)
            return 0;
        stored.assign(match.begin(), match.end());
    }
    if (writeBack) {
        std::copy(stored.begin(), stored.end(), word);
        return 1;
    }
    if (!hasCapitals(stored.data(), n))
        return 2;
    const TextCode* want = expected ? expected : word;
    return std::equal(stored.begin(), stored.end(), want) ? 1 : 0;
}

} // namespace qel
