// The control-code editors as the user runs them: scripted keys through the Input, Layout, Frame
// and Tools menus (their hot keys, or F10 and the menu keys) on a layout document, the codes they
// leave in the text, and the date formats shown against python3's datetime.
#include "base/clock.h"
#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/code_edit.h"
#include "core/code_text.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/office_services.h"
#include "core/style_table.h"
#include "edit/command_dispatch.h"
#include "edit/edit_ctx.h"
#include "tests/support/subprocess.h"
#include "tests/support/toolkit_fixture.h"
#include "tests/support/window_fixture.h"
#include "ui/codes/code_editors.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/menu_choice.h"
#include "ui/screen/mode_answers.h"

#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace qel::test {
namespace {

using namespace qel::literals;

constexpr KeyCode kCtrlK = 11;
constexpr KeyCode kCtrlN = 14;

class CodeEditorsTest : public MenuWindowTest {
protected:
    // The units of the code at (paragraph, index) as text: its settings units 1.. up to the end.
    static const TextCode* codeAt(int para, int index) {
        ParaNode* node = g_editState.curText;
        for (int i = 0; i < para; ++i)
            node = node->next;
        return paraText(node) + index;
    }

    static void putCode(int index, int code, std::vector<TextCode> units) {
        setCursor(g_editState.curText, index);
        ASSERT_TRUE(putCodeAtCursor(code, true, units.data(), static_cast<int>(units.size())));
    }

    static std::string wide(const TextCode* units, int n) {
        int length = 0;
        while (length < n && units[length])
            ++length;
        return textOf(units, length);
    }

