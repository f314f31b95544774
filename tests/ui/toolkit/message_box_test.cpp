// Message boxes and yes/no questions, and the hooks that give them to the error reporter, the
// file layer, the document model and key input.
#include "app/start_services.h"
#include "gfx/key_code.h"
#include "tests/support/toolkit_fixture.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/bridge/keyboard_macro.h"
#include "tests/support/private_dir.h"

#include <array>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace qel::test {
namespace {

using namespace qel::literals;

// Checks which answer a message box or yes/no question returns for scripted keys, what it draws
// and what reaches the hooks. msgBox throws away keys already waiting when it opens, so an answer
// meant for it is scripted behind a pause; askYesNo takes waiting keys and needs none.
// Switched-off input and a playing macro change this, and both are set in globals before the call.
class MessageBoxTest : public ToolkitTest {};

TEST_F(MessageBoxTest, ClosingKeys) {
    struct Case {
        const char* what;
        KeyCode first, second;
        const char* typed;
        KeyCode expected;
    };
    // With -1 for both keys any key closes the box, and it still comes back in upper case. With Y
    // and N, x and z are read and passed over until n answers.
    const Case cases[] = {
        {"any key closes a notice", -1, -1, "q", 'Q'},
        {"a lower-case letter answers in upper case", 'Y', 'N', "y", 'Y'},
        {"the second key", 'Y', 'N', "n", 'N'},
        {"other keys are ignored", 'Y', 'N', "xzn", 'N'},
        {"Esc always closes", 'Y', 'N', "\x1b", kKeyEscape},
    };
    for (const Case& c : cases) {
        keys().pause(10); // keys typed before the box opens are thrown away
        type(c.typed);
        EXPECT_EQ(msgBox("입력한 값이 범위를 벗어납니다."_jh, c.first, c.second, 1079), c.expected) << c.what;
        EXPECT_EQ(openPopupCount(), 0) << c.what;
        EXPECT_TRUE(keys().empty()) << c.what;
    }
    EXPECT_EQ(keys().overruns(), 0);
}

// Without any keyboard or window (batch printing) a message is a line on the standard error
// output in UTF-8, and every question takes its Esc answer at once instead of waiting forever.
TEST_F(MessageBoxTest, WithoutInputMessagesGoToStandardErrorAndQuestionsAnswerEsc) {
    g_graphics.frontEnd.noInput = true;
    keys().setExhaustedWord(0); // no keyboard ever has a key
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(msgBox("디스크가 용량이 부족합니다."_jh, kKeyEscape, kKeyReturn, 1079), kKeyEscape);
    EXPECT_EQ(msgBox("Overwrite?", 'Y', 'N', -1), kKeyEscape);
    // Fetching the text also ends the capture, so the calls below are judged by their return
    // values alone.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "qel: 디스크가 용량이 부족합니다.\nqel: Overwrite?\n");
    // The Esc answer differs by function: -1 here, where 0 and 1 are the two items, but kKeyEscape
    // from the boxes and prompts.
    EXPECT_EQ(askYesNo("파일을 지울까요?"_jh, 0), -1);
    char name[80] = "letter.qel";
    EXPECT_EQ(promptInput("읽을 파일이름은?"_jh, kEditFileOpen, 40, name, 0, 0, -1), kKeyEscape);
    std::array<TextCode, 41> password{};
    EXPECT_EQ(promptInput("암호를 넣으세요."_jh, kEditWide | kEditHidden, 40, password.data(), 0, 0, -1), kKeyEscape);
    EXPECT_EQ(waitKey(), kKeyEscape);
    EXPECT_EQ(openPopupCount(), 0);
    EXPECT_EQ(keys().wordsRead(), 0) << "nothing was read from a keyboard";
}

TEST_F(MessageBoxTest, KeysTypedBeforeTheBoxDoNotAnswerIt) {
    // If these were kept, the first would answer Y; the result N shows that only the key behind
    // the pause counted.
    type("yy");
    keys().pause(10);
    type("n");
    EXPECT_EQ(msgBox("Overwrite?", 'Y', 'N', -1), 'N');
    EXPECT_EQ(keys().overruns(), 0);
}

TEST_F(MessageBoxTest, APlayingMacroAnswersARealQuestion) {
    // The y is already waiting when the box opens. While a macro plays it is not thrown away, so
    // no pause is needed.
    type("y");
    g_macros.mode = kMacroPlaying; // the key stands in for the macro's own
    MacroRec none;
    g_macros.current = &none;
    EXPECT_EQ(msgBox("Overwrite?", 'Y', 'N', -1), 'Y');
    g_macros.mode = kMacroIdle;
}

TEST_F(MessageBoxTest, BoxIsAsWideAsItsText) {
    start(800, 600, 4);
    const std::string text(30, 'x');
    armSnapshot();
    keys().pause(10);
    press(XK_Escape);
    msgBox(text.c_str(), -1, -1, -1);
    EXPECT_EQ(keys().overruns(), 0);
    ASSERT_TRUE(snapshot().has_value());
    const PixelImage& seen = *snapshot();
    const uint32_t frame = screen().paletteRgb(kDialogFg);
    // The box is 32 pixels high around the middle row 300, so its edges lie at 284 and 316.
    const int top = (600 - 32) / 2;
    // 30 characters of 8 pixels make 240; with 16 more on either side the box is 272 wide, and
    // centred on 400 it runs from 264 to 536.
    EXPECT_EQ(seen.at(264, top + 10), frame);
    EXPECT_EQ(seen.at(536, top + 10), frame);
    EXPECT_NE(seen.at(263, top + 10), frame);
    EXPECT_EQ(seen.at(400, top), frame);
    EXPECT_EQ(seen.at(400, (600 + 32) / 2), frame);
}

TEST_F(MessageBoxTest, HelpTopicIsPushedWhileWaiting) {
    static int topicSeen;
    topicSeen = -1;
    // The hook ignores its argument and asks for the current topic, which must be the one given to
    // msgBox while the box is open. The -1 would stay if F1 never got here.
    g_keyInput.hooks.openHelp = [](int) { topicSeen = currentHelpTopic(); };
    keys().pause(10);
    press(XK_F1);
    press(XK_Escape);
    msgBox("text", kKeyEscape, kKeyEscape, 1079);
    EXPECT_EQ(topicSeen, 1079);
    // The topic has to be taken off again on closing, or later help calls would still find 1079.
    EXPECT_EQ(g_helpTopics.depth, 0);
}

TEST_F(MessageBoxTest, NoticesAreEchoed) {
    static std::string echoed;
    echoed.clear();
    g_messageBox.hooks.echoMessage = [](const char* text) { echoed = text; };
    keys().pause(10);
    type("y");
    // Y and N make this a question, so echoed stays empty; Esc for both keys below makes a notice.
    msgBox("question", 'Y', 'N', -1);
    EXPECT_EQ(echoed, "");
    keys().pause(10);
    press(XK_Escape);
    msgBox("notice", kKeyEscape, kKeyEscape, -1);
    EXPECT_EQ(echoed, "notice");
    EXPECT_EQ(keys().overruns(), 0);
}

TEST_F(MessageBoxTest, YesNo) {
    struct Case {
        const char* what;
        int defaultItem;
        const char* typed;
        uint32_t keysym;
        int expected;
    };
    // Results are item numbers, 0 for yes and 1 for no, with -1 for Esc. A keysym of 0 means that
    // the letter answers alone, without Enter and whatever the default.
    const Case cases[] = {
        {"Enter on the default no", 1, "", XK_Return, 1},
        {"Enter on the default yes", 0, "", XK_Return, 0},
        {"Y answers at once", 1, "y", 0, 0},
        {"N answers at once", 0, "N", 0, 1},
        {"Esc", 0, "", XK_Escape, -1},
        {"Right then Enter", 0, "", XK_Right, 1},
    };
    for (const Case& c : cases) {
        type(c.typed);
        if (c.keysym)
            press(c.keysym);
        // Right only moves the choice from item 0 to item 1; Enter is needed to take it.
        if (c.keysym == XK_Right)
            press(XK_Return);
        EXPECT_EQ(askYesNo("지울까요?"_jh, c.defaultItem), c.expected) << c.what;
        EXPECT_EQ(openPopupCount(), 0);
    }
    EXPECT_EQ(keys().overruns(), 0);
}

TEST_F(MessageBoxTest, YesNoBoxIsAsWideAsALongQuestion) {
    const std::string question(40, 'q');
    armSnapshot();
    keys().pause(10);
    press(XK_Escape);
    askYesNo(question.c_str(), 0);
    ASSERT_TRUE(snapshot().has_value());
    // Items of 21 cells: two columns of 168 pixels, the box from 8x - 7 to 8(x + 42).
    const int x = (kTestScreenWidth - 2 * 21 * 8) / 16;
    const uint32_t frame = screen().paletteRgb(kDialogFg);
    const int row = (kTestScreenHeight - 16) / 2;
    EXPECT_EQ(snapshot()->at(8 * x - 7, row), frame);
    EXPECT_EQ(snapshot()->at(8 * (x + 42), row), frame);
}

TEST_F(MessageBoxTest, InstalledHooksAskThroughTheToolkit) {
    installQuestionTables();
    // Each letter beats the default passed with it: y returns 0 against a default of 1, n returns
    // 1 against 0.
    type("y");
    EXPECT_EQ(askDocYesNo("Delete?", 1), 0);
    type("n");
    EXPECT_EQ(askYesNoHook("Overwrite?", 0), 1);

    // The directory prompt edits the given directory, which must exist; Esc answers false.
    const PrivateDir root("prompt");
    ASSERT_TRUE(root.made());
    ASSERT_EQ(mkdir(root.file("x").c_str(), 0700), 0);
    std::string dir = root.path();
    // End comes first to keep the preset path, which typing straight away would replace. The
    // answer is then that path with /x added and a closing slash.
    press(XK_End);
    type("/x");
    press(XK_Return);
    EXPECT_TRUE(promptDirHook("Where?", dir, 100));
    EXPECT_EQ(dir, root.file("x/"));
    press(XK_Escape);
    EXPECT_FALSE(promptDirHook("Where?", dir, 100));

    // The error reporter shows its message in the box; Enter closes it.
    setError(kErrNotFound);
    // The report opens a message box, which drops waiting keys, so Enter has to come after a
    // pause.
    keys().pause(10);
    press(XK_Return);
    EXPECT_EQ(reportError(), kKeyReturn);
    EXPECT_EQ(openPopupCount(), 0);
    EXPECT_EQ(keys().overruns(), 0);
}

} // namespace
} // namespace qel::test
