#include "devtools/hanja_word_order.h"

#include "base/unicode_map.h"
#include "lang/hanja/hanja_dic.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <utility>

namespace qel::spellwriter {

namespace {

// A word goes ahead of the source's first for the words built on it when the main dictionary builds
// this many times as many on it, and the frequency list counts it at least this share as often as
// the first (so 修道 of 修道院, 修道士 … stays behind 首都, and 理想 behind 以上).
constexpr long kBuiltTimes = 3;
constexpr long kCountShare = 2;

bool isHanjaWord(const std::vector<TextCode>& text) {
    return text.size() >= 2 && text.size() <= static_cast<std::size_t>(kHanjaLengthCount) &&
           std::all_of(text.begin(), text.end(),
                       [](TextCode c) { return c >= kFirstHanjaCode && c < kFirstHangulCode; });
}

// How many longer words of the source hold a word, and how many of those the main dictionary holds.
struct Built {
    long all = 0;
    long known = 0;
};

std::map<std::vector<TextCode>, Built> builtOn(const std::vector<HanjaSourceWord>& words,
                                               const std::set<std::vector<TextCode>>& known) {
    std::map<std::vector<TextCode>, Built> built;
    for (const HanjaSourceWord& w : words)
        built.try_emplace(w.word);
    for (const HanjaSourceWord& w : words) {
        const bool isKnown = known.count(w.reading) != 0;
        std::set<Built*> counted;
        for (std::size_t n = 2; n < w.word.size(); ++n)
            for (std::size_t at = 0; at + n <= w.word.size(); ++at) {
                const auto found = built.find(std::vector<TextCode>(w.word.begin() + static_cast<long>(at),
                                                                    w.word.begin() + static_cast<long>(at + n)));
                if (found != built.end() && counted.insert(&found->second).second) {
                    ++found->second.all;
                    found->second.known += isKnown ? 1 : 0;
                }
            }
    }
    return built;
}

} // namespace

bool readHanjaWordCounts(const std::string& path, HanjaWordCounts& counts, std::string& error) {
    std::ifstream in(path);
    if (!in)
        return error = "cannot read " + path, false;
    std::map<std::vector<TextCode>, long> sums;
    for (std::string line; std::getline(in, line);) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        const std::string_view text = std::string_view(line).substr(0, tab);
        std::vector<TextCode> word = utf8ToText(text);
        // A word with a character our code table does not write loses it: it is no word of ours.
        const auto characters = std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
        if (static_cast<std::size_t>(characters) != word.size() || !isHanjaWord(word))
            continue;
        sums[std::move(word)] += std::strtol(line.c_str() + tab + 1, nullptr, 10);
    }
    counts.assign(sums.begin(), sums.end());
    return true;
}

void putCommonWordsFirst(std::vector<HanjaSourceWord>& words, const HanjaWordCounts& counts,
                         const std::set<std::vector<TextCode>>& known) {
    const std::map<std::vector<TextCode>, Built> built = builtOn(words, known);
    const auto countOf = [&](const std::vector<TextCode>& w) {
        const auto at = std::lower_bound(counts.begin(), counts.end(), w,
                                         [](const auto& entry, const auto& key) { return entry.first < key; });
        return at != counts.end() && at->first == w ? at->second : 0L;
    };
    std::map<std::vector<TextCode>, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < words.size(); ++i)
        groups[words[i].reading].push_back(i);
    for (const auto& [reading, at] : groups) {
        if (at.size() < 2)
            continue;
        std::vector<HanjaSourceWord> group;
        for (std::size_t i : at)
            group.push_back(words[i]);
        const auto toFront = [&](std::size_t k) {
            std::rotate(group.begin(), group.begin() + static_cast<long>(k), group.begin() + static_cast<long>(k) + 1);
        };
        // A first word that the list does not count and no longer word holds is nobody's word: the
        // first word after it that both know goes ahead (색상 色相 before 色傷).
        const auto& first = built.at(group[0].word);
        if (countOf(group[0].word) == 0 && first.all == 0)
            for (std::size_t k = 1; k < group.size(); ++k)
                if (countOf(group[k].word) > 0 && built.at(group[k].word).all > 0) {
                    toFront(k);
                    break;
                }
        std::size_t best = 0;
        for (std::size_t k = 1; k < group.size(); ++k)
            if (built.at(group[k].word).known > built.at(group[best].word).known)
                best = k;
        const long front = built.at(group[0].word).known, most = built.at(group[best].word).known;
        if (best != 0 && most >= kBuiltTimes * std::max(front, 1L) &&
            kCountShare * countOf(group[best].word) >= countOf(group[0].word))
            toFront(best);
        for (std::size_t k = 0; k < at.size(); ++k)
            words[at[k]] = std::move(group[k]);
    }
}

} // namespace qel::spellwriter