    static std::string docText() { return curTextParaTexts().at(0); }
};

// The edit-code command from plain text after a page-number position code moves the cursor onto
// that code and edits it in place.
TEST_F(CodeEditorsTest, EditCodeFindsThePageNumberCodeBeforeTheCursor) {
    setDocParas({"ab cd"});
    putCode(2, kCodePageNumPos, {5, 3});
    setCursor(g_editState.curText, 2 + 4 + 2); // inside "cd"
    command(kCtrlN, XK_k);
    type("7\n2\n");
    run();
    expectScriptUsed();
    EXPECT_EQ(g_editState.cursorIndex, 2);
    EXPECT_EQ(codeAt(0, 2)[1], 7);
    EXPECT_EQ(codeAt(0, 2)[2], 2);
    EXPECT_EQ(docText(), "ab<20> cd");

    // The same by F10 and the frame menu's keys; nothing before the cursor: nothing happens.
    setDocParas({"ab"});
    menuCommand(6, 7, -1);
    run();
    expectScriptUsed();
    EXPECT_EQ(docText(), "ab");
}

// The edit-code command opens the editor of the code's own kind: notes and hidden comments open
// their text, a box its frame dialog and a bookmark the bookmark list (Esc closes either); the
// cross-reference code its name prompt (a target's; Esc keeps the code as it was).
TEST_F(CodeEditorsTest, EditCodeOpensTheEditorOfTheKind) {
    constexpr int kFrameDialog = -2;
    const struct {
        int code;
        int subText; // the sub-text entered, -1 for the message, kFrameDialog for a dialog
        const char* textAfterDialog;
    } cases[] = {
        {kCodeNote, kSubFootnote, ""},           {kCodeComment, kSubComment, ""},
        {kCodeBookmark, kFrameDialog, "a<6>b"},  {kCodeBox, kFrameDialog, "a<10>b"},
        {kCodeCrossRef, kFrameDialog, "a<29>b"},
    };
    for (const auto& c : cases) {
        setDocParas({"ab"});
        setCursor(g_editState.curText, 1);
        ASSERT_TRUE(insCodeAtCursor(c.code)) << c.code;
        setCursor(g_editState.curText, 1 + CtrlCodeLengths[c.code]);
        resetErrorState();
        command(kCtrlN, XK_k);
        if (c.subText == kFrameDialog) {
            keys().pause(10);
            press(XK_Escape);
        }
        run();
        expectScriptUsed();
        if (c.subText == kFrameDialog) {
            EXPECT_EQ(g_docWindows.editCtx, kEditMainText);
            EXPECT_EQ(g_errorState.code, 0);
            EXPECT_EQ(docText(), c.textAfterDialog);
        } else if (c.subText >= 0) {
            EXPECT_EQ(g_docWindows.editCtx, kEditSubText) << c.code;
            EXPECT_EQ(g_docWindows.subText.kind, c.subText) << c.code;
            leaveSubText(false);
        } else {
            EXPECT_EQ(g_errorState.code, kErrCustom) << c.code;
            EXPECT_STREQ(g_errorState.customText.data(), cmdNotAvailableText()) << c.code;
        }
    }
}

// An odd-page code (subtype 0) has nothing to edit: no prompt opens and the code stays.
TEST_F(CodeEditorsTest, EditingAnOddPageCodeDoesNothing) {
    setDocParas({"ab"});
    putCode(0, kCodeOddPageHide, {kOddPageStart, 0});
    setCursor(g_editState.curText, 0);
    command(kCtrlN, XK_k);
    run();
    expectScriptUsed();
    EXPECT_EQ(codeAt(0, 0)[1], kOddPageStart);
    EXPECT_EQ(codeAt(0, 0)[2], 0);
}

// The hide prompt starts from "123" for a new code; the digits typed set the bits of their items.
TEST_F(CodeEditorsTest, HidePromptSetsTheBitsOfTheDigitsTyped) {
    setDocParas({"ab"});
    command(kCtrlN, XK_s);
    type("24\n");
    run();
    expectScriptUsed();
    EXPECT_EQ(docText(), "<21>ab");
    EXPECT_EQ(codeAt(0, 0)[1], kHideOnPage);
    EXPECT_EQ(codeAt(0, 0)[2], 2 | 8); // the footer and the page border
    EXPECT_EQ(g_editState.cursorIndex, 4) << "the cursor steps past a new code";
    EXPECT_EQ(curDocSlot().modified, kDocModified);

    // Edited: the prompt starts from the digits of the items hidden now, Enter keeps them.
    setCursor(g_editState.curText, 0);
    command(kCtrlN, XK_k);
    type("\n");
    run();
    EXPECT_EQ(codeAt(0, 0)[2], 2 | 8);
    // Enter on the untouched "123" of a new code hides header, footer and page number.
    setCursor(g_editState.curText, 4);
    command(kCtrlN, XK_s);
    type("\n");
    run();
    EXPECT_EQ(codeAt(0, 4)[2], 1 | 2 | 4);
    expectScriptUsed();

    // The odd-page start of the new-number sub-menu asks nothing.
    setCursor(g_editState.curText, 8);
    menuCommand(5, 4, 6);
    run();
    expectScriptUsed();
    EXPECT_EQ(codeAt(0, 8)[0], kCodeOddPageHide);
    EXPECT_EQ(codeAt(0, 8)[1], kOddPageStart);
}

// New numbers: footnotes stop at 5000 (5001 is refused, the range named, and asked again), pages
// at 10000.
TEST_F(CodeEditorsTest, NewNumberRangesByKind) {
    setDocParas({"ab"});
    menuCommand(5, 4, 1);
    type("5001\n");
    afterPause(XK_Escape); // the refusal
    type("20\n");
    run();
    expectScriptUsed();
    ASSERT_EQ(codeAt(0, 0)[0], kCodeNewNumber);
    EXPECT_EQ(codeAt(0, 0)[1], kNumFootnote);
    EXPECT_EQ(codeAt(0, 0)[2], 20);

    setCursor(g_editState.curText, 0);
    menuCommand(5, 4, 0);
    type("10000\n");
    run();
    expectScriptUsed();
    EXPECT_EQ(codeAt(0, 0)[1], kNumPage);
    EXPECT_EQ(codeAt(0, 0)[2], 10000);
    EXPECT_EQ(docText(), "<19><19>ab");
}

// Overlapped characters: one character inserts nothing, two or three make the code.
TEST_F(CodeEditorsTest, OverlappedCharactersNeedTwo) {
    setDocParas({"ab"});
    menuCommand(3, 8, -1);
    type("x\n");
    run();
    expectScriptUsed();
    EXPECT_EQ(docText(), "ab");

    menuCommand(3, 8, -1);
    type("xyz\n");
    run();
    expectScriptUsed();
    ASSERT_EQ(docText(), "<23>ab");
    EXPECT_EQ(wide(codeAt(0, 0) + 1, 3), "xyz");

    // Edited in place: two characters leave the third unit 0.
    setCursor(g_editState.curText, 0);
    command(kCtrlN, XK_k);
    press(XK_End);
    press(XK_BackSpace);
    type("\n");
    run();
    EXPECT_EQ(wide(codeAt(0, 0) + 1, 3), "xy");
    EXPECT_EQ(codeAt(0, 0)[3], 0);
    expectScriptUsed();
}

// Merge-field names: 11 characters, a blank and the name 0 are refused with error 91.
TEST_F(CodeEditorsTest, MergeFieldNamesAreChecked) {
    setDocParas({"ab"});
    for (const char* name : {"abcdefghijk\n", "a b\n", "0\n"}) {
        resetErrorState();
        command(kCtrlK, XK_m);
        type(name);
        run();
        expectScriptUsed();
        EXPECT_EQ(g_errorState.code, kErrBadFieldName) << name;
        EXPECT_EQ(docText(), "ab") << name;
    }
    resetErrorState();
    command(kCtrlK, XK_m);
    type("abcdefghij\n");
    run();
    expectScriptUsed();
    EXPECT_EQ(g_errorState.code, kErrNone);
    ASSERT_EQ(docText(), "<22>ab");
    TextCode shown[kMergeTextUnits + 1];
    getMergeFieldValue(codeAt(0, 0), shown);
    EXPECT_EQ(wide(shown, kMergeTextUnits), "{{ abcdefghij }");

    // Edited: the prompt starts from the name, and a bad name leaves the code as it was.
    setCursor(g_editState.curText, 0);
    command(kCtrlN, XK_k);
    press(XK_End);
    type("k\n");
    run();
    EXPECT_EQ(g_errorState.code, kErrBadFieldName);
    getMergeFieldValue(codeAt(0, 0), shown);
    EXPECT_EQ(wide(shown, kMergeTextUnits), "{{ abcdefghij }");
    expectScriptUsed();
}

// Esc in any prompt of a new code leaves the text as it was.
TEST_F(CodeEditorsTest, EscInsertsNothing) {
    struct Case {
        const char* what;
        std::array<int, 3> command; // {hot key, second key, 0} or {menu, item, sub-item} with F10
        bool byMenu;
        std::vector<uint32_t> before; // keys answered before the Esc
    };
    const Case cases[] = {
        {"hide", {kCtrlN, XK_s, 0}, false, {}},
        {"page number position", {kCtrlN, XK_p, 0}, false, {}},
        {"page number style", {kCtrlN, XK_p, 0}, false, {XK_Return}},
        {"date format list", {kCtrlK, XK_f, 0}, false, {}},
        {"own date format", {kCtrlK, XK_f, 0}, false, {XK_End, XK_Return}},
        {"file name list", {3, 12, 4}, true, {}},
        {"new number", {5, 4, 2}, true, {}},
        {"overlap", {3, 8, -1}, true, {}},
        {"first index word", {kCtrlK, XK_i, 0}, false, {}},
        {"second index word", {kCtrlK, XK_i, 0}, false, {XK_Return}},
        {"merge field", {kCtrlK, XK_m, 0}, false, {}},
    };
    for (const Case& c : cases) {
        setDocParas({"word"});
        curDocSlot().modified = kDocSaved;
        if (c.byMenu)
            menuCommand(c.command[0], c.command[1], c.command[2]);
        else
            command(c.command[0], static_cast<uint32_t>(c.command[1]));
        for (uint32_t k : c.before)
            press(k);
        press(XK_Escape);
        run();
        expectScriptUsed();
        EXPECT_EQ(docText(), "word") << c.what;
        EXPECT_EQ(curDocSlot().modified, kDocSaved) << c.what;
    }
}

// A new page-number position takes 5 and 3 by Enter and brings the page-number style in.
TEST_F(CodeEditorsTest, PageNumberPositionDefaultsAndStyle) {
    setDocParas({"ab"});
    ASSERT_LT(findStyle("쪽번호"_jh), 0);
    command(kCtrlN, XK_p);
    type("\n\n");
    run();
    expectScriptUsed();
    ASSERT_EQ(docText(), "<20>ab");
    EXPECT_EQ(codeAt(0, 0)[1], 5);
    EXPECT_EQ(codeAt(0, 0)[2], 3);
    EXPECT_GE(findStyle("쪽번호"_jh), 0);
}

// Index marks: the first word starts as the word at the cursor; a changed first word makes that
// word the second word's default.
TEST_F(CodeEditorsTest, IndexMarkWordsFromTheCursor) {
    setDocParas({"apple pie"});
    setCursor(g_editState.curText, 2);
    command(kCtrlK, XK_i);
    type("\n\n");
    run();
    expectScriptUsed();
    ASSERT_EQ(codeAt(0, 2)[0], kCodeIndexMark);
    EXPECT_EQ(wide(codeAt(0, 2) + 1, 60), "apple");
    EXPECT_EQ(wide(codeAt(0, 2) + 61, 60), "");

    setDocParas({"apple pie"});
    setCursor(g_editState.curText, 7);
    command(kCtrlK, XK_i);
    type("fruit\n\n");
    run();
    expectScriptUsed();
    EXPECT_EQ(wide(codeAt(0, 7) + 1, 60), "fruit");
    EXPECT_EQ(wide(codeAt(0, 7) + 61, 60), "pie");

    // On a blank there is no word to start from; a mark without a first word is not made.
    setDocParas({"a b"});
    setCursor(g_editState.curText, 1);
    command(kCtrlK, XK_i);
    type("\nsecond\n");
    run();
    expectScriptUsed();
    EXPECT_EQ(docText(), "a b");

    // A first word of 59 characters fills its 60 units with the terminator last.
    setDocParas({"x"});
    command(kCtrlK, XK_i);
    type((repeatText("w", 59) + "\n\n").c_str());
    run();
    EXPECT_EQ(wide(codeAt(0, 0) + 1, 60), repeatText("w", 59));
    EXPECT_EQ(codeAt(0, 0)[60], 0);
    expectScriptUsed();
}

// The date formats as python3's datetime writes the same dates: each list item through the
// date-format command, then a date code through Ctrl+K C that shows the clock's date in it.
TEST_F(CodeEditorsTest, DateFormatsAgreeWithPythonDatetime) {
    const char* script = R"(
import datetime
kor = '월화수목금토일'
for y, mo, d, h, mi in [(1994, 3, 21, 10, 40), (2005, 1, 2, 0, 5), (1999, 12, 31, 12, 0),
                        (2024, 2, 29, 13, 59), (2010, 7, 4, 23, 9)]:
    t = datetime.datetime(y, mo, d, h, mi)
    h12 = h - 12 if h > 12 else h
    ko = '오전' if h < 12 else '오후'
    en = 'A.M.' if h < 12 else 'P.M.'
    print(y, mo, t.isoweekday() % 7, d, h, mi)
    for text in [f'{y:04d}년 {mo}월 {d}일', f'{y:04d}년 {mo}월 {d}일 ({kor[t.weekday()]})',
                 f'{y % 100}년 {mo}월 {d}일', f'{y:04d}. {mo}. {d}.', f'{y % 100}/{mo:02d}/{d:02d}',
                 f'{y % 100}-{mo}-{d} {ko} {h12}:{mi:02d}', f'{y % 100}-{mo}-{d} {h12}:{mi:02d} {en}',
                 f'{ko} {h12}:{mi:02d}', f'{mo}/{d}/{y % 100}', f'{h12}:{mi:02d} {en}',
                 t.strftime('%B ') + f'{d}, {y:04d}', f'{d} ' + t.strftime('%B') + f', {y:04d}',
                 t.strftime('%A, ') + f'{d} ' + t.strftime('%B') + f', {y:04d}']:
        print(text)
)";
    const ProgramResult python = runProgram({"env", "LC_ALL=C", "PYTHONIOENCODING=utf-8", "python3", "-c", script});
    ASSERT_EQ(python.exitCode, 0);
    std::istringstream lines(python.output);
    std::string line;
    bool firstDate = true;
    while (std::getline(lines, line)) {
        WallTime time;
        std::istringstream fields(line);
        fields >> time.year >> time.month >> time.weekday >> time.day >> time.hour >> time.minute;
        setWallTime(time);
        for (int item = 0; item < kDateFormatChoices; ++item) {
            std::string expected;
            ASSERT_TRUE(std::getline(lines, expected));
            if (firstDate) {
                // The list shows the formats on this date.
                TextCode sample[kDateTextUnits + 1];
                fmtDateSample(item, sample);
                EXPECT_EQ(wide(sample, kDateTextUnits), expected) << "sample " << item;
            }
            setDocParas({"."});
            command(kCtrlK, XK_f);
            for (int k = 0; k < item; ++k)
                press(XK_Down);
            press(XK_Return);
            run();
            command(kCtrlK, XK_c);
            run();
            expectScriptUsed();
            ASSERT_EQ(docText(), "<7><8>.");
            TextCode shown[kDateTextUnits + 1];
            formatDateCodeText(codeAt(0, 42), shown);
            EXPECT_EQ(wide(shown, kDateTextUnits), expected) << line << " item " << item;
        }
        firstDate = false;
    }
    EXPECT_FALSE(firstDate) << "python3 wrote no dates";
}

