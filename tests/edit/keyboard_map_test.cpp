// The keyboard picture (Alt+F1, the program menu's "글자판보기") as the user opens it: each key's
// results on the keyboards of every family, the box over the text, the picture drawn again when
// the keyboard is switched while it is shown, and the trial line typed into the text by Enter.
#include "base/johab_literal.h"
#include "tests/support/main_loop_fixture.h"
#include "ui/input/input_method.h"
#include "ui/input/keyboard_map.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace qel {
namespace {

using test::LoopShot;

TEST(KeyCapCodeTest, WhatOneKeyGivesOnEachKindOfKeyboard) {
    const struct {
        int keyboard;
        char key;
        char32_t expected;
    } cases[] = {
        {kKbdHangul2, 'r', U'ㄱ'},  {kKbdHangul2, 'R', U'ㄲ'},      {kKbdHangul2, 'k', U'ㅏ'},
        {kKbdHangul2, 'O', U'ㅒ'},  {kKbdHangul2, '1', U'1'},       {kKbdHangul3, 'k', U'ㄱ'},
        {kKbdHangul3, 'f', U'ㅏ'},  {kKbdHangul3, 'x', U'ㄱ'},      {kKbdEnglish, 'a', U'a'},
        {kKbdDvorak, 's', U'o'},    {kKbdDvorak, 'q', U'\''},       {kKbdGreek, 'a', U'α'},
        {kKbdHiragana, '3', U'あ'}, {kKbdHanjaMeaning, 'g', U'ㅎ'},
    };
    for (const auto& c : cases) {
        const TextCode code = keyCapCode(c.keyboard, c.key);
        EXPECT_EQ(textCodeToUnicode(code), c.expected) << "keyboard " << c.keyboard << " key " << c.key;
    }
}

class KeyboardMapTest : public test::MainLoopTest {
protected:
    void SetUp() override {
        test::MainLoopTest::SetUp();
        setKeyboardSlot(0, kKbdHangul2);
        setKeyboardSlot(1, kKbdEnglish);
        setCurrentKeyboard(kKbdHangul2);
        installDoc({"ab"});
        setCursor(g_editState.curText, 1);
        redrawScreen();
    }
};

// Alt+F1 opens the picture of the 2-set keyboard; 가 typed in its line goes into the text at the
// cursor with Enter, and Esc types nothing.
TEST_F(KeyboardMapTest, AltF1ShowsThePictureAndEnterTypesTheTrialLine) {
    keys().key(XK_F1, kModAlt).pause(kSettleMs).text("rk");
    shotOfOpenBox();
    EXPECT_EQ(docUtf8(), "ab");
    ASSERT_TRUE(LoopShot::image.has_value());
    EXPECT_TRUE(test::matchesGolden(*LoopShot::image, "keyboard_map_2set", "tests/edit/golden"));

    keys().key(XK_F1, kModAlt).pause(kSettleMs).text("rk").pause(kSettleMs).key(XK_Return);
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docUtf8(), "a가b");
}

// Shift+space in the trial line switches to English: the picture is drawn again for it, equal to
// the picture the box shows when opened on English.
TEST_F(KeyboardMapTest, SwitchingTheKeyboardDrawsThePictureAgain) {
    keys().key(XK_F1, kModAlt).pause(kSettleMs).key(XK_space, kModShift);
    shotOfOpenBox();
    ASSERT_TRUE(LoopShot::image.has_value());
    const PixelImage switched = *LoopShot::image;
    EXPECT_EQ(currentKeyboard(), kKbdEnglish);

    redrawScreen();
    keys().key(XK_F1, kModAlt);
    shotOfOpenBox();
    ASSERT_TRUE(LoopShot::image.has_value());
    EXPECT_TRUE(switched == *LoopShot::image) << "the switched picture differs from a fresh one";
    EXPECT_TRUE(test::matchesGolden(*LoopShot::image, "keyboard_map_english", "tests/edit/golden"));
}

} // namespace
} // namespace qel
