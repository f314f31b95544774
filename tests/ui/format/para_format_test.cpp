// The paragraph formatting commands as the user runs them: the paragraph shape dialog, the block
// dialog with its condition, the border dialogs and the quick adjustments, driven by scripted
// keys through the Format menu's hot keys and pull-down, on a layout document whose columns are
// 2000 units wide; golden images of the paragraph and border dialogs.
#include "base/johab_literal.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/quick_shape_steps.h"
#include "edit/command_dispatch.h"
#include "gfx/key_code.h"
#include "render/page_setup.h"
#include "tests/support/golden_image.h"
#include "tests/support/toolkit_fixture.h"
#include "tests/support/window_fixture.h"
#include "ui/format/border_dialog.h"
#include "ui/format/para_shape_dialog.h"
#include "ui/format/quick_shape.h"
#include "ui/menus/menu_bar.h"
#include "ui/objects/margins_dialog.h"
#include "ui/screen/mode_answers.h"

#include <array>
#include <string>
#include <vector>

namespace qel::test {
namespace {

using namespace qel::literals;

constexpr KeyCode kKeyLeftNarrower = kKeyAltF5;     // @F5
constexpr KeyCode kKeyFirstLineOut = kKeyCtrlF5;    // ^F5
constexpr KeyCode kKeySpacingWider = kKeyAltShiftZ; // @~Z
constexpr KeyCode kKeyBold = kKeyAltShiftB;         // @~B
constexpr KeyCode kKeyLarger = kKeyAltShiftE;       // @~E
constexpr const char* kGoldenFolder = "tests/ui/format/golden";

std::vector<std::string> g_notices;

class ParaFormatTest : public MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        g_notices.clear();
        g_messageBox.hooks.echoMessage = [](const char* text) { g_notices.emplace_back(text); };
    }

    // A key for a box that opens later: typed ahead it would be thrown away.
    void afterPause(uint32_t keysym) {
        keys().pause(10);
        press(keysym);
    }
    void expectScriptUsed() {
        EXPECT_TRUE(keys().empty()) << keys().pending() << " keys left over";
        EXPECT_EQ(keys().overruns(), 0) << "read past the script";
        EXPECT_EQ(openPopupCount(), 0);
    }

    ParaShape shapeOf(int n) { return getParaShapeOf(paraAt(n)); }

    // The paragraphs with their own margins (left, right, indent).
    void setDocMargins(const std::vector<std::array<int, 3>>& margins) {
        std::vector<std::string> texts(margins.size(), "가나다 라마바 사아자");
        setDocParas(texts);
        for (std::size_t i = 0; i < margins.size(); ++i) {
            ParaShape shape = baseParaShape();
            shape.leftMargin = static_cast<int16_t>(margins[i][0]);
            shape.rightMargin = static_cast<int16_t>(margins[i][1]);
            shape.indent = static_cast<int16_t>(margins[i][2]);
            ASSERT_TRUE(replaceParaShape(paraAt(static_cast<int>(i))->paraShape, shape));
        }
        relayoutAll();
    }

    void markAll() { markOrdinaryBlock(paraAt(0), 0, g_editState.curText->prev, 1); }
};

TEST_F(ParaFormatTest, LineSpacingTypedWithAUnitSwitchesFixedAndPercent) {
    setDocParas({"가나다"});
    type("S12p\nD"); // S: line spacing; 12 points; D: done
    ASSERT_TRUE(runCmdKey(kKeyAltT));
    EXPECT_EQ(static_cast<uint16_t>(shapeOf(0).lineSpacing), kFixedLinePitch | 300);

    type("S150%\nD"); // shown in points now; a percent entry makes it a percentage again
    ASSERT_TRUE(runCmdKey(kKeyAltT));
    EXPECT_EQ(shapeOf(0).lineSpacing, 150);

    type("S"); // a plain number in the percent field stays a percentage
    type("200\nD");
    ASSERT_TRUE(runCmdKey(kKeyAltT));
    EXPECT_EQ(shapeOf(0).lineSpacing, 200);
    expectScriptUsed();
    EXPECT_EQ(curDocSlot().modified, kDocModified);
}

