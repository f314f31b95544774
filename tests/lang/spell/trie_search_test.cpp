// Tries built by the dictionary compiler from random word sets, walked by the engine: each walk
// answers as membership in a std::set does, the longest word end is that of the longest stored
// prefix, English words fold case and come back with their stored capitals, and no walk leaves the
// node range it was given.
#include "tests/lang/spell/spell_fixture.h"

#include <random>
#include <set>

namespace qel::test {
namespace {

using spellwriter::BuiltTrie;
using spellwriter::TrieForm;
using spellwriter::TrieWord;
using Units = std::vector<uint16_t>;

BuiltTrie build(TrieForm form, const std::vector<Units>& words) {
    std::vector<TrieWord> trieWords;
    for (const Units& w : words)
        trieWords.push_back({w, static_cast<uint16_t>(w.size()), 0, w.size() % 2 == 0});
    BuiltTrie trie;
    std::string error;
    EXPECT_TRUE(spellwriter::buildTrie(form, trieWords, trie, error)) << error;
    return trie;
}

Units randomWord(std::mt19937& random, const Units& alphabet, int maxLength) {
    Units w;
    const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(maxLength));
    for (int i = 0; i < length; ++i)
        w.push_back(alphabet[random() % alphabet.size()]);
    return w;
}

// The length of the longest word of the set that begins key (0 when none does).
int longestStoredPrefix(const std::set<Units>& words, const Units& key) {
    for (std::size_t n = key.size(); n > 0; --n) {
        if (words.count(Units(key.begin(), key.begin() + static_cast<long>(n))))
            return static_cast<int>(n);
    }
    return 0;
}

// Walks a 6-byte trie the way its dictionaries do: the index gives the first node, the next index
// entry's node ends the range.
int walk6(TrieForm form, const BuiltTrie& trie, const Units& key, int& node) {
    const uint16_t first = findTrieIndex(trie.index, trie.indexCount, key[0]);
    if (first == kNoTrieNode)
        return 0;
    int last = trie.nodeCount - 1;
    for (int i = 0; i + 1 < trie.indexCount; ++i) {
        if (loadLe16(&trie.index[4 * static_cast<std::size_t>(i) + 2]) == first)
            last = loadLe16(&trie.index[4 * static_cast<std::size_t>(i) + 6]) - 1;
    }
    Units z = key;
    z.push_back(0);
    return form == TrieForm::Node8 ? walkTrie8(trie.nodes, first, last, z.data(), node)
                                   : walkTrie14(trie.nodes, first, last, z.data(), node);
}

TEST(TrieSearch, RandomSetsAnswerLikeAStdSet) {
    const Units hangul = codes("가각간나다하한글");
    const Units qcorr = {0x4141, 0x4142, 0x4241, 0x4243, 0x4341};
    struct Case {
        TrieForm form;
        Units alphabet;
        int words;
    };
    const Case cases[] = {
        {TrieForm::Node8, hangul, 150},
        {TrieForm::Node14, hangul, 400},
        {TrieForm::Node4, qcorr, 200},
    };
    std::mt19937 random(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.form));
        std::set<Units> words;
        while (static_cast<int>(words.size()) < c.words)
            words.insert(randomWord(random, c.alphabet, 6));
        const BuiltTrie trie = build(c.form, {words.begin(), words.end()});
        for (int probe = 0; probe < 1500; ++probe) {
            const Units key = randomWord(random, c.alphabet, 7);
            const bool stored = words.count(key) > 0;
            int node = -1, length = 0;
            if (c.form == TrieForm::Node4) {
                Units z = key;
                z.push_back(0);
                length = walkQcorrTrie(trie.nodes, 0, z.data());
                // Each unit collects two bytes.
                EXPECT_EQ(getTrieMatchLen(), 2 * longestStoredPrefix(words, key));
                if (stored) {
                    EXPECT_EQ(getTrieEndFlag(), key.size() % 2 == 0);
                }
            } else {
                length = walk6(c.form, trie, key, node);
                EXPECT_EQ(getTrieMatchLen(), longestStoredPrefix(words, key));
                if (stored) {
                    EXPECT_EQ(loadLe16(&trie.nodes[6 * static_cast<std::size_t>(node) + 4]), key.size());
                }
            }
            ASSERT_EQ(length, stored ? static_cast<int>(key.size()) : 0);
            if (c.form != TrieForm::Node4) {
                EXPECT_EQ(Units(getTrieMatch().begin(), getTrieMatch().end()),
                          Units(key.begin(), key.begin() + longestStoredPrefix(words, key)));
            }
        }
    }
}

