// The editing primitives: line metrics, opening room, deleting with the end code kept, the
// line-drawing shift, overwriting ranges around codes, and the byte/16-bit conversions.
#include "core/para_edit.h"

#include "base/text_bytes.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "tests/support/doc_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace qel {
namespace {

using test::DocModelTest;
using test::makeAsciiPara;
using test::showPara;
using test::Units;

// One case for applyLineSpacing: the line height, the spacing setting and the gap expected below
// the line. The height is not part of the gap, so a tight setting gives a negative value.
struct SpacingCase {
    int height;
    // A plain value is a percentage of the height; with bit 0x8000 set, the remaining bits are a
    // fixed pitch from line to line.
    int spacing;
    int gap;
};

class LineSpacingTest : public ::testing::TestWithParam<SpacingCase> {};

// In percent mode the gap is height x (spacing - 100) / 100, so 400 at 150 gives 200. In fixed
// mode it is pitch minus height, so 400 with a pitch of 300 gives -100.
TEST_P(LineSpacingTest, PercentOrFixedPitch) {
    const SpacingCase& c = GetParam();
    EXPECT_EQ(applyLineSpacing(c.height, c.spacing), c.gap);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineSpacingTest,
                         ::testing::Values(SpacingCase{400, 150, 200}, SpacingCase{400, 0x8000 | 500, 100},
                                           SpacingCase{400, 0x8000 | 300, -100}, SpacingCase{250, 160, 150},
                                           SpacingCase{333, 150, 167}, // 166.5 rounds away from zero
                                           SpacingCase{250, 100, 0}, SpacingCase{300, 50, -150}));

class ParaEditTest : public DocModelTest {};

TEST_F(ParaEditTest, LineLengthsAndGaps) {
    ParaNode* node = makeAsciiPara("abcdef");
    // Room for a second line record has to exist before lineCount is raised and that record is
    // written.
    ASSERT_TRUE(resizeParaBuf(node, 0, 2, false));
    node->lineCount = 2;
    getLineRec(node, 1)->start = 4;
    getLineRec(node, 1)->tallest = 300;
    EXPECT_EQ(getLineLen(node, 0), 4);
    EXPECT_EQ(getLineLen(node, 1), 3);
    ParaShape shape = makeDefaultParaShape();
    shape.spaceBelow = 40;
    setParaShape(node, internShape(shape));
    EXPECT_EQ(getLineGap(node, 0), 125);      // 250 x 50 %
    EXPECT_EQ(getLineGap(node, 1), 150 + 40); // the last line adds the space below
    EXPECT_EQ(getLineRec(node, 1)->height, 300) << "the height is cached";
    freeParaNode(node, kOwnerNone);
}

// Three blanks opened at index 2 push 'c' to index 5. The loop over 2 to 5 therefore checks the
// blanks and the moved 'c', all bold, while 'b' at index 1 keeps shape 0. The second line's start
// moves from 4 to 7.
TEST_F(ParaEditTest, OpenedBlanksTakeTheShapeAtTheIndexAndMoveLaterLines) {
    ParaNode* node = makeAsciiPara("abcdef", true);
    int bold = internShape(CharShape{.size = 250, .attributes = kAttrBold});
    setCharShapeAt(node, 2, bold);
    ASSERT_TRUE(resizeParaBuf(node, 0, 2, false));
    node->lineCount = 2;
    getLineRec(node, 1)->start = 4;
    ASSERT_TRUE(insParaBlanks(node, 0, 2, 3, 0));
    EXPECT_EQ(showPara(node), "ab   cdef");
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(getCharShapeAt(node, i), bold) << i;
    EXPECT_EQ(getCharShapeAt(node, 1), 0);
    EXPECT_EQ(getLineRec(node, 1)->start, 7);
    freeParaNode(node, kOwnerNone);
}

TEST_F(ParaEditTest, InsertingAtALineStartExtendsThatLine) {
    ParaNode* node = makeAsciiPara("abcdef");
    ASSERT_TRUE(resizeParaBuf(node, 0, 2, false));
    node->lineCount = 2;
    getLineRec(node, 1)->start = 3;
    ASSERT_TRUE(insParaBlanks(node, 1, 3, 2, 0));
    EXPECT_EQ(getLineRec(node, 1)->start, 3);
    freeParaNode(node, kOwnerNone);
}

// A count of zero is a success, not an error, and must not mark a saved document as modified.
TEST_F(ParaEditTest, OpeningNothingChangesNothing) {
    ParaNode* node = makeAsciiPara("abc");
    curDocSlot().modified = kDocSaved;
    EXPECT_TRUE(insParaBlanks(node, 0, 1, 0, 0));
    EXPECT_EQ(curDocSlot().modified, kDocSaved);
    EXPECT_EQ(showPara(node), "abc");
    freeParaNode(node, kOwnerNone);
}

// The request asks for 5 units from index 3, but only 'd' and 'e' stand before the end code. The
// count is cut to 2 and written back into the request, so callers can read what was really
// removed.
TEST_F(ParaEditTest, DeletionKeepsTheEndCode) {
    ParaNode* node = makeAsciiPara("abcde");
    DelCodesReq request{node, 3, 5, false, kOwnerDocument};
    ASSERT_TRUE(delParaCodes(request));
    EXPECT_EQ(request.count, 2);
    EXPECT_EQ(showPara(node), "abc");
    EXPECT_EQ(node->length, 4);
    EXPECT_EQ(paraText(node)[3], kParaEndCode);
    EXPECT_EQ(paraText(node)[4], 0) << "no stale unit behind the end code";
    DelCodesReq nothing{node, 3, 1, false, kOwnerDocument};
    EXPECT_FALSE(delParaCodes(nothing)) << "the end code alone is never deleted";
    freeParaNode(node, kOwnerNone);
}

// Units 1 to 4 go. The start at 6 lies behind them and moves back by 4 to 2; the start at 3 lies
// inside them and falls to the deletion point, 1.
TEST_F(ParaEditTest, DeletionMovesLaterLineStartsBack) {
    ParaNode* node = makeAsciiPara("abcdefgh");
    ASSERT_TRUE(resizeParaBuf(node, 0, 3, false));
    node->lineCount = 3;
    getLineRec(node, 1)->start = 3;
    getLineRec(node, 2)->start = 6;
    DelCodesReq request{node, 1, 4, false, kOwnerDocument};
    ASSERT_TRUE(delParaCodes(request));
    EXPECT_EQ(showPara(node), "afgh");
    EXPECT_EQ(getLineRec(node, 1)->start, 1);
    EXPECT_EQ(getLineRec(node, 2)->start, 2);
    freeParaNode(node, kOwnerNone);
}

// A tab takes four units, here 2 to 5. A request for one unit at index 4 is widened to index 2 and
// count 4, since part of a code left behind would make the text unreadable as codes. The tab's bit
// leaves the code mask too.
TEST_F(ParaEditTest, DeletingFromInsideACodeTakesTheWholeCode) {
    ParaNode* para = setDocText({"abcd"});
    placeCursor(para, 2);
    ASSERT_TRUE(insCodeAtCursor(kCodeTab));
    ASSERT_EQ(showPara(para), "ab<9>cd");
    DelCodesReq request{para, 4, 1, false, kOwnerDocument};
    ASSERT_TRUE(delParaCodes(request));
    EXPECT_EQ(request.index, 2);
    EXPECT_EQ(request.count, 4);
    EXPECT_EQ(showPara(para), "abcd");
    EXPECT_EQ(para->codeMask, 0u);
}

// The end index is exclusive and counts code units: in "abc<9>def" the tab fills 3 to 6, so 1 to 9
// covers b, c, the tab, d and e.
TEST_F(ParaEditTest, ReplacingTextKeepsTheCodesBetween) {
    ParaNode* para = setDocText({"abcdef"});
    placeCursor(para, 3);
    ASSERT_TRUE(insCodeAtCursor(kCodeTab));
    ASSERT_EQ(showPara(para), "abc<9>def");
    Units same = {'X', 'Y', 'Z', 'W'};
    ASSERT_TRUE(replaceParaText(para, 1, 9, same.data(), 4)); // b, c, d, e around the tab
    EXPECT_EQ(showPara(para), "aXY<9>ZWf");
    EXPECT_EQ(para->codeMask, 1u << kCodeTab);

    Units longer = {'1', '2', '3', '4', '5', '6'};
    placeCursor(para, 9); // on the 'f'
    // The first run takes only as many units as it had, '1' and '2', and the last run takes the
    // other four. The text grows by 2, and the cursor moves from 9 to 11 to stay on 'f'.
    ASSERT_TRUE(replaceParaText(para, 1, 9, longer.data(), 6));
    EXPECT_EQ(showPara(para), "a12<9>3456f");
    EXPECT_EQ(paraText(para)[g_editState.cursorIndex], 'f');

    Units shorter = {'p', 'q'};
    placeCursor(para, 9); // on the '5'
    // Both new units fit in the first run, so "3456" behind the tab is deleted. The cursor at 9
    // was inside it and lands on 7, right after the tab.
    ASSERT_TRUE(replaceParaText(para, 1, 11, shorter.data(), 2));
    EXPECT_EQ(showPara(para), "apq<9>f");
    EXPECT_EQ(g_editState.cursorIndex, 7) << "a cursor in a deleted run moves to the change";
    // A range whose end lies before its start is refused.
    EXPECT_FALSE(replaceParaText(para, 5, 2, shorter.data(), 2));
}

TEST_F(ParaEditTest, InsertedTextGetsTheTypingShapeAndNoControlUnits) {
    ParaNode* para = setDocText({"ad"});
    placeCursor(para, 1);
    CharShape bold = makeDefaultCharShape();
    bold.attributes = kAttrBold;
    g_editState.pendingCharShape = bold;
    // The index -1 marks the pending shape as not yet interned; the insertion has to intern it and
    // store the index.
    g_editState.pendingCharShapeIdx = -1;
    // The control unit 9 goes in as a blank, so three units still become three characters and the
    // cursor ends at 4.
    Units text = {'b', 9, 'c'};
    ASSERT_TRUE(insTextRunAtCursor(text.data(), 3));
    EXPECT_EQ(showPara(para), "ab cd");
    int boldIndex = internShape(bold);
    EXPECT_EQ(g_editState.pendingCharShapeIdx, boldIndex);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(getCharShapeAt(para, i), boldIndex) << i;
    EXPECT_EQ(getCharShapeAt(para, 4), 0);
    EXPECT_EQ(g_editState.cursorIndex, 4);
}

TEST_F(ParaEditTest, LineDrawShiftKeepsTheDrawnColumn) {
    // Without fonts every character counts a full em (2 cells at 10 points), a blank one cell.
    ParaNode* node = makeAsciiPara("abcd|efg");
    // Deleting 'b' frees two cells, so two blanks are put in front of '|': 3 x 2 + 2 = 8 cells, as
    // before. The '|' itself moves from index 4 to 5.
    ASSERT_TRUE(shiftLineDrawRun(node, 1, 1, 4));
    EXPECT_EQ(showPara(node), "acd  |efg");
    EXPECT_EQ(widthInCells(node, 0, 5), 8) << "the drawn piece stays at cell 8";

    // The reverse step opens two blanks at index 1 and takes them from those in front of '|'. That
    // uses them up, so the next call has nothing to take.
    ASSERT_TRUE(shiftIntoLineDrawBlanks(node, 1, 2, 5));
    EXPECT_EQ(showPara(node), "a  cd|efg");
    EXPECT_FALSE(shiftIntoLineDrawBlanks(node, 1, 1, 5)) << "no blank stands in front of the line";
    freeParaNode(node, kOwnerNone);
}

TEST_F(ParaEditTest, LineDrawShiftRefusesParagraphsThatDoNotQualify) {
    ParaNode* node = makeAsciiPara("abcd|efg", true);
    EXPECT_FALSE(shiftLineDrawRun(node, 1, 1, 4)) << "a shape array";
    freeParaNode(node, kOwnerNone);
    node = makeAsciiPara("abcd|efg");
    // Four units from index 1 would reach index 4, where the '|' stands.
    EXPECT_FALSE(shiftLineDrawRun(node, 1, 4, 4)) << "the deletion passes the line";
    EXPECT_EQ(showPara(node), "abcd|efg");
    freeParaNode(node, kOwnerNone);
    g_editState.lineDrawTyping = false;
    node = makeAsciiPara("abcd|efg");
    EXPECT_EQ(findLineDrawChar(node, 0), -1);
    freeParaNode(node, kOwnerNone);
}

// A lead byte and its trail byte join into one unit, high byte first, while ASCII bytes pass one
// by one. A lead byte with no trail byte yields nothing.
TEST(TextBytesTest, BytesToUnits) {
    struct Case {
        std::string bytes;
        Units units;
    };
    const Case cases[] = {
        {"ab", {'a', 'b'}},
        {"\x88\x61z", {0x8861, 'z'}},
        {"\x88 x", {' ', 'x'}}, // a lead byte before a blank is dropped
        {"\x88", {}},
    };
    for (const Case& c : cases) {
        TextCode out[16];
        int n = bytesToWstr(c.bytes.c_str(), out, 16);
        EXPECT_EQ(Units(out, out + n), c.units);
        EXPECT_EQ(out[n], 0);
    }
    // The capacity includes the closing zero, so three units hold two characters.
    TextCode small[3];
    EXPECT_EQ(bytesToWstr("abcdef", small, 3), 2);
    EXPECT_EQ(small[2], 0);
}

// Conversion stops at the zero unit. 0x4001, 0x2100, 0x7F and 0x1F10 leave no bytes, so only the
// Hangul code, 'A' and '~' remain.
TEST(TextBytesTest, UnitsToBytesKeepHangulAndAscii) {
    Units mixed = {0x8861, 'A', 0x4001, 0x2100, '~', 0x7F, 0x1F10, 0};
    char out[16];
    int n = wstrToBytes(mixed.data(), out, sizeof out);
    // The literal is split after \x61 because a hex escape takes every hex digit that follows, and
    // 'A' is one.
    EXPECT_EQ(std::string(out, n), std::string("\x88\x61"
                                               "A~"));
    char tight[3];
    EXPECT_EQ(wstrToBytes(mixed.data(), tight, 3), 2) << "no half of a Hangul code";
}

} // namespace
} // namespace qel