TEST_F(ParaFormatTest, DialogFieldsAlignmentAndEsc) {
    setDocMargins({{0, 0, 0}});
    const int before = paraAt(0)->paraShape;
    // Left 2 characters, right 10 points (a unit letter), indent -1 character, alignment by the
    // list's hot key, space above 4 points; then Esc throws everything away.
    type("L2\nR10p\nI-1\nARt4\n");
    press(XK_Escape);
    EXPECT_FALSE(editParaShape(&paraAt(0)->paraShape));
    EXPECT_EQ(paraAt(0)->paraShape, before);
    expectScriptUsed();

    type("L2\nR10p\nI-1\nARt4\nD");
    ASSERT_TRUE(runCmdKey(kKeyAltT));
    const ParaShape shape = shapeOf(0);
    EXPECT_EQ(shape.leftMargin, 250);
    EXPECT_EQ(shape.rightMargin, 250);
    EXPECT_EQ(shape.indent, -125);
    EXPECT_EQ(shape.alignment, kAlignRight);
    EXPECT_EQ(shape.spaceAbove, 100);
    EXPECT_EQ(shape.lineSpacing, baseParaShape().lineSpacing);
    expectScriptUsed();

    // Esc in a prompt leaves the field as it was; done then stores nothing new.
    const int kept = paraAt(0)->paraShape;
    type("L");
    press(XK_Escape);
    type("D");
    EXPECT_FALSE(editParaShape(&paraAt(0)->paraShape));
    EXPECT_EQ(paraAt(0)->paraShape, kept);
    expectScriptUsed();
}

TEST_F(ParaFormatTest, ModesMarkChangedFieldsAndEndWithFind) {
    setDocParas({"가나다"});
    ParaFields fields{};
    ParaFieldMask changed = 0;
    type("C10\n");
    type("T");
    press(XK_Escape); // Esc in the prompt: not counted as changed
    type("F");
    EXPECT_EQ(paraShapeDlg(fields, changed, kParaDlgChange, paraAt(0)->paraShape), 2);
    EXPECT_EQ(changed, 1 << kFieldWordSpacing);
    EXPECT_EQ(fields[kFieldWordSpacing], 10);
    type("F"); // no find item in the other modes: F is no hot key there
    press(XK_Escape);
    EXPECT_EQ(paraShapeDlg(fields, changed, kParaDlgFind, paraAt(0)->paraShape), 0);
    EXPECT_EQ(changed, 0);
    expectScriptUsed();
}

TEST_F(ParaFormatTest, NarrowColumnRefusesMarginsInsteadOfStoringThem) {
    // 800 units of column: with 500 on each side no margin or indent can leave 360 units.
    curDocSlot().pageSetup.paperWidth = 2800;
    setDocMargins({{500, 500, 0}});
    const ParaShape before = shapeOf(0);
    for (const char* item : {"L", "R", "I"}) {
        type(item);
        afterPause(XK_Escape); // closes the refusal
    }
    type("D");
    EXPECT_FALSE(editParaShape(&paraAt(0)->paraShape));
    EXPECT_EQ(shapeOf(0), before);
    EXPECT_EQ(g_notices, std::vector<std::string>(3, "입력한 값이 범위를 벗어납니다."_jh));
    expectScriptUsed();

    // In a wider column the same field takes a value, and an entry past its range is refused.
    curDocSlot().pageSetup.paperWidth = 4000;
    g_notices.clear();
    type("L20\n");         // 2500 units: more than 2000 - 500 - 360,
    afterPause(XK_Escape); // refused with the range named, and asked again
    type("1\nD");
    EXPECT_TRUE(editParaShape(&paraAt(0)->paraShape));
    EXPECT_EQ(shapeOf(0).leftMargin, 125);
    expectScriptUsed();
}

TEST_F(ParaFormatTest, BlockDialogKeepsShapesThatWouldLeaveUnder334Units) {
    // Left margin 1000 for all: 2000 - 1000 - 666 = 334 passes, 667 leaves 333.
    setDocMargins({{0, 0, 0}, {0, 667, 0}, {0, 666, 0}, {0, 567, 100}});
    markAll();
    type("L1000b\nD"); // b: DocUnits
    ASSERT_TRUE(runCmdKey(kKeyAltT));
    EXPECT_EQ(shapeOf(0).leftMargin, 1000);
    EXPECT_EQ(shapeOf(1).leftMargin, 0) << "333 units would be left";
    EXPECT_EQ(shapeOf(2).leftMargin, 1000);
    EXPECT_EQ(shapeOf(3).leftMargin, 0) << "the positive indent takes 100 more";
    expectScriptUsed();

    // Made left-aligned at the same time, the narrow paragraphs change too.
    setDocMargins({{0, 0, 0}, {0, 667, 0}});
    markAll();
    type("L1000b\nAL");
    type("D");
    ASSERT_TRUE(runCmdKey(kKeyAltT));
    EXPECT_EQ(shapeOf(1).leftMargin, 1000);
    EXPECT_EQ(shapeOf(1).alignment, kAlignLeft);
    expectScriptUsed();
}

