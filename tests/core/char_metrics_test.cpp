// Character metrics: the widths, heights and spacing of characters and control codes, advances
// with justification, text-mode cells, stepping over codes and the search for the last code of a
// kind before the cursor.
#include "core/char_metrics.h"

#include "core/code_pass.h"
#include "core/code_text.h"
#include "core/para_edit.h"
#include "core/payload_registry.h"
#include "objects/frame_obj.h"
#include "tests/support/layout_test_support.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

using test::LayoutTest;
using test::Units;
using test::unitsOf;

// One row of the width table: the units of a whole code, the ratio given to group 0 of the shape,
// and the width expected for them. The name becomes the suffix of the test's name, so it has to be
// unique and made of letters and digits.
struct WidthCase {
    const char* name;
    Units code;
    int widthRatio = 100; // of the Hangul group, which blanks follow
    int width;
};

// Builds a whole code of its table length: the code itself in the first and last unit, the inner
// units from unit 1 on, and 0 in the rest. A four-unit tab with {700} becomes tab, 700, 0, tab.
// The inner list may hold at most the length less two, as the loop has no bound of its own and a
// further unit would replace the closing one.
Units makeCode(int code, std::initializer_list<TextCode> inner = {}) {
    Units units(CtrlCodeLengths[code], 0);
    units.front() = units.back() = static_cast<TextCode>(code);
    std::size_t i = 1;
    for (TextCode unit : inner)
        units[i++] = unit;
    return units;
}

class CharWidthTest : public LayoutTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(CharWidthTest, MeasuresTheCodeInAShapeOfSize250) {
    const WidthCase& c = GetParam();
    CharShape shape = makeDefaultCharShape();
    // The ratio goes to group 0 alone, and the rows for blanks show that they follow it: at 80 the
    // blank shrinks from 125 to 125 * 80 / 100 = 100.
    shape.widthRatios[0] = static_cast<uint8_t>(c.widthRatio);
    EXPECT_EQ(getCharWidth(c.code.data(), shape), c.width);
}

// The expected widths come from the size of 250: a Latin letter takes half, a syllable the whole.
// The fixed blank loses its fraction before the ratio is applied: 250 / 4 = 62.5 becomes 62, and
// 62 * 80 / 100 = 49.6 then rounds to 50. Footnote number 12 is two digits of 125.
INSTANTIATE_TEST_SUITE_P(
    Codes, CharWidthTest,
    ::testing::Values(WidthCase{"LatinLetter", unitsOf("a"), 100, 125}, WidthCase{"Hangul", unitsOf("가"), 100, 250},
                      WidthCase{"Blank", {32}, 100, 125}, WidthCase{"BlankAtRatio80", {32}, 80, 100},
                      WidthCase{"NoBreakBlank", makeCode(kCodeNoBreakBlank), 100, 125},
                      WidthCase{"FixedBlankIsAQuarterOfTheSize", makeCode(kCodeFixedBlank), 100, 62},
                      WidthCase{"FixedBlankAtRatio80", makeCode(kCodeFixedBlank), 80, 50}, // 49.6 rounded
                      WidthCase{"TabTakesItsStoredWidth", makeCode(kCodeTab, {700}), 100, 700},
                      WidthCase{"HyphenNotEndingALine", makeCode(kCodeSoftHyphen, {0}), 100, 0},
                      WidthCase{"HyphenEndingALine", makeCode(kCodeSoftHyphen, {125}), 100, 125},
                      WidthCase{"PageNumberIsOneEm", makeCode(kCodeAutoNumber, {0, 7}), 100, 250},
                      WidthCase{"FootnoteNumberMeasuresItsDigits", makeCode(kCodeAutoNumber, {1, 12}), 100, 250},
                      WidthCase{"OverlapTakesTheWidest", makeCode(kCodeOverlap, {'a', 0x8861, 0}), 100, 250},
                      WidthCase{"OverlapOfOneCharacter", makeCode(kCodeOverlap, {'a', 0, 0}), 100, 125},
                      WidthCase{"ContentsMarkHasNoWidth", makeCode(25), 100, 0},
                      WidthCase{"ParagraphEndHasNoWidth", {kParaEndCode}, 100, 0}),
    [](const ::testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.name); });

// The date comes from the units of the code, so the result doesn't depend on the clock. Counted
// from kDateYearUnit, the year is at 0, the month at 1 and the day at 3. The expected sum is 750 +
// 750 + 250 = 1750.
TEST_F(LayoutTest, DateCodeMeasuresItsFormattedText) {
    Units code = makeCode(kCodeDate);
    code[kDateYearUnit] = 2024;
    code[kDateYearUnit + 1] = 5;
    code[kDateYearUnit + 3] = 7;
    // "2024년 5월 7일": six digits of 125, three syllables of 250, two blanks of 125.
    EXPECT_EQ(getCharWidth(code.data(), makeDefaultCharShape()), 6 * 125 + 3 * 250 + 2 * 125);
}

