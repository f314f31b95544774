// Suggestions for a misspelt English word: the words one change away, likeliest change first (two
// neighbours swapped, a letter replaced by a key beside it or a letter of a like sound, a letter
// left out, a letter too many, a letter replaced by another), the commoner words of each change
// first, then the words of its buckets that come close to it.
#include "lang/spell/eng_words.h"
#include "lang/spell/spell_engine_state.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel {

namespace {

// The letters a typist or a speller takes for each letter: the keys around it and letters of a
// like sound. Only letters among them make candidates; the others stand for keys.
constexpr std::array<std::string_view, 26> kNeighbours = {
    "szq",  "nvg", "vxd",  "sfec", "wrds",  "pdgvr", "kfhbt", "gjny", "uokl", "zhkm", "gjl", "rk;", "mn,j",
    "nbmh", "ipl", "fo[;", "wa",   "letfg", "adwx",  "ryg",   "yij",  "cbf",  "qes",  "zcs", "tuh", "jaxs"};

// Which check accepts a candidate.
enum class Accept {
    LookUp,    // the word list (the user's and the supplemental dictionaries too)
    Stem,      // the user's and the supplemental dictionaries only
    Neighbour, // a neighbour letter: the stem check with the stored spelling, or the word list
};

// The candidates of one kind of change are listed together, the commoner words first.
class SuggestionRun {
public:
    SuggestionRun(const char* shown, bool (*poll)(), EngCandidateCallback onItem)
        : m_shown(shown), m_poll(poll), m_onItem(onItem) {}

    // False when the generation ends: the poll asked to stop.
    bool offer(const char* candidate, int n, Accept accept) {
        if (m_poll && m_poll()) {
            m_stopped = true;
            return false;
        }
        if (m_onItem)
            m_onItem(candidate);
        bool known = false;
        switch (accept) {
        case Accept::LookUp:
            known = lookupEngWord(candidate, candidate, n, 0, kEngLookFoundNotAccepted) != 0;
            break;
        case Accept::Stem:
            known = checkEngStem(candidate, candidate, n, false) > 0;
            break;
        case Accept::Neighbour:
            known = checkEngStem(candidate, candidate, n, true) == 1 ||
                    lookupEngWord(candidate, candidate, n, 0, kEngLookFoundNotAccepted) != 0;
            break;
        }
        if (known)
            m_found.emplace_back(candidate, static_cast<std::size_t>(n));
        return true;
    }
    // Lists the words found since the last call, the commoner first; false when the list is full.
    bool listFound() {
        std::stable_sort(m_found.begin(), m_found.end(), [](const std::string& a, const std::string& b) {
            return engCommonness(a.c_str()) < engCommonness(b.c_str());
        });
        for (const std::string& word : m_found)
            offerEngSuggestion(word.c_str(), m_shown, 0, -1);
        m_found.clear();
        return engSuggestions().size() < static_cast<std::size_t>(kMaxEngSuggestions);
    }
    bool stopped() const { return m_stopped; }

private:
    const char* m_shown;
    bool (*m_poll)();
    EngCandidateCallback m_onItem;
    std::vector<std::string> m_found;
    bool m_stopped = false;
};

// The letters replaced one at a time: by the letters beside each (neighbours true), or by the
// others (never at the first place).
bool substitutions(const char* word, int n, SuggestionRun& run, bool neighbours) {
    std::array<char, kMaxEngWord + 2> c{};
    for (int p = 0; p < n; ++p) {
        const char typed = word[p];
        const int code = typed >= 'a' && typed <= 'z' ? typed - 'a' : -1;
        const std::string_view near = code >= 0 ? kNeighbours[static_cast<std::size_t>(code)] : std::string_view();
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            const bool neighbour = near.find(letter) != std::string_view::npos;
            if (letter == typed || neighbour != neighbours || (p == 0 && !neighbour))
                continue;
            std::memcpy(c.data(), word, static_cast<std::size_t>(n));
            c[static_cast<std::size_t>(p)] = letter;
            c[static_cast<std::size_t>(n)] = 0;
            if (!run.offer(c.data(), n, neighbour ? Accept::Neighbour : Accept::LookUp))
                return false;
        }
    }
    return true;
}
bool nearSubstitutions(const char* word, int n, SuggestionRun& run) {
    return substitutions(word, n, run, true);
}
bool farSubstitutions(const char* word, int n, SuggestionRun& run) {
    return substitutions(word, n, run, false);
}

