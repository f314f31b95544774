// The line editor and the prompt: Hangul composed from 2-beolsik keys, hidden input, the view of
// a field narrower than its text, the full field, the initial selection, the English keyboard of
// numeric and file-name fields, multi-line fields and the F9 Hanja hook.
#include "app/start_services.h"
#include "tests/support/toolkit_fixture.h"

#include "base/johab_literal.h"
#include "base/unicode_map.h"

#include "tests/support/private_dir.h"

#include <array>
#include <filesystem>
#include <string>

namespace qel::test {
namespace {

using namespace qel::literals;

// Runs the line editor and its prompts to their end on keys queued beforehand, then compares the
// returned key, the caller's buffer and, in some cases, the pixels. The keys must be queued before
// the call, because the editor reads them in a loop that gives control back only on an ending key.
// A snapshot armed before the keys shows the screen at a scripted pause, while the field is still
// open.
class LineEditorTest : public ToolkitTest {
protected:
    // Reads up to the zero code, so the buffer must be terminated: a field of 20 cells gets a
    // zeroed array of 21.
    std::u32string unicodeOf(const TextCode* text) {
        std::u32string out;
        for (; *text; ++text)
            out += textCodeToUnicode(*text);
        return out;
    }
    // Keys left over mean the call ended on an earlier key than intended; an overrun means it was
    // still reading when the script had run out.
    void expectScriptUsed() {
        EXPECT_TRUE(keys().empty()) << "keys left over";
        EXPECT_EQ(keys().overruns(), 0) << "read past the script";
    }
};

TEST_F(LineEditorTest, ComposesHangulFromTwoSetKeys) {
    std::array<TextCode, 21> text{};
    EditField field{text.data(), 20, 20, kEditWide};
    // gks gives ㅎ, ㅏ, ㄴ for 한 and rmf gives ㄱ, ㅡ, ㄹ for 글. Enter must also store 글, which is still
    // being composed when it arrives.
    type("gksrmf");
    press(XK_Return);
    EXPECT_EQ(editLine(field, 10, 10, -1), kKeyReturn);
    EXPECT_EQ(unicodeOf(text.data()), U"한글");
    EXPECT_EQ(lastDialogKey(), kKeyReturn);
    expectScriptUsed();
}

TEST_F(LineEditorTest, BackspaceUndoesInsideTheSyllableAndEscKeepsTheText) {
    std::array<TextCode, 21> text{};
    EditField field{text.data(), 20, 20, kEditWide};
    // The two backspaces take off ㅇ and ㅕ one letter at a time, not the whole of 녕. Later t first
    // fits under 하 as a final ㅅ and starts 세 only when the vowel p follows.
    type("dkssud\b\bgktp"); // 안녕, back to 안ㄴ, then 하세
    press(XK_Return);
    EXPECT_EQ(editLine(field, 10, 10, -1), kKeyReturn);
    EXPECT_EQ(unicodeOf(text.data()), U"안ㄴ하세");

    type("rkrk");
    press(XK_Escape);
    EXPECT_EQ(editLine(field, 10, 10, -1), kKeyEscape);
    EXPECT_EQ(unicodeOf(text.data()), U"안ㄴ하세") << "Esc leaves the caller's text alone";
    expectScriptUsed();
}

TEST_F(LineEditorTest, EndingKeysAreReturned) {
    struct Case {
        const char* what;
        int flags;
        int help;
        uint32_t keysym;
        unsigned modifiers;
        KeyCode expected;
    };
    // The help topic and the field's flags together decide which keys end the input. Each case
    // types ab first, so the buffer shows that these keys store the text, unlike Esc.
    const Case cases[] = {
        {"Tab ends in topic 557", kEditBytes, 557, XK_Tab, 0, kKeyTab},
        {"Shift+Tab ends in topic 557", kEditBytes, 557, XK_Tab, kModShift, kKeyShiftTab},
        {"Alt+H ends in topic 1150", kEditBytes, 1150, XK_h, kModAlt, 291},
        {"Up on the first line ends with flag 0x40", kEditBytes | kEditUpDownLeave, -1, XK_Up, 0, kKeyUp},
        {"Ctrl+Enter ends with flag 0x10", kEditBytes | kEditCtrlEnter, -1, XK_Return, kModCtrl, kKeyCtrlEnter},
    };
    // On the 2-beolsik keyboard a and b would be ㅁ and ㅠ.
    setCurrentKeyboard(kKbdEnglish);
    for (const Case& c : cases) {
        std::array<char, 21> text{};
        EditField field{text.data(), 20, 20, c.flags};
        type("ab");
        press(c.keysym, c.modifiers);
        EXPECT_EQ(editLine(field, 0, 0, c.help), c.expected) << c.what;
        EXPECT_STREQ(text.data(), "ab") << c.what;
        expectScriptUsed();
    }
    // Without the topic Tab does nothing.
    std::array<char, 21> text{};
    EditField field{text.data(), 20, 20, kEditBytes};
    // If Tab ended the input here, the result would be kKeyTab and the Enter behind it would be
    // left over in the script.
    press(XK_Tab);
    press(XK_Return);
    EXPECT_EQ(editLine(field, 0, 0, -1), kKeyReturn);
    expectScriptUsed();
}

TEST_F(LineEditorTest, HiddenInputNeverShowsTheText) {
    setCurrentKeyboard(kKbdEnglish);
    std::array<TextCode, 41> text{};
    EditField field{text.data(), 40, 40, kEditWide | kEditHidden};
    // Taken before the editor runs, as the reference for both the open field and the screen after
    // the call.
    const PixelImage before = image();
    armSnapshot();
    type("secret");
    keys().pause(10);
    press(XK_Return);
    EXPECT_EQ(editLine(field, 20, 20, -1), kKeyReturn);
    EXPECT_EQ(unicodeOf(text.data()), U"secret");
    ASSERT_TRUE(snapshot().has_value());
    // While typing nothing but the caret (an XOR bar at the field's start, if its blink is on)
    // ever touched the screen: the field's row holds the desktop colour everywhere else.
    const PixelImage& seen = *snapshot();
    // The field spans x 20 to 339, 40 cells of 8 pixels, and 16 rows. The scan starts at 28 to
    // leave out the first cell, where the caret may stand; a caret that moved along with the
    // typing would show up as a difference.
    for (int y = 20; y < 36; ++y)
        for (int x = 28; x < 20 + 8 * 40; ++x)
            ASSERT_EQ(seen.at(x, y), before.at(x, y)) << x << "," << y;
    // After the call not even the caret may remain, so the whole screen is compared, first cell
    // included.
    EXPECT_EQ(describeDifference(before, image()), "");
    expectScriptUsed();
}

TEST_F(LineEditorTest, PasswordPromptThroughTheInstalledHooks) {
    setCurrentKeyboard(kKbdEnglish);
    installQuestionTables();
    std::array<TextCode, kPasswordCapacity> text{};
    type("abc12");
    press(XK_Return);
    EXPECT_EQ(askPassword("암호를 넣으세요."_jh, text.data()), kKeyReturn);
    EXPECT_EQ(unicodeOf(text.data()), U"abc12");
    EXPECT_EQ(openPopupCount(), 0);
    expectScriptUsed();
}

TEST_F(LineEditorTest, NarrowFieldScrollsWithEndAndHome) {
    std::array<char, 21> text{};
    std::snprintf(text.data(), text.size(), "abcdefghijklmno"); // 15 half-width characters
    // Capacity and view are separate limits: 15 characters fit the 20 cells stored but not the 10
    // shown.
    EditField field{text.data(), 20, 10, kEditBytes | kEditNoSelect};
    const int x = 40, y = 40;
    // End: characters 5 to 14 in view; the first glyph drawn is 'f'.
    armSnapshot();
    // The pause sits between End and Home so that the snapshot catches the scrolled view; the view
    // after Home is read from the screen once the call is over.
    press(XK_End);
    keys().pause(10);
    press(XK_Home);
    press(XK_Return);
    EXPECT_EQ(editLine(field, x, y, -1), kKeyReturn);
    ASSERT_TRUE(snapshot().has_value());
    // Compare the field with a drawing of the expected view.
    PixelImage atEnd = snapshot()->crop(x, y, 80, 16);
    // This crop has to come before the drawing below, which paints the expected text over the same
    // place on the same screen.
    PixelImage atHome = image().crop(x, y, 80, 16);
    g_graphics.current = g_graphics.defaultState;
    drawStrAt(x, x + 79, y, 0, "fghijklmno", kStrFillRow);
    PixelImage expectedEnd = image().crop(x, y, 80, 16);
    drawStrAt(x, x + 79, y, 0, "abcdefghij", kStrFillRow);
    PixelImage expectedHome = image().crop(x, y, 80, 16);
    EXPECT_EQ(describeDifference(expectedHome, atHome), "");
    // The snapshot may hold the caret: compare outside the caret's cells only.
    int differing = 0;
    for (int i = 0; i < 80 * 16; ++i)
        differing += atEnd.pixels[static_cast<std::size_t>(i)] != expectedEnd.pixels[static_cast<std::size_t>(i)];
    EXPECT_EQ(differing, 0);
    expectScriptUsed();
}

TEST_F(LineEditorTest, FullFieldDropsFurtherCharacters) {
    std::array<TextCode, 5> text{};
    // The limit counts cells, not codes. A Hangul syllable takes two, so 한글 fills the four cells
    // with two codes, while the ASCII field below takes four codes.
    EditField field{text.data(), 4, 4, kEditWide};
    type("gksrmfdl"); // 한 글 이: the third syllable does not fit
    press(XK_Return);
    EXPECT_EQ(editLine(field, 0, 0, -1), kKeyReturn);
    EXPECT_EQ(unicodeOf(text.data()), U"한글");

    std::array<TextCode, 5> ascii{};
    EditField english{ascii.data(), 4, 4, kEditWide};
    setCurrentKeyboard(kKbdEnglish);
    type("abcde");
    press(XK_Return);
    EXPECT_EQ(editLine(english, 0, 0, -1), kKeyReturn);
    EXPECT_EQ(unicodeOf(ascii.data()), U"abcd");
    expectScriptUsed();
}

TEST_F(LineEditorTest, TypingReplacesTheDefaultUnlessACommandKeyCameFirst) {
    std::array<char, 21> text{};
    std::snprintf(text.data(), text.size(), "default");
    // Without kEditNoSelect the preset text starts out selected: 1 replaces all of it and 2 is
    // added behind.
    EditField field{text.data(), 20, 20, kEditNumeric};
    type("12");
    press(XK_Return);
    EXPECT_EQ(editLine(field, 0, 0, -1), kKeyReturn);
    EXPECT_STREQ(text.data(), "12");

    std::snprintf(text.data(), text.size(), "default");
    // Right gives up the selection without touching the text, so X is appended after End. The
    // numeric flag does not keep letters out.
    press(XK_Right);
    press(XK_End);
    type("X");
    press(XK_Return);
    EXPECT_EQ(editLine(field, 0, 0, -1), kKeyReturn);
    EXPECT_STREQ(text.data(), "defaultX");
    expectScriptUsed();
}

TEST_F(LineEditorTest, NumericAndFileFieldsTypeInEnglish) {
    // Static, so that the lambda can reach it without a capture, and set to zero by hand because
    // it keeps its value if the case runs again in the same process.
    static int redraws;
    redraws = 0;
    StatusLineHooks hooks;
    hooks.redraw = [] { ++redraws; };
    setStatusLineHooks(hooks);
    setCurrentKeyboard(kKbdHangul2);
    std::array<char, 21> text{};
    EditField field{text.data(), 20, 20, kEditNumeric};
    type("rk"); // on the Hangul keyboard these would make 가
    press(XK_Return);
    EXPECT_EQ(editLine(field, 0, 0, -1), kKeyReturn);
    EXPECT_STREQ(text.data(), "rk");
    EXPECT_EQ(currentKeyboard(), kKbdHangul2) << "the Hangul keyboard comes back";
    EXPECT_EQ(redraws, 2) << "the status line at the start and after the switch back";

    // With Dvorak configured in pair A the English keyboard is Dvorak.
    setKeyboardSlot(1, kKbdDvorak);
    static int seen;
    // Each redraw overwrites seen, so it ends up with the keyboard of the last one.
    hooks.redraw = [] { seen = currentKeyboard(); };
    setStatusLineHooks(hooks);
    press(XK_Return);
    editLine(field, 0, 0, -1);
    EXPECT_EQ(seen, kKbdHangul2) << "redrawn again after switching back";
    expectScriptUsed();
}

TEST_F(LineEditorTest, TwoLineField) {
    setCurrentKeyboard(kKbdEnglish);
    // Each line has its own part of the buffer, ten cells and a terminator, so the second starts
    // at offset 11.
    std::array<char, 2 * 11> text{};
    // The number shifted in counts the lines after the first: 1 makes a field of two.
    EditField field{text.data(), 10, 10, kEditBytes | kEditNoSelect | (1 << kEditLinesShift)};
    // The first newline only moves to the second line; the one typed on the last line ends the
    // input.
    type("one\ntwo\n");
    EXPECT_EQ(editLine(field, 0, 0, -1), kKeyReturn);
    EXPECT_STREQ(text.data(), "one");
    EXPECT_STREQ(text.data() + 11, "two");

    field.flags |= kEditUpDownLeave;
    press(XK_Up);
    EXPECT_EQ(editLine(field, 0, 0, -1), kKeyUp);
    // One Down moves to the second line and the other leaves the field. Up left at once above, so
    // a call starts on the first line.
    press(XK_Down);
    press(XK_Down);
    EXPECT_EQ(editLine(field, 0, 0, -1), kKeyDown);
    expectScriptUsed();
}

TEST_F(LineEditorTest, F9AsksTheHanjaHook) {
    static int askedAt;
    askedAt = -1;
    g_lineEditor.hooks.pickHanjaForWord = [](TextCode* text, int position) {
        askedAt = position;
        text[0] = 0x4E00; // the word becomes one Hanja
        return 1;
    };
    std::array<TextCode, 21> text{};
    EditField field{text.data(), 20, 20, kEditWide};
    // 한 is still being composed when F9 arrives. It counts as one TextCode, so the hook gets
    // position 1, not the two cells the syllable covers.
    type("gks");
    press(XK_F9);
    press(XK_Return);
    EXPECT_EQ(editLine(field, 0, 0, -1), kKeyReturn);
    EXPECT_EQ(askedAt, 1) << "the position after the syllable";
    EXPECT_EQ(text[0], 0x4E00);
    EXPECT_EQ(text[1], 0);
    expectScriptUsed();
}

TEST_F(LineEditorTest, AFileNamePromptHoldsAWholePathAndScrollsOverIt) {
    // A directory 300 bytes deep: preset or typed, a field of 30 cells takes it whole.
    PrivateDir scratch("edit");
    ASSERT_TRUE(scratch.made());
    std::string deep = scratch.path();
    // Each round adds 41 bytes, a slash and a name of 40, so a path of 20 bytes would end at 20 +
    // 7 * 41 = 307.
    while (deep.size() < 300)
        deep += "/" + std::string(40, 'd');
    std::filesystem::create_directories(deep);

    std::string name = deep;
    press(XK_Return);
    EXPECT_EQ(promptFileName("Dir?", kEditDir, 30, name, 0, 0, -1), kKeyReturn);
    EXPECT_EQ(name, deep + "/");

    name.clear();
    // The \r is the Enter that ends the prompt.
    type((deep + "\r").c_str());
    EXPECT_EQ(promptFileName("Dir?", kEditDir, 30, name, 0, 0, -1), kKeyReturn);
    EXPECT_EQ(name, deep + "/");

    // Esc leaves the name as it was, however long.
    name = std::string(5000, 'x');
    press(XK_Escape);
    EXPECT_EQ(promptFileName("Dir?", kEditDir, 30, name, 0, 0, -1), kKeyEscape);
    EXPECT_EQ(name, std::string(5000, 'x'));
    expectScriptUsed();
}

TEST_F(LineEditorTest, PromptTitleNamesTheDirectoryKeys) {
    // The title is drawn centred; a longer title starts further left.
    std::array<char, 31> buffer{};
    // Opens the prompt with the given topic, closes it with Esc and returns the x of the title's
    // leftmost pixel, or -1 if the bar is blank.
    auto titleStart = [&](int help) {
        armSnapshot();
        keys().pause(10);
        press(XK_Escape);
        promptInput("Dir?", kEditDir, 30, buffer.data(), 0, 0, help);
        const PixelImage& seen = *snapshot();
        const int x = (kTestScreenWidth - 8 * 30 - 8) / 2;
        const int y = (kTestScreenHeight - 35) / 2;
        for (int i = x; i < x + 8 * 30; ++i)
            for (int j = y + 3; j < y + 17; ++j)
                if (seen.at(i, j) != screen().paletteRgb(kTitleBarBg))
                    return i;
        return -1;
    };
    const int with1100 = titleStart(1100);
    const int otherwise = titleStart(-1);
    // Four bytes are 32 pixels, and centring puts half of them on the left, so the shorter title
    // starts 16 pixels further right. If no title were found, both calls would give -1 and the
    // difference 0 would fail.
    EXPECT_EQ(with1100 - otherwise, 4 * 4) << "\"  (~F10)\" is four bytes shorter than \"  (~F10, @Q)\"";
    EXPECT_EQ(keys().overruns(), 0);
}

} // namespace
} // namespace qel::test
