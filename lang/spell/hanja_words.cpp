// Hanja words: a word is known when the Hanja word dictionary lists it under its Hangul reading, or
// (with the compound option) when it splits into known words of two Hanja or more.
#include "base/hangul_fields.h"
#include "lang/hanja/hanja_dic.h"
#include "lang/hanja/hanja_reading.h"
#include "lang/spell/word_checker.h"

#include <algorithm>

namespace qel {

namespace {

constexpr int kMaxHanjaWord = 12;

bool isHanjaCode(TextCode c) {
    return c >= kFirstHanjaCode && c <= 0x7FFF;
}

// The single Hanja that keep their reading alone (the initial-sound rule is not applied).
bool keepsReadingAlone(const TextCode* word, int n) {
    return n == 1 && (word[0] == 0x4303 || word[0] == 0x4507 || word[0] == 0x4511);
}

} // namespace

int readHanjaWord(const TextCode* word, int n, TextCode* reading) {
    int m = 0;
    for (; m < n && isHanjaCode(word[m]); ++m) {
        TextCode r = getHanjaReading(word[m]);
        if (r == 0)
            break;
        if (m == 0 && !keepsReadingAlone(word, n))
            r = applyInitSoundRule(r, 0, 0, word[m], m + 1 < n ? word[m + 1] : 0);
        else if (m > 0)
            r = applyInitSoundRule(r, m, reading[m - 1], word[m], m + 1 < n ? word[m + 1] : 0);
        reading[m] = r;
    }
    reading[m] = 0;
    return m;
}

int isKnownHanjaWord(const TextCode* word, const TextCode* reading, int n, int& keepCandidates) {
    if (n < 1 || n > kMaxHanjaWord)
        return 0;
    const auto words = lookupHanjaWords(reading, n);
    if (words) {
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

int longestHanjaPrefix(const TextCode* word, const TextCode* reading, int n, int keepCandidates) {
    if (n < 0)
        for (n = 0; word[n] != 0; ++n) {
        }
    for (int k = std::min(n, kMaxHanjaWord); k >= 2; --k) {
        int keep = k == 2 ? keepCandidates : 0;
        if (isKnownHanjaWord(word, reading, k, keep) > 0)
            return k;
        std::array<TextCode, kMaxKeyCodes + 1> key{};
        std::copy_n(word, k, key.begin());
        DicEntryInfo entry;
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
    if (g_spellEngine.options[kOptCompoundNouns] == 0 || n < 4)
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

bool checkHanjaVariants(const TextCode*, int) {
    return false;
}

} // namespace qel