bool deletions(const char* word, int n, SuggestionRun& run) {
    std::array<char, kMaxEngWord + 2> c{};
    for (int p = 0; n >= 3 && p < n; ++p) {
        std::memcpy(c.data(), word, static_cast<std::size_t>(p));
        std::memcpy(c.data() + p, word + p + 1, static_cast<std::size_t>(n - p - 1));
        c[static_cast<std::size_t>(n - 1)] = 0;
        if (!run.offer(c.data(), n - 1, Accept::LookUp))
            return false;
    }
    return true;
}

// A letter put in at each place. Past the third place the word list is asked only for the letters
// a writer most often leaves out, a vowel or a letter doubled (believe, occurred); the others are
// asked of the user's and the supplemental dictionaries, and the bucket scan finds them later.
bool insertions(const char* word, int n, SuggestionRun& run) {
    std::array<char, kMaxEngWord + 3> c{};
    for (int p = 0; p <= n; ++p) {
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            const bool likely = std::string_view("aeiouy").find(letter) != std::string_view::npos ||
                                (p > 0 && word[p - 1] == letter) || (p < n && word[p] == letter);
            std::memcpy(c.data(), word, static_cast<std::size_t>(p));
            c[static_cast<std::size_t>(p)] = letter;
            std::memcpy(c.data() + p + 1, word + p, static_cast<std::size_t>(n - p));
            c[static_cast<std::size_t>(n + 1)] = 0;
            if (!run.offer(c.data(), n + 1, p <= 2 || likely ? Accept::LookUp : Accept::Stem))
                return false;
        }
    }
    return true;
}

// Two neighbours swapped, the commonest slip of a typist.
bool transpositions(const char* word, int n, SuggestionRun& run) {
    std::array<char, kMaxEngWord + 2> c{};
    for (int p = 0; p + 1 < n; ++p) {
        if (word[p] == word[p + 1])
            continue;
        std::memcpy(c.data(), word, static_cast<std::size_t>(n));
        std::swap(c[static_cast<std::size_t>(p)], c[static_cast<std::size_t>(p + 1)]);
        c[static_cast<std::size_t>(n)] = 0;
        if (!run.offer(c.data(), n, Accept::LookUp))
            return false;
    }
    return true;
}

// Notes the running suggestions' "'s" for the case of every word they list.
class PossessiveNote {
public:
    explicit PossessiveNote(bool on) { spellEngine().englishWords.possessive = on; }
    ~PossessiveNote() { spellEngine().englishWords.possessive = false; }
    PossessiveNote(const PossessiveNote&) = delete;
    PossessiveNote& operator=(const PossessiveNote&) = delete;
};

} // namespace

int suggestEngWords(const char* word, bool (*poll)(), EngCandidateCallback onItem) {
    clearEngSuggestions();
    std::array<char, kMaxEngWord + 3> shown{}, lower{};
    const std::size_t full = word ? strnlen(word, kMaxEngWord + 3) : 0;
    if (full == 0 || full > static_cast<std::size_t>(kMaxEngWord) + 2)
        return 0;
    int n = static_cast<int>(full);
    std::memcpy(shown.data(), word, full);
    std::transform(shown.begin(), shown.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    const bool possessive =
        n >= 3 && lower[static_cast<std::size_t>(n - 2)] == '\'' && lower[static_cast<std::size_t>(n - 1)] == 's';
    if (possessive)
        n -= 2;
    if (n > kMaxEngWord)
        return 0;
    shown[static_cast<std::size_t>(n)] = 0;
    lower[static_cast<std::size_t>(n)] = 0;
    const PossessiveNote note(possessive);
    const bool known = onItem ? onItem(lower.data()) != 0
                              : lookupEngWord(lower.data(), lower.data(), n, 0, kEngLookFoundNotAccepted) != 0;
    if (known && !onItem)
        offerEngSuggestion(lower.data(), shown.data(), 0, -1);
    if (!known) {
        SuggestionRun run(shown.data(), poll, onItem);
        using Generator = bool (*)(const char*, int, SuggestionRun&);
        for (Generator generate : {transpositions, nearSubstitutions, insertions, deletions, farSubstitutions})
            if (!generate(lower.data(), n, run) || !run.listFound())
                break;
        if (run.stopped()) {
            clearEngSuggestions();
            return 0;
        }
        for (const int percent : {9, 8}) {
            const std::size_t listed = engSuggestions().size();
            if ((percent == 8 && listed > 0) || listed >= static_cast<std::size_t>(kMaxEngSuggestions))
                break;
            lookupEngWord(lower.data(), shown.data(), n, percent, kEngLookSimilar | kEngLookSkipUser);
        }
    }
    if (!onItem)
        return engSuggestions().empty() ? 0 : 1;
    for (const EngWord& s : engSuggestions())
        onItem(s.data());
    return 0;
}

} // namespace qel