TEST_F(LayoutTest, FrameWidthAndHeightCountOnlyWhenPlacedAsACharacter) {
    ParaNode* para = setDocParas({"ab"});
    g_editState.cursorIndex = 1;
    ASSERT_TRUE(insCodeAtCursor(kCodeBox));
    // The cursor stood at 1, so the box code begins right after the "a".
    const TextCode* code = paraText(para) + 1;
    FrameObj* frame = getCodeFrame(code);
    ASSERT_NE(frame, nullptr);
    frame->outerWidth = 900;
    frame->outerHeight = 700;
    CharShape shape = makeDefaultCharShape();
    frame->anchorKind = kAnchorChar;
    EXPECT_EQ(getCharWidth(code, shape), 900);
    EXPECT_EQ(getCharHeight(code, shape), 700);
    // With these anchors the code takes no room along the line, yet its height falls back to the
    // shape's size of 250 instead of 0 or the frame's 700.
    for (uint8_t anchor : {kAnchorPara, kAnchorPage, kAnchorPaper}) {
        frame->anchorKind = anchor;
        // The cast makes the message show a number, since a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(getCharWidth(code, shape), 0) << int(anchor);
        EXPECT_EQ(getCharHeight(code, shape), 250) << int(anchor);
    }
}

// The percentage is written into the given group of the shape and the width is passed in as
// already measured, so a row tests the choice of group and the rounding without getCharWidth.
struct SpacingCase {
    TextCode code;
    int group;
    int percent;
    int width;
    int spacing;
};

class CharSpacingTest : public LayoutTest, public ::testing::WithParamInterface<SpacingCase> {};

TEST_P(CharSpacingTest, FollowsTheCodesScriptGroup) {
    const SpacingCase& c = GetParam();
    CharShape shape = makeDefaultCharShape();
    shape.letterSpacings[static_cast<std::size_t>(c.group)] = static_cast<int8_t>(c.percent);
    EXPECT_EQ(getCharSpacing(c.code, c.width, shape), c.spacing);
}

INSTANTIATE_TEST_SUITE_P(Groups, CharSpacingTest,
                         ::testing::Values(SpacingCase{'a', 1, 10, 125, 13}, // 12.5 rounds away from zero
                                           SpacingCase{'a', 1, -20, 125, -25},
                                           SpacingCase{'a', 0, 10, 125, 0},     // another group's spacing
                                           SpacingCase{0x8861, 0, 20, 250, 50}, // Hangul
                                           SpacingCase{0x4001, 2, 10, 250, 25}, // Hanja
                                           SpacingCase{32, 0, 10, 125, 13},     // the blank is spaced
                                           SpacingCase{kCodeFixedBlank, 1, 10, 62, 6},
                                           SpacingCase{kCodeNoBreakBlank, 1, 10, 125, 0},
                                           SpacingCase{kCodeTab, 1, 10, 500, 0}));

// The blanks at 0 and 1 open the line and the one at 4 follows "ab", so only the last is widened,
// to 125 + 40 = 165. Widening the opening blanks would shift the start of the text.
TEST_F(LayoutTest, OnlyBlanksAfterTextTakeTheJustificationExtra) {
    ParaNode* para = makeTextPara("  ab cd");
    getLineRec(para, 0)->justifyExtra = 40;
    int bare = 0;
    EXPECT_EQ(getCharAdvance(para, 0, 1, &bare), 125) << "a blank opening the line";
    EXPECT_EQ(bare, 125);
    EXPECT_EQ(getCharAdvance(para, 0, 4, &bare), 165) << "the blank after the first word";
    EXPECT_EQ(getCharAdvance(para, 0, 2, &bare), 125) << "a letter";
    freeParaNode(para, kOwnerNone);
}

TEST_F(LayoutTest, AdvanceOfABlankLooksOnlyAtItsOwnLine) {
    ParaNode* para = makeTextPara("ab  cd");
    // Room for two line records has to exist before the second one is written below.
    ASSERT_TRUE(resizeParaBuf(para, 0, 2, false));
    para->lineCount = 2;
    *getLineRec(para, 1) = LineRec{};
    getLineRec(para, 1)->start = 3;
    getLineRec(para, 1)->justifyExtra = 30;
    getLineRec(para, 0)->justifyExtra = 10;
    EXPECT_EQ(getCharAdvance(para, 0, 2, nullptr), 135);
    EXPECT_EQ(getCharAdvance(para, 1, 3, nullptr), 125) << "the blank opens line 1";
    freeParaNode(para, kOwnerNone);
}

