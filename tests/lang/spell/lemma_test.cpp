// The lemma list over the installed dictionaries and the English stem check against the user
// dictionary: inflected words give their dictionary forms, highest score first, the word itself
// last; English words keep the capitals they were stored with.
#include "lang/spell/spell_engine_state.h"
#include "lang/spell/word_checker.h"
#include "tests/lang/spell/hunspell_ko_oracle.h"
#include "tests/lang/spell/installed_spell_fixture.h"
#include "tests/support/oracle.h"
#include "tests/support/private_dir.h"

#include <filesystem>
#include <map>

namespace qel::test {
namespace {

using LemmaTest = InstalledSpellTest;

std::vector<std::string> lemmasOf(std::string_view word) {
    const std::vector<TextCode> text = terminated(word);
    std::vector<TextCode> buffer(4096);
    int count = 0;
    const auto items = listLemmas(text.data(), count, 20, buffer.data(), buffer.size(), nullptr);
    std::vector<std::string> out;
    for (const TextCode* item : items) {
        EXPECT_EQ(item[0], kMarkOrdinary) << word;
        out.push_back(utf8Of(codesOf(item + 1)));
    }
    EXPECT_EQ(count, static_cast<int>(out.size()));
    return out;
}

// Each word's lemma is one of the stems hunspell-ko gives it (-s).
void expectHunspellStems(const std::vector<std::pair<std::string, std::string>>& cases) {
    if (!std::filesystem::exists("/usr/share/hunspell/ko.dic"))
        QEL_SKIP_WITHOUT_ORACLE("hunspell-ko is not installed");
    const std::string dir = test::makePrivateDir("lemma-oracle");
    ASSERT_FALSE(dir.empty());
    std::vector<std::string> words;
    for (const auto& c : cases)
        words.push_back(c.first);
    // hunspell -s answers each word with a "word stem" line a stem and a blank line.
    std::multimap<std::string, std::string> stems;
    for (const std::string& line : test::runHunspellKo(dir, words, "-s"))
        if (const std::size_t blank = line.find(' '); blank != std::string::npos)
            stems.emplace(line.substr(0, blank), line.substr(blank + 1));
    for (const auto& [word, lemma] : cases) {
        const auto [from, to] = stems.equal_range(word);
        EXPECT_TRUE(std::any_of(from, to, [&](const auto& stem) { return stem.second == lemma; }))
            << word << ": hunspell-ko gives no stem " << lemma;
    }
    test::removePrivateDir(dir);
}

TEST_F(LemmaTest, InflectedWordsListTheirDictionaryFormsFirstAndThemselvesLast) {
    struct Case {
        const char* word;
        std::vector<std::string> lemmas;
    };
    const Case cases[] = {
        {"공부했다", {"공부하다", "공부했다"}},
        {"공부하였다", {"공부하다", "공부하였다"}},
        {"먹었다", {"먹다", "먹었다"}},
        {"학교에서", {"학교", "학교에서"}},
        {"사과를", {"사과", "사과를"}},
        // Words that are no Hangul word of 1-19 codes list only themselves.
        {"NASA", {"NASA"}},
        {"학교3", {"학교3"}},
        {"가나다라마바사아자차카타파하가나다라마바", {"가나다라마바사아자차카타파하가나다라마바"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lemmasOf(c.word), c.lemmas) << c.word;
}

// A stem ending in ㅡ drops it before an ending of ㅓ or ㅏ (크- + -었다: 컸다, 기쁘- + -어서:
// 기뻐서), and irregular stems change in the writing (고맙- 고마워, 모르- 몰라서, 파랗- 파래서): the
// form gives the stem as the dictionary writes it, one of the stems hunspell-ko gives (-s).
TEST_F(LemmaTest, StemsChangedInTheWritingGiveTheirDictionaryForm) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"컸다", "크다"},     {"슬펐다", "슬프다"}, {"예뻤다", "예쁘다"}, {"기뻐서", "기쁘다"}, {"떴다", "뜨다"},
        {"바빠서", "바쁘다"}, {"아팠다", "아프다"}, {"모아서", "모으다"}, {"꺼서", "끄다"},     {"나빠요", "나쁘다"},
        {"담가서", "담그다"}, {"잠갔다", "잠그다"}, {"들렀다", "들르다"}, {"써도", "쓰다"},     {"고마워", "고맙다"},
        {"도와서", "돕다"},   {"추워서", "춥다"},   {"몰라서", "모르다"}, {"흘러서", "흐르다"}, {"푸르러", "푸르다"},
        {"파래서", "파랗다"}, {"하얘서", "하얗다"},
    };
    for (const auto& [word, lemma] : cases) {
        const std::vector<std::string> lemmas = lemmasOf(word);
        ASSERT_FALSE(lemmas.empty()) << word;
        EXPECT_EQ(lemmas.front(), lemma) << word;
        EXPECT_EQ(lemmas.back(), word) << word;
    }
    expectHunspellStems(cases);
}

// An ㅅ-irregular stem drops its ㅅ before an ending of a vowel (짓- 지었다, 낫- 나아서, 붓- 부어, 잇-
// 이었고, 긋- 그어): the form gives the stem with its ㅅ, not the open stem that looks the same (지다,
// 나다), which hunspell-ko (-s) offers too. The regular ㅅ stems keep their ㅅ (벗어, 씻었다), an
// ㅅ-irregular stem keeps it before a consonant (잇고, 짓는), and the open stem contracted with the
// vowel stays itself (졌다, 져서, 났다).
TEST_F(LemmaTest, SiotIrregularStemsGetTheirSiotBack) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"지었다", "짓다"},
        {"지어서", "짓다"},
        {"지으면", "짓다"},
        {"나았다", "낫다"},
        {"나아서", "낫다"},
        {"부었다", "붓다"},
        {"부어", "붓다"},
        {"이었고", "잇다"},
        {"그어", "긋다"},
        {"그었다", "긋다"},
        {"저어", "젓다"},
        {"벗어", "벗다"},
        {"씻었다", "씻다"},
        {"웃어", "웃다"},
        {"졌다", "지다"},
        {"져서", "지다"},
        {"났다", "나다"},
        {"잇고", "잇다"},
        {"짓는", "짓다"},
        // Open stems without an ㅅ-irregular twin, written without the contraction.
        {"주었다", "주다"},
        {"두었다", "두다"},
        {"보았다", "보다"},
        {"꾸었다", "꾸다"},
        {"비어서", "비다"},
        {"피어서", "피다"},
        {"쏘아", "쏘다"},
    };
    for (const auto& [word, lemma] : cases) {
        const std::vector<std::string> lemmas = lemmasOf(word);
        ASSERT_FALSE(lemmas.empty()) << word;
        EXPECT_EQ(lemmas.front(), lemma) << word;
    }
    expectHunspellStems(cases);
}

