/*
 * Reduces an English word to a dictionary stem by trying shorter and respelled forms until the
 * caller's lookup accepts one. The word is tested whole, then with prefixes stripped, and then the
 * first suffix rule that matches its end removes or changes letters. Handlers such as Plain send
 * their result through the same steps again, so endings come off one after another, while a depth
 * number keeps plural endings to the outermost step. The removed letters stay in the string behind
 * the stem, because later checks look at them.
 */
#include "lang/dict/eng_stemmer.h"

#include <array>

namespace qel {

namespace {

// The letter y counts as a vowel everywhere, which lets stems such as "fly" or "typ" pass the
// vowel tests.
bool isVowel(char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y';
}

bool hasVowel(std::string_view s) {
    for (char c : s)
        if (isVowel(c))
            return true;
    return false;
}

// Vowel groups (runs of vowels) in the letters.
int vowelGroups(std::string_view s) {
    int groups = 0;
    bool inGroup = false;
    for (char c : s) {
        if (isVowel(c) && !inGroup)
            ++groups;
        inGroup = isVowel(c);
    }
    return groups;
}

// The first match is taken, so a longer prefix must stand before one that begins it: "under" comes
// before "un", or "underpay" would lose only "un".
constexpr std::array<std::string_view, 34> kPrefixes = {
    "anti",   "bio",   "dis",   "electro", "en",   "fore",  "hyper",  "intra", "inter", "iso",   "kilo", "magneto",
    "meta",   "micro", "milli", "mis",     "mono", "multi", "non",    "out",   "over",  "photo", "poly", "pre",
    "pseudo", "re",    "semi",  "stereo",  "sub",  "super", "thermo", "ultra", "under", "un"};

// What to do with the word once a rule has cut it; run holds the code for each value.
enum class Handler {
    Plain,
    Never,
    PluralS,
    EsPlural,
    YToI,
    IToY,
    YToE,
    EAtCut,
    LeFromBility,
    CToT,
    RyToEr,
    AtorIon,
    CapitalOnly,
    EAfterVc,
    ERestore,
};

// The cut counts letters from the end and may be shorter than the suffix: "er" first cuts 1, so
// "maker" gives "make".
struct Attempt {
    Handler handler;
    int cut;
};

// The second attempt is made only when the first finds nothing: "happier" is tried as "happie" and
// then, with 2 letters cut, as "happy".
struct SuffixRule {
    std::string_view suffix;
    Attempt first;
    Attempt second; // Handler::Never: none
};

constexpr Attempt kNone{Handler::Never, 0};

// Tried in this order; the first whose suffix ends the word decides.
constexpr std::array<SuffixRule, 42> kSuffixRules = {{
    {"ness", {Handler::YToI, 4}, kNone},
    {"less", {Handler::YToI, 4}, kNone},
    {"es", {Handler::PluralS, 1}, {Handler::EsPlural, 2}},
    {"'s", {Handler::PluralS, 2}, kNone},
    {"s", {Handler::PluralS, 1}, kNone},
    {"nce", {Handler::CToT, 1}, kNone},
    {"ncy", {Handler::CToT, 1}, kNone},
    {"blity", {Handler::Never, 0}, kNone},
    {"bility", {Handler::LeFromBility, 5}, kNone},
    {"fiable", {Handler::IToY, 4}, kNone},
    {"able", {Handler::ERestore, 4}, kNone},
    {"ity", {Handler::ERestore, 3}, kNone},
    {"bly", {Handler::YToE, 1}, kNone},
    {"ly", {Handler::YToI, 2}, kNone},
    {"ical", {Handler::Plain, 2}, kNone},
    {"mental", {Handler::Plain, 2}, kNone},
    {"ional", {Handler::Plain, 2}, kNone},
    {"ment", {Handler::Plain, 4}, kNone},
    {"ing", {Handler::ERestore, 3}, kNone},
    {"ater", {Handler::Never, 0}, kNone},
    {"er", {Handler::Plain, 1}, {Handler::IToY, 2}},
    {"ed", {Handler::Plain, 1}, {Handler::IToY, 2}},
    {"istic", {Handler::Plain, 2}, kNone},
    {"graphic", {Handler::IToY, 1}, kNone},
    {"est", {Handler::Plain, 2}, {Handler::IToY, 3}},
    {"metric", {Handler::IToY, 1}, kNone},
    {"metry", {Handler::RyToEr, 0}, kNone},
    {"logic", {Handler::IToY, 1}, kNone},
    {"logist", {Handler::IToY, 2}, kNone},
    {"ist", {Handler::EAfterVc, 3}, kNone},
    {"ism", {Handler::EAfterVc, 3}, kNone},
    {"fication", {Handler::IToY, 6}, kNone},
    {"ization", {Handler::EAtCut, 5}, kNone},
    {"ator", {Handler::AtorIon, 2}, kNone},
    {"tion", {Handler::AtorIon, 3}, kNone},
    {"onian", {Handler::CapitalOnly, 3}, kNone},
    {"an", {Handler::CapitalOnly, 1}, kNone},
    {"tive", {Handler::AtorIon, 3}, kNone},
    {"ize", {Handler::ERestore, 3}, kNone},
    {"ship", {Handler::Plain, 4}, kNone},
    {"hood", {Handler::YToI, 4}, kNone},
    {"like", {Handler::Plain, 4}, kNone},
}};

// The work of one reduction. Positions index the lower-cased word; a stem is [begin, end) and the
// letter at end is the first one removed. Handlers that change letters work on their own copy, so
// a failed attempt leaves the word as it was for the next.
class Stemmer {
public:
    // The lookup is held by reference and must outlive this object.
    Stemmer(const StemLookup& found, bool capital) : m_found(found), m_capital(capital) {}