// Screen widths are cut, not rounded: 250 / 15 is 16.67 and gives 16. The tab counts as a single
// blank here, because these functions get just the code and not the units that hold its stored
// width.
TEST_F(LayoutTest, ScreenWidthsAndCells) {
    EXPECT_EQ(getScreenCharWidth(' '), 8);
    EXPECT_EQ(getScreenCharWidth(kCodeTab), 8);
    EXPECT_EQ(getScreenCharWidth('a'), 8);     // 125 / 15
    EXPECT_EQ(getScreenCharWidth(0x8861), 16); // 250 / 15
    EXPECT_EQ(getCharCells(' '), 1);
    EXPECT_EQ(getCharCells(kCodeTab), 1);
    EXPECT_EQ(getCharCells('a'), 1);
    EXPECT_EQ(getCharCells(0x8861), 2);
}

TEST_F(LayoutTest, StepsOverWholeCodesAndStopsAtTheEnds) {
    ParaNode* para = makeTextPara("a<t>b");
    const TextCode* text = paraText(para);
    // a at 0, the tab at 1 to 4, b at 5, the paragraph end at 6.
    EXPECT_EQ(getPrevCharIndex(text, 0), 0);
    EXPECT_EQ(getPrevCharIndex(text, 1), 0);
    EXPECT_EQ(getPrevCharIndex(text, 5), 1);
    // From 5 the step back has to land on 1, the first unit of the tab; 4 would be inside the
    // code.
    EXPECT_EQ(getPrevCharIndex(text, 6), 5);
    EXPECT_EQ(getNextCharIndex(para, 0), 1);
    EXPECT_EQ(getNextCharIndex(para, 1), 5);
    EXPECT_EQ(getNextCharIndex(para, 5), 6);
    EXPECT_EQ(getNextCharIndex(para, 6), 6) << "never past the paragraph end";
    freeParaNode(para, kOwnerNone);
}

// The tests put their codes in first and place the cursor last, because cursor indexes count the
// units after the insertion. Each paragraph starts with three units, its two characters and the
// end code.
class FindPrevCodeTest : public LayoutTest {
protected:
    // Paragraphs "p0".."p9"; codes go in with their units written directly.
    void SetUp() override {
        LayoutTest::SetUp();
        std::vector<std::string> texts;
        for (int i = 0; i < 10; ++i)
            texts.push_back("p" + std::to_string(i));
        setDocParas(texts);
    }

    // Takes the code whole, closing unit included, and opens a gap of just that many units at the
    // index before copying them in.
    void putCode(int paraIndex, int at, std::initializer_list<TextCode> units) {
        ParaNode* para = paraAt(paraIndex);
        std::vector<TextCode> code(units);
        ASSERT_TRUE(insParaBlanks(para, 0, at, static_cast<int>(code.size()), 0));
        std::copy(code.begin(), code.end(), paraText(para) + at);
        // The mask has to be brought up to date after the copy, since findPrevCodeEx passes over a
        // paragraph whose mask lacks the kind.
        updateCodeMask(para);
    }

    void placeCursorAt(int paraIndex, int index) {
        g_editState.cursorPara = paraAt(paraIndex);
        g_editState.cursorIndex = index;
    }
};

// Seven paragraphs back from 9 reaches 2, so both codes are in range and the one in 8 is nearer.
// The returned pointer is at the code's first unit, which makes code[2] the 4 that was put in.
TEST_F(FindPrevCodeTest, TheNearestOfTheSevenParagraphsBeforeTheCursorWins) {
    putCode(5, 0, {kCodeNewNumber, 0, 3, kCodeNewNumber});
    putCode(8, 1, {kCodeNewNumber, 0, 4, kCodeNewNumber});
    placeCursorAt(9, 1);
    CodePos pos;
    TextCode* code = nullptr;
    ASSERT_EQ(findPrevCodeEx(kCodeNewNumber, -1, -1, &pos, &code), 1);
    EXPECT_EQ(pos.para, paraAt(8));
    EXPECT_EQ(pos.index, 1);
    EXPECT_EQ(code[2], 4);
}