// The user's own format: typed after the list's last item, kept in the code, offered again to the
// next new code, and shown by the date codes after it; editing the code starts from its format.
TEST_F(CodeEditorsTest, OwnDateFormatIsRememberedAndEdited) {
    setWallTime(WallTime{2001, 9, 8, 6, 7, 30, 0});
    setDocParas({"."});
    command(kCtrlK, XK_f);
    press(XK_End);
    press(XK_Return);
    type("3/2\n");
    run();
    expectScriptUsed();
    EXPECT_EQ(wide(codeAt(0, 0) + 1, 40), "3/2");

    // The next new code's prompt starts from "3/2"; End and two more characters extend it.
    setCursor(g_editState.curText, 42);
    command(kCtrlK, XK_f);
    press(XK_End);
    press(XK_Return);
    press(XK_End);
    type(" 1\n");
    run();
    command(kCtrlK, XK_c);
    run();
    expectScriptUsed();
    EXPECT_EQ(wide(codeAt(0, 42) + 1, 40), "3/2 1");
    TextCode shown[kDateTextUnits + 1];
    formatDateCodeText(codeAt(0, 84), shown);
    EXPECT_EQ(wide(shown, kDateTextUnits), "8/9 2001");

    // Editing the first code: the list starts on its own format; item 3 replaces it, and the pass
    // leaves the date code under the second format code.
    setCursor(g_editState.curText, 0);
    command(kCtrlN, XK_k);
    for (int k = 0; k < kDateFormatChoices - 3; ++k)
        press(XK_Up);
    press(XK_Return);
    run();
    expectScriptUsed();
    EXPECT_EQ(wide(codeAt(0, 0) + 1, 40), "1. 2. 3.");
    EXPECT_EQ(wide(codeAt(0, 84) + 1, 39), "3/2 1");
}

// File-name codes: a date code of format "9" or "89" that the pass leaves alone.
TEST_F(CodeEditorsTest, FileNameCodeKeepsItsFormat) {
    setDocParas({"."});
    menuCommand(3, 12, 4);
    press(XK_Down);
    press(XK_Return);
    run();
    expectScriptUsed();
    ASSERT_EQ(docText(), "<8>.");
    EXPECT_EQ(wide(codeAt(0, 0) + 1, 39), "89");

    // A date-format code before it does not give it its format.
    setCursor(g_editState.curText, 0);
    command(kCtrlK, XK_f);
    press(XK_Return);
    run();
    ASSERT_EQ(docText(), "<7><8>.");
    EXPECT_EQ(wide(codeAt(0, 42) + 1, 39), "89");
    setCursor(g_editState.curText, 42 + 48);
    menuCommand(3, 12, 4);
    press(XK_Return);
    run();
    EXPECT_EQ(wide(codeAt(0, 90) + 1, 39), "9");
    expectScriptUsed();
}

} // namespace
} // namespace qel::test