    // Tests the stem as it stands and again after each prefix taken off: "redisplay" is tried
    // whole, then as "display", then as "play".
    bool tryWithPrefixes(const std::string& w, std::size_t end) {
        std::size_t begin = 0;
        if (checkStem(w, begin, end))
            return true;
        for (;;) {
            const std::string_view rest = std::string_view(w).substr(begin, end - begin);
            bool removed = false;
            for (std::string_view prefix : kPrefixes) {
                // What remains must hold a vowel, so a prefix is not taken from a word that would
                // be left with consonants alone.
                if (rest.size() > prefix.size() && rest.substr(0, prefix.size()) == prefix &&
                    hasVowel(rest.substr(prefix.size()))) {
                    begin += prefix.size();
                    removed = true;
                    break;
                }
            }
            if (!removed)
                return false;
            if (checkStem(w, begin, end))
                return true;
        }
    }

    // The matching rule is final even when it fails, so a rule with Never blocks shorter suffixes
    // further down, as "ater" does for "er".
    bool applySuffixRules(const std::string& w, std::size_t end, int depth) {
        const std::string_view word = std::string_view(w).substr(0, end);
        for (const SuffixRule& rule : kSuffixRules) {
            if (word.size() < rule.suffix.size() || word.substr(word.size() - rule.suffix.size()) != rule.suffix)
                continue;
            const std::string_view before = word.substr(0, word.size() - rule.suffix.size());
            // Without a vowel before it the ending belongs to the word itself, as in "sing".
            if (before.empty() || !hasVowel(before))
                return false;
            // The added depth tells handlers how they were reached: at the outermost step a first
            // attempt gets 3 and a second 2, while deeper ones get at least 5.
            if (run(rule.first.handler, w, end - static_cast<std::size_t>(rule.first.cut), depth + 3))
                return true;
            return rule.second.handler != Handler::Never &&
                   run(rule.second.handler, w, end - static_cast<std::size_t>(rule.second.cut), depth + 2);
        }
        return false;
    }

    const std::string& stem() const { return m_stem; }

private:
    // The accepted form is copied, because the candidate may view a handler's local string that is
    // gone when the handler returns.
    bool test(std::string_view candidate) {
        if (!m_found(candidate))
            return false;
        m_stem = candidate;
        return true;
    }

