// F9 on kana: the run before the cursor or the block's kana become Hangul syllables in place, a
// contracted pair one syllable whose small kana undelete can bring back.
#include "base/unicode_map.h"
#include "core/kana_command.h"
#include "core/undelete.h"
#include "tests/support/window_fixture.h"

#include <cstdio>

namespace qel::test {
namespace {

// The notation of a kana for setDocParas.
std::string kana(char32_t ch) {
    char hex[12];
    std::snprintf(hex, sizeof hex, "<x%04X>", unicodeToTextCode(ch));
    return hex;
}

class KanaCommandTest : public WindowTest {};

TEST_F(KanaCommandTest, TheRunBeforeTheCursorBecomesHangul) {
    setDocParas({"a" + kana(U'キ') + kana(U'ョ') + kana(U'ア') + "b" + kana(U'カ')});
    g_editState.cursorIndex = 3;
    EXPECT_TRUE(kanaToHangulCmd());
    EXPECT_EQ(curTextParaTexts(), (std::vector<std::string>{"a쿄아b" + kana(U'カ')}));
    EXPECT_EQ(g_editState.cursorIndex, 4) << "one past the cursor's old place";
    EXPECT_EQ(curDocSlot().modified, kDocModified);
    ASSERT_GE(g_undelete.count, 1);
    EXPECT_EQ(showPara(g_undelete.bufs[0].ring->next), "?") << "the small kana is kept for undelete";
    EXPECT_EQ(paraText(g_undelete.bufs[0].ring->next)[0], unicodeToTextCode(U'ョ'));
}

TEST_F(KanaCommandTest, TheBlockIsConvertedAcrossParagraphs) {
    setDocParas({"x" + kana(U'き') + kana(U'ア'), kana(U'ヲ') + kana(U'ン') + "y"});
    markOrdinaryBlock(paraAt(0), 1, paraAt(1), 1);
    g_editState.cursorPara = paraAt(1);
    g_editState.cursorIndex = 1;
    EXPECT_TRUE(kanaToHangulCmd());
    // ン has no syllable and lies outside the block anyway.
    EXPECT_EQ(curTextParaTexts(), (std::vector<std::string>{"x키아", "오" + kana(U'ン') + "y"}));
    EXPECT_EQ(g_editState.cursorIndex, 1) << "the cursor stays with a block";
}

TEST_F(KanaCommandTest, NothingToConvertChangesNothing) {
    setDocParas({"abc"});
    g_editState.cursorIndex = 1;
    EXPECT_FALSE(kanaToHangulCmd());
    EXPECT_EQ(curTextParaTexts(), (std::vector<std::string>{"abc"}));
}

} // namespace
} // namespace qel::test
