// Styles: adding under the three modes, the table limits, deleting with the questions and the
// replacement, reordering, applying with and without keeping what a paragraph changed, the
// built-in styles, the list rows and the scrap's table.
#include "core/style_table.h"

#include "core/code_pass.h"
#include "tests/support/doc_test_support.h"
#include "tests/support/menu_fonts.h"

namespace qel::test {
namespace {

// Exercises the style table of the current window together with the document's paragraphs, which
// refer to styles by number. Most tests add styles with addNamedStyle, whose two numbers become
// the left margin and the character size, then lay out text with setDocText and check both the
// table and the paragraphs' shapes. Questions to the user go to g_questionLog, where answer 0
// means yes and 1 means no, and the choice of a replacement style comes from s_chosen. Style 0
// exists from the start, so the first style added is number 1.
class StyleTableTest : public DocModelTest {
protected:
    void SetUp() override {
        // The base fixture runs first, so that the fonts and the hook are installed on top of its
        // state.
        DocModelTest::SetUp();
        test::installMenuFonts();
        // The lambda captures nothing and therefore works through the static members, recording
        // what it was asked and returning the choice the test prepared.
        g_docUiHooks.chooseStyle = [](const char* title, int help, int) {
            s_chooserTitle = title;
            s_chooserHelp = help;
            return s_chosen;
        };
        // Static members outlive a single test, so a choice left by an earlier one has to be
        // cleared.
        s_chosen = -1;
    }

    static std::string nameOf(int n) { return getStyle(n).name.data(); }