    // Needs the full word and not just the stem, since the first removed letter decides whether
    // the consonant should have been doubled.
    bool checkStem(const std::string& w, std::size_t begin, std::size_t end) {
        if (end < begin + 2)
            return false;
        const std::string_view stem = std::string_view(w).substr(begin, end - begin);
        const bool vowelRemoved = end < w.size() && isVowel(w[end]);
        // A short stem doubles its consonant before a vowel, so "hoping" cannot come from "hop".
        if (vowelRemoved && isShortCvc(stem))
            return false;
        if (test(stem))
            return true;
        // A doubled final consonant before a vowel suffix: hopping gives hop.
        return vowelRemoved && stem.size() >= 3 && stem[stem.size() - 1] == stem[stem.size() - 2] &&
               isShortCvc(stem.substr(0, stem.size() - 1)) && test(stem.substr(0, stem.size() - 1));
    }

    // Calling applySuffixRules from here makes the reduction recursive: "carelessness" becomes
    // "careless" and, if that is unknown, "care".
    bool tryStem(const std::string& w, std::size_t p, int depth) {
        return tryWithPrefixes(w, p) || applySuffixRules(w, p, depth);
    }

    static char at(const std::string& w, std::size_t i) { return i < w.size() ? w[i] : 0; }
    // Out of range gives 0, which is neither a vowel nor a letter, so handlers can look back
    // without checking the length.
    static char before(const std::string& w, std::size_t p, std::size_t n) { return p >= n ? w[p - n] : 0; }

    // The letter at p becomes c and the stem runs one further.
    bool replaceAndTry(std::string w, std::size_t p, char c, int depth) {
        if (p >= w.size())
            w.push_back(c);
        else
            w[p] = c;
        return tryStem(w, p + 1, depth);
    }

    // Without an i before the cut the stem is tried unchanged, which is how "bigger" reaches
    // "bigg" and then "big".
    bool iToY(std::string w, std::size_t p, int depth) {
        if (before(w, p, 1) == 'i')
            w[p - 1] = 'y';
        return tryStem(w, p, depth);
    }

    bool eAfterVc(const std::string& w, std::size_t p, int depth) {
        const char l = before(w, p, 1);
        if (l == 'e')
            return false;
        // The form with e goes first: "typist" gives "type". When that is unknown, the bare stem
        // follows, so "reading" tries "reade" and then "read".
        if (l && !isVowel(l) && isVowel(before(w, p, 2)) && replaceAndTry(w, p, 'e', depth))
            return true;
        return tryStem(w, p, depth);
    }

    // Chooses by the last two letters of the stem whether an e must be added, may be added or is
    // tried first. Cases fall through on purpose, so their order matters.
    bool eRestore(const std::string& w, std::size_t p, int depth) {
        const char l = before(w, p, 1);
        const char k = before(w, p, 2);
        switch (l) {
        case 'l':
            // After such a consonant a final l needs its e, so "handling" is tried only as
            // "handle", while "calling" goes on to the bare stem.
            if (k && !isVowel(k) && k != 'l' && k != 'r' && k != 'w')
                return replaceAndTry(w, p, 'e', depth);
            return eAfterVc(w, p, depth);
        case 's':
            if (k == 's')
                return eAfterVc(w, p, depth);
            [[fallthrough]];
        case 'c':
        case 'g':
            // The letter at the cut is the first of the suffix, so this refuses "able" directly
            // after c or g, or after an s that does not follow another s.
            if (at(w, p) == 'a')
                return false;
            [[fallthrough]];
        case 'v':
        case 'z':
            if (isVowel(k))
                return eAfterVc(w, p, depth);
            [[fallthrough]];
        case 'u':
            // Here the e is required, as in "solving" from "solve" or "arguing" from "argue". Only
            // stems in "ng" get a second try without it: "bringing" fails as "bringe" and is found
            // as "bring".
            if (replaceAndTry(w, p, 'e', depth))
                return true;
            return k == 'n' && l == 'g' && eAfterVc(w, p, depth);
        default:
            return eAfterVc(w, p, depth);
        }
    }

