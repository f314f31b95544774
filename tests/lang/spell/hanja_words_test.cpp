// Hanja words over the installed Hanja word dictionary: a duplicate code of KS X 1001 (another
// reading of the same Hanja) is accepted through the variant groups, and the Hanja suggestions
// offer the words of the reading, a look-alike that makes the word known, or the words of the
// reading of an unknown part of a compound.
#include "base/install_dirs.h"
#include "lang/spell/word_checker.h"
#include "tests/lang/spell/installed_spell_fixture.h"

namespace qel::test {
namespace {

class HanjaWordsTest : public InstalledSpellTest {
protected:
    void SetUp() override {
        InstalledSpellTest::SetUp();
        m_dictDir = g_dirTable.dirs[kDirDict];
        g_dirTable.dirs[kDirDict] = std::string(QEL_INSTALL_DIR) + "/lib/";
    }
    void TearDown() override {
        g_dirTable.dirs[kDirDict] = m_dictDir;
        InstalledSpellTest::TearDown();
    }

    static std::vector<std::string> suggestions(const std::vector<TextCode>& word) {
        std::vector<TextCode> text = word;
        text.push_back(0);
        HanjaSuggestions out;
        suggestHanjaWords(text.data(), nullptr, out);
        std::vector<std::string> words;
        for (int k = 0; k < out.count; ++k)
            words.push_back(utf8Of(codesOf(out.entries[static_cast<std::size_t>(k)].data())));
        return words;
    }

private:
    std::string m_dictDir;
};

// 降 is encoded twice, 0x407A read 강 and 0x51A1 read 항 (python3's euc_kr: U+964D and U+FA09).
constexpr TextCode kDescendKang = 0x407A;
constexpr TextCode kDescendHang = 0x51A1;

TEST_F(HanjaWordsTest, DuplicateCodesOfOneHanjaAreTakenForEachOther) {
    const TextCode rain = codes("雨")[0];
    const std::vector<TextCode> asKang = {kDescendKang, rain}, asHang = {kDescendHang, rain};
    EXPECT_EQ(checkHanjaWord(asKang.data(), 2, nullptr), 2);
    EXPECT_EQ(checkHanjaWord(asHang.data(), 2, nullptr), 0); // 항우 has no such word
    EXPECT_TRUE(checkHanjaVariants(asHang.data(), 2));
    const std::vector<TextCode> nonsense = {kDescendHang, codes("鶴")[0]};
    EXPECT_FALSE(checkHanjaVariants(nonsense.data(), 2));
    // The check loop accepts the word written with either code.
    for (const std::vector<TextCode>& word : {asKang, asHang})
        EXPECT_TRUE(check(utf8Of(word) + " 학교").empty()) << utf8Of(word);
    EXPECT_EQ(check(utf8Of(nonsense)).size(), 1u);
}

TEST_F(HanjaWordsTest, SuggestionsForKnownWordsLookAlikesAndCompounds) {
    // A known word: the words of its reading.
    const std::vector<std::string> school = suggestions(codes("學校"));
    EXPECT_GE(school.size(), 2u);
    EXPECT_NE(std::find(school.begin(), school.end(), "學校"), school.end());
    // 鑒 looks like 鑑 (Unihan's variants): the known word is the one suggestion.
    EXPECT_EQ(suggestions(codes("鑒定")), std::vector<std::string>{"鑑定"});
    // A compound with an unknown part: that part replaced by the words of its reading (감정),
    // only with the compound option.
    setSpellOption(kOptCompoundNouns, 1);
    const std::vector<std::string> compound = suggestions(codes("學校鑑丁"));
    EXPECT_NE(std::find(compound.begin(), compound.end(), "學校鑑定"), compound.end());
    EXPECT_LE(compound.size(), static_cast<std::size_t>(kMaxHanjaSuggestions));
    for (const std::string& s : compound)
        EXPECT_EQ(s.substr(0, std::string("學校").size()), "學校") << s;
    setSpellOption(kOptCompoundNouns, 0);
    EXPECT_TRUE(suggestions(codes("學校鑑丁")).empty());
    // Words without a reading or too long give nothing.
    EXPECT_TRUE(suggestions(codes("abc")).empty());
    EXPECT_TRUE(suggestions(std::vector<TextCode>(13, codes("學")[0])).empty());
}

TEST_F(HanjaWordsTest, AFourHanjaCompoundPassesOnlyWithTheCompoundOption) {
    struct Case {
        const char* text;
        int compounds; // the compound option
        int state;     // of the first result, 0 none reported
    };
    const Case cases[] = {
        {"學校鑑定", 1, 0},
        {"學校鑑定", 0, kStateMisspelt},
        {"學校鑑丁", 1, kStateMisspelt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        setSpellOption(kOptCompoundNouns, c.compounds);
        const std::vector<SpellResult> r = check(c.text, 1);
        if (c.state == 0) {
            EXPECT_TRUE(r.empty());
            continue;
        }
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].state, c.state);
        EXPECT_EQ(r[0].start, 0);
        EXPECT_EQ(r[0].length, 4);
    }
}

} // namespace
} // namespace qel::test