    static inline int s_chosen = -1;
    static inline std::string s_chooserTitle;
    static inline int s_chooserHelp = 0;
};

TEST_F(StyleTableTest, AddingKeepsOverwritesOrCarriesAStyleOfTheSameName) {
    ASSERT_EQ(addNamedStyle("본문", 100, 250), 1);
    ParaNode* head = setDocText({"a", "b"});
    restyleParaTo(head->next, 1);
    EXPECT_EQ(getParaShapeOf(head->next).leftMargin, 100);

    // Keeping returns the number of the existing style and leaves its margin at 100. Carrying then
    // changes style and paragraph to 400, while overwriting sets the style alone to 300, so the
    // two differ at the end.
    EXPECT_EQ(addNamedStyle("본문", 200, 250, kAddStyleKeep), 1);
    EXPECT_EQ(getParaShape(getStyle(1).paraShape).leftMargin, 100);
    EXPECT_EQ(addNamedStyle("본문", 400, 250, kAddStyleCarry), 1);
    EXPECT_EQ(getParaShapeOf(head->next).leftMargin, 400) << "the change is carried into its paragraphs";
    EXPECT_EQ(addNamedStyle("본문", 300, 250, kAddStyleOverwrite), 1);
    EXPECT_EQ(getParaShape(getStyle(1).paraShape).leftMargin, 300);
    EXPECT_EQ(getParaShapeOf(head->next).leftMargin, 400) << "overwriting changes no paragraph";
    EXPECT_EQ(curStyleTable().count, 2);
}

TEST_F(StyleTableTest, TheTableHoldsSixtyFourStyles) {
    // Style 0 counts towards the limit of 64, which leaves room for 63 more, numbered 1 to 63.
    for (int i = 1; i < kMaxStyles; ++i)
        ASSERT_EQ(addNamedStyle(("s" + std::to_string(i)).c_str(), i, 250), i);
    EXPECT_EQ(addNamedStyle("one more", 0, 250), -1);
    EXPECT_EQ(g_errorState.code, kErrTooManyStyles);
    // The name is looked up before the limit is applied, so a full table can still be changed.
    EXPECT_EQ(addNamedStyle("s7", 9, 250, kAddStyleOverwrite), 7) << "a known name still finds its place";
}

TEST_F(StyleTableTest, DeletingTheFirstStyleDoesNothingAndAnUnusedOneGoesWithoutQuestions) {
    addNamedStyle("본문", 100, 250);
    addNamedStyle("제목", 200, 300);
    setDocText({"a"});
    EXPECT_FALSE(delStyle(0));
    // No paragraph uses style 1, so it goes without a question and the style behind it moves down
    // from 2 to 1.
    EXPECT_TRUE(delStyle(1));
    EXPECT_TRUE(g_questionLog.questions.empty());
    EXPECT_EQ(curStyleTable().count, 2);
    EXPECT_EQ(nameOf(1), johabFromUtf8("제목"));
    EXPECT_EQ(curDocSlot().modified, kDocModified);
}

TEST_F(StyleTableTest, DeletingAUsedStyleMovesItsParagraphsToTheChosenOne) {
    addNamedStyle("본문", 100, 250);
    addNamedStyle("제목", 200, 300);
    addNamedStyle("끝", 300, 350);
    ParaNode* head = setDocText({"a", "b", "c"});
    restyleParaTo(head->next, 1);
    restyleParaTo(head->next->next, 3);

    // Refusing the question ends the deletion before any replacement is chosen.
    g_questionLog.answer = 1;
    EXPECT_FALSE(delStyle(1)) << "the user said no";
    ASSERT_EQ(g_questionLog.questions.size(), 1u);
    EXPECT_EQ(g_questionLog.questions[0], johabFromUtf8("관련된 문단이 있습니다. 그래도 지울까요?"));

    g_questionLog.answer = 0;
    // Choosing the style that is being deleted leaves nothing to move the paragraphs to, so it
    // counts as cancelling.
    s_chosen = 1;
    EXPECT_FALSE(delStyle(1)) << "the same style cancels";
    // Style 2 is chosen as the replacement. Removing style 1 then closes the gap: the replacement
    // becomes 1 and the third style becomes 2, and the paragraphs' numbers have to follow.
    s_chosen = 2;
    ASSERT_TRUE(delStyle(1));
    EXPECT_EQ(s_chooserTitle, johabFromUtf8("대체할 스타일은?"));
    EXPECT_EQ(s_chooserHelp, 415);
    EXPECT_EQ(curStyleTable().count, 3);
    EXPECT_EQ(head->next->style, 1) << "moved to the replacement, now one place lower";
    EXPECT_EQ(nameOf(head->next->style), johabFromUtf8("제목"));
    EXPECT_EQ(getParaShapeOf(head->next).leftMargin, 200);
    EXPECT_EQ(nameOf(head->next->next->style), johabFromUtf8("끝"));
}

TEST_F(StyleTableTest, ThePageNumberStyleIsDeletedOnlyAfterItsQuestion) {
    const int n = useBuiltinStyle(kStylePageNumber, true, 0);
    ASSERT_EQ(n, 1);
    // Fresh text after the style was made, so no paragraph uses it and the question below comes
    // from the kind of style alone.
    setDocText({"a"});
    g_questionLog.answer = 1;
    EXPECT_FALSE(delStyle(n));
    ASSERT_EQ(g_questionLog.questions.size(), 1u);
    EXPECT_EQ(g_questionLog.questions[0], johabFromUtf8("쪽번호 스타일을 지울까요?"));
    g_questionLog.answer = 0;
    EXPECT_TRUE(delStyle(n));
}

TEST_F(StyleTableTest, AfterReorderingEveryParagraphKeepsItsStyleName) {
    addNamedStyle("하나", 100, 250);
    addNamedStyle("둘", 200, 250);
    addNamedStyle("셋", 300, 250);
    ParaNode* head = setDocText({"a", "b", "c", "d"});
    head->style = 0;
    head->next->style = 1;
    head->next->next->style = 2;
    head->next->next->next->style = 3;
    std::vector<std::string> before;
    // The paragraph list is circular, so the walk ends when the next paragraph is the head again,
    // not at a null pointer.
    for (ParaNode* p = head;; p = p->next) {
        before.push_back(nameOf(p->style));
        if (p->next == head)
            break;
    }
    EXPECT_FALSE(moveStyle(1, 0)) << "nothing moves to the first place";
    // Moving 1 to 3 shifts the styles between them down: 2 becomes 1 and 3 becomes 2. Paragraphs
    // are renumbered in the same way, so the names they resolve to stay the same although three of
    // the numbers change.
    ASSERT_TRUE(moveStyle(1, 3));
    EXPECT_EQ(nameOf(3), johabFromUtf8("하나"));
    std::vector<std::string> after;
    for (ParaNode* p = head;; p = p->next) {
        after.push_back(nameOf(p->style));
        if (p->next == head)
            break;
    }
    EXPECT_EQ(after, before);
}

TEST_F(StyleTableTest, ApplyingAStyleReplacesTheParagraphsShapesOrAsksFirst) {
    addNamedStyle("본문", 700, 333);
    ParaNode* head = setDocText({"abc"});
    // Shapes that differ per character.
    ASSERT_TRUE(ensureShapeArray(head));
    CharShape big = makeDefaultCharShape();
    big.size = 500;
    setCharShapeAt(head, 1, internShape(big));
    // Declining must leave the per-character shapes in place; the array is still there afterwards.
    g_questionLog.answer = 1;
    EXPECT_FALSE(applyStyleToPara(head, 1, true));
    EXPECT_EQ(g_questionLog.questions.back(), johabFromUtf8("본문을 스타일 모양대로 덮어쓸까요?"));
    EXPECT_NE(paraShapes(head), nullptr);

    g_questionLog.answer = 0;
    EXPECT_TRUE(applyStyleToPara(head, 1, true));
    EXPECT_EQ(paraShapes(head), nullptr) << "every character takes the style's shape";
    EXPECT_EQ(head->style, 1);
    EXPECT_EQ(getCharShape(head->charShape).size, 333);
    EXPECT_EQ(getParaShapeOf(head).leftMargin, 700);

    // A paragraph that already looks like its style is not asked about.
    g_questionLog.questions.clear();
    EXPECT_TRUE(applyStyleToPara(head, 1, true));
    EXPECT_TRUE(g_questionLog.questions.empty());
}

TEST_F(StyleTableTest, ApplyingAtTheCursorKeepsWhatTheParagraphChangedOnItsOwn) {
    addNamedStyle("본문", 700, 333);
    ParaNode* head = setDocText({"abc"});
    ParaShape own = getParaShapeOf(head);
    // The right margin now differs from style 0, which the paragraph still has. That marks it as
    // the paragraph's own, while the left margin is untouched and follows the new style to 700.
    own.rightMargin = 55;
    replaceParaShape(head->paraShape, own);
    placeCursor(head, 0);
    ASSERT_TRUE(applyStyle(1, false, true, false));
    EXPECT_EQ(head->style, 1);
    EXPECT_EQ(getParaShapeOf(head).leftMargin, 700);
    EXPECT_EQ(getParaShapeOf(head).rightMargin, 55);
    EXPECT_EQ(g_editState.pendingCharShape.size, 333) << "typing continues in the style's shape";
}

TEST_F(StyleTableTest, ApplyingToABlockReplacesTheShapesOfEachParagraphAskingOnce) {
    addNamedStyle("본문", 700, 333);
    ParaNode* head = setDocText({"a", "b", "c", "d"});
    ParaShape own = getParaShapeOf(head);
    own.rightMargin = 55;
    own.borderLine = 2;
    ParaNode* p = head;
    // A do-while loop suits the circular list: the head is handled before it is compared, so the
    // loop does not end at once.
    do {
        replaceParaShape(p->paraShape, own);
        p = p->next;
    } while (p != head);
    EditState& state = g_editState;
    state.blockMode = kBlockOrdinary;
    // The block covers the second and third paragraphs, both ends included; the first and the last
    // stay outside and must keep style 0.
    state.blockStartPara = head->next;
    state.blockEndPara = head->next->next;
    placeCursor(head->next, 0);

    // The margin set above makes the paragraphs differ from their style, which is what raises the
    // question. A refusal at the first paragraph leaves the whole block alone.
    g_questionLog.answer = 1;
    EXPECT_FALSE(applyStyle(1, false, false, true)) << "declined for the first: the block stays";
    EXPECT_EQ(g_questionLog.questions.size(), 1u);
    EXPECT_EQ(head->next->style, 0);
    EXPECT_EQ(head->next->next->style, 0);

    // Resets the list of questions and the answer together; the new answer lets the application go
    // ahead.
    g_questionLog = QuestionLog{};
    ASSERT_TRUE(applyStyle(1, false, false, true));
    EXPECT_EQ(g_questionLog.questions.size(), 1u) << "only the first paragraph is asked about";
    for (const ParaNode* q : {head->next, head->next->next}) {
        EXPECT_EQ(q->style, 1);
        EXPECT_EQ(getParaShapeOf(q).leftMargin, 700);
        EXPECT_EQ(getParaShapeOf(q).rightMargin, 0) << "the style's fields replace the paragraph's own";
        EXPECT_EQ(getParaShapeOf(q).borderLine, 2) << "its border stays";
        EXPECT_EQ(getCharShape(q->charShape).size, 333);
    }
    EXPECT_EQ(head->style, 0);
    EXPECT_EQ(head->prev->style, 0);
    // The edit state is global and its block points into this text, so the block is switched off
    // before the test ends.
    state.blockMode = kBlockNone;
}

TEST_F(StyleTableTest, BuiltInStylesAreMadeOnceUnderTheirNames) {
    setDocText({"a"});
    EXPECT_EQ(useBuiltinStyle(kStyleFootnote, true, 0), 1);
    // A second request finds the style by its name and returns the same number, so the table stays
    // at two entries.
    EXPECT_EQ(useBuiltinStyle(kStyleFootnote, true, 0), 1);
    EXPECT_EQ(curStyleTable().count, 2);
    EXPECT_EQ(nameOf(1), johabFromUtf8("각주"));
    // The level counts from 0 while the name counts from 1, so level 2 is shown as 3. The style is
    // also applied to the current paragraph.
    useBuiltinStyle(kStyleOutlineLevel, true, 2);
    EXPECT_EQ(nameOf(2), johabFromUtf8("개요 3"));
    EXPECT_EQ(curDocSlot().paraList->style, 2);
    EXPECT_EQ(useBuiltinStyle(12345, true, 0), -1);

    // The same font gets a different index in each group: second in group 0, first in group 1. The
    // line-drawing style must look it up by name per group, giving 1 and 0, and not reuse one
    // index for both.
    registerMenuFont(0, (johabFromUtf8("고딕")).c_str(), 0);
    registerMenuFont(0, (johabFromUtf8("명조")).c_str(), 0);
    registerMenuFont(1, (johabFromUtf8("명조")).c_str(), 0);
    useBuiltinStyle(kStyleLineDraw, true, 0);
    const StyleRec& lines = getStyle(findStyle(johabFromUtf8("선그리기").c_str()));
    EXPECT_EQ(getCharShape(lines.charShape).fonts[0], 1);
    EXPECT_EQ(getCharShape(lines.charShape).fonts[1], 0);
}

TEST_F(StyleTableTest, ListRowsShowTheHotKeyDigitOfTheFirstTenStyles) {
    for (int i = 1; i < 11; ++i)
        addNamedStyle(("style" + std::to_string(i)).c_str(), i, 250);
    // Both names take 6 bytes, the Korean one with 2 bytes for each of its 3 syllables, so the
    // same 13 spaces align the digits. Digits run from 1 to 9 and then 0 for the tenth row; row 10
    // has neither digit nor padding, and a row past the end is empty.
    EXPECT_EQ(formatStyleListRow(0), johabFromUtf8("바탕글") + std::string(13, ' ') + " 1");
    EXPECT_EQ(formatStyleListRow(9), "style9" + std::string(13, ' ') + " 0");
    EXPECT_EQ(formatStyleListRow(10), "style10");
    EXPECT_EQ(formatStyleListRow(11), "");
}

TEST_F(StyleTableTest, TheScrapReusesStylesByNameAndFreesThemByUse) {
    addNamedStyle("본문", 100, 250);
    ParaNode* head = setDocText({"a"});
    restyleParaTo(head, 1);
    ParaNode* copy = makeAsciiPara("a");
    copyParaStyle(head, copy, kStyleIntoScrap);
    const StyleTable& scrap = g_styleTables.tables[kScrapStyles];
    ASSERT_EQ(scrap.count, 1);
    // The scrap's table starts empty and has no default style in front, so the first style copied
    // there gets number 0.
    EXPECT_EQ(copy->style, 0);
    EXPECT_EQ(scrap.useCounts[0], 1);
    // Copying the same style again adds a use and no second entry.
    copyParaStyle(head, copy, kStyleIntoScrap);
    EXPECT_EQ(scrap.count, 1);
    EXPECT_EQ(scrap.useCounts[0], 2);

    // Back into a window that lacks the style: it is added there.
    g_docWindows.curWin = 1;
    ParaNode* pasted = makeAsciiPara("a");
    copyParaStyle(copy, pasted, kStyleIntoWindow);
    EXPECT_EQ(pasted->style, 1);
    EXPECT_EQ(nameOf(1), johabFromUtf8("본문"));
    g_docWindows.curWin = 0;
    // Freeing with the scrap as owner gives back one use, 2 down to 1. The pasted paragraph has no
    // owner and leaves the scrap's count alone.
    freeParaNode(copy, kOwnerScrap);
    freeParaNode(pasted, kOwnerNone);
    EXPECT_EQ(scrap.useCounts[0], 1);
}

} // namespace
} // namespace qel::test
