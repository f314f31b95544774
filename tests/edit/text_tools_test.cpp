// Glossary entries taken from a block and expanded before the cursor, case conversion by table,
// and a remembered character or paragraph shape given to a block.
#include "base/johab_literal.h"
#include "core/bridge/macro_glossary.h"
#include "core/cursor.h"
#include "edit/text_tools.h"
#include "tests/support/window_fixture.h"

namespace qel::test {
namespace {

// Checks the glossary, case conversion and copied shapes by calling the commands directly, without
// the editing loop. Each case builds a small document, puts a cursor or block into the global edit
// state, runs one command and reads the paragraphs, shapes or glossary back. Blocks hold paragraph
// pointers, so a block is marked only after its document is set. Glossary entries live in a global
// table, which the tests fill before they expand from it.
class TextToolsTest : public WindowTest {
protected:
    std::string paraTextAt(int n) { return textOf(paraText(paraAt(n)), paraAt(n)->length); }
    // The end index is exclusive: 1 to 61 covers sixty characters. Only the block fields are
    // written; the cursor stays where it was.
    void markBlock(ParaNode* start, int startIndex, ParaNode* end, int endIndex) {
        EditState& s = g_editState;
        s.blockMode = kBlockOrdinary;
        s.blockStartPara = start;
        s.blockStartIndex = startIndex;
        s.blockEndPara = end;
        s.blockEndIndex = endIndex;
    }
    static void setEntry(int i, const std::string& abbreviation, const std::string& text) {
        GlossaryEntry& e = g_macroGlossary.glossary[static_cast<std::size_t>(i)];
        // Clearing the entry first leaves zeros behind a shorter new text, and entryText stops at
        // the first zero. The copies below check no bounds, so both strings must fit their arrays
        // with a zero to spare.
        e = GlossaryEntry{};
        Units a = unitsOf(abbreviation), t = unitsOf(text);
        std::copy(a.begin(), a.end(), e.abbreviation.begin());
        std::copy(t.begin(), t.end(), e.text.begin());
    }
    static std::string entryText(int i) {
        const GlossaryEntry& e = g_macroGlossary.glossary[static_cast<std::size_t>(i)];
        int n = 0;
        while (e.text[static_cast<std::size_t>(n)])
            ++n;
        return textOf(e.text.data(), n);
    }
};

TEST_F(TextToolsTest, AddingABlockKeepsFortyNineCharactersAndDropsTheOldestEntry) {
    // Each slot's text carries its own number, so a shift shows: after one addition entry0 sits in
    // slot 1 and entry38 in the last, the fortieth.
    for (int i = 0; i < kGlossaryEntries; ++i)
        setEntry(i, "e", "entry" + std::to_string(i));
    // Ten syllables six times, with the x in front left outside the block. The expected text is
    // four full rounds and nine more, 49 in all.
    const std::string sixty = repeatText("가나다라마바사아자차", 6);
    setDocParas({"x" + sixty});
    markBlock(paraAt(0), 1, paraAt(0), 61);
    ASSERT_TRUE(addBlockToGlossary());
    EXPECT_EQ(entryText(0), repeatText("가나다라마바사아자차", 4) + "가나다라마바사아자");
    EXPECT_EQ(g_macroGlossary.glossary[0].abbreviation[0], unitsOf("가")[0]);
    EXPECT_EQ(g_macroGlossary.glossary[0].abbreviation[1], 0);
    EXPECT_EQ(entryText(1), "entry0");
    EXPECT_EQ(entryText(kGlossaryEntries - 1), "entry38") << "the oldest is lost";
    EXPECT_TRUE(g_macroGlossary.glossaryChanged);

    // Within the block's end when it ends in the same paragraph; control codes are skipped.
    setDocParas({"ab<t>cdef"});
    // Two letters, all the units of the tab code, then one more letter: the block ends just before
    // d.
    markBlock(paraAt(0), 0, paraAt(0), 2 + CtrlCodeLengths[kCodeTab] + 1);
    ASSERT_TRUE(addBlockToGlossary());
    EXPECT_EQ(entryText(0), "abc");
}

TEST_F(TextToolsTest, AbbreviationBeforeTheCursorOrOneCharacterEarlierExpands) {
    setEntry(0, "zq", "quiz");
    setEntry(1, "ab", "alphabet");
    struct Case {
        const char* text;
        int cursor;
        const char* expanded;
        int cursorAfter;
    };
    // In "x ab" the abbreviation starts at 2 and eight letters replace it, so the cursor lands at
    // 10. With one character in between it still lands right after the replacement, before that
    // character; with two, nothing expands.
    const Case cases[] = {
        {"x ab", 4, "x alphabet", 10}, {"x ab ", 5, "x alphabet ", 10}, {"x abc", 5, "x alphabetc", 10},
        {"x zq!", 5, "x quiz!", 6},    {"x ba", 4, "x ba", 4},          {"x ab  ", 6, "x ab  ", 6},
    };
    for (const Case& c : cases) {
        setDocParas({c.text});
        setCursor(paraAt(0), c.cursor);
        bool expected = std::string(c.text) != c.expanded;
        EXPECT_EQ(glossaryCmd(0), expected) << c.text;
        EXPECT_EQ(paraTextAt(0), c.expanded) << c.text;
        EXPECT_EQ(g_editState.cursorIndex, c.cursorAfter) << c.text;
    }
}

TEST_F(TextToolsTest, ReplacementTakesTheShapeOfTheAbbreviationsLastCode) {
    CharShape big = makeDefaultCharShape();
    big.size = 500;
    const int bigIndex = internShape(big);
    setEntry(0, "ab", "XYZ");
    setDocParas({"ab"});
    // A paragraph in a single shape may have no per-character array, so one is made before b alone
    // gets the big shape.
    ASSERT_TRUE(ensureShapeArray(paraAt(0)));
    setCharShapeAt(paraAt(0), 1, bigIndex);
    setCursor(paraAt(0), 2);
    ASSERT_TRUE(glossaryCmd(0));
    EXPECT_EQ(paraTextAt(0), "XYZ");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(getCharShapeAt(paraAt(0), i), bigIndex) << i;
    EXPECT_EQ(replStrAtCursor(unitsOf("").data(), 0), 0);
}

TEST_F(TextToolsTest, CaseConversionByTable) {
    struct Case {
        int kind;
        const char* result;
    };
    // Digits and Hangul stay as they are, but a digit ends a word: the y after 1 becomes a capital
    // in the word-start case.
    const Case cases[] = {
        {kCaseUpper, "HELLO WORLD X1Y 한글"},
        {kCaseLower, "hello world x1y 한글"},
        {kCaseToggle, "HELLO world X1Y 한글"},
        {kCaseWordStart, "Hello World X1Y 한글"},
    };
    for (const Case& c : cases) {
        setDocParas({"keep hello WORLD x1y 한글", "tail"});
        // Reset for each kind, so the modified mark checked below must come from this conversion.
        curDocSlot().modified = kDocSaved;
        markBlock(paraAt(0), 5, paraAt(0), 23);
        EXPECT_TRUE(convertBlockCase(c.kind)) << c.kind;
        EXPECT_EQ(paraTextAt(0), std::string("keep ") + c.result) << c.kind;
        EXPECT_EQ(paraTextAt(1), "tail");
        EXPECT_EQ(curDocSlot().modified, kDocModified);
    }
    setDocParas({"ABC"});
    curDocSlot().modified = kDocSaved;
    markBlock(paraAt(0), 0, paraAt(0), 3);
    EXPECT_FALSE(convertBlockCase(kCaseUpper)) << "nothing to change";
    EXPECT_EQ(curDocSlot().modified, kDocSaved);
}

TEST_F(TextToolsTest, CopiedShapesGoToTheBlock) {
    CharShape big = makeDefaultCharShape();
    big.size = 500;
    const int bigIndex = internShape(big);
    setDocParas({"abcdef", "ghi", "jkl"});
    markBlock(paraAt(0), 2, paraAt(1), 3);
    applyCopiedCharShape(bigIndex);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(getCharShapeAt(paraAt(0), i), i >= 2 ? bigIndex : 0) << i;
    EXPECT_EQ(paraAt(1)->charShape, bigIndex) << "a paragraph covered whole keeps one shape";
    EXPECT_EQ(paraShapes(paraAt(1)), nullptr);
    EXPECT_EQ(getCharShapeAt(paraAt(2), 0), 0);
    // The line record must reflect the new size, so the command has to lay the paragraph out
    // again.
    EXPECT_GE(getLineRec(paraAt(1), 0)->tallest, 500);

    ParaShape wide = baseParaShape();
    wide.leftMargin = 300;
    const int wideIndex = internParaShape(wide);
    // The block takes in only the first character of the last paragraph, yet a paragraph shape
    // applies to the whole of each paragraph touched.
    markBlock(paraAt(1), 0, paraAt(2), 1);
    applyCopiedParaShape(wideIndex);
    EXPECT_NE(paraAt(0)->paraShape, wideIndex);
    EXPECT_EQ(paraAt(1)->paraShape, wideIndex);
    EXPECT_EQ(paraAt(2)->paraShape, wideIndex);
    EXPECT_EQ(getLineRec(paraAt(2), 0)->leftStart, 300);
}

} // namespace
} // namespace qel::test