TEST_F(ParaFormatTest, BlockDialogConditionPicksTheParagraphsToChange) {
    setDocMargins({{0, 250, 0}, {0, 500, 0}, {0, 250, 125}});
    markAll();
    // New: indent 1 character. Find: right margin 2 characters.
    type("I1\nF");
    type("R2\nD");
    blockParaShapeCmd();
    EXPECT_EQ(shapeOf(0).indent, 125);
    EXPECT_EQ(shapeOf(1).indent, 0) << "its right margin is not 250";
    EXPECT_EQ(shapeOf(2).indent, 125);
    expectScriptUsed();

    // Esc in the find dialog changes nothing.
    type("I2\nF");
    press(XK_Escape);
    blockParaShapeCmd();
    EXPECT_EQ(shapeOf(0).indent, 125);
    expectScriptUsed();
}

TEST_F(ParaFormatTest, QuickAdjustmentsThroughTheirHotKeys) {
    setDocMargins({{100, 0, 0}, {0, 0, 0}});
    ASSERT_TRUE(runCmdKey(kKeyLeftNarrower));
    EXPECT_EQ(shapeOf(0).leftMargin, 0);

    setCursor(paraAt(1), 0);
    ASSERT_TRUE(runCmdKey(kKeyFirstLineOut));
    EXPECT_EQ(shapeOf(1).leftMargin, 125);
    EXPECT_EQ(shapeOf(1).indent, -125);

    ParaShape wide = shapeOf(1);
    wide.lineSpacing = 495;
    ASSERT_TRUE(replaceParaShape(paraAt(1)->paraShape, wide));
    const int before = paraAt(1)->paraShape;
    ASSERT_TRUE(runCmdKey(kKeySpacingWider));
    EXPECT_EQ(paraAt(1)->paraShape, before) << "505 % is refused";

    // With a block each paragraph steps from its own shape.
    setDocMargins({{300, 0, 0}, {50, 0, 0}});
    markAll();
    paraAttrCmd(kLeftMarginNarrower);
    EXPECT_EQ(shapeOf(0).leftMargin, 175);
    EXPECT_EQ(shapeOf(1).leftMargin, 0);

    // The sub-text code's key makes the alignment right; nothing at all in the read-only state.
    paraAttrCmd(0, kParaAttrAlignRightKey);
    EXPECT_EQ(shapeOf(0).alignment, kAlignRight);
    EXPECT_EQ(shapeOf(1).alignment, kAlignRight);
    g_editorModes.readOnlyWindow = true;
    paraAttrCmd(kLeftMarginWider);
    EXPECT_EQ(shapeOf(0).leftMargin, 175);
}

TEST_F(ParaFormatTest, RulerMarkerFollowsThePointerByUnitsPerPixel) {
    g_graphics.unitsPerPixel = 15;
    setDocMargins({{300, 300, 0}});
    const int origin = getRulerMarginOrigin(getRulerViewAtCursor());
    g_keyInput.mouseX = origin + 300 / 15 + 3;
    g_keyInput.mouseY = g_docView.y - 4;
    paraAttrCmd(kKeyMousePress);
    EXPECT_TRUE(isRulerDragOn());
    EXPECT_EQ(shapeOf(0).leftMargin, 300) << "a press changes nothing";
    g_keyInput.mouseX += 12;
    paraAttrCmd(kKeyMouseDrag);
    EXPECT_EQ(shapeOf(0).leftMargin, 300 + 12 * 15);
    g_keyInput.mouseX -= 4;
    paraAttrCmd(kKeyMouseDrag);
    EXPECT_EQ(shapeOf(0).leftMargin, 300 + 8 * 15) << "the drag starts again where it was";
    g_keyInput.mouseX -= 200;
    paraAttrCmd(kKeyMouseDrag);
    EXPECT_EQ(shapeOf(0).leftMargin, 420) << "a negative margin is refused";
    EXPECT_EQ(shapeOf(0).indent, 0);
    paraAttrCmd(kKeyMouseRelease);
    EXPECT_FALSE(isRulerDragOn());
    g_keyInput.mouseX += 50;
    paraAttrCmd(kKeyMouseDrag);
    EXPECT_EQ(shapeOf(0).leftMargin, 420) << "no marker after the release";

    // The right marker, taken in any row, moves the other way.
    g_keyInput.mouseX = origin + (2000 - 300) / 15 - 2;
    g_keyInput.mouseY = g_docView.y - 15;
    paraAttrCmd(kKeyMousePress);
    g_keyInput.mouseX -= 10;
    paraAttrCmd(kKeyMouseDrag);
    EXPECT_EQ(shapeOf(0).rightMargin, 300 + 10 * 15);
    paraAttrCmd(kKeyMouseRelease);
}

