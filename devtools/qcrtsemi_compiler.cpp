// Writes "qcrtsemi.dic": the main dictionary's nouns of two to four syllables as the keys that type
// them on our 2-set and 3-set keyboards, so that quick correction turns such keys typed on the
// English layout at the end of a word into Hangul. Keys that also end an English word of the word
// lists are flagged and never converted. When a section would not fit its trie form, the longest
// words are left out until it does.
//
// Usage: qel_qcrtsemi_compiler <output> <ko.dic> <ko_categories.txt> <main_extra.txt> <info.txt>
//        [English word lists...]
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/hangul_fields.h"
#include "devtools/semi_dic_writer.h"
#include "devtools/spell_sources.h"
#include "lang/quick_correct.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace qel;
using namespace qel::semiwriter;

constexpr int kFewestSyllables = 2;
constexpr int kMostSyllables = 4;
// Common nouns, nouns in -적 and nouns that make a verb with 하다.
constexpr uint8_t kNounCategories[] = {5, 12, 16};

bool isNounStem(const spellwriter::Stem& stem) {
    return std::any_of(stem.items.begin(), stem.items.end(), [](const spellwriter::StemItem& item) {
        return std::find(std::begin(kNounCategories), std::end(kNounCategories), item.category) !=
               std::end(kNounCategories);
    });
}

bool isHangulWord(const std::vector<TextCode>& word) {
    return std::all_of(word.begin(), word.end(), [](TextCode c) { return hangul::isHangulCode(c); });
}

// Every English word of the lists, lower case and backwards, sorted: the keys that end one of them
// are a prefix of one of these.
std::vector<std::string> readEnglishEndings(const std::vector<std::string>& paths) {
    std::vector<std::string> words;
    for (const std::string& path : paths) {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            std::string word;
            for (char c : line)
                word += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            if (!word.empty())
                words.emplace_back(word.rbegin(), word.rend());
        }
    }
    std::sort(words.begin(), words.end());
    return words;
}

bool endsEnglishWord(const std::vector<std::string>& endings, const std::string& keys) {
    std::string key;
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        key += static_cast<char>(*it >= 'A' && *it <= 'Z' ? *it + 32 : *it);
    const auto at = std::lower_bound(endings.begin(), endings.end(), key);
    return at != endings.end() && at->starts_with(key);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s output ko.dic ko_categories.txt main_extra.txt info.txt [English lists...]\n",
                     argv[0]);
        return 2;
    }
    const std::string output = argv[1];
    spellwriter::CompiledSources sources;
    std::string error;
    if (!spellwriter::compileSpellSources({argv[2], argv[3], argv[4], argv[5]}, sources, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    std::set<std::vector<TextCode>> words;
    for (const spellwriter::Stem& stem : sources.dic.stems) {
        const int n = static_cast<int>(stem.word.size());
        if (n >= kFewestSyllables && n <= kMostSyllables && isHangulWord(stem.word) && isNounStem(stem))
            words.insert(stem.word);
    }
    const std::vector<std::string> endings = readEnglishEndings(std::vector<std::string>(argv + 6, argv + argc));

    std::array<SemiSection, kQcorrSemiSections> sections;
    for (int most = kMostSyllables; most >= kFewestSyllables; --most) {
        bool fits = true;
        for (const int s : {kQcorrSemiTwoSet, kQcorrSemiThreeSet}) {
            std::vector<SemiEntry> entries;
            int flagged = 0;
            int used = 0;
            for (const std::vector<TextCode>& word : words) {
                if (static_cast<int>(word.size()) > most)
                    continue;
                ++used;
                SemiEntry e{keysOfWord(word, s == kQcorrSemiThreeSet)};
                e.flagged = !e.keys.empty() && endsEnglishWord(endings, e.keys);
                flagged += e.flagged ? 1 : 0;
                entries.push_back(std::move(e));
            }
            SemiSection& section = sections[static_cast<std::size_t>(s)];
            if (!buildSemiSection(entries, section, error)) {
                std::printf("%s section with words of up to %d syllables: %s\n", s ? "3-set" : "2-set", most,
                            error.c_str());
                fits = false;
                break;
            }
            std::printf("%s section: %d key sequences of %d nouns of %d-%d syllables (%d flagged), %zu nodes\n",
                        s ? "3-set" : "2-set", section.entries, used, kFewestSyllables, most, flagged,
                        section.trie.size() / 4);
        }
        if (fits) {
            const std::vector<uint8_t> bytes = semiFileBytes(sections[0], sections[1]);
            if (!replaceFileAtomically(output, [&](int fd) { return writeFd(fd, bytes.data(), bytes.size()); })) {
                std::fprintf(stderr, "%s: cannot write %s\n", argv[0], output.c_str());
                return 1;
            }
            return 0;
        }
    }
    std::fprintf(stderr, "%s: no word set fits the trie form\n", argv[0]);
    return 1;
}
