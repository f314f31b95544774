// The English checker: small English dictionaries written by the dictionary compiler's writer and
// read back by the word check, the exact look-up and the suggestions; the installed dictionary
// beside the word lists it was made from, and its suggestions beside hunspell's on single-edit
// typos of common words.
#include "base/byte_order.h"
#include "base/child_process.h"
#include "base/error_state.h"
#include "base/memory.h"
#include "devtools/eng_dic_writer.h"
#include "lang/spell/spell_engine_state.h"
#include "tests/lang/spell/hunspell_ko_oracle.h"
#include "tests/lang/spell/spell_fixture.h"
#include "tests/support/failing_heap.h"
#include "tests/support/oracle.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace qel::test {
namespace {

std::vector<std::string> listed() {
    std::vector<std::string> out;
    for (const EngWord& w : engSuggestions())
        out.emplace_back(w.data());
    return out;
}

std::vector<std::string> suggestionsFor(const char* word) {
    suggestEngWords(word, nullptr, nullptr);
    return listed();
}

// A chain of words each the one before with more letters: more places to go back to than depth
// marks, which makes the writer start new groups.
const std::vector<std::string> kNationWords = {"nation",          "national",          "nationalism",   "nationalist",
                                               "nationalistic",   "nationalistically", "nationalities", "nationality",
                                               "nationalization", "nationalizations",  "nationalize",   "nationalized",
                                               "nationalizes",    "nationalizing",     "nationally",    "nationals",
                                               "nationhood",      "nations",           "nationwide"};

class EngCheckerTest : public SpellDicTest {
protected:
    void open(const std::vector<std::string>& words) {
        writeEnglishWords(words);
        ASSERT_EQ(openEnglishDic(), 0);
    }
    void TearDown() override {
        closeEnglishDic();
        SpellDicTest::TearDown();
    }
    static bool found(const std::string& w) {
        return lookupEngWord(w.c_str(), w.c_str(), static_cast<int>(w.size()), 0, 0) == 1;
    }
    static int loadedBuckets() {
        const auto& b = spellEngine().englishWords.buckets;
        return static_cast<int>(std::count_if(b.begin(), b.end(), [](const SpellBlock& s) { return s.data(); }));
    }
};

TEST_F(EngCheckerTest, EveryWrittenWordIsFoundAndNoOtherWord) {
    // Both halves of a bucket (third letter before and from "n"), apostrophes in every place,
    // two-letter words (an empty rest), words that are prefixes of others, the longest words.
    std::vector<std::string> words = kNationWords;
    for (const char* w : {"we",
                          "up",
                          "us",
                          "do",
                          "don't",
                          "do's",
                          "dog",
                          "dogs",
                          "dozen",
                          "doable",
                          "'tis",
                          "'twas",
                          "o'clock",
                          "cat",
                          "cat's",
                          "cats",
                          "cart",
                          "carts",
                          "cast",
                          "castle",
                          "ca'",
                          "caz",
                          "abcdefghijklmnopqrstuvwxy",
                          "abcdefghijklmnopqrstuvwx",
                          "zz",
                          "zzz"})
        words.emplace_back(w);
    open(words);
    for (const std::string& w : words) {
        SCOPED_TRACE(w);
        EXPECT_TRUE(found(w));
    }
    for (const char* w : {"natio", "nationa", "nationalis", "nationalistical", "nationz", "nationalizationss", "cb",
                          "cas", "catz", "do'", "dogz", "'ti", "abcdefghijklmnopqrstuvw", "abcdefghijklmnopqrstuvwxz",
                          "zzzz", "wee", "ups", "xy", "qq"}) {
        SCOPED_TRACE(w);
        EXPECT_FALSE(found(w));
    }
}

TEST_F(EngCheckerTest, WordCheckFollowsTheRulesBeforeTheLookUp) {
    open({"cat", "cats", "nasa", "we", "don't"});
    struct Case {
        const char* word;
        int right;
    };
    const Case cases[] = {
        {"cat", 1},
        {"Cat", 1},
        {"CAT", 1},
        {"cAT", 0},
        {"cat's", 1},
        {"Cat's", 1},
        {"cats'", 1},
        {"cta", 0},
        {"x", 1},
        {"X's", 1},
        {"cf", 1},
        {"i", 1},
        {"we", 1},
        {"We", 1},
        {"wz", 0},
        {"NASA", 1},
        {"NaSa", 0},
        {"McCat", 0},
        {"don't", 1},
        {"Don't", 1},
        {"dont", 0},
        // Inner capitals with small letters: a name, right only when the user knows it.
        {"caT", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(checkEngWord(c.word), c.right);
    }
}

TEST_F(EngCheckerTest, NamesAreRightInTheirOwnCaseAndInCapitals) {
    // "Bill" is left out of the names: the ordinary "bill" is right in every case.
    writeEnglishWords({"cat", "bill"}, {"Korea", "NASA", "ABMs", "abbr", "iPod", "Bill", "McDonald"});
    ASSERT_EQ(openEnglishDic(), 0);
    struct Case {
        const char* word;
        int right;
    };
    const Case cases[] = {
        {"Korea", 1},  {"KOREA", 1}, {"korea", 0}, {"KoreA", 0},    {"Korea's", 1},  {"Kore", 0},
        {"Koreas", 0}, {"NASA", 1},  {"Nasa", 0},  {"nasa", 0},     {"ABMs", 1},     {"ABMS", 1},
        {"Abms", 0},   {"abbr", 1},  {"Abbr", 1},  {"ABBR", 1},     {"aBbr", 0},     {"iPod", 1},
        {"IPod", 1},   {"IPOD", 1},  {"ipod", 0},  {"McDonald", 1}, {"Mcdonald", 0}, {"bill", 1},
        {"Bill", 1},   {"BILL", 1},  {"cat", 1},   {"Cat", 1},      {"dog", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(checkEngWord(c.word), c.right);
    }
    // Names are no ordinary words for the look-up that the suggestions use.
    EXPECT_FALSE(found("korea"));
    EXPECT_TRUE(found("bill"));
}

// Names sections that do not hold together: the names are not found and the file is reported
// damaged, while the ordinary words stay right.
TEST_F(EngCheckerTest, DamagedNameSectionsFindNoName) {
    std::vector<uint8_t> good;
    std::string error;
    ASSERT_TRUE(spellwriter::buildEnglishDic({"cat"}, {"Korea", "Kansas"}, good, error)) << error;
    DicHeader h;
    ASSERT_TRUE(unpackDicHeader(DicKind::English, std::span(good).first(kDicHeaderSize), h));
    ASSERT_GT(h.namesSize, kEngNameTableBytes);
    const int ko = engBucketOf('k', 'o');
    const auto startAt = [&](int bucket) { return h.namesOffset + 4 * static_cast<std::size_t>(bucket); };
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool reported;
    };
    const Case cases[] = {
        {"cut inside the words", [&](std::vector<uint8_t>& f) { f.resize(f.size() - 3); }, true},
        {"cut inside the table", [&](std::vector<uint8_t>& f) { f.resize(h.namesOffset + 8); }, true},
        {"starts going back",
         [&](std::vector<uint8_t>& f) { storeLe32(&f[startAt(ko)], loadLe32(&f[startAt(ko + 1)]) + 1); }, true},
        {"the last start not the end",
         [&](std::vector<uint8_t>& f) { storeLe32(&f[startAt(kEngBucketCount)], h.namesSize); }, true},
        {"a length past the bucket",
         [&](std::vector<uint8_t>& f) { f[h.namesOffset + kEngNameTableBytes + loadLe32(&f[startAt(ko)])] = 25; },
         false},
        {"a length too short",
         [&](std::vector<uint8_t>& f) { f[h.namesOffset + kEngNameTableBytes + loadLe32(&f[startAt(ko)])] = 0; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = good;
        c.damage(file);
        writeBytes(kSlotEnglish, file);
        closeEnglishDic();
        ASSERT_EQ(openEnglishDic(), 0);
        resetErrorState();
        EXPECT_EQ(checkEngWord("Korea"), 0);
        EXPECT_EQ(g_errorState.code, c.reported ? kErrDamagedFile : kErrNone);
        EXPECT_EQ(checkEngWord("Cat"), 1);
    }
}

TEST_F(EngCheckerTest, ShortWordsAndSingleLettersNeedNoBucket) {
    // A dictionary whose buckets lie past the end of its file: every look-up fails with 71, but
    // the short-word list and the one-letter rule answer without one.
    writeEnglishWords({"cat", "cfa", "ice"});
    std::filesystem::resize_file(path(kSlotEnglish), kDicHeaderSize + kEngTablesBytes);
    ASSERT_EQ(openEnglishDic(), 0);
    for (const char* w : {"cf", "i", "x", "CF", "I'S"}) {
        SCOPED_TRACE(w);
        resetErrorState();
        EXPECT_EQ(checkEngWord(w), 1);
        EXPECT_EQ(g_errorState.code, kErrNone);
    }
    EXPECT_EQ(loadedBuckets(), 0);
    resetErrorState();
    EXPECT_EQ(checkEngWord("cat"), 0);
    EXPECT_EQ(g_errorState.code, kErrDamagedFile);
}

TEST_F(EngCheckerTest, AWordOfTwentySixLettersIsNeverFound) {
    const std::string longest = "abcdefghijklmnopqrstuvwxy";
    open({longest});
    EXPECT_EQ(checkEngWord(longest.c_str()), 1);
    for (const std::string& w : {longest + "z", longest + "'s" + "s", std::string(40, 'a')}) {
        SCOPED_TRACE(w);
        EXPECT_EQ(lookupEngWord(w.c_str(), w.c_str(), static_cast<int>(w.size()), 0, 0), 0);
        EXPECT_EQ(checkEngWord(w.c_str()), 0);
    }
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_FALSE(spellwriter::buildEnglishDic({longest + "z"}, file, error));
}

TEST(EngDicWriter, ABucketPastSixtyFiveThousandBytesFailsTheBuild) {
    // Words of bucket q/x that share only their first three letters: far more than 65,535 bytes.
    std::vector<std::string> words;
    uint32_t v = 61;
    for (int n = 0; n < 15000; ++n) {
        std::string w = "qxa";
        for (int k = 0; k < 8; ++k, v = v * 1664525u + 1013904223u)
            w += static_cast<char>('a' + (v >> 24) % 26);
        words.push_back(w);
    }
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_FALSE(spellwriter::buildEnglishDic(words, file, error));
    EXPECT_NE(error.find("\"qx\""), std::string::npos) << error;
    words.resize(100);
    EXPECT_TRUE(spellwriter::buildEnglishDic(words, file, error)) << error;
}

TEST_F(EngCheckerTest, AWordIsLookedUpInTheBucketOfItsFirstTwoLetters) {
    open({"do's", "don't", "dog", "odd", "'do"});
    constexpr int kDo = 3 * kEngBucketSide + ('o' - 'a' + 1);
    ASSERT_EQ(engBucketOf('d', 'o'), kDo);
    for (const char* w : {"do's", "don't", "dog", "dol", "do'"}) {
        SCOPED_TRACE(w);
        closeEnglishDic();
        ASSERT_EQ(openEnglishDic(), 0);
        lookupEngWord(w, w, static_cast<int>(std::strlen(w)), 0, 0);
        EXPECT_EQ(loadedBuckets(), 1);
        EXPECT_NE(spellEngine().englishWords.buckets[kDo].data(), nullptr);
    }
}

TEST_F(EngCheckerTest, SuggestionsComeInTheTypedCaseWithThePossessiveGivenBack) {
    open({"cat", "cart", "castle", "nation", "national"});
    struct Case {
        const char* typed;
        std::vector<std::string> first;
    };
    const Case cases[] = {
        {"cst", {"cat"}}, {"Cst", {"Cat"}},          {"CST", {"CAT"}},       {"cst's", {"cat's"}}, {"Cst's", {"Cat's"}},
        {"CAT", {"CAT"}}, {"nationl", {"national"}}, {"Natoin", {"Nation"}}, {"cat", {"cat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::vector<std::string> got = suggestionsFor(c.typed);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front(), c.first.front());
    }
    EXPECT_TRUE(suggestionsFor("qqqqqq").empty());
}

TEST_F(EngCheckerTest, AtMostTwelveSuggestionsAndNoneTwice) {
    // More than twelve words one change from "baq", several of them reached by two generators or
    // again by the similarity scan.
    open({"bad", "bag", "ban", "bar", "bat", "bay", "bam", "bap",  "bas", "baw", "bax", "baz",
          "baa", "bag", "beq", "bq",  "ba'", "aq",  "boq", "baqs", "abq", "bqa", "qab"});
    for (const char* typed : {"baq", "bqa", "Baq's", "BAQ", "abaq", "bbaq"}) {
        SCOPED_TRACE(typed);
        const std::vector<std::string> got = suggestionsFor(typed);
        EXPECT_LE(got.size(), static_cast<std::size_t>(kMaxEngSuggestions));
        EXPECT_EQ(std::set<std::string>(got.begin(), got.end()).size(), got.size());
    }
    EXPECT_EQ(suggestionsFor("baq").size(), static_cast<std::size_t>(kMaxEngSuggestions));
}

TEST_F(EngCheckerTest, CandidatesAndSuggestionsGoToTheCallback) {
    open({"cat", "cart"});
    static std::vector<std::string> handed;
    static std::string accept;
    handed.clear();
    accept = "";
    EXPECT_EQ(suggestEngWords("cxt", nullptr,
                              [](const char* w) {
                                  handed.emplace_back(w);
                                  return w == accept ? 1 : 0;
                              }),
              0);
    ASSERT_FALSE(handed.empty());
    EXPECT_EQ(handed.front(), "cxt");
    // Every generated candidate is one change from the typed word, and the list comes last.
    EXPECT_NE(std::find(handed.begin(), handed.end(), "cat"), handed.end());
    EXPECT_NE(std::find(handed.begin(), handed.end(), "xct"), handed.end());
    EXPECT_EQ(handed.back(), listed().back());
    // A callback that accepts the word itself stops the generators.
    handed.clear();
    accept = "cxt";
    suggestEngWords("cxt", nullptr, [](const char* w) {
        handed.emplace_back(w);
        return w == accept ? 1 : 0;
    });
    EXPECT_EQ(handed, std::vector<std::string>{"cxt"});
}

TEST_F(EngCheckerTest, APollThatAnswersTrueStopsTheSuggestions) {
    open({"cat", "cart"});
    static int polls;
    polls = 0;
    EXPECT_EQ(suggestEngWords(
                  "cxt", [] { return ++polls >= 3; }, nullptr),
              0);
    EXPECT_EQ(polls, 3);
    EXPECT_TRUE(listed().empty());
}

TEST_F(EngCheckerTest, NamesAreRightThroughTheUserDictionary) {
    open({"cat"});
    ASSERT_EQ(openUserDic(), 0);
    EXPECT_EQ(checkEngWord("McNeil"), 0);
    ASSERT_GE(addUserDicWord(terminated("McNeil").data(), true), 0);
    ASSERT_GE(addUserDicWord(terminated("qelx").data(), true), 0);
    struct Case {
        const char* word;
        int right;
    };
    for (const Case& c : {Case{"McNeil", 1}, Case{"McNeil's", 1}, Case{"Mcneil", 0}, Case{"MCNEIL", 0},
                          Case{"mcneil", 0}, Case{"McNEil", 0}, Case{"qelx", 1}, Case{"Qelx", 1}, Case{"QeLx", 0}}) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(checkEngWord(c.word), c.right);
    }
    // The user's word is suggested in its stored spelling.
    const std::vector<std::string> got = suggestionsFor("mcneul");
    EXPECT_NE(std::find(got.begin(), got.end(), "mcneil"), got.end()) << ::testing::PrintToString(got);
    closeUserDic();
}

TEST_F(EngCheckerTest, DamagedStreamsStopWithinTheirBucket) {
    // Buckets of hand-made bytes: letters past 25, a cut to a depth never marked, bytes that are no
    // code, a stream ending inside a word.
    const std::vector<std::vector<uint8_t>> streams = {
        std::vector<uint8_t>(300, 1),
        {255, 1, 1, 1, 200, 100, 60, 30, 254},
        {255, 0, 28, 252, 254},
        {255, 1, 2, 3},
        {255, 29, 57, 85, 113, 141, 169, 197, 225, 254, 197, 169, 141, 254},
    };
    for (const std::vector<uint8_t>& stream : streams) {
        SCOPED_TRACE(::testing::PrintToString(stream));
        std::vector<uint8_t> file;
        std::string error;
        ASSERT_TRUE(spellwriter::buildEnglishDic({}, file, error));
        constexpr int kAa = 1; // bucket a/a
        storeLe32(file.data() + kDicHeaderSize + 4 * kAa, static_cast<uint32_t>(file.size() - kEngBucketBase));
        storeLe16(file.data() + kDicHeaderSize + kEngOffsetTableBytes + 2 * kAa, static_cast<uint16_t>(stream.size()));
        file.insert(file.end(), stream.begin(), stream.end());
        writeBytes(kSlotEnglish, file);
        closeEnglishDic();
        ASSERT_EQ(openEnglishDic(), 0);
        for (const std::string w : {"aaa", "aaaaaaaaaaaaaaaaaaaaaaaa", "aab", "aaz"})
            lookupEngWord(w.c_str(), w.c_str(), static_cast<int>(w.size()), 0, 0);
        const std::vector<std::string> got = suggestionsFor("aaaa");
        EXPECT_LE(got.size(), static_cast<std::size_t>(kMaxEngSuggestions));
    }
}

TEST_F(EngCheckerTest, ShortOrDamagedTablesFailTheOpen) {
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(spellwriter::buildEnglishDic({"cat"}, file, error));
    for (const std::size_t size : {kDicHeaderSize, kDicHeaderSize + 100, kDicHeaderSize + kEngTablesBytes - 1}) {
        SCOPED_TRACE(size);
        writeBytes(kSlotEnglish, std::vector<uint8_t>(file.begin(), file.begin() + static_cast<long>(size)));
        resetErrorState();
        EXPECT_EQ(openEnglishDic(), -1);
        EXPECT_EQ(g_errorState.code, kErrDamagedFile);
        EXPECT_EQ(spellEngine().english.count, 0);
    }
}

// Out of memory in a similarity scan: buckets already read are given back to make room, never the
// one being read; when nothing is left to give back the scan goes on without the bucket (50). The
// list is then part of the full one, and nothing leaks or is read after its release.
TEST_F(EngCheckerTest, AllocationFailureInASimilarityScanIsClean) {
    ASSERT_EQ(setSpellAllocFn([](int32_t size) { return allocMem(static_cast<std::size_t>(size)); }), 0);
    ASSERT_EQ(setSpellFreeFn([](void* p) { freeMem(p); }), 0);
    open({"cat", "cart", "cast", "coat", "cut", "cot", "kit", "eat", "oat", "ace", "act"});
    const std::vector<std::string> full = suggestionsFor("caat");
    ASSERT_FALSE(full.empty());
    for (int budget = 0;; ++budget) {
        SCOPED_TRACE(budget);
        ASSERT_LT(budget, 40);
        closeEnglishDic();
        ASSERT_EQ(openEnglishDic(), 0);
        // One bucket read before the failures begin: the first to be given back.
        EXPECT_TRUE(found("kit"));
        resetErrorState();
        const std::vector<std::string> got = withHeapBudget(budget, [] { return suggestionsFor("caat"); });
        for (const std::string& w : got)
            EXPECT_NE(std::find(full.begin(), full.end(), w), full.end()) << w;
        if (got == full)
            break;
        EXPECT_EQ(g_errorState.code, kErrOutOfMemory);
        EXPECT_EQ(spellEngine().englishWords.buckets[static_cast<std::size_t>(engBucketOf('k', 'i'))].data(), nullptr);
    }
}

// --- The installed dictionary.

std::vector<std::string> scowlLists() {
    std::vector<std::string> paths;
    for (const int size : {10, 20, 35, 40, 50, 55, 60, 70})
        for (const char* list : {"american-words", "english-words", "english-contractions"}) {
            const std::string p = std::string(QEL_SCOWL_DIR) + "/" + list + "." + std::to_string(size);
            if (std::filesystem::exists(p))
                paths.push_back(p);
        }
    return paths;
}

class InstalledEngTest : public SpellDicTest {
protected:
    void SetUp() override {
        SpellDicTest::SetUp();
        ASSERT_EQ(setSpellPathFn([](int slot, char* buffer, std::size_t size) {
                      std::snprintf(buffer, size, "%s/lib/%s", QEL_INSTALL_DIR, spellSlotFile(slot));
                      return buffer;
                  }),
                  0);
        ASSERT_EQ(openEnglishDic(), 0);
    }
    void TearDown() override {
        closeEnglishDic();
        SpellDicTest::TearDown();
    }
};

TEST_F(InstalledEngTest, EveryWordOfTheListsIsAccepted) {
    // The lists read here on their own: lower-cased, letters and apostrophes, 2 to 25 of them.
    std::set<std::string> words;
    for (const std::string& path : scowlLists()) {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return std::tolower(c); });
            if (line.size() >= 2 && line.size() <= 25 &&
                line.find_first_not_of("abcdefghijklmnopqrstuvwxyz'") == std::string::npos)
                words.insert(line);
        }
    }
    ASSERT_GT(words.size(), 100000u);
    int rejected = 0;
    std::string examples;
    for (const std::string& w : words) {
        if (lookupEngWord(w.c_str(), w.c_str(), static_cast<int>(w.size()), 0, 0) != 1 && ++rejected <= 10)
            examples += w + " ";
    }
    EXPECT_EQ(rejected, 0) << examples;
    for (const char* w : {"qelx", "wrold", "teh", "recieve", "seperate"}) {
        SCOPED_TRACE(w);
        EXPECT_EQ(checkEngWord(w), 0);
    }
}

// Names and abbreviations of the lists keep their case: right in the spelling the lists give and in
// all capitals, wrong in small letters; ordinary words stay right in any of the three cases.
struct CaseVerdict {
    const char* word;
    bool right;
};
constexpr CaseVerdict kNameVerdicts[] = {
    {"Korea", true},     {"korea", false},   {"KOREA", true},     {"Korea's", true},    {"Korae", false},
    {"USA", true},       {"usa", false},     {"Usa", false},      {"NASA", true},       {"nasa", false},
    {"Nasa", false},     {"NASA's", true},   {"Linux", true},     {"linux", false},     {"LINUX", true},
    {"Seoul", true},     {"seoul", false},   {"Microsoft", true}, {"microsoft", false}, {"Europe", true},
    {"europe", false},   {"DNA", true},      {"dna", false},      {"Dna", false},       {"McDonald", true},
    {"Mcdonald", false}, {"MCDONALD", true}, {"ABMs", true},      {"Abms", false},      {"PhD", true},
    {"phd", false},      {"house", true},    {"House", true},     {"HOUSE", true},      {"hOuse", false},
    {"japan", true},     {"Japan", true},    {"teh", false},
};

std::vector<std::string> nameVerdictWords() {
    std::vector<std::string> words;
    for (const CaseVerdict& c : kNameVerdicts)
        words.emplace_back(c.word);
    return words;
}

TEST_F(InstalledEngTest, NamesAndAbbreviationsKeepTheirCase) {
    for (const CaseVerdict& c : kNameVerdicts) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(checkEngWord(c.word), c.right ? 1 : 0);
    }
}

// The same words typed for the built checker, one a line, as a user's text reaches it.
TEST_F(InstalledEngTest, NamesAndAbbreviationsKeepTheirCaseInCheckWords) {
    const std::vector<std::string> lines = checkWordsLines(m_dir, nameVerdictWords());
    ASSERT_EQ(lines.size(), std::size(kNameVerdicts));
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], kNameVerdicts[i].right ? "ok" : "bad") << kNameVerdicts[i].word;
}