TEST(TrieSearch, EnglishWordsFoldCaseAndKeepTheirCapitals) {
    const BuiltTrie trie = build(TrieForm::Node8, {codes("English"), codes("eNd"), codes("en"), codes("한글")});
    struct Case {
        const char* key;
        const char* match; // "" for no word
    };
    const Case cases[] = {
        {"ENGLISH", "English"}, {"english", "English"}, {"END", "eNd"}, {"En", "en"}, {"eng", ""}, {"한글", "한글"},
    };
    for (const Case& c : cases) {
        int node = -1;
        const int n = walk6(TrieForm::Node8, trie, codes(c.key), node);
        EXPECT_EQ(n, *c.match ? static_cast<int>(codes(c.key).size()) : 0) << c.key;
        if (*c.match) {
            EXPECT_EQ(utf8Of(Units(getTrieMatch().begin(), getTrieMatch().end())), c.match) << c.key;
        }
    }
    // A proper prefix of a word fails but leaves the end of its shorter stored prefix.
    int node = -1;
    EXPECT_EQ(walk6(TrieForm::Node8, trie, codes("engl"), node), 0);
    EXPECT_EQ(getTrieMatchLen(), 2);
    // Blanks in the key are skipped and counted.
    Units spaced = codes("한 글");
    spaced.push_back(0);
    const uint16_t first = findTrieIndex(trie.index, trie.indexCount, spaced[0]);
    EXPECT_EQ(walkTrie8(trie.nodes, first, trie.nodeCount - 1, spaced.data(), node), 3);
}

TEST(TrieSearch, WalksStayInsideTheirRange) {
    const BuiltTrie trie = build(TrieForm::Node14, {codes("가나"), codes("가다"), codes("하")});
    Units below = codes("가");
    below.push_back(1); // below every sibling
    below.push_back(0);
    int node = -1;
    EXPECT_EQ(walkTrie14(trie.nodes, 0, trie.nodeCount - 1, below.data(), node), 0);
    // The range ends before the second child: 가다 lies outside it.
    Units gada = codes("가다");
    gada.push_back(0);
    EXPECT_EQ(walkTrie14(trie.nodes, 0, 1, gada.data(), node), 0);
    EXPECT_EQ(walkTrie14(trie.nodes, 0, trie.nodeCount - 1, gada.data(), node), 2);
    // A first node past the table.
    EXPECT_EQ(walkTrie14(trie.nodes, trie.nodeCount, trie.nodeCount + 5, gada.data(), node), 0);
    EXPECT_EQ(findTrieIndex(trie.index, trie.indexCount, codes("나")[0]), kNoTrieNode);
}

TEST(TrieSearch, AWildcardUnitMatchesAnySecondByte) {
    // "a%" ends a word; "ab" "c" continues past an exact unit.
    const uint16_t aAny = 'a' << 8 | kTrieWildcard, ab = 'a' << 8 | 'b', cc = 'c' << 8 | 'c';
    const BuiltTrie trie = build(TrieForm::Node4, {{aAny}, {ab, cc}});
    const uint16_t az[] = {'a' << 8 | 'z', 0};
    EXPECT_EQ(walkQcorrTrie(trie.nodes, 0, az), 0) << "no exact unit";
    EXPECT_EQ(getTrieMatchLen(), 1) << "the wildcard's word ends after its high byte";
    const uint16_t abcc[] = {ab, cc, 0};
    EXPECT_EQ(walkQcorrTrie(trie.nodes, 0, abcc), 2);
    EXPECT_EQ(getTrieMatchLen(), 4);
}

TEST(TrieSearch, TheMatchStateStopsAt84Units) {
    Units longWord(100, codes("가")[0]);
    const BuiltTrie trie = build(TrieForm::Node14, {longWord});
    Units key = longWord;
    key.push_back(0);
    int node = -1;
    EXPECT_EQ(walkTrie14(trie.nodes, 0, trie.nodeCount - 1, key.data(), node), 100);
    EXPECT_EQ(getTrieMatchLen(), 84);
    EXPECT_EQ(getTrieMatch().size(), 84u);
}

} // namespace
} // namespace qel::test