TEST_F(ParaFormatTest, CharAttributesOverTheCursorAndTheBlock) {
    setDocParas({"abc", "def"});
    const int start = paraAt(0)->charShape;
    setCursor(paraAt(0), 1);
    ASSERT_TRUE(runCmdKey(kKeyBold));
    EXPECT_FALSE(getCharShape(getCharShapeAt(paraAt(0), 0)).attributes & kAttrBold);
    EXPECT_TRUE(getCharShape(getCharShapeAt(paraAt(0), 1)).attributes & kAttrBold);
    EXPECT_FALSE(getCharShape(getCharShapeAt(paraAt(0), 2)).attributes & kAttrBold);

    // At the last character the paragraph end takes the change too.
    setCursor(paraAt(0), 2);
    charAttrCmd(kToggleItalic);
    EXPECT_TRUE(getCharShape(getCharShapeAt(paraAt(0), 3)).attributes & kAttrItalic);

    // A uniform paragraph wholly in the block changes its one shape, without a shape array.
    markOrdinaryBlock(paraAt(0), 2, paraAt(1), 3);
    ASSERT_TRUE(runCmdKey(kKeyLarger));
    EXPECT_EQ(paraShapes(paraAt(1)), nullptr);
    EXPECT_EQ(getCharShape(paraAt(1)->charShape).size, stepCharSize(getCharShape(start).size, 1));
    EXPECT_EQ(getCharShape(getCharShapeAt(paraAt(0), 1)).size, getCharShape(start).size) << "before the block";
    EXPECT_EQ(getCharShape(getCharShapeAt(paraAt(0), 2)).size, stepCharSize(getCharShape(start).size, 1));

    // The size ladder's ends.
    CharShape huge = getCharShape(start);
    huge.size = 3175;
    paraAt(1)->charShape = static_cast<int16_t>(internShape(huge));
    const int hugeIndex = paraAt(1)->charShape;
    markOrdinaryBlock(paraAt(1), 0, paraAt(1), 3);
    charAttrCmd(kSizeLarger);
    EXPECT_EQ(paraAt(1)->charShape, hugeIndex);
}

TEST_F(ParaFormatTest, ParagraphBorderThroughThePullDownAndReleaseOnABlock) {
    g_keyInput.options.menuBarShown = true;
    setDocParas({"가나", "다라", "마바"});
    // F10, the fifth menu (모양), down to 문단테두리 past the separator; line: thin; joining on.
    for (uint32_t keysym : {XK_5, XK_Down, XK_Down, XK_Down, XK_Down, XK_Return})
        press(keysym);
    press(XK_Down);
    press(XK_Return); // 선
    press(XK_Down);
    press(XK_Return); // the thin line
    press(XK_Down);
    press(XK_Return); // 선연결
    press(XK_Home);
    press(XK_Return); // 음  영
    type("30\n");
    press(XK_End);
    press(XK_Return); // - 완료 -
    markAll();
    ASSERT_TRUE(runCmdKey(kKeyF10));
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(shapeOf(n).borderLine, 1) << n;
        EXPECT_EQ(shapeOf(n).borderJoining, 1) << n;
        EXPECT_EQ(shapeOf(n).shadeRatio, 30) << n;
    }
    expectScriptUsed();

    // Esc changes nothing; "해  제" then done clears all three in every paragraph of the block.
    const int kept = paraAt(0)->paraShape;
    press(XK_Return);
    type("50\n");
    press(XK_Escape);
    borderCmd(0);
    EXPECT_EQ(paraAt(0)->paraShape, kept);
    for (uint32_t keysym : {XK_Down, XK_Down, XK_Down, XK_Return, XK_Down, XK_Return})
        press(keysym);
    borderCmd(0);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(shapeOf(n).borderLine, 0) << n;
        EXPECT_EQ(shapeOf(n).borderJoining, 0) << n;
        EXPECT_EQ(shapeOf(n).shadeRatio, 0) << n;
    }
    expectScriptUsed();
}

