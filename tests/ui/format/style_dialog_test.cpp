// The style dialogs as a user drives them: F6 through the menu bar's hot key, keys from the scripted
// keyboard, the real message boxes, lists, prompts and file dialogs. Moving styles keeps every
// paragraph's style, deleting moves paragraphs to a replacement, new styles stop at the dialog's
// limit, style files go out and come back into the other window, the definition dialog's items,
// Ctrl+digit applying styles, and golden pictures of the two dialogs.
#include "gfx/key_code.h"
#include "tests/support/file_cmd_fixture.h"
#include "tests/support/golden_image.h"

#include "core/cursor.h"
#include "edit/command_dispatch.h"
#include "ui/format/style_dialog.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_bar.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <random>

namespace qel::test {
namespace {

const char* const kGoldenFolder = "tests/ui/format/golden";

class StyleDialogTest : public FileCmdFixture {
protected:
    void SetUp() override {
        FileCmdFixture::SetUp();
        initMenus();
        setCurrentKeyboard(kKbdEnglish);
    }

    static std::string nameOf(int n) { return getStyle(n).name.data(); }
    static std::vector<std::string> styleNames() {
        std::vector<std::string> names;
        for (int i = 0; i < curStyleTable().count; ++i)
            names.push_back(nameOf(i));
        return names;
    }
    static std::vector<std::string> paraStyleNames() {
        std::vector<std::string> names;
        const ParaNode* head = curDocSlot().paraList;
        const ParaNode* p = head;
        do {
            names.push_back(nameOf(p->style));
            p = p->next;
        } while (p != head);
        return names;
    }