// hunspell with hunspell-en-us, made from the same lists, flags exactly the words the table calls
// wrong.
TEST_F(InstalledEngTest, HunspellGivesTheNameVerdictsOfTheTable) {
    ChildSpec spec;
    spec.argv = {"hunspell", "-d", "en_US", "-l"};
    const std::vector<std::string> words = nameVerdictWords();
    std::vector<std::string> flagged = linesFrom(m_dir, spec, {"wrold"});
    if (flagged != std::vector<std::string>{"wrold"})
        QEL_SKIP_WITHOUT_ORACLE("hunspell with hunspell-en-us is needed");
    flagged = linesFrom(m_dir, spec, words);
    for (const CaseVerdict& c : kNameVerdicts) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(std::find(flagged.begin(), flagged.end(), c.word) == flagged.end(), c.right);
    }
}

// Single-edit typos of common words: the share whose intended word is among our suggestions,
// beside hunspell's share on the same typos (answered once per build directory).
TEST_F(InstalledEngTest, SuggestionsFindTheIntendedWordBesideHunspell) {
    std::ifstream in(QEL_ENG_TYPOS);
    ASSERT_TRUE(in) << QEL_ENG_TYPOS;
    int total = 0, ours = 0, theirs = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string typo, intended;
        int hunspellHit = 0;
        ASSERT_TRUE(fields >> typo >> intended >> hunspellHit) << line;
        ++total;
        theirs += hunspellHit;
        const std::vector<std::string> got = suggestionsFor(typo.c_str());
        ours += std::find(got.begin(), got.end(), intended) != got.end() ? 1 : 0;
    }
    ASSERT_GT(total, 0);
    const double ourRate = static_cast<double>(ours) / total, theirRate = static_cast<double>(theirs) / total;
    std::printf("intended word among the suggestions: ours %.3f, hunspell %.3f (%d typos)\n", ourRate, theirRate,
                total);
    // The rate measured when the suggestions were built, less a margin for changes of the lists.
    constexpr double kRecordedRate = 0.96;
    EXPECT_GE(ourRate, kRecordedRate - 0.03);
}

} // namespace
} // namespace qel::test