TEST_F(ParaFormatTest, PageBorderDistancesAndLine) {
    PageSetup& setup = curDocSlot().pageSetup;
    setup.borderGaps = {0, 0, 0, 0};
    setup.borderLine = 0;
    curDocSlot().modified = kDocSaved;
    setDocParas({"가나"});
    // 위치: left 10 mm, bottom 2 characters; Esc back to the border menu; 선: double.
    press(XK_Return);
    press(XK_Return);
    type("10\n");
    press(XK_End);
    press(XK_Return);
    type("2c\n");
    press(XK_Escape);
    press(XK_Down);
    press(XK_Return);
    press(XK_End);
    press(XK_Return);
    press(XK_Escape);
    borderCmd(1);
    EXPECT_EQ(setup.borderGaps[0], 709);
    EXPECT_EQ(setup.borderGaps[3], 250);
    EXPECT_EQ(setup.borderLine, 4);
    EXPECT_EQ(curDocSlot().modified, kDocModified);
    expectScriptUsed();
}

TEST_F(ParaFormatTest, PageBorderDistancesLeftAsTheyWereKeepTheDocumentSaved) {
    PageSetup& setup = curDocSlot().pageSetup;
    setup.borderGaps = {100, 100, 100, 100};
    setDocParas({"가나"});
    curDocSlot().modified = kDocSaved;
    // 위치, then Esc in the distance list, and a distance prompt left with Esc; Esc ends.
    press(XK_Return);
    press(XK_Escape);
    press(XK_Return);
    press(XK_Return);
    type("50b");
    press(XK_Escape);
    press(XK_Escape);
    press(XK_Escape);
    borderCmd(1);
    EXPECT_EQ(setup.borderGaps, (std::array<int16_t, 4>{100, 100, 100, 100}));
    EXPECT_EQ(curDocSlot().modified, kDocSaved);
    expectScriptUsed();
}

TEST_F(ParaFormatTest, MarginsDialogLimitsOppositeSides) {
    int16_t values[4] = {100, 200, 300, 400};
    type("\n");      // 왼쪽
    type("1000b\n"); // more than 1000 - 200: refused with the range named, asked again
    afterPause(XK_Escape);
    type("800b\n");
    press(XK_Escape);
    EXPECT_TRUE(editMarginsDlg(values, 10, 100, nullptr, 1000, 1000, true));
    EXPECT_EQ(values[0], 800);
    press(XK_Escape);
    EXPECT_FALSE(editMarginsDlg(values, 10, 100, nullptr, 1000, 1000, true));
    expectScriptUsed();
}

class ParaFormatGoldenTest : public ParaFormatTest {
protected:
    void SetUp() override {
        ParaFormatTest::SetUp();
        useInstalledFonts();
    }
    std::optional<PixelImage> snapshot;
    void armSnapshot() {
        m_before = m_ui->screen.image();
        IdleSnapshot::arm(m_ui->screen, m_ui->keys, snapshot);
    }
    // The snapshot cut to what the dialogs drew.
    PixelImage dialogArea() const {
        const Rect area = changedArea(m_before, *snapshot);
        return snapshot->crop(area.x, area.y, area.w, area.h);
    }

private:
    PixelImage m_before;
};

TEST_F(ParaFormatGoldenTest, ParagraphShapeDialog) {
    setDocMargins({{250, 125, -125}});
    armSnapshot();
    keys().pause(10);
    press(XK_Escape);
    paraShapeCmd();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_TRUE(matchesGolden(dialogArea(), "para_shape_dialog", kGoldenFolder));
}

TEST_F(ParaFormatGoldenTest, ParagraphBorderDialog) {
    setDocParas({"가나"});
    ParaShape shape = shapeOf(0);
    shape.shadeRatio = 20;
    shape.borderLine = 2;
    ASSERT_TRUE(replaceParaShape(paraAt(0)->paraShape, shape));
    press(XK_Down);
    press(XK_Return); // the line kinds beside the dialog
    armSnapshot();
    keys().pause(10);
    press(XK_Escape);
    press(XK_Escape);
    borderCmd(0);
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_TRUE(matchesGolden(dialogArea(), "para_border_dialog", kGoldenFolder));
}

} // namespace
} // namespace qel::test
