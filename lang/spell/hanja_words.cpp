// Hanja words: a word is known when the Hanja word dictionary lists it under its Hangul reading, or
// (with the compound option) when it splits into known words of two Hanja or more.
#include "base/hangul_fields.h"
#include "lang/hanja/hanja_dic.h"
#include "lang/hanja/hanja_reading.h"
#include "lang/spell/spell_engine_state.h"
#include "lang/spell/word_checker.h"

#include <algorithm>
#include <span>

namespace qel {

namespace {

// The upper bound matters as much as the lower: a code above 0x7FFF is no Hanja here, so
// readHanjaWord stops at it as it does at a Hangul syllable or a letter.
bool isHanjaCode(TextCode c) {
    return c >= kFirstHanjaCode && c <= 0x7FFF;
}

// The single Hanja that keep their reading alone (the initial-sound rule is not applied).
bool keepsReadingAlone(const TextCode* word, int n) {
    return n == 1 && (word[0] == 0x4303 || word[0] == 0x4507 || word[0] == 0x4511);
}

} // namespace

// Returns how many codes from the start could be read, so callers compare the result with n to
// learn whether the whole word is Hanja with readings. The reading is ended with a zero even when
// reading stops early, so the buffer needs room for n + 1 codes.
int readHanjaWord(const TextCode* word, int n, TextCode* reading) {
    int m = 0;
    for (; m < n && isHanjaCode(word[m]); ++m) {
        TextCode r = getHanjaReading(word[m]);
        if (r == 0)
            break;
        // The rule sees the reading already settled for the Hanja before, so the codes must be
        // read from left to right. Past the last Hanja it gets 0 as the next code, even when the
        // text goes on after n.
        if (m == 0 && !keepsReadingAlone(word, n))
            r = applyInitSoundRule(r, 0, 0, word[m], m + 1 < n ? word[m + 1] : 0);
        else if (m > 0)
            r = applyInitSoundRule(r, m, reading[m - 1], word[m], m + 1 < n ? word[m + 1] : 0);
        reading[m] = r;
    }
    reading[m] = 0;
    return m;
}

// Returns the place of the word among those sharing its reading, counted from 1, or 0. A positive
// keepCandidates lets a word pass when only its reading is listed: one is used up and 1 comes
// back, the same value as for a match with the first entry.
int isKnownHanjaWord(const TextCode* word, const TextCode* reading, int n, int& keepCandidates) {
    if (n < 1 || n > kMaxHanjaWord)
        return 0;
    const auto words = lookupHanjaWords(reading, n);
    if (words) {
        // The words lie end to end, n codes each, and a zero where the next would start ends them.
        // With n = 2 the third word starts at offset 4, and a match there returns 3.
        for (int k = 0; words[static_cast<std::size_t>(k * n)] != 0; ++k)
            if (std::equal(word, word + n, words.get() + k * n))
                return k + 1;
    }
    if (words && keepCandidates > 0) {
        --keepCandidates;
        return 1;
    }
    return 0;
}

// Tries the longest prefix first and never one of a single Hanja, so the result is 0 or at least
// 2. A negative n means that the word ends with a zero.
int longestHanjaPrefix(const TextCode* word, const TextCode* reading, int n, int keepCandidates) {
    if (n < 0)
        for (n = 0; word[n] != 0; ++n) {
        }
    for (int k = std::min(n, kMaxHanjaWord); k >= 2; --k) {
        // Only the two-Hanja prefix may pass on its reading alone, and the count is a copy, so the
        // caller's value stays as it was.
        int keep = k == 2 ? keepCandidates : 0;
        if (isKnownHanjaWord(word, reading, k, keep) > 0)
            return k;
        std::array<TextCode, kMaxKeyCodes + 1> key{};
        std::copy_n(word, k, key.begin());
        DicEntryInfo entry;
        // A shorter match in the supplemental dictionary does not count; it has to cover all k
        // codes.
        if (findSuppWord(key.data(), entry) == k)
            return k;
    }
    return 0;
}

namespace {

// Each part is read as a word of its own (the initial-sound rule on its first Hanja).
bool splitHanja(const TextCode* word, int start, int n, std::vector<int>& ends) {
    if (start == n)
        return true;
    for (int k = std::min(n - start, kMaxHanjaWord); k >= 2; --k) {
        // A single Hanja left over could never be a part. With five left, a part of four is passed
        // over, while three leaves two.
        if (n - start - k == 1)
            continue;
        std::array<TextCode, kMaxHanjaWord + 1> reading{};
        int keep = 0;
        if (readHanjaWord(word + start, k, reading.data()) != k ||
            isKnownHanjaWord(word + start, reading.data(), k, keep) == 0)
            continue;
        ends.push_back(start + k);
        if (splitHanja(word, start + k, n, ends))
            return true;
        ends.pop_back();
    }
    return false;
}

} // namespace

// Returns n when the word is accepted whole or in parts, otherwise 0. On success splits holds the
// end offset of each part and then a zero: four Hanja split in the middle give 2, 4, 0, and a word
// accepted whole gives only the zero. It is left untouched when the length or the reading fails.
int checkHanjaWord(const TextCode* word, int n, int* splits) {
    if (n < 1 || n > kMaxKeyCodes)
        return 0;
    std::array<TextCode, kMaxKeyCodes + 1> reading{};
    if (readHanjaWord(word, n, reading.data()) != n)
        return 0;
    if (splits)
        splits[0] = 0;
    if (longestHanjaPrefix(word, reading.data(), n, 0) == n)
        return n;
    // Two parts of two Hanja are the least a compound can have, hence the four.
    if (spellEngine().options[kOptCompoundNouns] == 0 || n < 4)
        return 0;
    std::vector<int> ends;
    if (!splitHanja(word, 0, n, ends))
        return 0;
    if (splits) {
        std::copy(ends.begin(), ends.end(), splits);
        splits[ends.size()] = 0;
    }
    return n;
}

namespace {

// The other members of the code's group in a variant table, or empty.
std::span<const uint16_t> variantGroup(const uint16_t* table, TextCode code) {
    // Each group is a count followed by its members, and a count of 0 ends the table. The span
    // returned holds the code itself too, which tryVariants passes over.
    for (const uint16_t* g = table; *g != 0; g += *g + 1)
        if (std::find(g + 1, g + 1 + *g, code) != g + 1 + *g)
            return {g + 1, *g};
    return {};
}

// Calls found with the word changed in one Hanja to another member of its group until it answers
// true; whether it did.
template <typename Found>
bool tryVariants(const uint16_t* table, const TextCode* word, int n, Found found) {
    std::array<TextCode, kMaxKeyCodes + 1> copy{};
    std::copy_n(word, n, copy.begin());
    for (int i = 0; i < n; ++i) {
        for (const uint16_t member : variantGroup(table, word[i])) {
            if (member == word[i])
                continue;
            copy[static_cast<std::size_t>(i)] = member;
            if (found(copy.data()))
                return true;
        }
        // Puts the typed Hanja back before moving on, so that no try differs from the word in more
        // than one place.
        copy[static_cast<std::size_t>(i)] = word[i];
    }
    return false;
}

} // namespace

// The unchanged word is not tried. With the compound option on, a variant may also be accepted as
// a split word.
bool checkHanjaVariants(const TextCode* word, int n) {
    if (n < 1 || n > kMaxKeyCodes)
        return false;
    return tryVariants(kHanjaVariantsA, word, n, [n](const TextCode* w) { return checkHanjaWord(w, n, nullptr) == n; });
}

namespace {

void addHanjaSuggestion(HanjaSuggestions& out, const TextCode* word, int n) {
    if (out.count >= kMaxHanjaSuggestions || n > kMaxHanjaWord)
        return;
    auto& entry = out.entries[static_cast<std::size_t>(out.count)];
    // Clearing the slot first lets whole entries be compared, with no remains of a longer word.
    // The slot counts only once no earlier entry equals it; after a duplicate the next call reuses
    // it.
    entry.fill(0);
    std::copy_n(word, n, entry.begin());
    for (int k = 0; k < out.count; ++k)
        if (out.entries[static_cast<std::size_t>(k)] == entry)
            return;
    ++out.count;
}

// Splits word[start..n) into known words of two Hanja or more and at most one part that is not
// known but whose reading has words; unknownStart/unknownEnd mark that part (-1 none).
bool splitWithOneUnknown(const TextCode* word, int start, int n, int& unknownStart, int& unknownEnd, bool (*poll)()) {
    if (start == n)
        return true;
    // A stop asked for by the poll looks like a failed split to the caller.
    if (poll && poll())
        return false;
    for (int k = std::min(n - start, kMaxHanjaWord); k >= 2; --k) {
        if (n - start - k == 1)
            continue;
        std::array<TextCode, kMaxHanjaWord + 1> reading{};
        if (readHanjaWord(word + start, k, reading.data()) != k)
            continue;
        int keep = 0;
        if (isKnownHanjaWord(word + start, reading.data(), k, keep) > 0) {
            if (splitWithOneUnknown(word, start + k, n, unknownStart, unknownEnd, poll))
                return true;
            continue;
        }
        // Only one part may be unknown, and its reading must have words, since these become the
        // replacements.
        if (unknownStart >= 0 || !lookupHanjaWords(reading.data(), k))
            continue;
        unknownStart = start;
        unknownEnd = start + k;
        if (splitWithOneUnknown(word, start + k, n, unknownStart, unknownEnd, poll))
            return true;
        // Frees the mark, so that a shorter part here, or another part after an earlier cut, can
        // be the unknown one.
        unknownStart = unknownEnd = -1;
    }
    return false;
}

} // namespace

void suggestHanjaWords(const TextCode* word, bool (*poll)(), HanjaSuggestions& out) {
    out = HanjaSuggestions{};
    int n = 0;
    // Counts one past the limit at most, enough for the check below to turn away a word that is
    // too long.
    while (word && word[n] != 0 && n <= kMaxHanjaWord)
        ++n;
    std::array<TextCode, kMaxHanjaWord + 1> reading{};
    if (n < 1 || n > kMaxHanjaWord || readHanjaWord(word, n, reading.data()) != n)
        return;
    // For a known word the suggestions are the dictionary's words of the same reading, itself
    // among them if listed there. None come if that reading has no words, as can happen with a
    // word only the supplemental dictionary has.
    if (longestHanjaPrefix(word, reading.data(), n, 0) == n) {
        if (const auto words = lookupHanjaWords(reading.data(), n))
            for (int k = 0; words[static_cast<std::size_t>(k * n)] != 0; ++k)
                addHanjaSuggestion(out, words.get() + k * n, n);
        return;
    }
    const bool variant = tryVariants(kHanjaVariantsB, word, n, [&](const TextCode* w) {
        if (checkHanjaWord(w, n, nullptr) != n)
            return false;
        addHanjaSuggestion(out, w, n);
        // Ends the search, so at most one variant is suggested, and the compound step is then
        // skipped.
        return true;
    });
    if (variant || spellEngine().options[kOptCompoundNouns] == 0 || n < 4)
        return;
    int unknownStart = -1, unknownEnd = -1;
    if (!splitWithOneUnknown(word, 0, n, unknownStart, unknownEnd, poll) || unknownStart < 0)
        return;
    const int k = unknownEnd - unknownStart;
    std::array<TextCode, kMaxHanjaWord + 1> partReading{};
    // Read as a word of its own, just as the split did, so the lookup uses the same key that found
    // words there.
    readHanjaWord(word + unknownStart, k, partReading.data());
    const auto candidates = lookupHanjaWords(partReading.data(), k);
    if (!candidates)
        return;
    std::array<TextCode, kMaxHanjaWord + 1> changed{};
    std::copy_n(word, n, changed.begin());
    for (int c = 0; candidates[static_cast<std::size_t>(c * k)] != 0 && out.count < kMaxHanjaSuggestions; ++c) {
        // Candidates all have the length of the unknown part, so each overwrites the one before
        // and the known parts stay. With the mark at 2 to 4 in a word of four, only the last two
        // Hanja change.
        std::copy_n(candidates.get() + c * k, k, changed.begin() + unknownStart);
        addHanjaSuggestion(out, changed.data(), n);
    }
}

} // namespace qel