    // F6 through the dispatcher, as the editing loop hands it on; the script must be used up.
    void runStyleDlg() {
        const int overruns = keys().overruns();
        ASSERT_TRUE(runCmdKey(kKeyF6));
        EXPECT_TRUE(keys().empty()) << "keys left over";
        EXPECT_EQ(keys().overruns(), overruns) << "the dialog read past the script";
        EXPECT_EQ(openPopupCount(), 0);
    }
    // Down n times from the list's top.
    void downFromTop(int n) {
        press(XK_Home);
        for (int i = 0; i < n; ++i)
            press(XK_Down);
    }
};

TEST_F(StyleDialogTest, MovingAStyleKeepsTheStyleOfEveryParagraph) {
    std::mt19937 random(31);
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        resetWinStyles(0);
        const int styles = std::uniform_int_distribution<int>(2, 14)(random);
        for (int i = 1; i <= styles; ++i)
            ASSERT_EQ(addNamedStyle(("s" + std::to_string(i)).c_str(), 100 * i, 200 + 10 * i), i);
        const int paras = std::uniform_int_distribution<int>(1, 12)(random);
        ParaNode* head = setDocText(std::vector<std::string>(static_cast<std::size_t>(paras), "text"));
        ParaNode* p = head;
        do {
            p->style = static_cast<uint8_t>(std::uniform_int_distribution<int>(0, styles)(random));
            p = p->next;
        } while (p != head);
        curDocSlot().modified = kDocSaved;
        const std::vector<std::string> before = paraStyleNames();
        const int from = std::uniform_int_distribution<int>(1, styles)(random);
        int to = std::uniform_int_distribution<int>(1, styles - 1)(random);
        to += to >= from ? 1 : 0;
        const std::string moved = nameOf(from);

        downFromTop(from);
        type("m");
        for (int i = from; i != to; i += to > from ? 1 : -1)
            press(to > from ? XK_Down : XK_Up);
        type("m");
        press(XK_Escape); // the list comes back after the move
        runStyleDlg();

        EXPECT_EQ(nameOf(to), moved) << from << " -> " << to;
        EXPECT_EQ(paraStyleNames(), before) << from << " -> " << to;
        EXPECT_EQ(curDocSlot().modified, kDocModified);
    }
}

TEST_F(StyleDialogTest, TheFirstStyleNeverMoves) {
    addNamedStyle("one", 100, 250);
    addNamedStyle("two", 200, 250);
    setDocText({"a"});
    // M on style 0 picks nothing; a style carried onto place 0 is not dropped there, and Esc
    // there ends the list.
    press(XK_Home);
    type("m");
    press(XK_Down);
    type("m");
    press(XK_Up);
    type("m");
    press(XK_Escape);
    runStyleDlg();
    EXPECT_EQ(styleNames(), (std::vector<std::string>{johab("바탕글"), "one", "two"}));
}

TEST_F(StyleDialogTest, DeletingAStyle) {
    addNamedStyle("body", 100, 250);
    addNamedStyle("title", 200, 300);
    addNamedStyle("unused", 300, 350);
    ParaNode* head = setDocText({"a", "b", "c"});
    restyleParaTo(head->next, 1);
    restyleParaTo(head->next->next, 2);

    // Del on style n, the answers to what it asks, and Esc in the list that comes back.
    auto deleteAt = [this](int n, const std::function<void()>& answers) {
        downFromTop(n);
        press(XK_Delete);
        answers();
        press(XK_Escape);
        runStyleDlg();
    };
    // An unused style goes without a question: the list comes back at once.
    deleteAt(3, [] {});
    EXPECT_EQ(styleNames(), (std::vector<std::string>{johab("바탕글"), "body", "title"}));
    // Style 0 is never deleted.
    deleteAt(0, [] {});
    EXPECT_EQ(curStyleTable().count, 3);
    // A used one asks, then asks for the replacement; "no" keeps it.
    deleteAt(1, [this] {
        pause();
        type("n");
        pause();
    });
    EXPECT_EQ(curStyleTable().count, 3);
    deleteAt(1, [this] {
        pause();
        type("y");
        pause();
        press(XK_End); // "대체할 스타일은?": title
        press(XK_Return);
        pause();
    });
    EXPECT_EQ(styleNames(), (std::vector<std::string>{johab("바탕글"), "title"}));
    EXPECT_EQ(head->next->style, 1);
    EXPECT_EQ(getParaShapeOf(head->next).leftMargin, 200) << "moved to the replacement's shape";
    EXPECT_EQ(getCharShape(head->next->charShape).size, 300);
    EXPECT_EQ(head->next->next->style, 1);
}

TEST_F(StyleDialogTest, NewStylesStopAtFortyEight) {
    setDocText({"a"});
    for (int i = 1; i < kMaxDialogStyles - 1; ++i)
        addNamedStyle(("s" + std::to_string(i)).c_str(), i, 250);
    ASSERT_EQ(curStyleTable().count, kMaxDialogStyles - 1);

    // The 48th: copied from style 1, named, done; the list comes back with it highlighted.
    press(XK_Insert);
    pause();
    downFromTop(1);
    press(XK_Return);
    pause();
    type("new\r");
    pause();
    type("d");
    pause();
    press(XK_Escape);
    runStyleDlg();
    ASSERT_EQ(curStyleTable().count, kMaxDialogStyles);
    EXPECT_EQ(nameOf(kMaxDialogStyles - 1), "new");
    EXPECT_EQ(getStyle(kMaxDialogStyles - 1).paraShape, getStyle(1).paraShape);
    EXPECT_EQ(getStyle(kMaxDialogStyles - 1).charShape, getStyle(1).charShape);

    // The 49th ends the dialog with error 70, while a style file could still fill the table.
    press(XK_Insert);
    runStyleDlg();
    EXPECT_EQ(g_errorState.code, kErrTooManyStyles);
    EXPECT_EQ(curStyleTable().count, kMaxDialogStyles);
}

TEST_F(StyleDialogTest, ANewStyleFromTheCurrentShape) {
    ParaNode* head = setDocText({"abc"});
    ParaShape para = makeDefaultParaShape();
    para.leftMargin = 1234;
    setParaShape(head, internShape(para));
    CharShape bold = makeDefaultCharShape();
    bold.attributes = kAttrBold;
    bold.size = 400;
    head->charShape = static_cast<int16_t>(internShape(bold));
    placeCursor(head, 2);

    press(XK_Insert);
    pause();
    press(XK_End); // "- 현재 모양 -"
    press(XK_Return);
    pause();
    type("cur\r");
    pause();
    type("d");
    pause();
    press(XK_Escape);
    runStyleDlg();
    ASSERT_EQ(curStyleTable().count, 2);
    EXPECT_EQ(getParaShape(getStyle(1).paraShape).leftMargin, 1234);
    EXPECT_EQ(getCharShape(getStyle(1).charShape), bold);
    EXPECT_EQ(curDocSlot().modified, kDocModified);
}

TEST_F(StyleDialogTest, StyleNames) {
    addNamedStyle("body", 100, 250);
    setDocText({"a"});
    // A taken name gives error 69 and the prompt again; an empty one is not taken either.
    press(XK_Insert);
    pause();
    press(XK_Return); // copy style 0
    pause();
    type("body\r");
    pause();
    press(XK_Escape); // the error's box
    pause();
    type("\b\b\b\b\r"); // the prompt comes back with the refused name; an empty one is refused too
    pause();
    type("head\r");
    pause();
    type("d");
    pause();
    press(XK_Escape);
    runStyleDlg();
    EXPECT_EQ(styleNames(), (std::vector<std::string>{johab("바탕글"), "body", "head"}));

    // Renaming through "이름" may keep the style's own name; style 0's name cannot change.
    std::array<char, kStyleNameSize> name{};
    std::memcpy(name.data(), "body", 4);
    type("\r");
    EXPECT_TRUE(askStyleName("?", name, 1));
    EXPECT_STREQ(name.data(), "body");

    StyleRec first = getStyle(0);
    type("n");
    pause();
    type("d");
    EXPECT_TRUE(editStyle(first, 0));
    EXPECT_EQ(nameOf(0), johab("바탕글"));
}

TEST_F(StyleDialogTest, TheDefinitionDialogsItems) {
    addNamedStyle("body", 100, 250);
    ParaNode* head = setDocText({"a", "b"});
    restyleParaTo(head->next, 1);
    ParaShape wide = makeDefaultParaShape();
    wide.leftMargin = 2500;
    setParaShape(head, internShape(wide));
    placeCursor(head, 0);
    curDocSlot().modified = kDocSaved;
    const StyleRec before = getStyle(1);

    // Each shape dialog answered with Esc (the keyboard's answer once the script is used up) and
    // the definition given up change nothing; so does declining the current shape.
    for (const char* item : {"l", "t", "p"}) {
        SCOPED_TRACE(item);
        downFromTop(1);
        type("+");
        pause();
        type(item);
        ASSERT_TRUE(runCmdKey(kKeyF6));
        EXPECT_EQ(openPopupCount(), 0);
        EXPECT_EQ(getStyle(1).paraShape, before.paraShape);
        EXPECT_EQ(getStyle(1).charShape, before.charShape);
    }
    downFromTop(1);
    type("+");
    pause();
    type("c");
    pause();
    type("n");
    pause();
    type("d");
    pause();
    press(XK_Escape);
    runStyleDlg();
    EXPECT_EQ(getStyle(1).paraShape, before.paraShape);
    EXPECT_EQ(curDocSlot().modified, kDocModified) << "done stores the style even unchanged";
    curDocSlot().modified = kDocSaved;

    downFromTop(1);
    type("+");
    pause();
    type("n");
    pause();
    type("x\r");
    pause();
    press(XK_Escape);
    pause();
    press(XK_Escape);
    runStyleDlg();
    EXPECT_EQ(nameOf(1), "body") << "Esc gives up the new name";

    // The current shape, then a new name, then done: the style's paragraphs take the change.
    downFromTop(1);
    type("+");
    pause();
    type("c");
    pause();
    type("y");
    pause();
    type("n");
    pause();
    type("text\r");
    pause();
    type("d");
    pause();
    press(XK_Escape);
    runStyleDlg();
    EXPECT_EQ(nameOf(1), "text");
    EXPECT_EQ(getParaShape(getStyle(1).paraShape).leftMargin, 2500);
    EXPECT_EQ(getParaShapeOf(head->next).leftMargin, 2500) << "carried into the style's paragraph";
    EXPECT_EQ(getParaShapeOf(head).leftMargin, 2500);
    EXPECT_EQ(curDocSlot().modified, kDocModified);
}

TEST_F(StyleDialogTest, ChoosingAStyleAppliesIt) {
    addNamedStyle("body", 100, 250);
    ParaNode* head = setDocText({"a", "b"});
    placeCursor(head->next, 0);
    downFromTop(1);
    press(XK_Return);
    runStyleDlg();
    EXPECT_EQ(head->next->style, 1);
    EXPECT_EQ(getParaShapeOf(head->next).leftMargin, 100);

    // Its own style again, with shapes of its own: asked whether to overwrite them.
    ParaShape own = getParaShapeOf(head->next);
    own.leftMargin = 700;
    setParaShape(head->next, internShape(own));
    downFromTop(1);
    press(XK_Return);
    pause();
    type("y");
    runStyleDlg();
    EXPECT_EQ(getParaShapeOf(head->next).leftMargin, 100);
}

TEST_F(StyleDialogTest, AStyleFileGoesOutAndComesBackIntoTheOtherWindow) {
    addNamedStyle("body", 100, 250);
    addNamedStyle("title", 200, 400);
    setDocText({"a"});
    setWinName(path("letter.qel"));
    press(XK_s, kModAlt);
    pause();
    type("\r"); // the proposed name, letter.sty
    type("\r"); // the title
    pause();
    press(XK_Escape);
    runStyleDlg();
    EXPECT_EQ(winName(), path("letter.qel")) << "the window keeps its own name";
    std::ifstream file(path("letter.sty"), std::ios::binary);
    ASSERT_TRUE(file.good());
    std::string signature(30, '\0');
    file.read(signature.data(), 30);
    EXPECT_EQ(signature, std::string("QEL Style File    V3.00 \x1a\x01\x02\x03\x04\x05", 30));
    const StyleTable saved = curStyleTable();

    g_docWindows.winCount = 2;
    g_docWindows.curWin = 1;
    ASSERT_TRUE(newEmptyDoc());
    ASSERT_EQ(curStyleTable().count, 1);
    press(XK_o, kModAlt);
    pause();
    press(XK_Right); // past the parent directory to letter.sty
    press(XK_Return);
    pause();
    press(XK_Escape);
    runStyleDlg();
    ASSERT_EQ(curStyleTable().count, saved.count);
    for (int i = 0; i < saved.count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(curStyleTable().styles[i].name.data(), saved.styles[i].name.data());
        EXPECT_EQ(getParaShape(curStyleTable().styles[i].paraShape), getParaShape(saved.styles[i].paraShape));
        EXPECT_EQ(getCharShape(curStyleTable().styles[i].charShape), getCharShape(saved.styles[i].charShape));
    }
    EXPECT_EQ(g_fileNameState.dlgDefaultExt, ".qel") << "the default extension is back";
    g_docWindows.curWin = 0;
}

TEST_F(StyleDialogTest, CtrlDigitsApplyTheFirstTenStyles) {
    for (int i = 1; i < 10; ++i)
        addNamedStyle(("s" + std::to_string(i)).c_str(), 100 * i, 250);
    ParaNode* head = setDocText({"a"});
    const uint32_t digits[] = {XK_1, XK_2, XK_3, XK_4, XK_5, XK_6, XK_7, XK_8, XK_9, XK_0};
    for (int style = 9; style >= 0; --style) {
        SCOPED_TRACE(style);
        press(digits[style], kModCtrl);
        const KeyCode key = getInputKey(0, 0, kCaretNone);
        EXPECT_EQ(key, kFirstStyleKey + style);
        EXPECT_TRUE(runCmdKey(key));
        EXPECT_EQ(head->style, style);
        EXPECT_EQ(getParaShapeOf(head).leftMargin, 100 * style);
    }
    // Read-only: the key is taken and nothing changes.
    curDocSlot().readOnly = true;
    press(XK_5, kModCtrl);
    EXPECT_TRUE(runCmdKey(getInputKey(0, 0, kCaretNone)));
    EXPECT_EQ(head->style, 0);
}

// --- Golden pictures: the box as the user sees it while it waits for a key.

class StyleDialogGolden : public StyleDialogTest {
protected:
    void SetUp() override {
        StyleDialogTest::SetUp();
        useInstalledFonts();
    }
    ::testing::AssertionResult matches(const std::string& name) { return m_shot.matches(name, kGoldenFolder); }
    void arm() { m_shot.arm(screen(), keys()); }
    IdleBoxShot m_shot;
};

TEST_F(StyleDialogGolden, StyleList) {
    for (int i = 1; i <= 12; ++i)
        addNamedStyle(("style " + std::to_string(i)).c_str(), i, 250);
    ParaNode* head = setDocText({"a"});
    head->style = 3;
    arm();
    keys().pause(10);
    press(XK_Escape);
    runStyleDlg();
    EXPECT_TRUE(matches("style_list"));
}

TEST_F(StyleDialogGolden, StyleDefinition) {
    addNamedStyle("body", 100, 250);
    setDocText({"a"});
    arm();
    downFromTop(1);
    type("+");
    keys().pause(10);
    press(XK_Escape);
    press(XK_Escape);
    runStyleDlg();
    EXPECT_TRUE(matches("style_definition"));
}

} // namespace
} // namespace qel::test