TEST_F(LemmaTest, LemmaSearchLeavesTheOptionsAsTheyWere) {
    setSpellOption(kOptCompoundNouns, 1);
    setSpellOption(kOptAuxiliaryPredicates, 1);
    lemmasOf("공부했다");
    EXPECT_EQ(spellEngine().options[kOptCompoundNouns], 1);
    EXPECT_EQ(spellEngine().options[kOptAuxiliaryPredicates], 1);
    // Without the number mode left on, an unknown word stays unknown.
    EXPECT_EQ(check("핡뷁").size(), 1u);
}

TEST_F(LemmaTest, EnglishStemsKeepTheirStoredCapitals) {
    for (const char* word : {"NASA", "qelword"}) {
        std::vector<TextCode> text = terminated(word);
        ASSERT_GE(addUserDicWord(text.data(), true), 0) << word;
    }
    struct Case {
        const char* word;
        const char* expected; // null: the word itself
        int result;
    };
    const Case cases[] = {
        {"NASA", nullptr, 1},   {"Nasa", nullptr, 0},    {"nasa", nullptr, 0},    {"nasa", "NASA", 1},
        {"Nasa", "Nasa", 0},    {"qelword", nullptr, 2}, {"Qelword", nullptr, 2}, {"QELWORD", nullptr, 2},
        {"nosuch", nullptr, 0}, {"NAS", nullptr, 0},
    };
    for (const Case& c : cases) {
        std::vector<TextCode> word = terminated(c.word);
        const std::vector<TextCode> expected = terminated(c.expected ? c.expected : "");
        const int n = static_cast<int>(word.size()) - 1;
        EXPECT_EQ(checkEnglishStem(word.data(), c.expected ? expected.data() : nullptr, n), c.result) << c.word;
    }
    // The supplemental dictionary of computer terms keeps Linux and NASA with their capitals.
    ASSERT_EQ(addSuppDic(terminated("컴퓨터 용어").data()), 0);
    for (const Case& c : {Case{"Linux", nullptr, 1}, Case{"linux", nullptr, 0}, Case{"LINUX", "Linux", 1},
                          Case{"byte", nullptr, 2}, Case{"Byte", nullptr, 2}}) {
        std::vector<TextCode> word = terminated(c.word);
        const std::vector<TextCode> expected = terminated(c.expected ? c.expected : "");
        const int n = static_cast<int>(word.size()) - 1;
        EXPECT_EQ(checkEnglishStem(word.data(), c.expected ? expected.data() : nullptr, n), c.result) << c.word;
    }
    std::vector<TextCode> mixed = terminated("lInUx");
    EXPECT_EQ(checkEnglishStem(mixed.data(), nullptr, 5 | kEnglishStemWriteBack), 1);
    EXPECT_EQ(utf8Of(codesOf(mixed.data())), "Linux");
    // With the write-back bit the stored spelling replaces the word.
    std::vector<TextCode> word = terminated("nAsA");
    EXPECT_EQ(checkEnglishStem(word.data(), nullptr, 4 | kEnglishStemWriteBack), 1);
    EXPECT_EQ(utf8Of(codesOf(word.data())), "NASA");
    std::vector<TextCode> unknown = terminated("zzzz");
    EXPECT_EQ(checkEnglishStem(unknown.data(), nullptr, 4 | kEnglishStemWriteBack), 0);
    EXPECT_EQ(utf8Of(codesOf(unknown.data())), "zzzz");
}

