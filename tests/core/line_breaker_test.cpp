// The line breaker: golden tables of line breaks (alignments, tabs with leaders, the Korean
// line-start and line-end rules, long Latin words, mixed scripts, a paragraph beyond the old
// 950-line cap) and the relayout after an edit. Widths: Latin 125, Hangul and Hanja 250, blank 125
// (a 10-point shape); lines 2000 units wide unless a case says otherwise.
#include "core/line_breaker.h"

#include "core/para_edit.h"
#include "objects/frame_obj.h"
#include "tests/support/layout_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qel {
namespace {

using test::LayoutTest;
using test::lineTexts;
using test::repeatText;
using test::Units;
using test::unitsOf;

// Lays out paragraphs of known character widths and compares the resulting line records with
// expected text, starts and justification. The table cases build a paragraph outside the document,
// give it an interned shape, run layoutParaChain and free it themselves. The relayout tests work
// on a document instead: they edit at the cursor held in g_editState and then look at the lines
// and at the pagination flags, which is why those flags are settled or cleared before an edit
// whose effect on them is checked.
struct BreakCase {
    const char* name;
    int alignment;
    std::string text;
    std::vector<std::string> lines;
    std::vector<int> leftStarts = {}; // empty: every line starts at 0
    std::vector<int> extras = {};     // empty: no line is justified
    int width = test::kTestColumnWidth;
    int wordSpacing = 0;
    int leftMargin = 0;
};

// Google Test picks this up by overload and prints the case name in place of the raw bytes of the
// struct.
void PrintTo(const BreakCase& c, std::ostream* out) {
    *out << c.name;
}

class LineBreakTest : public LayoutTest, public ::testing::WithParamInterface<BreakCase> {
protected:
    // Lays out one paragraph outside the page, at the case's width.
    ParaNode* layOut(const BreakCase& c) {
        // Starts from the common test shape, so a case differs from it in these three fields
        // alone.
        ParaShape shape = baseParaShape();
        shape.alignment = static_cast<uint8_t>(c.alignment);
        shape.wordSpacing = static_cast<uint8_t>(c.wordSpacing);
        shape.leftMargin = static_cast<int16_t>(c.leftMargin);
        ParaNode* para = makeTextPara(c.text, internParaShape(shape));
        // The paragraph belongs to no document, so it is made a ring of its own before the chain
        // is laid out.
        initParaRing(para);
        layoutParaChain(para, c.width);
        return para;
    }
};

TEST_P(LineBreakTest, BreaksAsTheGoldenTableSays) {
    const BreakCase& c = GetParam();
    ParaNode* para = layOut(c);
    // Expectations rather than assertions, so a mismatch still reaches the freeing at the end.
    EXPECT_EQ(lineTexts(para), c.lines);
    std::vector<int> leftStarts;
    std::vector<int> extras;
    for (int n = 0; n < para->lineCount; ++n) {
        leftStarts.push_back(getLineRec(para, n)->leftStart);
        extras.push_back(getLineRec(para, n)->justifyExtra);
    }
    // An empty table stands for one zero per expected line, so a wrong line count shows up here as
    // well.
    EXPECT_EQ(leftStarts, c.leftStarts.empty() ? std::vector<int>(c.lines.size(), 0) : c.leftStarts);
    EXPECT_EQ(extras, c.extras.empty() ? std::vector<int>(c.lines.size(), 0) : c.extras);
    freeParaNode(para, kOwnerNone);
}

// 24 characters of 125 make 3000 units, so a line of 2000 holds 16 of them and the text needs two
// lines.
const char* const kWords = "aaaa bbbb cccc dddd eeee";

// A trailing blank does not count towards the width. Right alignment therefore starts at 2000 -
// 1750 = 250, and centring at half of that; for the second line half of 875 is cut to 437.
// Justification shares the slack among the inner blanks: English has 250 over two, which gives 125
// each, and the distributed line has 2000 - 625 = 1375 for its one blank. A line without an inner
// blank gets 0, as "가나다라마 " does. With a left margin of 300 the right-aligned start is still 2000
// - 500 = 1500, so it is counted from the left limit.
INSTANTIATE_TEST_SUITE_P(
    Alignments, LineBreakTest,
    ::testing::Values(
        // Normal and Hangul alignment break anywhere; the others move a word that does not fit.
        BreakCase{"Normal", kAlignNormal, kWords, {"aaaa bbbb cccc d", "ddd eeee"}},
        BreakCase{"Left", kAlignLeft, kWords, {"aaaa bbbb cccc ", "dddd eeee"}},
        // "aaaa bbbb cccc" is 1750 wide, "dddd eeee" 1125.
        BreakCase{"Right", kAlignRight, kWords, {"aaaa bbbb cccc ", "dddd eeee"}, {250, 875}},
        BreakCase{"Centre", kAlignCentre, kWords, {"aaaa bbbb cccc ", "dddd eeee"}, {125, 437}},
        BreakCase{"EnglishJustifiesAllButTheLastLine",
                  kAlignEnglishJustify,
                  kWords,
                  {"aaaa bbbb cccc ", "dddd eeee"},
                  {},
                  {125, 0}},
        BreakCase{"HangulJustifyBreaksSyllables",
                  kAlignHangulJustify,
                  "가나다라 마바사아 자차카타",
                  {"가나다라 마바사", "아 자차카타"},
                  {},
                  {125, 0}},
        BreakCase{"MixedMovesALatinWordWhole", kAlignMixed, "가나다라마 abcdefgh", {"가나다라마 ", "abcdefgh"}},
        BreakCase{"MixedBreaksHangulAnywhere",
                  kAlignMixed,
                  "abcd 가나다라마바사아",
                  {"abcd 가나다라마", "바사아"},
                  {},
                  {125, 0}},
        BreakCase{"DistributedJustifiesTheLastLineToo", kAlignDistributed, "ab cd", {"ab cd"}, {}, {1375}},
        BreakCase{"LeftMarginAndRightAlignment", kAlignRight, "abcd", {"abcd"}, {1500}, {}, 2000, 0, 300}),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

// Widths alone would break elsewhere. "ab 가나다라마바(" is exactly 2000 wide, yet the parenthesis may
// not end a line and moves down. "a 가나다라마바사" is also 2000, so the full stop would open the next
// line, and 사 goes with it. With three closing parentheses two still fit; the break steps back
// over both and then stops, although a parenthesis now starts the line. In the last case the line
// has no earlier word, so the full stop is left at the start of the next line.
INSTANTIATE_TEST_SUITE_P(
    KoreanRules, LineBreakTest,
    // The rules apply where a line already holds text before the word being broken.
    ::testing::Values(
        BreakCase{
            "OpeningParenthesisMovesToTheNextLine", kAlignNormal, "ab 가나다라마바(아자", {"ab 가나다라마바", "(아자"}},
        BreakCase{"FullStopPullsTheCharacterBefore", kAlignNormal, "a 가나다라마바사.", {"a 가나다라마바", "사."}},
        BreakCase{"TheBreakMovesBackTwiceOnly", kAlignNormal, "a 가나다라마바)))", {"a 가나다라마바", ")))"}},
        BreakCase{"TwoClosingCharacters", kAlignNormal, "a 가나다라마바사))", {"a 가나다라마바", "사))"}},
        BreakCase{"SymbolPageOpeningQuote", kAlignNormal, "a 가나다라마바<x3062>아", {"a 가나다라마바", "<x3062>아"}},
        BreakCase{"SymbolPageClosingQuote",
                  kAlignHangulJustify,
                  "a 가나다라마바사<x3063>",
                  {"a 가나다라마바", "사<x3063>"},
                  {},
                  {250, 0}},
        BreakCase{"QuotationMarksOfTheLatinPage",
                  kAlignNormal,
                  "a 가나다라마바<x0081>아<x0082>",
                  {"a 가나다라마바", "<x0081>아<x0082>"}},
        BreakCase{"ALineOfOneWordIsCutWithoutTheRules", kAlignNormal, "가나다라마바사아.", {"가나다라마바사아", "."}}),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

// Sixteen letters fill a line, which is where a word longer than the line is cut once it has a
// line to itself. Normal alignment cuts in place: 가 and a blank take 375, leaving room for 13
// letters. "ab" before the non-breaking blank would fit after "가나다라마 ", but the eight joined
// characters need 1000 where 625 are left, so they move together. The soft hyphen at the line end
// counts with its 125: 250 + 125 + 1000 + 125 = 1500 leaves 500 for the single blank.
INSTANTIATE_TEST_SUITE_P(
    LongWordsAndMixedScripts, LineBreakTest,
    ::testing::Values(
        BreakCase{"LeftCutsAWordLongerThanTheLine",
                  kAlignLeft,
                  "abcdefghijklmnopqrstuvwxyz",
                  {"abcdefghijklmnop", "qrstuvwxyz"}},
        BreakCase{"MixedMovesALongWordThenCutsIt",
                  kAlignMixed,
                  "가 abcdefghijklmnopqrstuvwxyz",
                  {"가 ", "abcdefghijklmnop", "qrstuvwxyz"}},
        BreakCase{"NormalBreaksALongWordInPlace",
                  kAlignNormal,
                  "가 abcdefghijklmnopqrstuvwxyz",
                  {"가 abcdefghijklm", "nopqrstuvwxyz"}},
        BreakCase{"EnglishMovesALongWordThenCutsIt",
                  kAlignEnglishJustify,
                  "xy abcdefghijklmnopqrstuvwxyz",
                  {"xy ", "abcdefghijklmnop", "qrstuvwxyz"}},
        BreakCase{"HanjaHangulAndALatinWord",
                  kAlignMixed,
                  "文章 속의 English words",
                  {"文章 속의 ", "English words"},
                  {},
                  {875, 0}},
        BreakCase{
            "HanjaBreakAfterALatinWord", kAlignMixed, "abcdefghijk 漢字漢字漢字", {"abcdefghijk 漢字", "漢字漢字"}},
        BreakCase{"HangulAfterLatinInOneWord", kAlignMixed, "가나다라마바 xyz가나", {"가나다라마바 xyz", "가나"}},
        BreakCase{
            "LatinAfterHangulInOneWord", kAlignMixed, "가나다라마바 가xyz", {"가나다라마바 가", "xyz"}, {}, {125, 0}},
        BreakCase{"NoBreakBlankJoinsLatinWords", kAlignMixed, "가나다라마 ab<n>cdefg", {"가나다라마 ", "ab<n>cdefg"}},
        BreakCase{"SoftHyphenShowsWhereTheLineEnds",
                  kAlignMixed,
                  "xy abcdefgh<h>ijklmn",
                  {"xy abcdefgh<h>", "ijklmn"},
                  {},
                  {500, 0}}),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

// Sixteen letters fill the line; up to two blanks may hang beyond it, but a tab or a fixed blank
// may not. A margin of 1800 leaves 200 units, so 360 is used, which holds one syllable of 250 and
// not two. In the word spacing case the text is 3750 + 500 = 4250 wide on a line of 4000, and the
// excess of 250 is taken from ten blanks, 25 from each. With no word spacing the last word moves
// instead.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, LineBreakTest,
    ::testing::Values(
        BreakCase{"TwoBlanksStayAtAFullLineAndTheThirdMoves",
                  kAlignLeft,
                  "abcdefghijklmnop   x",
                  {"abcdefghijklmnop  ", " x"}},
        BreakCase{"ATabOnAFullLineMoves", kAlignLeft, "abcdefghijklmnop<t>x", {"abcdefghijklmnop", "<t>x"}},
        BreakCase{"AFixedBlankOnAFullLineMoves", kAlignLeft, "abcdefghijklmnop<f>x", {"abcdefghijklmnop", "<f>x"}},
        BreakCase{"NarrowerThan360IsLaidOutAt360WithoutIndent",
                  kAlignLeft,
                  "가나다",
                  {"가", "나", "다"},
                  {},
                  {},
                  2000,
                  0,
                  1800},
        BreakCase{"WordSpacingLetsALineRunOverAndSqueezesItsBlanks",
                  kAlignLeft,
                  repeatText("가 ", 10) + "가나",
                  {repeatText("가 ", 10) + "가나"},
                  {},
                  {-25},
                  4000,
                  20},
        BreakCase{"WithoutWordSpacingTheWordMoves",
                  kAlignLeft,
                  repeatText("가 ", 10) + "가나",
                  {repeatText("가 ", 10), "가나"},
                  {},
                  {},
                  4000}),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

// Layout writes the hyphen's width into the text itself, in the unit after the code, so the same
// code reads differently depending on where its line breaks.
TEST_F(LayoutTest, SoftHyphenWidthIsStoredOnlyAtALineEnd) {
    ParaShape shape = baseParaShape();
    shape.alignment = kAlignMixed;
    int mixed = internParaShape(shape);
    ParaNode* broken = makeTextPara("xy abcdefgh<h>ijklmn", mixed);
    ParaNode* whole = makeTextPara("ab<h>cd", mixed);
    initParaRing(broken);
    initParaRing(whole);
    layoutParaChain(broken, test::kTestColumnWidth);
    layoutParaChain(whole, test::kTestColumnWidth);
    // "xy abcdefgh" takes units 0 to 10, which puts the code at 11 and its width at 12.
    EXPECT_EQ(paraText(broken)[11], kCodeSoftHyphen);
    EXPECT_EQ(paraText(broken)[12], 125) << "the width of \"-\"";
    // Here the code is at 2, inside a line that does not break, so its width stays 0.
    EXPECT_EQ(paraText(whole)[3], 0);
    freeParaNode(broken, kOwnerNone);
    freeParaNode(whole, kOwnerNone);
}

TEST_F(LayoutTest, ARunWithoutBreakPointIsCutAfter512Units) {
    ParaNode* para = makeTextPara(repeatText("a", 600));
    CharShape tiny = makeDefaultCharShape();
    tiny.size = 25; // letters 12 wide: 600 of them would fit a 10000-unit line
    // Set before layout, which measures the letters by this shape.
    para->charShape = static_cast<int16_t>(internShape(tiny));
    initParaRing(para);
    layoutParaChain(para, 10000);
    ASSERT_EQ(para->lineCount, 2);
    // The width would allow one line of 600, so the limit on a run is what cuts here and leaves 88
    // letters for the second line.
    EXPECT_EQ(getLineRec(para, 1)->start, 512);
    freeParaNode(para, kOwnerNone);
}

// One paragraph with its tab stops. Layout stores a tab's width and leader in the units after its
// code, so the expected values are read back from the text and not from the line records.
struct TabCase {
    const char* name;
    int alignment;
    std::vector<TabStop> stops;
    std::string text;
    std::vector<std::string> lines;
    std::vector<int> widths; // unit 1 of each tab, in text order
    std::vector<int> leaders;
    int leftMargin = 0;
};

void PrintTo(const TabCase& c, std::ostream* out) {
    *out << c.name;
}

class TabTest : public LayoutTest, public ::testing::WithParamInterface<TabCase> {};

TEST_P(TabTest, ChoosesTheStopAndStoresWidthAndLeader) {
    const TabCase& c = GetParam();
    TabSet tabs;
    std::copy(c.stops.begin(), c.stops.end(), tabs.stops.begin());
    ParaShape shape = baseParaShape();
    shape.alignment = static_cast<uint8_t>(c.alignment);
    shape.tabSet = static_cast<int16_t>(internShape(tabs));
    shape.leftMargin = static_cast<int16_t>(c.leftMargin);
    ParaNode* para = makeTextPara(c.text, internParaShape(shape));
    initParaRing(para);
    layoutParaChain(para, test::kTestColumnWidth);
    EXPECT_EQ(lineTexts(para), c.lines);
    std::vector<int> widths;
    std::vector<int> leaders;
    const TextCode* text = paraText(para);
    // Leaves out the paragraph end in the last unit. Stepping by code length skips the stored
    // width and leader, whose values could otherwise be taken for codes.
    for (int i = 0; i < para->length - 1; i += getCodeLength(text[i])) {
        if (text[i] == kCodeTab) {
            widths.push_back(text[i + 1]);
            leaders.push_back(text[i + 2]);
        }
    }
    EXPECT_EQ(widths, c.widths);
    EXPECT_EQ(leaders, c.leaders);
    freeParaNode(para, kOwnerNone);
}

// These four take the position first and the leader last, unlike the order of the fields in
// TabStop.
constexpr TabStop left(int position, int leader = 0) {
    return TabStop{kTabLeft, static_cast<uint8_t>(leader), static_cast<int16_t>(position)};
}
constexpr TabStop right(int position, int leader = 0) {
    return TabStop{kTabRight, static_cast<uint8_t>(leader), static_cast<int16_t>(position)};
}
constexpr TabStop centre(int position, int leader = 0) {
    return TabStop{kTabCentre, static_cast<uint8_t>(leader), static_cast<int16_t>(position)};
}
constexpr TabStop decimal(int position, int leader = 0) {
    return TabStop{kTabDecimal, static_cast<uint8_t>(leader), static_cast<int16_t>(position)};
}

// A tab's width is the stop less the text before it and less the part of the following text that
// belongs in front of the stop. A right stop at 1500 after "ab" takes off all of "cd": 1500 - 250
// - 250 = 1000. A centre stop at 1000 takes half of "cdef": 1000 - 250 - 250 = 500. A decimal stop
// takes what precedes the point: 1500 - 125 - 125 = 1250. With a left margin of 300 the text ends
// at 550, so a stop at 1000 leaves 450. A tab with no usable stop keeps width 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TabTest,
    ::testing::Values(
        TabCase{"Left", kAlignLeft, {left(500)}, "ab<t>cd", {"ab<t>cd"}, {250}, {0}},
        TabCase{"LeftWithDots", kAlignLeft, {left(500, 1)}, "ab<t>cd", {"ab<t>cd"}, {250}, {1}},
        TabCase{"RightWithDotsEndsTheTextAtTheStop", kAlignLeft, {right(1500, 1)}, "ab<t>cd", {"ab<t>cd"}, {1000}, {1}},
        TabCase{"CentreCentresTheTextOnTheStop", kAlignLeft, {centre(1000)}, "ab<t>cdef", {"ab<t>cdef"}, {500}, {0}},
        TabCase{"DecimalPutsThePointAtTheStop", kAlignLeft, {decimal(1500)}, "a<t>3.14", {"a<t>3.14"}, {1250}, {0}},
        TabCase{"DecimalWithoutAPointEndsTheTextAtTheStop",
                kAlignLeft,
                {decimal(1500)},
                "a<t>314",
                {"a<t>314"},
                {1000},
                {0}},
        TabCase{"TheFirstStopBeyondTheTextIsChosen",
                kAlignLeft,
                {left(200), left(600)},
                "abc<t>d",
                {"abc<t>d"},
                {225},
                {0}},
        TabCase{"RightStopResolvedAtTheNextTab",
                kAlignLeft,
                {right(1000), left(1500)},
                "a<t>bc<t>d",
                {"a<t>bc<t>d"},
                {625, 500},
                {0, 0}},
        TabCase{"RightStopOfALineThatWrapsFirstHasNoWidth",
                kAlignLeft,
                {right(1500)},
                "ab<t>cdefghijklmnopqrstuv",
                {"ab<t>", "cdefghijklmnopqr", "stuv"},
                {0},
                {0}},
        TabCase{"RightAlignedParagraphsHaveNoTabWidth", kAlignRight, {left(500)}, "ab<t>cd", {"ab<t>cd"}, {0}, {0}},
        TabCase{"NoStopFitsNoWidth", kAlignLeft, {left(100)}, "ab<t>cd", {"ab<t>cd"}, {0}, {0}},
        TabCase{
            "StopsCountFromTheLeftLimitNotTheMargin", kAlignLeft, {left(1000)}, "ab<t>c", {"ab<t>c"}, {450}, {0}, 300}),
    [](const ::testing::TestParamInfo<TabCase>& info) { return std::string(info.param.name); });

// The comparison is strict for every kind and differs in what the stop must pass: x for left, endX
// for right, the middle of x and endX for centre, pointX for decimal. With 500 and 900 the middle
// is 700, so a centre stop at 700 fails and 701 fits. The unknown kind 7 is refused although its
// position lies beyond x.
TEST_F(LayoutTest, TabStopFitsByKind) {
    struct Case {
        TabStop stop;
        int x, endX, pointX;
        bool fits;
    };
    const Case cases[] = {
        {left(500), 500, 500, 500, false}, // not beyond x
        {left(501), 500, 900, 500, true},    {right(900), 500, 900, 500, false},
        {right(901), 500, 900, 500, true},   {centre(700), 500, 900, 500, false},
        {centre(701), 500, 900, 500, true},  {decimal(800), 500, 900, 800, false},
        {decimal(801), 500, 900, 800, true}, {TabStop{7, 0, 900}, 500, 500, 500, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tabStopFits(c.stop, c.x, c.endX, c.pointX), c.fits) << int(c.stop.kind) << " at " << c.stop.position;
}

TEST_F(LayoutTest, AParagraphBeyondTheOld950LineCapIsLaidOutWhole) {
    // At the smallest width every syllable takes a line of its own.
    ParaNode* para = makeTextPara(repeatText("가", 2000));
    initParaRing(para);
    layoutParaChain(para, kMinLineWidth);
    // A syllable is one text unit, so line n must start at unit n.
    ASSERT_EQ(para->lineCount, 2000);
    for (int n = 0; n < para->lineCount; ++n)
        ASSERT_EQ(getLineRec(para, n)->start, n) << "line " << n;
    freeParaNode(para, kOwnerNone);
}

TEST_F(LayoutTest, AtTheBlockLimitTheLastLineTakesTheRestOfTheText) {
    ParaNode* para = makeTextPara(repeatText("가", 4000));
    initParaRing(para);
    layoutParaChain(para, kMinLineWidth);
    // Text and line records share one buffer of limited size, so the longer the text, the fewer
    // lines it may have.
    int cap = (kMaxParaBufUnits - para->length) / kLineRecUnits;
    ASSERT_EQ(getMaxParaLines(para), cap);
    ASSERT_EQ(para->lineCount, cap);
    EXPECT_EQ(getLineRec(para, cap - 1)->start, cap - 1);
    // 4001 is the 4000 syllables and the paragraph end. The lines before the last hold one unit
    // each, so the last takes whatever remains.
    EXPECT_EQ(getLineLen(para, cap - 1), 4001 - (cap - 1)) << "every syllable stays on a line";
    freeParaNode(para, kOwnerNone);
}

TEST_F(LayoutTest, BreakClassesAndBreakPoints) {
    // Covers the control codes and the ordinary blank, so a code added to the break points by
    // mistake is noticed.
    for (int unit = 0; unit <= 32; ++unit) {
        bool expected = unit == kCodeTab || unit == kParaEndCode || unit == kCodeFixedBlank || unit == 32;
        EXPECT_EQ(isBreakPoint(static_cast<TextCode>(unit)), expected) << unit;
    }
    EXPECT_FALSE(isBreakPoint('a'));
    EXPECT_EQ(BreakClassTable[kCodeSoftHyphen], kBreakLatinWord);
    // The additional join bit sets the non-breaking blank apart from the soft hyphen, which is
    // part of a Latin word but does not carry it.
    EXPECT_EQ(BreakClassTable[kCodeNoBreakBlank], kBreakLatinWord | kBreakLatinJoin);
}

// The second argument is the position just after the run, and the search goes backwards from
// there. It has to cross both units of the non-breaking blank, while an ordinary blank, a syllable
// or the start of the text ends it.
TEST_F(LayoutTest, LatinRunStartStepsOverLatinAndNoBreakBlanksOnly) {
    Units text = unitsOf("가ab<n>cd");
    // 가 at 0, a b at 1 2, the non-breaking blank at 3 and 4, c d at 5 6.
    EXPECT_EQ(findLatinRunStart(text.data(), 7), 1);
    EXPECT_EQ(findLatinRunStart(unitsOf("ab cd").data(), 5), 3);
    EXPECT_EQ(findLatinRunStart(unitsOf("abcd").data(), 4), 0);
}

// These tests place the cursor by hand, so cursorLine must name the line that holds cursorIndex.
class RelayoutTest : public LayoutTest {};

TEST_F(RelayoutTest, TypingInsideALineAsksForARepaintOnly) {
    ParaNode* head = setDocParas({"abc def", "second"});
    // Settles pagination first, so that a pending flag seen later can come only from the edit.
    paginateUpTo(-1, false);
    ASSERT_FALSE(g_editState.pagination.pending);
    g_editState.cursorPara = head;
    g_editState.cursorIndex = 3;
    g_editState.cursorLine = 0;
    TextCode x = 'x';
    // Cleared by hand, since the document's first layout may have set it.
    g_editState.pagination.layoutChanged = false;
    ASSERT_TRUE(insTextRunAtCursor(&x, 1));
    EXPECT_FALSE(g_editState.pagination.pending) << "the geometry did not change";
    EXPECT_FALSE(g_editState.pagination.layoutChanged);
    EXPECT_EQ(lineTexts(head), std::vector<std::string>{"abcx def"});
}

TEST_F(RelayoutTest, ANewLineMarksPaginationDirtyFromTheParagraphBefore) {
    ParaNode* head = setDocParas({"first", "abc def", "third"});
    paginateUpTo(-1, false);
    ParaNode* second = head->next;
    g_editState.cursorPara = second;
    g_editState.cursorIndex = 7;
    g_editState.cursorLine = 0;
    // Adds 16 characters to the seven already there: 23 * 125 = 2875 units, which no longer fit
    // one line.
    Units more = unitsOf(" ghijklmnopqrstu");
    ASSERT_TRUE(insTextRunAtCursor(more.data(), static_cast<int>(more.size())));
    EXPECT_EQ(second->lineCount, 2);
    ASSERT_TRUE(g_editState.pagination.pending);
    EXPECT_EQ(g_editState.pagination.dirtyPos.para, head);
    // Pagination restarts at the last line of the paragraph before the edited one, not at the edit
    // itself.
    EXPECT_EQ(g_editState.pagination.dirtyPos.line, head->lineCount - 1);
}

TEST_F(RelayoutTest, AWordMovesBackToTheLineBeforeTheEdit) {
    ParaNode* head = setDocParas({"abcdefgh ijklm nopq"});
    // "abcdefgh ijklm " is 1875 wide: "nopq" goes to line 1.
    ASSERT_EQ(lineTexts(head), (std::vector<std::string>{"abcdefgh ijklm ", "nopq"}));
    g_editState.cursorPara = head;
    g_editState.cursorIndex = getLineRec(head, 1)->start;
    g_editState.cursorLine = 1;
    paginateUpTo(-1, false);
    ASSERT_TRUE(delAtCursor(3, false, true, false));
    EXPECT_EQ(lineTexts(head), (std::vector<std::string>{"abcdefgh ijklm q"}))
        << "relayout starts a line before the edit, where \"q\" now fits";
    EXPECT_TRUE(g_editState.pagination.pending) << "the line count changed";
}

TEST_F(RelayoutTest, AMovedLineStartCountsAsChangedLayout) {
    ParaNode* head = setDocParas({"abcdefgh ijklm nopq rstu"});
    ASSERT_EQ(head->lineCount, 2);
    paginateUpTo(-1, false);
    // Widening line 0 pushes "ijklm" down: line 1 now starts elsewhere but the paragraph keeps
    // two lines of the same height.
    g_editState.cursorPara = head;
    g_editState.cursorIndex = 0;
    g_editState.cursorLine = 0;
    g_editState.pagination.layoutChanged = false;
    Units more = unitsOf("zzz");
    ASSERT_TRUE(insTextRunAtCursor(more.data(), 3));
    EXPECT_EQ(lineTexts(head), (std::vector<std::string>{"zzzabcdefgh ", "ijklm nopq rstu"}));
    EXPECT_TRUE(g_editState.pagination.layoutChanged);
    EXPECT_FALSE(g_editState.pagination.pending) << "heights and limits are the same";
}

TEST_F(RelayoutTest, RelayoutAfterAnEditEqualsAFreshLayout) {
    ParaNode* head = setDocParas({repeatText("가나다 abc ", 12)});
    int lines = head->lineCount;
    ASSERT_GT(lines, 3);
    g_editState.cursorPara = head;
    g_editState.cursorIndex = getLineRec(head, 2)->start + 1;
    g_editState.cursorLine = 2;
    Units more = unitsOf("xyz 漢字");
    ASSERT_TRUE(insTextRunAtCursor(more.data(), static_cast<int>(more.size())));
    // Copied before the second run, which works on the same paragraph and its records.
    std::vector<LineRec> incremental(getLineRec(head, 0), getLineRec(head, 0) + head->lineCount);
    // A false result means that no line record changed.
    EXPECT_FALSE(layoutParaLines(head, 0, 0, 0, 0)) << "nothing left to change";
    std::vector<LineRec> fresh(getLineRec(head, 0), getLineRec(head, 0) + head->lineCount);
    ASSERT_EQ(incremental.size(), fresh.size());
    for (std::size_t n = 0; n < fresh.size(); ++n)
        EXPECT_EQ(std::memcmp(&incremental[n], &fresh[n], sizeof(LineRec)), 0) << "line " << n;
}

TEST_F(LayoutTest, WithoutScratchMemoryTheOldLinesStay) {
    ParaNode* head = setDocParas({"abcdefgh ijklm nopq"});
    std::vector<LineRec> before(getLineRec(head, 0), getLineRec(head, 0) + head->lineCount);
    // Must outlive the call that installs it, hence static. Its release function does nothing, so
    // no block is freed while it is in place.
    static const HeapFunctions failing{[](std::size_t) -> void* { return nullptr; },
                                       [](void*, std::size_t) -> void* { return nullptr; }, [](void*) {}};
    // The arena is not set up in tests, so every scratch block comes from the heap.
    setHeapFunctions(&failing);
    // False is also the answer for an unchanged layout; the error code is what tells the two
    // apart.
    bool changed = layoutParaLines(head, 0, 0, 0, 0);
    setHeapFunctions(nullptr);
    EXPECT_FALSE(changed);
    EXPECT_EQ(g_errorState.code, kErrOutOfMemory);
    ASSERT_EQ(static_cast<std::size_t>(head->lineCount), before.size());
    EXPECT_EQ(std::memcmp(before.data(), getLineRec(head, 0), before.size() * sizeof(LineRec)), 0);
}

TEST_F(LayoutTest, CellAndCaptionTextsAreLaidOutAtTheirWidths) {
    ParaNode* head = setDocParas({"x"});
    g_editState.cursorIndex = 0;
    // Inserted at index 0, so the frame's code is the first unit of the paragraph, where the next
    // line looks for it.
    ASSERT_TRUE(insCodeAtCursor(kCodeBox));
    auto* box = static_cast<BoxObj*>(getCodeFrame(paraText(head)));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->caption, nullptr);
    // The caption: the frame's outer width less its outer margins.
    Units caption = unitsOf("abcdefgh ijkl");
    // Opens room for the text first, because the copy that follows writes straight into the
    // paragraph's units.
    ASSERT_TRUE(insParaBlanks(box->caption, 0, 0, static_cast<int>(caption.size()), 0));
    std::copy(caption.begin(), caption.end(), paraText(box->caption));
    box->outerWidth = 1300;
    // Leaves 1300 - 200 = 1100 for the caption: "abcdefgh" takes 1000, and the whole text would
    // need 1625.
    box->outerMargins = {100, 100, 0, 0};
    layoutFrameText(box);
    EXPECT_EQ(lineTexts(box->caption), (std::vector<std::string>{"abcdefgh ", "ijkl"}));
    // A caption width of its own is narrower by 213 units.
    box->sideCaptionWidth = 2000;
    // The new width takes effect only with another layout. 2000 - 213 = 1787 now holds the 1625
    // units in one line.
    layoutFrameText(box);
    EXPECT_EQ(lineTexts(box->caption), (std::vector<std::string>{"abcdefgh ijkl"}));
}

} // namespace
} // namespace qel
