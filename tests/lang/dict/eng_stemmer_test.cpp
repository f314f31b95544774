// The English stemmer: its reductions against a small fixture dictionary, and its inflections
// against hunspell's en_US stems over the commonest English words and our word list.
#include "lang/dict/eng_stemmer.h"
#include "tests/support/oracle.h"
#include "tests/support/private_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace qel {
namespace {

const std::set<std::string, std::less<>> kFixture = {
    "happy", "care",   "box", "fly",    "class", "organize", "possible", "important", "geometer", "hop",
    "hope",  "create", "act", "boston", "water", "late",     "run",      "fancy",     "quick",    "fix"};

StemLookup inFixture(std::vector<std::string>* tested = nullptr) {
    return [tested](std::string_view candidate) {
        if (tested)
            tested->emplace_back(candidate);
        return kFixture.count(candidate) > 0;
    };
}

TEST(EngStemmer, ReducesToTheFixturesHeadwords) {
    struct Case {
        const char* word;
        bool found;
        const char* stem;
    };
    const Case cases[] = {
        {"happiness", true, "happy"},   // y turned to i before ness
        {"carelessness", true, "care"}, // through careless
        {"boxes", true, "box"},         // es after x
        {"flies", true, "fly"},         // ies
        {"class", true, "class"},       // found as it is
        {"organization", true, "organize"},
        {"possibility", true, "possible"},
        {"importance", true, "important"},
        {"geometry", true, "geometer"},
        {"hopping", true, "hop"},       // a doubled consonant
        {"hoping", true, "hope"},       // a dropped e
        {"unhappiness", true, "happy"}, // prefix un after the suffix
        {"later", false, ""},           // ater is never reduced
        {"waters", true, "water"},
        {"creation", true, "create"},
        {"action", true, "act"},
        {"running", true, "run"},
        {"quickly", true, "quick"},
        {"fanciest", true, "fancy"},
        {"Bostonian", true, "boston"}, // a capital first letter keeps the onian rule
        {"bostonian", false, ""},
        {"HAPPY", true, "happy"},
        {"x", true, "x"}, // one letter is taken as it is
        {"", false, ""},
        {"zzz", false, ""},
        {"ness", false, ""}, // the suffix is the whole word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        std::string stem;
        EXPECT_EQ(stemEngWord(c.word, inFixture(), stem), c.found);
        if (c.found) {
            EXPECT_EQ(stem, c.stem);
        }
    }
}

TEST(EngStemmer, ClassesFindsClassThroughTheEsRule) {
    // "classes": the s rule refuses the double s, the es rule's second attempt takes es after s.
    std::string stem;
    EXPECT_TRUE(stemEngWord("classes", inFixture(), stem));
    EXPECT_EQ(stem, "class");
}

TEST(EngStemmer, HopingNeverTestsHop) {
    std::vector<std::string> tested;
    std::string stem;
    ASSERT_TRUE(stemEngWord("hoping", inFixture(&tested), stem));
    EXPECT_EQ(std::count(tested.begin(), tested.end(), "hop"), 0);
}

TEST(EngStemmer, ShortConsonantVowelConsonantStems) {
    const std::pair<const char*, bool> cases[] = {
        {"hop", true},   {"strip", true}, {"at", true}, {"hope", false}, {"hoop", false},
        {"show", false}, {"box", false},  {"a", false}, {"open", false}, {"ta", false},
    };
    for (const auto& [letters, shortCvc] : cases)
        EXPECT_EQ(isShortCvc(letters), shortCvc) << letters;
}

TEST(EngStemmer, InflectionsAgreeWithHunspell) {
    const std::string scowl = "/usr/share/dict/scowl/english-words.10";
    if (std::system("hunspell -D 2>&1 | grep -q en_US") != 0 || !std::ifstream(scowl))
        QEL_SKIP_WITHOUT_ORACLE("hunspell with en_US or scowl is not installed");
    // The headwords of our English-Korean word list are the dictionary.
    std::set<std::string, std::less<>> headwords;
    {
        std::ifstream in(std::string(QEL_SOURCE_DIR) + "/data/dict/enghan.txt");
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#')
                headwords.insert(line.substr(0, line.find('\t')));
    }
    ASSERT_GE(headwords.size(), 1000u);
    const std::string dir = test::makePrivateDir("stemmer");
    ASSERT_FALSE(dir.empty());
    {
        std::ifstream in(scowl);
        std::ofstream out(dir + "/words");
        for (std::string word; std::getline(in, word);)
            if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos &&
                !headwords.count(word))
                out << word << '\n';
    }
    ASSERT_EQ(std::system(("hunspell -d en_US -s < " + dir + "/words > " + dir + "/stems").c_str()), 0);
    // Each line: the word and one stem; a word may have several.
    std::map<std::string, std::set<std::string>> stems;
    {
        std::ifstream in(dir + "/stems");
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string word, stem;
            if (fields >> word >> stem && stem != word && headwords.count(stem))
                stems[word].insert(stem);
        }
    }
    test::removePrivateDir(dir);
    ASSERT_GE(stems.size(), 500u);
    const StemLookup lookup = [&](std::string_view w) { return headwords.count(w) > 0; };
    std::size_t disagreements = 0;
    std::ostringstream shown;
    for (const auto& [word, expected] : stems) {
        std::string stem;
        if (stemEngWord(word, lookup, stem) && expected.count(stem))
            continue;
        ++disagreements;
        shown << word << " -> " << (stem.empty() ? "(none)" : stem) << ", hunspell " << *expected.begin() << "\n";
    }
    std::cout << disagreements << " of " << stems.size() << " inflections disagree with hunspell:\n" << shown.str();
    // Irregular forms (went, children, better) are beyond suffix rules; they stay a small share.
    EXPECT_LE(disagreements * 10, stems.size());
}

} // namespace
} // namespace qel
