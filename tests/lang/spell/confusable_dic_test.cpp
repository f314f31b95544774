// The confusable-word dictionary as the viewer browses it: words in trie order, each enumerated
// once going forward, the base form and replacement forms, or the partners joined by "/".
#include "lang/spell/spell_engine_state.h"
#include "tests/lang/spell/spell_fixture.h"

namespace qel::test {
namespace {

// Writes a main dictionary and a confusable-word dictionary of four words, then reads entries back
// through getWarnDicEntry by position or by spelling. SetUp writes both files before openMainDic,
// the one open made before entries are read. An empty word asks for the nth entry and comes back
// filled; a filled word picks the entry itself. The walk's place is kept in spellEngine(), so the
// order of calls decides how often the trie is walked from its start.
class WarnDicTest : public SpellDicTest {
protected:
    void SetUp() override {
        SpellDicTest::SetUp();
        spellwriter::MainDicSource source;
        spellwriter::InfoData teach, point, days;
        teach.partners.push_back({0, codes("가리키다")});
        point.partners = {{0, codes("가르치다")}, {0, codes("겨누다")}};
        days.replacements.push_back({kReplacementMessageBase, codes("며칠")});
        source.infos = {teach, point, days};
        source.stems = {stem("가르치", {14}, 2, 0), stem("가리키", {14}, 2, 1), stem("몇일", {0x82}, 0, 2),
                        stem("로서", {2})};
        writeMain(source);
        // In trie order: 가르치다, 가리키다, 로서, 몇일.
        writeWarn(
            {{codes("몇일"), true}, {codes("가리키다"), false}, {codes("가르치다"), false}, {codes("로서"), false}},
            0x120F);
        ASSERT_EQ(openMainDic(), 0);
    }
    std::vector<TextCode> entry(int n, bool partners, std::vector<TextCode>& word) {
        std::vector<TextCode> out(100, 0xEEEE);
        const int bytes = getWarnDicEntry(n, out.data(), out.size(), partners, word);
        if (bytes < 0)
            return {};
        // The size counts two bytes a code and one code after the last text, which is cut off
        // here. For 가르치다 that is the head code, four syllables, a zero and the closing code: 14
        // bytes, so 14 / 2 - 1 = 6 codes stay.
        out.resize(static_cast<std::size_t>(bytes / 2 - 1));
        // The first call has filled word, so this one goes by spelling and adds no walk to the
        // restarts count.
        EXPECT_EQ(getWarnDicEntry(n, nullptr, 0, partners, word), bytes) << "the size needed without out";
        return out;
    }
};

TEST_F(WarnDicTest, EnumeratesEachWordOnceGoingForward) {
    EXPECT_EQ(warnDicWordCount(), 4);
    const char* const expected[] = {"가르치다", "가리키다", "로서", "몇일"};
    const int restarts = spellEngine().warnDic.restarts;
    for (int n = 0; n < 4; ++n) {
        std::vector<TextCode> word;
        entry(n, false, word);
        EXPECT_EQ(utf8Of(word), expected[n]);
    }
    EXPECT_EQ(spellEngine().warnDic.restarts, restarts + 1) << "words 0-3 in sequence need one walk";
    std::vector<TextCode> word;
    EXPECT_EQ(getWarnDicEntry(4, nullptr, 0, false, word), -1);
    EXPECT_EQ(getWarnDicEntry(-1, nullptr, 0, false, word), -1);
    // Emptied first, since a filled word would be looked up by its spelling and position 1
    // ignored.
    entry(1, false, word = {});
    EXPECT_EQ(utf8Of(word), "가리키다") << "going back walks again";
}

TEST_F(WarnDicTest, GivesBaseFormsReplacementsAndPartners) {
    struct Case {
        int n;
        bool partners;
        std::vector<std::string> texts;
        int forms;
    };
    const Case cases[] = {
        {0, false, {"가르치다"}, 1},     {0, true, {"가리키다"}, 1}, {1, true, {"가르치다/겨누다"}, 1},
        {3, false, {"몇일", "며칠"}, 2}, {2, true, {""}, 1},
    };
    for (const Case& c : cases) {
        std::vector<TextCode> word;
        const std::vector<TextCode> out = entry(c.n, c.partners, word);
        ASSERT_FALSE(out.empty()) << c.n;
        // 몇일 with its replacement has two forms, so 2 << 8 | 0x0F = 0x020F; the high byte of the
        // written tag 0x120F does not appear.
        EXPECT_EQ(out[0], c.forms << 8 | 0x0F) << "the forms and the low byte of the entry tag";
        std::vector<std::string> texts;
        std::vector<TextCode> text;
        for (std::size_t i = 1; i < out.size(); ++i) {
            if (out[i] == 0) {
                texts.push_back(utf8Of(text));
                text.clear();
            } else {
                text.push_back(out[i]);
            }
        }
        EXPECT_EQ(texts, c.texts) << c.n << (c.partners ? " partners" : "");
    }
    // A word given by the caller is looked up as it is, blanks taken out.
    std::vector<TextCode> given = codes("몇 일");
    EXPECT_EQ(entry(0, false, given)[0], 2 << 8 | 0x0F);
    given = codes("없는말");
    EXPECT_EQ(getWarnDicEntry(0, nullptr, 0, false, given), -1);
}

// The word of 60 syllables sorts before 나 and is met first. Even position 0 is then refused, and
// word stays empty instead of the walk skipping ahead to 나.
TEST_F(WarnDicTest, ADeepTrieStopsTheEnumeration) {
    closeMainDic();
    std::vector<TextCode> deep(60, codes("가")[0]);
    writeWarn({{deep, false}, {codes("나"), false}});
    ASSERT_EQ(openWarnDic(), 0);
    std::vector<TextCode> word;
    EXPECT_EQ(getWarnDicEntry(0, nullptr, 0, false, word), -1);
    EXPECT_TRUE(word.empty());
    closeWarnDic();
}

} // namespace
} // namespace qel::test