    bool run(Handler handler, const std::string& w, std::size_t p, int depth) {
        switch (handler) {
        case Handler::Plain:
            return tryStem(w, p, depth);
        case Handler::Never:
            return false;
        case Handler::PluralS:
            // A depth above 3 means that another ending was already removed, where a plural is no
            // longer expected. The second test keeps the last s of words such as "glass".
            if (depth > 3 || (at(w, p) == 's' && before(w, p, 1) == 's'))
                return false;
            return tryStem(w, p, depth);
        case Handler::EsPlural: {
            if (depth >= 3)
                return false;
            const char l = before(w, p, 1);
            // After these letters the plural adds "es", so "boxes" gives "box"; after an i it
            // stands for y, so "flies" gives "fly".
            if (l == 'h' || l == 's' || l == 'x' || l == 'z')
                return tryStem(w, p, depth);
            return l == 'i' && iToY(w, p, depth);
        }
        case Handler::YToI:
            return before(w, p, 1) == 'i' ? iToY(w, p, depth) : tryStem(w, p, depth);
        case Handler::IToY:
            return iToY(w, p, depth);
        case Handler::YToE:
        case Handler::EAtCut:
            // The first removed letter becomes e: "possibly" gives "possible" and "organization"
            // gives "organize".
            return replaceAndTry(w, p, 'e', depth);
        case Handler::LeFromBility: {
            std::string changed = w;
            changed.resize(std::max(changed.size(), p + 2));
            // The cut falls right after the b, so "possibility" keeps "possib" and gets "le".
            changed[p] = 'l';
            changed[p + 1] = 'e';
            return tryStem(changed, p + 2, depth);
        }
        case Handler::CToT: {
            // One vowel group is too short for this change: "dance" is refused, while "difference"
            // has three before the cut and gives "different".
            if (p == 0 || vowelGroups(std::string_view(w).substr(0, p)) < 2)
                return false;
            std::string changed = w;
            changed[p - 1] = 't';
            return tryStem(changed, p, depth);
        }
        case Handler::RyToEr: {
            if (p < 2)
                return false;
            std::string changed = w;
            // Only the last two letters are swapped and nothing is cut: "geometry" gives
            // "geometer".
            changed[p - 2] = 'e';
            changed[p - 1] = 'r';
            return tryStem(changed, p, depth);
        }
        case Handler::AtorIon: {
            // The stem ends in t and the letter before it decides: "creation" gives "create",
            // "action" gives "act", and after other letters the rule fails. The second form gets
            // no further suffix rules.
            const char c = before(w, p, 2);
            if (c == 'a')
                return replaceAndTry(w, p, 'e', depth);
            return (c == 'c' || c == 'r') && tryWithPrefixes(w, p);
        }
        case Handler::CapitalOnly:
            // Only words written with a capital lose these endings, as "Austrian" does to give
            // "austria".
            return m_capital && tryWithPrefixes(w, p);
        case Handler::EAfterVc:
            return eAfterVc(w, p, depth);
        case Handler::ERestore:
            return eRestore(w, p, depth);
        }
        return false;
    }

    const StemLookup& m_found;
    bool m_capital;
    std::string m_stem;
};

} // namespace

// True for one vowel and one final consonant with no vowel earlier: "hop" and "trip" pass, "visit"
// does not. Final w and x are left out because they are not doubled, so "boxes" may still give
// "box".
bool isShortCvc(std::string_view s) {
    if (s.size() < 2)
        return false;
    const char last = s.back();
    if (isVowel(last) || last == 'w' || last == 'x' || !isVowel(s[s.size() - 2]))
        return false;
    for (std::size_t i = 0; i + 2 < s.size(); ++i)
        if (isVowel(s[i]))
            return false;
    return true;
}

// On failure the caller's stem is left as it was. A longer word is cut to kStemWordMax letters
// first and reduced from what remains.
bool stemEngWord(std::string_view word, const StemLookup& found, std::string& stem) {
    if (word.empty())
        return false;
    std::string w(word.substr(0, kStemWordMax));
    // This must be read before the letters are lower-cased below, which would lose it.
    const bool capital = w[0] >= 'A' && w[0] <= 'Z';
    for (char& c : w)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    // A single letter is its own stem whatever the lookup answers, though the lookup is still
    // called.
    if (w.size() == 1) {
        found(w);
        stem = w;
        return true;
    }
    Stemmer stemmer(found, capital);
    if (stemmer.tryWithPrefixes(w, w.size()) || stemmer.applySuffixRules(w, w.size(), 0)) {
        stem = stemmer.stem();
        return true;
    }
    return false;
}

} // namespace qel
