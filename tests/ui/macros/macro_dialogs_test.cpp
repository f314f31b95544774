// Keyboard macros through their own dialogs: Alt+B picks a slot in the list and names it, the keys
// typed until the next Alt+B are recorded, and the slot's Alt key or Alt+Z with a repeat count
// types the same keys again.
#include "app/start_services.h"
#include "core/bridge/keyboard_macro.h"
#include "tests/support/toolkit_fixture.h"
#include "ui/macros/macro_dialogs.h"

namespace qel::test {
namespace {

class MacroDialogsTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        installQuestionTables();
    }
    std::string readKeys(std::size_t n) {
        std::string got;
        while (got.size() < n) {
            KeyCode key = getInputKey(0, 0, kCaretNone);
            if (key > 0 && key < 128)
                got += static_cast<char>(key);
            else
                got += '?';
        }
        return got;
    }
};

// The dialogs run as the Input menu's macro items run them (macroCmd); the keys are then typed.
TEST_F(MacroDialogsTest, RecordedKeysPlayBackTheSame) {
    press(XK_Down);
    press(XK_Down);
    press(XK_Down);
    press(XK_Return);
    type("12\r");
    macroCmd(0);
    ASSERT_EQ(g_macros.mode, kMacroRecording);
    type("3!4");
    press(XK_b, kModAlt);
    press(XK_4, kModAlt);
    type("5");
    EXPECT_EQ(readKeys(7), "3!43!45");
    EXPECT_STREQ(g_macros.slots[3].name.data(), "12");
    EXPECT_EQ(g_macros.slots[3].count, 3);
    EXPECT_NE(g_macros.mode, kMacroPlaying);
    EXPECT_NE(g_macros.mode, kMacroRecording);

    // Repeat: the same slot, twice.
    press(XK_Down);
    press(XK_Down);
    press(XK_Down);
    press(XK_Return);
    press(XK_BackSpace);
    type("2\r");
    macroCmd(1);
    type("6");
    EXPECT_EQ(readKeys(7), "3!43!46");
    EXPECT_EQ(g_macros.lastRepeatCount, 2);
}

TEST_F(MacroDialogsTest, EscInTheNamePromptRecordsNothingAndAnEmptySlotPlaysNothing) {
    press(XK_Return);
    press(XK_Escape);
    macroCmd(0);
    EXPECT_EQ(g_macros.mode, kMacroIdle);
    type("78");
    press(XK_1, kModAlt);
    type("9");
    EXPECT_EQ(readKeys(3), "789");
    EXPECT_EQ(g_macros.slots[0].count, 0) << "the empty slot must not take the typed keys";
    EXPECT_NE(g_macros.mode, kMacroRecording);
}

// Alt+B and Alt+Z pressed while key input reads: their dialogs run inside it, and the keys that
// close them (Enter in the list and in the prompts) end there instead of coming out again.
TEST_F(MacroDialogsTest, TheKeysClosingTheMacroDialogsAreNotReadAgain) {
    setCurrentKeyboard(kKbdEnglish);
    press(XK_b, kModAlt);
    press(XK_Return); // slot Alt+1
    type("nm\r");
    type("xy");
    press(XK_b, kModAlt);
    type("z");
    EXPECT_EQ(readKeys(3), "xyz");
    EXPECT_EQ(g_macros.slots[0].count, 2);

    press(XK_z, kModAlt);
    press(XK_Return); // slot Alt+1
    press(XK_BackSpace);
    type("2\r");
    type("w");
    EXPECT_EQ(readKeys(5), "xyxyw");
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(keys().overruns(), 0);
}

} // namespace
} // namespace qel::test
