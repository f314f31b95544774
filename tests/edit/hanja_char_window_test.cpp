// The Hanja character dictionary window driven as a user opens it: Shift+F9 on a Hanja of the text
// and its four insertions, the moves of a single Hanja and their ends, a word of three Hanja
// without insertion, Shift+F9 in the candidate list, the notice away from Hanja, and the window as
// the user sees it. The expected texts are the entries of the installed jajun.dic as its source
// holds them (Unihan's readings, hanja.txt's meanings).
#include "base/johab_literal.h"
#include "core/doc_slot.h"
#include "tests/support/installed_dict_fixture.h"

namespace qel {
namespace {

using test::LoopShot;

class HanjaCharWindowTest : public test::InstalledDictTest {
protected:
    // Shift+F9, then the keys, each after a pause so that the window waits for it.
    void openAndPress(std::initializer_list<std::pair<uint32_t, unsigned>> presses) {
        keys().key(XK_F9, kModShift);
        for (const auto& [key, modifiers] : presses)
            keys().pause(kSettleMs).key(key, modifiers);
    }
};

// On 學 the four Enter keys insert after it: the pinyin with its tone mark, the pinyin in brackets,
// the reading and meaning in brackets, and everything. The text is changed, so the quit asks.
TEST_F(HanjaCharWindowTest, EnterKeysInsertAfterTheHanja) {
    const struct {
        unsigned modifiers;
        uint32_t key;
        const char* expected;
    } cases[] = {
        {0, XK_Return, "學xué 가"},
        {kModShift, XK_Return, "學(xué) 가"},
        {kModAlt, XK_Return, "學(배울 학) 가"},
        {kModCtrl, XK_Return, "學(배울 학; 子-총16획; xué) 가"},
    };
    for (const auto& c : cases) {
        installText("學 가", 0);
        openAndPress({{c.key, c.modifiers}});
        quitAnswering(1);
        runLoop();
        EXPECT_EQ(docUtf8(), c.expected);
        EXPECT_EQ(openPopupCount(), 0);
    }
}

// One Hanja: Left and Right step through the codes, never below the first (伽, jia1) nor above the
// last (xie2); Ctrl+PgUp and Ctrl+PgDn jump there. Enter inserts the pinyin of the one shown.
// A tone digit after a consonant stays ("ha4n" gives hàn). The tone-marked a is a code of its own,
// written out as the letter and its combining mark.
TEST_F(HanjaCharWindowTest, MovesStopAtTheFirstAndLastCodes) {
    const struct {
        const char* text;
        std::vector<std::pair<uint32_t, unsigned>> moves;
        const char* inserted;
    } cases[] = {
        {"伽", {{XK_Left, 0}}, "jia\u0304"},
        {"伽", {{XK_Right, 0}, {XK_Right, 0}}, "jia\u030C"},
        {"伽", {{XK_Right, 0}, {XK_Right, 0}, {XK_Left, 0}, {XK_Left, 0}, {XK_Left, 0}}, "jia\u0304"},
        {"學", {{XK_Prior, kModCtrl}}, "jia\u0304"},
        {"學", {{XK_Next, kModCtrl}, {XK_Right, 0}}, "xié"},
        {"漢", {}, "ha\u0300n"},
    };
    for (const auto& c : cases) {
        installText(c.text, 0);
        std::vector<std::pair<uint32_t, unsigned>> presses = c.moves;
        presses.emplace_back(XK_Return, 0);
        keys().key(XK_F9, kModShift);
        for (const auto& [key, modifiers] : presses)
            keys().pause(kSettleMs).key(key, modifiers);
        quitAnswering(1);
        runLoop();
        EXPECT_EQ(docUtf8(), std::string(c.text) + c.inserted) << c.inserted;
    }
}

// A word of three Hanja shows three rows and no help line; Enter inserts nothing, Esc closes.
TEST_F(HanjaCharWindowTest, ThreeHanjaShowThreeRowsWithoutInsertion) {
    installText("漢字學 가", 1);
    redrawScreen();
    keys().key(XK_F9, kModShift).pause(kSettleMs).key(XK_Return);
    shotOfOpenBox();
    EXPECT_EQ(docUtf8(), "漢字學 가");
    ASSERT_TRUE(LoopShot::image.has_value());
    ASSERT_EQ(LoopShot::popups.size(), 1u);
    const PopupEntry& box = LoopShot::popups[0];
    EXPECT_EQ(box.height, 40 * 3 + 26 + 2); // and the shadow
    EXPECT_TRUE(test::matchesGolden(*LoopShot::image, "hanja_char_three", "tests/edit/golden"));
}

// A single Hanja with the help line of the insertion keys and its pinyin with the tone mark drawn
// over the vowel.
TEST_F(HanjaCharWindowTest, SingleHanjaOnTheScreen) {
    installText("學", 0);
    redrawScreen();
    keys().key(XK_F9, kModShift);
    shotOfOpenBox();
    EXPECT_EQ(docUtf8(), "學");
    ASSERT_TRUE(LoopShot::image.has_value());
    ASSERT_EQ(LoopShot::popups.size(), 1u);
    EXPECT_EQ(LoopShot::popups[0].height, 40 + 46 + 2);
    EXPECT_TRUE(test::matchesGolden(*LoopShot::image, "hanja_char_one", "tests/edit/golden"));
}

// Shift+F9 in the candidate list of 한자 opens the window on the highlighted 漢字 over the list, with
// no insertion; Esc goes back to the list and Enter there still converts the word.
TEST_F(HanjaCharWindowTest, ShiftF9InTheCandidateList) {
    installText("한자", 1);
    redrawScreen();
    keys().key(XK_F9).pause(kSettleMs).key(XK_F9, kModShift).pause(kSettleMs).key(XK_Return);
    LoopShot::arm(ui->screen, keys(), LoopShot::kDeepest);
    keys().pause(kSettleMs).key(XK_Escape).pause(kSettleMs).key(XK_Return);
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docUtf8(), "漢字");
    ASSERT_TRUE(LoopShot::image.has_value());
    ASSERT_EQ(LoopShot::popups.size(), 2u);
    EXPECT_EQ(LoopShot::popups[1].height, 40 * 2 + 26 + 2);
    EXPECT_TRUE(test::matchesGolden(*LoopShot::image, "hanja_char_from_list", "tests/edit/golden"));
}

// Away from Hanja the command says where to put the cursor, and the text stays.
TEST_F(HanjaCharWindowTest, WithoutHanjaANoticeIsShown) {
    auto& notices = watchNotices();
    installText("가나 abc", 4);
    keys().key(XK_F9, kModShift).pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    EXPECT_EQ(docUtf8(), "가나 abc");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.front(), "커서를 한자에 놓고 실행하십시오.");
}

// The right mouse button closes the window as Esc does: the next key reaches the text.
TEST_F(HanjaCharWindowTest, TheRightButtonCloses) {
    installText("學", 0);
    keys().key(XK_F9, kModShift).pause(kSettleMs);
    keys().mouse(kEvButton3Press, 300, 300).mouse(kEvButton3Release, 300, 300).pause(kSettleMs);
    keys().key(XK_End).text("1");
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docUtf8(), "學1");
    EXPECT_EQ(openPopupCount(), 0);
}

} // namespace
} // namespace qel
