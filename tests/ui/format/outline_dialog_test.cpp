// Outline numbering as a user drives it: the shape list through Ctrl+K O, numbers inserted and
// moved with Ctrl+Ins, Ctrl+(+) and Ctrl+(-) (also over a block), the user format menu with its
// format list and character prompts, the automatic tabs through the menu bar, editing the
// definition at the cursor, and golden pictures of "개요 모양" and "개요모양 정의".
#include "gfx/key_code.h"
#include "tests/support/file_cmd_fixture.h"
#include "tests/support/golden_image.h"
#include "tests/support/outline_text.h"

#include "core/cursor.h"
#include "core/outline_edit.h"
#include "edit/command_dispatch.h"
#include "ui/format/outline_dialog.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_bar.h"

namespace qel::test {
namespace {

const char* const kGoldenFolder = "tests/ui/format/golden";

class OutlineDialogTest : public FileCmdFixture {
protected:
    void SetUp() override {
        FileCmdFixture::SetUp();
        initMenus();
        setCurrentKeyboard(kKbdEnglish);
    }

    // A command key through the dispatcher, as the editing loop hands it on; the script must be
    // used up and every box closed.
    void runKey(KeyCode key) {
        const int overruns = keys().overruns();
        ASSERT_TRUE(runCmdKey(key));
        EXPECT_TRUE(keys().empty()) << "keys left over";
        EXPECT_EQ(keys().overruns(), overruns) << "the command read past the script";
        EXPECT_EQ(openPopupCount(), 0);
    }
    // Ctrl+K O, the shape list, with the keys the script then gives it.
    template <class Keys>
    void runShapeList(Keys dialogKeys) {
        type("o");
        dialogKeys();
        runKey(kKeyCtrlK);
    }
    void downFromTop(int n) {
        press(XK_Home);
        for (int i = 0; i < n; ++i)
            press(XK_Down);
    }
    // In the user format menu: the level's row, then the format list's item.
    void pickLevelFormat(int level, int item) {
        downFromTop(level);
        press(XK_Return);
        downFromTop(item);
        press(XK_Return);
    }
    void insertAt(ParaNode* para, int index) {
        setCursor(para, index);
        runKey(kKeyCtrlIns);
    }
    static std::vector<std::string> doc() { return showOutlineRing(curDocSlot().paraList); }
    static OutlineCodeRec codeAt(const ParaNode* para, int index) { return readOutlineCode(paraText(para) + index); }
};

TEST_F(OutlineDialogTest, AShapeFromTheListNumbersTheItemsAfterIt) {
    ParaNode* head = setDocText({"one", "two", "three"});
    setCursor(head, 0);
    runShapeList([&] {
        downFromTop(2); // I. 가. 1.
        press(XK_Return);
        press(XK_Return); // the start number 1 as offered
    });
    EXPECT_EQ(g_editState.cursorIndex, kOutlineCodeUnits);

    runKey(kKeyCtrlIns);
    insertAt(head->next, 0);
    insertAt(head->next->next, 0);
    EXPECT_EQ(doc(), (std::vector<std::string>{"[=][I.]one", "[II.]two", "[III.]three"}));

    setCursor(head->next, head->next->length - 1);
    runKey(kKeyCtrlPadPlus);
    runKey(kKeyCtrlPadPlus);
    EXPECT_EQ(doc(), (std::vector<std::string>{"[=][I.]one", "<t><t>[1.]two", "[II.]three"}));
    setCursor(head->next, head->next->length - 1);
    runKey(kKeyCtrlPadMinus);
    EXPECT_EQ(doc(), (std::vector<std::string>{"[=][I.]one", "<t>[가.]two", "[II.]three"}));
    EXPECT_EQ(curDocSlot().modified, kDocModified);
}

TEST_F(OutlineDialogTest, TheStartNumberAndEsc) {
    ParaNode* head = setDocText({"a", "b"});
    // Esc in the list and Esc at the start number leave the text as it was.
    setCursor(head, 0);
    runShapeList([&] { press(XK_Escape); });
    runShapeList([&] {
        downFromTop(4);
        press(XK_Return);
        press(XK_Escape);
    });
    EXPECT_EQ(doc(), (std::vector<std::string>{"a", "b"}));

    // 1. 가. (1), starting at 7; the second paragraph's item counts on.
    runShapeList([&] {
        downFromTop(4);
        press(XK_Return);
        type("7\n");
    });
    runKey(kKeyCtrlIns);
    insertAt(head->next, 0);
    EXPECT_EQ(doc(), (std::vector<std::string>{"[=][7.]a", "[8.]b"}));
    EXPECT_EQ(codeAt(head, 0).counters[0], 6);

    // A bullet style asks no start number.
    setCursor(head->next, 0);
    runShapeList([&] {
        downFromTop(7);
        press(XK_Return);
    });
    EXPECT_EQ(doc(), (std::vector<std::string>{"[=][7.]a", "[=][◆]b"}));
}

TEST_F(OutlineDialogTest, AUserFormatWithCircledNumbersABulletAndDecorations) {
    ParaNode* head = setDocText({"a", "b", "c"});
    setCursor(head, 0);
    runShapeList([&] {
        downFromTop(9); // 사용자정의
        press(XK_Return);
        pickLevelFormat(0, kFormatCircledDigit); // taken at once
        pickLevelFormat(1, 13);                  // a bullet: □ as offered, no decorations
        press(XK_Return);
        press(XK_Return);
        press(XK_Return);
        pickLevelFormat(2, kFormatLowerLatin); // with a prefix and a suffix
        type("(\n)\n");
        press(XK_End);
        press(XK_Return); // - 완료 -
        press(XK_Return); // start number 1
    });
    const OutlineCodeRec shape = codeAt(head, 0);
    EXPECT_EQ(shape.kind, kOutlineShape);
    EXPECT_EQ(shape.style, kOutlineUserBullets) << "a level shows a bullet";

    runKey(kKeyCtrlIns);
    insertAt(head->next, 0);
    runKey(kKeyCtrlPadPlus);
    insertAt(head->next->next, 0);
    runKey(kKeyCtrlPadPlus);
    EXPECT_EQ(doc(), (std::vector<std::string>{"[=][①]a", "<t>[□]b", "<t><t>[(a)]c"}));

    // The next new definition starts from the format remembered: done at once, it is the same.
    setCursor(head->next->next, head->next->next->length - 1);
    runShapeList([&] {
        downFromTop(9);
        press(XK_Return);
        press(XK_End);
        press(XK_Return);
        press(XK_Return);
    });
    const int at = head->next->next->length - 1 - kOutlineCodeUnits;
    EXPECT_EQ(codeAt(head->next->next, at).formats, shape.formats);
    EXPECT_EQ(codeAt(head->next->next, at).suffixes, shape.suffixes);
}

TEST_F(OutlineDialogTest, EscInAPromptKeepsWhatTheLevelHad) {
    ParaNode* head = setDocText({"a"});
    setCursor(head, 0);
    runShapeList([&] {
        downFromTop(9);
        press(XK_Return);
        pickLevelFormat(0, kFormatUpperLatin);
        press(XK_Escape); // at the prefix: the level stays decimal
        pickLevelFormat(1, 13);
        type("*\n");      // the bullet is taken at once
        press(XK_Return); // the prefix
        press(XK_Escape); // Esc at the suffix keeps the bullet and the old decorations
        pickLevelFormat(2, kFormatUpperRoman);
        type("<\n");
        press(XK_Escape); // the prefix alone is not taken either
        press(XK_End);
        press(XK_Return);
        press(XK_Return);
    });
    const OutlineCodeRec shape = codeAt(head, 0);
    EXPECT_EQ(shape.formats[0], kFormatDecimal);
    EXPECT_EQ(shape.formats[1], '*');
    EXPECT_EQ(shape.formats[2], kFormatDecimal);
    EXPECT_EQ(shape.prefixes[2], 0);
    EXPECT_EQ(shape.style, kOutlineUserBullets);

    // Esc in the menu ends everything without a code.
    ParaNode* other = setDocText({"b"});
    setCursor(other, 0);
    runShapeList([&] {
        downFromTop(9);
        press(XK_Return);
        pickLevelFormat(0, kFormatCircledDigit);
        press(XK_Escape);
    });
    EXPECT_EQ(doc(), (std::vector<std::string>{"b"}));
}

TEST_F(OutlineDialogTest, EditingTheDefinitionAtTheCursor) {
    ParaNode* head = setDocText({"a", "b"});
    setCursor(head, 0);
    runShapeList([&] {
        downFromTop(0);
        press(XK_Return);
        press(XK_Return);
    });
    insertAt(head->next, 0);
    EXPECT_EQ(doc(), (std::vector<std::string>{"[=]a", "[1.]b"}));

    // Ctrl+N K on the definition: the list starts at its style; another style and start change it
    // in place.
    setCursor(head, 0);
    type("k");
    press(XK_Down);
    press(XK_Down);
    press(XK_Return); // I. 가. 1.
    type("4\n");
    runKey(kKeyCtrlN);
    EXPECT_EQ(doc(), (std::vector<std::string>{"[=]a", "[IV.]b"}));
    // Called anywhere but on a definition the list opens nothing.
    setCursor(head->next, head->next->length - 1);
    outlineShapeDlg(false);
    EXPECT_EQ(openPopupCount(), 0);
    EXPECT_EQ(doc(), (std::vector<std::string>{"[=]a", "[IV.]b"}));
}

TEST_F(OutlineDialogTest, ABlockShiftsEveryItemAndOtherSubItemsWait) {
    ParaNode* head = setDocText({"a", "b", "c"});
    for (ParaNode* p : {head, head->next, head->next->next})
        insertAt(p, 0);
    markOrdinaryBlock(head->next, 0, head->next->next, 1);
    runKey(kKeyCtrlIns); // inserts nothing while a block is marked
    EXPECT_EQ(doc(), (std::vector<std::string>{"[1.]a", "[2.]b", "[3.]c"}));
    runKey(kKeyCtrlPadPlus);
    EXPECT_EQ(doc(), (std::vector<std::string>{"[1.]a", "<t>[1.1.]b", "<t>[1.2.]c"}));
    EXPECT_EQ(g_editState.blockMode, kBlockNone);
}

TEST_F(OutlineDialogTest, TheAutomaticTabsThroughTheMenuBar) {
    ParaNode* head = ringOf({buildPara(unitsOf("x<t><t>a"), ParaLook{})});
    installDocRing(head);
    g_keyInput.options.menuBarShown = true;
    auto toggleTabs = [this] {
        // 입력, its last item but one (개요번호), the fifth sub-item.
        for (uint32_t keysym : {XK_4, XK_End, XK_Up, XK_Return, XK_Home, XK_Down, XK_Down, XK_Down, XK_Down, XK_Return})
            press(keysym);
        runKey(kKeyF10);
    };
    ASSERT_TRUE(areOutlineTabsOn());
    toggleTabs();
    EXPECT_FALSE(areOutlineTabsOn());
    setCursor(head, head->length - 1);
    runKey(kKeyCtrlIns);
    EXPECT_EQ(doc(), (std::vector<std::string>{"x<t><t>a[1.]"}));
    toggleTabs();
    EXPECT_TRUE(areOutlineTabsOn());
    runKey(kKeyCtrlPadPlus);
    EXPECT_EQ(doc(), (std::vector<std::string>{"x<t>a[1.1.]"}));
}

// --- Golden pictures: the boxes as the user sees them while they wait for a key.

class OutlineDialogGolden : public OutlineDialogTest {
protected:
    void SetUp() override {
        OutlineDialogTest::SetUp();
        useInstalledFonts();
    }
    ::testing::AssertionResult matches(const std::string& name) { return m_shot.matches(name, kGoldenFolder); }
    void arm() { m_shot.arm(screen(), keys()); }
    IdleBoxShot m_shot;
};

TEST_F(OutlineDialogGolden, OutlineShapeList) {
    setCursor(setDocText({"a"}), 0);
    arm();
    runShapeList([&] {
        keys().pause(10);
        press(XK_Escape);
    });
    EXPECT_TRUE(matches("outline_shape_list"));
}

TEST_F(OutlineDialogGolden, UserOutlineFormatMenu) {
    setCursor(setDocText({"a"}), 0);
    OutlineCodeRec& format = g_outlineDialog.rememberedFormat;
    format.formats = {kFormatUpperRoman, kFormatHangulSyllable, kFormatPath, kFormatCircledDigit,
                      kFormatLowerLatin, kFormatHanja,          0x3441};
    format.suffixes[0] = '.';
    format.prefixes[4] = '(';
    format.suffixes[4] = ')';
    arm();
    runShapeList([&] {
        downFromTop(9);
        press(XK_Return);
        keys().pause(10);
        press(XK_Escape);
    });
    EXPECT_TRUE(matches("user_outline_format"));
}

} // namespace
} // namespace qel::test