std::vector<std::string> userDicItems() {
    std::vector<std::string> out;
    for (int n = 0; n < userDicCount(); ++n) {
        std::array<TextCode, kUserItemCodes> item{};
        getUserDicItem(n, item.data());
        out.push_back(utf8Of(codesOf(item.data())));
    }
    return out;
}

TEST_F(LemmaTest, TemporaryWordsOfOneLemmaBecomeOneRecord) {
    for (const char* word : {"공부했다", "공부하였다"}) {
        const std::vector<TextCode> text = terminated(word);
        EXPECT_GE(addUserDicWord(text.data(), false), 0) << word;
        EXPECT_EQ(userDicItems(), std::vector<std::string>{"*공부하다"}) << word;
    }
    // A word of another lemma stays apart; a permanent one is never grouped.
    const std::vector<TextCode> other = terminated("먹었다"), kept = terminated("공부했어");
    ASSERT_GE(addUserDicWord(other.data(), false), 0);
    ASSERT_GE(addUserDicWord(kept.data(), true), 0);
    EXPECT_EQ(userDicItems(), (std::vector<std::string>{"*공부하다", " 공부했어", "*먹다"}));
    // A later temporary word of the permanent word's lemma takes it in, and the record stays
    // permanent.
    const std::vector<TextCode> again = terminated("공부한다");
    ASSERT_GE(addUserDicWord(again.data(), false), 0);
    EXPECT_EQ(userDicItems(), (std::vector<std::string>{" 공부하다", "*먹다"}));
}

// Grouping finds lemmas with a list of its own; a list the caller is filling goes on unharmed.
TEST_F(LemmaTest, GroupingLeavesTheCallersSuggestionListAlone) {
    std::vector<TextCode> buffer(256);
    beginSuggestions(buffer.data(), buffer.size(), 10, nullptr);
    ASSERT_EQ(addSuggestion(kMarkOrdinary, terminated("하나").data(), nullptr, 0, 0), 0);
    ASSERT_GE(addUserDicWord(terminated("공부했다").data(), false), 0);
    ASSERT_EQ(addSuggestion(kMarkOrdinary, terminated("둘").data(), nullptr, 0, 0), 0);
    int count = 0;
    std::vector<std::string> items;
    for (const TextCode* item : endSuggestions(count))
        items.push_back(utf8Of(codesOf(item + 1)));
    EXPECT_EQ(items, (std::vector<std::string>{"하나", "둘"}));
}

TEST_F(LemmaTest, CorrectionsOfOneLemmaBecomeOneRecord) {
    const auto correct = [](const char* wrong, const char* right) {
        const std::vector<TextCode> w = terminated(wrong), r = terminated(right);
        return rememberCorrection(w.data(), r.data());
    };
    const auto records = [] {
        std::vector<std::string> out;
        for (const ReplaceRecord& r : spellEngine().replaceBuffer.records)
            out.push_back(utf8Of(codesOf(r.wrong.word.data())) + ">" + utf8Of(codesOf(r.right.data())));
        return out;
    };
    ASSERT_GE(correct("사과를", "포도를"), 0);
    EXPECT_EQ(records(), std::vector<std::string>{"사과>포도"});
    ASSERT_GE(correct("사과가", "포도가"), 0);
    EXPECT_EQ(records(), std::vector<std::string>{"사과>포도"});
    // Different parts after the stems: no grouping.
    ASSERT_GE(correct("학교를", "학생이"), 0);
    EXPECT_EQ(records(), (std::vector<std::string>{"사과>포도", "학교를>학생이"}));
}

TEST_F(LemmaTest, WordInfoReadsAnInflectedWordThroughItsLemma) {
    WordInfo plain, inflected;
    int mode = 0;
    ASSERT_GE(getWordInfo(terminated("공부하다").data(), plain, mode), 0);
    ASSERT_GE(getWordInfo(terminated("공부했다").data(), inflected, mode), 0);
    EXPECT_EQ(utf8Of(inflected.lemma), "공부하다");
    EXPECT_EQ(utf8Of(inflected.lemma), utf8Of(plain.lemma));
    EXPECT_EQ(getWordInfo(terminated("핡뷁다").data(), inflected, mode), -1);
}

} // namespace
} // namespace qel::test
