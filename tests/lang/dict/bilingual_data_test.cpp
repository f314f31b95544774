// The built English-Korean and Korean-English dictionaries: every headword of their generated
// sources is found exactly and by prefix with its source text, the inversion lists each English
// word under every Korean gloss of it, and short prefixes reach the first headword they begin.
#include "base/unicode_map.h"
#include "lang/dict/dictionary.h"
#include "tests/lang/dict/source_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

namespace qel {
namespace {

const std::string kLib = std::string(QEL_INSTALL_DIR) + "/lib/";
const std::string kGenerated = std::string(QEL_GENERATED_DIR) + "/";

struct BuiltDictionary {
    const char* dic;
    const char* source;
    DictMode mode;
    int keyMode;
    std::size_t atLeast;
};

constexpr BuiltDictionary kBuilt[] = {
    {"enghan.dic", "enghan_source.txt", DictMode::Latin, 255, 1000},
    {"haneng.dic", "haneng_source.txt", DictMode::Hangul, 256, 1000},
};

TEST(BilingualData, EveryHeadwordIsFoundWithItsSourceText) {
    for (const BuiltDictionary& b : kBuilt) {
        SCOPED_TRACE(b.dic);
        const std::vector<DictSourceEntry> entries = test::readDictSource(kGenerated + b.source, b.mode);
        EXPECT_GE(entries.size(), b.atLeast);
        Dictionary dict;
        ASSERT_TRUE(dict.open(b.keyMode, kLib + b.dic));
        test::expectEverySourceEntryFound(dict, entries, b.mode);
        closeDictionary(dict);
    }
}

// The headword of the current entry, as the first line of its text (up to the first markup or
// line end).
std::string currentHeadword(Dictionary& dict, DictMode mode) {
    const TextCode* text = dict.entryText(dict.currentEntry());
    std::vector<TextCode> word;
    while (*text > 31 && *text != endCodeOf(mode) && !isMarkupCode(mode, *text))
        word.push_back(*text++);
    return textToUtf8(word.data(), word.size());
}

TEST(BilingualData, APrefixFindsTheFirstHeadwordItBegins) {
    struct Case {
        const char* dic;
        int keyMode;
        DictMode mode;
        const char* typed;
        const char* found;
    };
    const Case cases[] = {
        {"enghan.dic", 255, DictMode::Latin, "dictio", "dictionary"},
        {"enghan.dic", 255, DictMode::Latin, "Zer", "zero"},
        {"enghan.dic", 255, DictMode::Latin, "a", "a"},
        {"enghan.dic", 255, DictMode::Latin, "abil", "ability"},
        {"haneng.dic", 256, DictMode::Hangul, "사랑하", "사랑하다"},
        {"haneng.dic", 256, DictMode::Hangul, "컴퓨", "컴퓨터"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Dictionary dict;
        ASSERT_TRUE(dict.open(c.keyMode, kLib + c.dic));
        const std::vector<TextCode> typed = test::zeroEnded(utf8ToText(c.typed));
        ASSERT_EQ(dict.findEntry(typed.data()), 1);
        EXPECT_EQ(currentHeadword(dict, c.mode), c.found);
        closeDictionary(dict);
    }
}

// The syllables a Hangul headword keys by (the reader keys at most 15 of them).
std::vector<TextCode> syllableKey(const std::vector<TextCode>& text) {
    std::vector<TextCode> key;
    for (TextCode c : text)
        if (c > 0x8040 && key.size() < kMaxKeyLetters)
            key.push_back(c);
    return key;
}

// The English words of a Korean-English entry: runs of ASCII letters, parts of speech ("n.")
// left out.
std::set<std::string> englishWords(const std::vector<TextCode>& text) {
    std::set<std::string> words;
    std::string run;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const TextCode c = i < text.size() ? text[i] : 0;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            run += static_cast<char>(c);
            continue;
        }
        if (!run.empty() && c != '.')
            words.insert(run);
        run.clear();
    }
    return words;
}

// Reads the word list by hand: each English word must be listed in the Korean-English entry of
// every gloss it has.
TEST(BilingualData, TheInversionListsEveryWordUnderEachGloss) {
    std::map<std::vector<TextCode>, std::set<std::string>> expected;
    std::ifstream in(std::string(QEL_SOURCE_DIR) + "/data/dict/enghan.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t tab = line.find('\t');
        const std::string word = line.substr(0, tab);
        std::string senses = line.substr(tab + 1) + " / ";
        for (std::size_t end; (end = senses.find(" / ")) != std::string::npos; senses.erase(0, end + 3)) {
            const std::size_t from = senses.find(". ") + 2;
            std::string glosses = senses.substr(from, end - from) + ", ";
            for (std::size_t g; (g = glosses.find(", ")) != std::string::npos; glosses.erase(0, g + 2))
                expected[syllableKey(utf8ToText(glosses.substr(0, g)))].insert(word);
        }
    }
    ASSERT_GE(expected.size(), 1000u);
    std::map<std::vector<TextCode>, std::set<std::string>> listed;
    for (const DictSourceEntry& e : test::readDictSource(kGenerated + "haneng_source.txt", DictMode::Hangul)) {
        const auto key = syllableKey(e.headword);
        EXPECT_TRUE(listed.find(key) == listed.end()) << "two entries key alike";
        listed[key] = englishWords(e.text);
    }
    EXPECT_EQ(listed, expected);
}

} // namespace
} // namespace qel
