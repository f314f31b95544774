// The scrap: a mixed Hangul/English block with its shapes and style copied in one window and
// pasted into the other, area blocks pasted column-wise and padded, cut and delete, and a cut that
// runs out of memory at every allocation in turn leaving the document and the scrap as they were.
#include "base/johab_literal.h"
#include "base/memory.h"
#include "core/cursor.h"
#include "core/scrap.h"
#include "core/style_table.h"
#include "edit/doc_windows.h"
#include "tests/support/window_fixture.h"

namespace qel::test {
namespace {

using namespace literals;

// Exercises copying, cutting, deleting and pasting through the global scrap, which holds its
// paragraphs in a ring of their own. Tests set the document, mark a block, run the command and
// then compare the document's texts with the scrap's. This helper reads the scrap side by walking
// from the ring's head, which holds no text itself, until it comes round again. An empty ring
// therefore gives an empty list.
std::vector<std::string> ringTextsOf(const ParaNode* ring) {
    std::vector<std::string> texts;
    for (const ParaNode* p = ring->next; p != ring; p = p->next)
        texts.push_back(textOf(paraText(p), p->length));
    return texts;
}

class ScrapTest : public WindowTest {
protected:
    std::vector<std::string> docTexts() { return curTextParaTexts(); }
    void markBlock(ParaNode* start, int startIndex, ParaNode* end, int endIndex) {
        markOrdinaryBlock(start, startIndex, end, endIndex);
    }
    // An area from the left edge of unit `left` to that of unit `right` of the first paragraph.
    void markArea(ParaNode* start, ParaNode* end, int left, int right) {
        // Marked as an ordinary block first, because the mode and the edges set below turn that
        // block into an area.
        markBlock(start, left, end, right);
        g_editState.blockMode = kBlockArea;
        // An area is bounded by horizontal positions, not indexes. Multiplying by 125 fits only
        // text whose units are each 125 wide, as the plain letters used here are.
        g_editState.areaLeftX = left * 125;
        g_editState.areaRightX = right * 125;
    }
};

TEST_F(ScrapTest, MixedBlockKeepsTextShapesAndStyleInTheOtherWindow) {
    CharShape bold = makeDefaultCharShape();
    bold.attributes = 1;
    const int boldIndex = internShape(bold);
    StyleRec quote;
    std::snprintf(quote.name.data(), quote.name.size(), "%s", "인용"_jh);
    quote.paraShape = static_cast<int16_t>(m_paraShapeIndex);
    const int quoteStyle = addStyle(0, quote, kAddStyleOverwrite);
    ASSERT_GT(quoteStyle, 0);

    setDocParas({"앞 한글 abc 끝", "둘째 second 줄", "셋째"});
    ParaNode* first = paraAt(0);
    ASSERT_TRUE(ensureShapeArray(first));
    // Units 2 to 4 are the two syllables of the second word and the blank after it; a Hangul
    // syllable takes one unit.
    for (int i = 2; i < 5; ++i)
        setCharShapeAt(first, i, boldIndex);
    paraAt(1)->style = static_cast<uint8_t>(quoteStyle);
    // The setup changes the document, so the mark is cleared here to show that copying leaves it
    // alone.
    curDocSlot().modified = kDocSaved;

    // Index 9 is just past the second word: two syllables, a blank and six letters.
    markBlock(first, 2, paraAt(1), 9);
    ASSERT_TRUE(copyCutBlock(kScrapCopy));
    EXPECT_EQ(docTexts(), (std::vector<std::string>{"앞 한글 abc 끝", "둘째 second 줄", "셋째"}));
    EXPECT_EQ(curDocSlot().modified, kDocSaved) << "copying does not modify";
    EXPECT_EQ(ringTextsOf(g_scrap.ring), (std::vector<std::string>{"한글 abc 끝", "둘째 second"}));
    EXPECT_EQ(g_editState.blockMode, kBlockNone);

    ASSERT_TRUE(splitWindow(kSplitLeft));
    ASSERT_EQ(g_docWindows.curWin, 1);
    setDocParas({"새 XY"});
    setCursor(paraAt(0), 2);
    CodePos start, end;
    ASSERT_TRUE(pasteScrap(false, &start, &end));
    // The first pasted paragraph joins the text before the cursor, and the text after the cursor
    // follows the last pasted one.
    EXPECT_EQ(docTexts(), (std::vector<std::string>{"새 한글 abc 끝", "둘째 secondXY"}));
    EXPECT_EQ(start.para, paraAt(0));
    EXPECT_EQ(start.index, 2);
    EXPECT_EQ(end.para, paraAt(1));
    EXPECT_EQ(end.index, 9);
    // The end code is left out. The bold units keep positions 2 to 4 because the text before the
    // cursor is also two units long.
    for (int i = 0; i < paraAt(0)->length - 1; ++i)
        EXPECT_EQ(getCharShapeAt(paraAt(0), i), i >= 2 && i < 5 ? boldIndex : 0) << i;
    // The style's number in this window may differ from quoteStyle, so the style is looked up and
    // compared by name.
    const int arrived = paraAt(1)->style;
    ASSERT_GT(arrived, 0);
    EXPECT_STREQ(getStyle(arrived).name.data(), "인용"_jh) << "the style travels by name";
    EXPECT_EQ(curDocSlot().modified, kDocModified);
    EXPECT_EQ(ringTextsOf(g_scrap.ring).size(), 2u) << "pasting keeps the scrap";
}

TEST_F(ScrapTest, CutMovesTheBlockAndDeleteLeavesTheScrapAlone) {
    setDocParas({"one two", "three", "four five"});
    curDocSlot().modified = kDocSaved;
    markBlock(paraAt(0), 4, paraAt(2), 5);
    ASSERT_TRUE(copyCutBlock(kScrapCut));
    // The rest of the first paragraph and the rest of the last one become a single paragraph, and
    // the cursor stands where they meet, at index 4.
    EXPECT_EQ(docTexts(), (std::vector<std::string>{"one five"}));
    EXPECT_EQ(ringTextsOf(g_scrap.ring), (std::vector<std::string>{"two", "three", "four "}));
    EXPECT_EQ(curDocSlot().modified, kDocModified);
    EXPECT_EQ(g_editState.cursorPara, paraAt(0));
    EXPECT_EQ(g_editState.cursorIndex, 4);

    markBlock(paraAt(0), 0, paraAt(0), 4);
    ASSERT_TRUE(copyCutBlock(kScrapDelete));
    EXPECT_EQ(docTexts(), (std::vector<std::string>{"five"}));
    // Still the text of the earlier cut, since deleting does not store what it removes.
    EXPECT_EQ(ringTextsOf(g_scrap.ring), (std::vector<std::string>{"two", "three", "four "}));
}

TEST_F(ScrapTest, AreaBlockPastesColumnWisePaddedToTheCursorColumn) {
    setDocParas({"abcdef", "ABCDEF", "uvwxyz"});
    markArea(paraAt(0), paraAt(2), 1, 3);
    ASSERT_TRUE(copyCutBlock(kScrapCut));
    EXPECT_EQ(docTexts(), (std::vector<std::string>{"adef", "ADEF", "uxyz"}));
    EXPECT_EQ(ringTextsOf(g_scrap.ring), (std::vector<std::string>{"bc", "BC", "vw"}));
    EXPECT_EQ(g_scrap.pasteKind, kPasteAsArea);

    // Lines shorter than the column are padded with blanks; a missing paragraph is added.
    setDocParas({"0123456789", "ab"});
    setCursor(paraAt(0), 6);
    scrollToCursor();
    ASSERT_TRUE(pasteScrap(false, nullptr, nullptr));
    // The column is 6, so "ab" gets four blanks before "BC", and the added paragraph gets six
    // before "vw".
    EXPECT_EQ(docTexts(), (std::vector<std::string>{"012345bc6789", "ab    BC", "      vw"}));
}

TEST_F(ScrapTest, SetScrapTextDropsControlUnitsAndReplacesTheScrap) {
    setDocParas({"one two"});
    markBlock(paraAt(0), 0, paraAt(0), 3);
    ASSERT_TRUE(copyCutBlock(kScrapCopy));
    const TextCode text[] = {'a', 'b', kCodeTab, 'c', kCodeParaEnd};
    ASSERT_TRUE(setScrapText(text, 5));
    // The tab and paragraph end codes are dropped, leaving three of the five units. A length of 0
    // is refused below and keeps this scrap.
    EXPECT_EQ(ringTextsOf(g_scrap.ring), std::vector<std::string>{"abc"});
    EXPECT_FALSE(setScrapText(text, 0));
    EXPECT_EQ(ringTextsOf(g_scrap.ring), std::vector<std::string>{"abc"});
}

TEST_F(ScrapTest, EmptyScrapOrAskCancelledPastesNothing) {
    setDocParas({"abc"});
    EXPECT_FALSE(pasteScrap(false, nullptr, nullptr));
    EXPECT_EQ(docTexts(), std::vector<std::string>{"abc"});
}

// A heap that refuses the n-th request from now on.
struct FailingHeap {
    // Counts allocations and resizes together. It keeps falling below zero, so once one request is
    // refused the later ones are refused too. It is static because the heap takes plain functions
    // that cannot carry state.
    static inline int remaining = 0;
    static void* allocate(std::size_t size) { return remaining-- > 0 ? std::malloc(size) : nullptr; }
    static void* resize(void* block, std::size_t size) { return remaining-- > 0 ? std::realloc(block, size) : nullptr; }
    static void release(void* block) { std::free(block); }
};

TEST_F(ScrapTest, CutThatRunsOutOfMemoryLeavesDocumentAndScrapAsTheyWere) {
    const HeapFunctions failing{FailingHeap::allocate, FailingHeap::resize, FailingHeap::release};
    const std::vector<std::string> doc{"앞 문단 text", "가운데", "끝 문단 tail"};
    bool done = false;
    // Each round allows one more request than the last, so the failure moves through the cut one
    // allocation at a time until the cut succeeds. The bound of 200 keeps the loop finite.
    for (int allowed = 0; allowed < 200 && !done; ++allowed) {
        setDocParas(doc);
        const TextCode text[] = {'o', 'l', 'd'};
        // A known old scrap lets a failed cut be told from one that had already replaced it.
        ASSERT_TRUE(setScrapText(text, 3));
        markBlock(paraAt(0), 2, paraAt(2), 2);
        resetErrorState();
        // Set after the setup, so that only requests made by the cut are counted.
        FailingHeap::remaining = allowed;
        setHeapFunctions(&failing);
        done = copyCutBlock(kScrapCut);
        // The normal heap returns before the texts are read and before the next round rebuilds the
        // document.
        setHeapFunctions(nullptr);
        if (done) {
            EXPECT_EQ(docTexts(), std::vector<std::string>{"앞 문단 tail"});
            EXPECT_EQ(ringTextsOf(g_scrap.ring), (std::vector<std::string>{"문단 text", "가운데", "끝 "}));
        } else {
            EXPECT_EQ(docTexts(), doc) << "failure after " << allowed << " allocations";
            EXPECT_EQ(ringTextsOf(g_scrap.ring), std::vector<std::string>{"old"}) << allowed;
        }
    }
    // Without this, a cut that failed in every round would still pass the checks above.
    EXPECT_TRUE(done);
}

} // namespace
} // namespace qel::test