// From paragraph 9 the near search ends at 2, which leaves both codes to the search of the whole
// text. That one has to keep the later match, paragraph 1, and not stop at paragraph 0.
TEST_F(FindPrevCodeTest, BeyondTheSevenTheWholeTextIsSearchedAndTheLastMatchWins) {
    putCode(0, 0, {kCodeNewNumber, 0, 1, kCodeNewNumber});
    putCode(1, 0, {kCodeNewNumber, 0, 2, kCodeNewNumber});
    placeCursorAt(9, 0);
    CodePos pos;
    TextCode* code = nullptr;
    ASSERT_EQ(findPrevCodeEx(kCodeNewNumber, -1, -1, &pos, &code), 1);
    EXPECT_EQ(pos.para, paraAt(1));
    EXPECT_EQ(code[2], 2);
}

TEST_F(FindPrevCodeTest, ACodeAtTheCursorIsNotBeforeIt) {
    putCode(3, 1, {kCodeNewNumber, 0, 1, kCodeNewNumber});
    CodePos pos;
    placeCursorAt(3, 1);
    EXPECT_EQ(findPrevCodeEx(kCodeNewNumber, -1, -1, &pos, nullptr), 0)
        << "the search reaches the first paragraph within seven and stops";
    // The code fills units 1 to 4, so 5 is the first cursor index that has it wholly behind.
    placeCursorAt(3, 5);
    EXPECT_EQ(findPrevCodeEx(kCodeNewNumber, -1, -1, &pos, nullptr), 1);
    EXPECT_EQ(pos.index, 1);
}

TEST_F(FindPrevCodeTest, FiltersByKindOutlineLevelAndEditableKinds) {
    Units outline(CtrlCodeLengths[kCodeOutline], 0);
    outline.front() = outline.back() = kCodeOutline;
    // Unit 1 holds the outline level, which the third argument of findPrevCodeEx is compared with;
    // -1 there accepts any level.
    outline[1] = 2;
    ParaNode* para = paraAt(2);
    ASSERT_TRUE(insParaBlanks(para, 0, 0, static_cast<int>(outline.size()), 0));
    std::copy(outline.begin(), outline.end(), paraText(para));
    putCode(4, 0, {kCodeTab, 0, 0, kCodeTab});
    updateCodeMask(para);
    placeCursorAt(6, 0);
    CodePos pos;
    EXPECT_EQ(findPrevCodeEx(kCodeOutline, -1, 2, &pos, nullptr), 1);
    EXPECT_EQ(findPrevCodeEx(kCodeOutline, -1, 3, &pos, nullptr), 0);
    ASSERT_EQ(findPrevCodeEx(kAnyEditableCode, -1, -1, &pos, nullptr), 1);
    EXPECT_EQ(pos.para, paraAt(2)) << "the tab after it is not an editable code";
    EXPECT_EQ(findPrevCodeEx(kCodeComment, -1, -1, &pos, nullptr), 0);
}

TEST_F(FindPrevCodeTest, ParagraphsWhoseMaskLacksTheKindAreNeverWalked) {
    // A unit that looks like a code inside the text of a paragraph whose mask says it holds none.
    ParaNode* para = paraAt(8);
    ASSERT_TRUE(insParaBlanks(para, 0, 0, 4, 0));
    std::copy_n(Units{kCodeNewNumber, 0, 1, kCodeNewNumber}.begin(), 4, paraText(para));
    // Clearing the mask by hand is what sets this apart from putCode: the same units with an
    // updated mask would be found.
    para->codeMask = 0;
    placeCursorAt(9, 0);
    CodePos pos;
    EXPECT_EQ(findPrevCodeEx(kCodeNewNumber, -1, -1, &pos, nullptr), 0);
}

TEST_F(LayoutTest, PendingShapeIsInternedForTheParagraphButNotKept) {
    ParaNode* para = makeTextPara("x");
    CharShape pending = makeDefaultCharShape();
    pending.size = 400;
    g_editState.pendingCharShape = pending;
    // With -1 as the index the pending shape itself is interned, and the paragraph and its line
    // take the size of 400. The index stays -1 afterwards.
    g_editState.pendingCharShapeIdx = -1;
    applyPendingCharShape(para);
    EXPECT_EQ(getCharShape(para->charShape), pending);
    EXPECT_EQ(getLineRec(para, 0)->tallest, 400);
    EXPECT_EQ(g_editState.pendingCharShapeIdx, -1);

    // An index that is not -1 wins over the pending shape, which still has size 400: the paragraph
    // gets shape 0 and the line goes back to 250.
    g_editState.pendingCharShapeIdx = 0;
    applyPendingCharShape(para);
    EXPECT_EQ(para->charShape, 0);
    EXPECT_EQ(getLineRec(para, 0)->tallest, 250);
    freeParaNode(para, kOwnerNone);
}

} // namespace
} // namespace qel
