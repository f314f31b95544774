// Pagination and floating frames: a five-page document with a footnote, a protected block, a page
// break and a wrapping frame gives the expected page table; protection, breaks, columns, page
// settings codes, the page limit, targets, interruption, footnotes across pages, endnotes and the
// frame rules. The test page's text area is 2000 x 4000 units; a line takes 250 plus a 150 gap,
// so a column holds ten lines of eight syllables.
#include "core/pagination.h"

#include "base/error_state.h"
#include "core/bridge/doc_ui_hooks.h"
#include "core/code_pass.h"
#include "core/cursor.h"
#include "core/frame_layout.h"
#include "core/para_edit.h"
#include "core/para_list.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "objects/frame_obj.h"
#include "tests/support/layout_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace qel {
namespace {

using test::ColumnShot;
using test::LayoutTest;
using test::lineTexts;
using test::PaginationShot;
using test::syllables;
using test::takePaginationShot;
using test::Units;
using test::unitsOf;

class PaginationTest : public LayoutTest {
protected:
    // Inserts a code at a unit of a paragraph and returns its first unit.
    TextCode* insertCode(ParaNode* para, int index, int code) {
        int line = 0;
        while (line + 1 < para->lineCount && getLineRec(para, line + 1)->start <= index)
            ++line;
        g_editState.cursorPara = para;
        g_editState.cursorIndex = index;
        g_editState.cursorLine = line;
        EXPECT_TRUE(insCodeAtCursor(code));
        return paraText(para) + index;
    }

    // Replaces the text of a sub-text ring's first paragraph; it takes the test paragraph shape.
    void setRingText(ParaNode* ring, const std::string& text) {
        Units units = unitsOf(text);
        ASSERT_TRUE(insParaBlanks(ring, 0, 0, static_cast<int>(units.size()), 0));
        std::copy(units.begin(), units.end(), paraText(ring));
        setParaShape(ring, m_paraShapeIndex);
    }

    void paginateAll() {
        relayoutAll();
        resetPageTable();
        paginateUpTo(-1, false);
    }

    ColumnShot column(int page, int column = 0) { return takePaginationShot().pages.at(page).columns.at(column); }

    std::pair<int, int> firstOf(int page, int columnIndex = 0) {
        ColumnShot shot = column(page, columnIndex);
        return {shot.firstPara, shot.firstLine};
    }
};

TEST_F(PaginationTest, FivePagesWithAFootnoteABlockAPageBreakAndAWrappingFrame) {
    ParaNode* head = setDocParas({syllables(95, 0), syllables(16, 100), syllables(16, 200), syllables(16, 300),
                                  syllables(8, 400), syllables(24, 500), syllables(80, 600)});
    // P0: a footnote at the start of line 10, so the note is met on page 2.
    NotePayload* note = getCodePayload<NotePayload>(insertCode(head, 80, kCodeNote));
    ASSERT_NE(note, nullptr);
    setRingText(note->text, syllables(16, 700));
    // P1 to P3: one protected block of six lines; P4 ends with a page break.
    paraAt(1)->flags = kParaProtFirst | kParaProtInside;
    paraAt(2)->flags = kParaProtInside;
    paraAt(3)->flags = kParaProtInside | kParaProtLast;
    paraAt(4)->flags = kParaPageBreak;
    // P5: a frame anchored to the paragraph at the right, text wrapping beside it.
    FrameObj* frame = getCodeFrame(insertCode(paraAt(5), 0, kCodeBox));
    ASSERT_NE(frame, nullptr);
    frame->anchorKind = kAnchorPara;
    frame->wrapKind = kFlowWrap;
    frame->hPos = kAlignFrameRight;
    frame->vPos = 0;
    frame->outerWidth = 1000;
    frame->outerHeight = 1000;
    renumberDoc();
    paginateAll();

    EXPECT_FALSE(g_editState.pagination.pending);
    EXPECT_EQ(g_editState.lastPage, 4);
    EXPECT_EQ(g_editState.pagination.pagesDone, 4);
    PaginationShot shot = takePaginationShot();
    ASSERT_EQ(shot.pages.size(), 5u);
    // Page 1: ten lines of P0, the column filled to its bottom (the last line's gap included).
    EXPECT_EQ(shot.pages[0].columns[0], (ColumnShot{0, 0, 0, 9, 4000, 0, 0, nullptr}));
    // Page 2: P0's last two lines over a two-line note area of 650; the block does not fit above it.
    EXPECT_EQ(shot.pages[1].columns[0], (ColumnShot{0, 10, 0, 11, 800, 650, 1, note}));
    // Page 3: the block whole and P4, ended by its page break.
    EXPECT_EQ(shot.pages[2].columns[0], (ColumnShot{1, 0, 4, 0, 2650, 0, 0, nullptr}));
    EXPECT_EQ(shot.pages[2].endKind, kPageEndPageBreak);
    // Page 4: P5 beside and below the frame, then five lines of P6.
    EXPECT_EQ(shot.pages[3].columns[0], (ColumnShot{5, 0, 6, 4, 4000, 0, 0, nullptr}));
    // Page 5: the rest of P6.
    EXPECT_EQ(shot.pages[4].columns[0], (ColumnShot{6, 5, 6, 9, 1850, 0, 0, nullptr}));
    for (int page = 0; page < 5; ++page)
        EXPECT_EQ(shot.pages[page].pageNumber, page + 1);

    const PageRec& page2 = getPageTable()[1];
    EXPECT_EQ(page2.columns[0].notePara, note->text);
    EXPECT_EQ(page2.columns[0].noteLine, 0);

    EXPECT_EQ(frame->page, 3);
    EXPECT_EQ(frame->placedX, 1000);
    EXPECT_EQ(frame->placedY, 0);
    // Three lines beside the 1000-unit frame hold four syllables each, the rest eight.
    ParaNode* framed = paraAt(5);
    EXPECT_EQ(lineTexts(framed), (std::vector<std::string>{"<10>" + syllables(4, 500), syllables(4, 504),
                                                           syllables(4, 508), syllables(8, 512), syllables(4, 520)}));
    for (int line = 0; line < 5; ++line) {
        EXPECT_EQ(getLineRec(framed, line)->y, 400 * line) << line;
        EXPECT_EQ(getLineRec(framed, line)->rightLimit, line < 3 ? 999 : 1999) << line;
    }
    EXPECT_EQ(shot.lineYs[6], (std::vector<int>{2000, 2400, 2800, 3200, 3600, 0, 400, 800, 1200, 1600}));
}

struct KeepCase {
    const char* name;
    int linesBefore;
    int lines;
    uint8_t flags;
    int firstLineOnNextPage;
};

void PrintTo(const KeepCase& c, std::ostream* out) {
    *out << c.name;
}

class WidowOrphanTest : public PaginationTest, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(WidowOrphanTest, KeepsTheFirstAndLastTwoLinesTogether) {
    const KeepCase& c = GetParam();
    setDocParas({syllables(8 * c.linesBefore), syllables(8 * c.lines, 100), "x"});
    paraAt(1)->flags = c.flags;
    paginateAll();
    EXPECT_EQ(firstOf(1), std::make_pair(1, c.firstLineOnNextPage));
}

INSTANTIATE_TEST_SUITE_P(Cases, WidowOrphanTest,
                         ::testing::Values(KeepCase{"TwoLinesMoveTogether", 9, 2, kParaWidowOrphan, 0},
                                           KeepCase{"TwoLinesUnprotectedSplit", 9, 2, 0, 1},
                                           KeepCase{"ThreeLinesMoveWhole", 8, 3, kParaWidowOrphan, 0},
                                           KeepCase{"ThreeLinesUnprotectedSplit", 8, 3, 0, 2},
                                           KeepCase{"TheLastTwoLinesStayTogether", 7, 4, kParaWidowOrphan, 2},
                                           KeepCase{"FourLinesUnprotectedSplit", 7, 4, 0, 3}),
                         [](const ::testing::TestParamInfo<KeepCase>& info) { return std::string(info.param.name); });

TEST_F(PaginationTest, AProtectedBlockMovesWholeToTheNextPage) {
    setDocParas({syllables(40), syllables(24, 100), syllables(24, 200), "x"});
    paginateAll();
    EXPECT_EQ(firstOf(1), std::make_pair(2, 2)) << "unprotected, the lines fill page 1";
    paraAt(1)->flags = kParaProtFirst | kParaProtInside;
    paraAt(2)->flags = kParaProtInside | kParaProtLast;
    paginateAll();
    EXPECT_EQ(firstOf(1), std::make_pair(1, 0));
}

TEST_F(PaginationTest, AProtectedBlockTallerThanThePaperIsSplitLikeText) {
    setDocParas({syllables(40), syllables(80, 100), syllables(80, 200), syllables(80, 300)});
    paraAt(1)->flags = kParaProtFirst | kParaProtInside;
    paraAt(2)->flags = kParaProtInside;
    paraAt(3)->flags = kParaProtInside | kParaProtLast;
    paginateAll();
    EXPECT_EQ(column(0).lastPara, 0) << "the block does not fit after five lines";
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(column(page), (ColumnShot{page, 0, page, 9, page < 3 ? 4000 : 3850, 0, 0, nullptr})) << page;
}

class ColumnPaginationTest : public PaginationTest {
protected:
    int twoColumns() {
        ParaShape shape = baseParaShape();
        shape.columns = 2;
        return internParaShape(shape);
    }
};

TEST_F(ColumnPaginationTest, AColumnBreakMovesOnAPageBreakLeavesTheRestEmpty) {
    ParaNode* head = setDocParas({syllables(8), syllables(4, 100), syllables(4, 200)});
    int shape = twoColumns();
    for (int i = 0; i < 3; ++i)
        setParaShape(paraAt(i), shape);
    head->flags = kParaColumnBreak;
    paraAt(1)->flags = kParaPageBreak;
    paginateAll();
    PaginationShot shot = takePaginationShot();
    ASSERT_EQ(shot.pages.size(), 2u);
    EXPECT_EQ(shot.pages[0].columns[0], (ColumnShot{0, 0, 0, 1, 650, 0, 0, nullptr}));
    EXPECT_EQ(shot.pages[0].columns[1], (ColumnShot{1, 0, 1, 0, 250, 0, 0, nullptr}));
    EXPECT_EQ(shot.pages[0].endKind, kPageEndPageBreak);
    EXPECT_EQ(shot.pages[1].columns[0], (ColumnShot{2, 0, 2, 0, 250, 0, 0, nullptr}));
    EXPECT_EQ(shot.pages[1].columns[1].lastPara, -1) << "the text ended in column 1";
    EXPECT_EQ(g_editState.colWidth, 1000);

    head->flags = kParaPageBreak;
    paraAt(1)->flags = 0;
    paginateAll();
    shot = takePaginationShot();
    EXPECT_EQ(shot.pages[0].columns[1].lastPara, -1) << "the page break leaves column 2 empty";
    EXPECT_EQ(shot.pages[1].columns[0].firstPara, 1);
}

TEST_F(ColumnPaginationTest, NewColumnSettingsStartANewPageAndBreakLinesAtTheNewWidth) {
    setDocParas({syllables(8), syllables(12, 100)});
    ParaNode* second = paraAt(1);
    setParaShape(second, twoColumns());
    second->flags = kParaLayoutBreak;
    relayoutAll();
    ASSERT_EQ(second->lineCount, 2) << "laid out at the first page's width";
    paginateAll();
    PaginationShot shot = takePaginationShot();
    ASSERT_EQ(shot.pages.size(), 2u);
    EXPECT_EQ(shot.pages[0].endKind, kPageEndNewColumns);
    EXPECT_EQ(getPageColumnCount(0), 1);
    EXPECT_EQ(getPageColumnCount(1), 2);
    EXPECT_EQ(shot.pages[1].columns[0].firstPara, 1);
    EXPECT_EQ(second->lineCount, 3) << "broken again at the column width of 1000";
}

TEST_F(PaginationTest, HiddenEmptyParagraphsTakeNoRoomTwicePerColumn) {
    setDocParas({syllables(80), "", "", "", "x"});
    paginateAll();
    EXPECT_EQ(firstOf(1), std::make_pair(1, 0));
    curDocSlot().pageSetup.hideBlankLines = 1;
    paginateAll();
    EXPECT_EQ(column(0).lastPara, 2);
    EXPECT_EQ(firstOf(1), std::make_pair(3, 0)) << "the third empty paragraph moves on";
}

TEST_F(PaginationTest, PageSettingsCodesApplyToTheirPageAndThePagesAfter) {
    std::vector<std::string> texts;
    for (int i = 0; i < 6; ++i)
        texts.push_back(syllables(80, 100 * i));
    setDocParas(texts);
    auto* footer = getCodePayload<HeaderPayload>(insertCode(paraAt(0), 0, kCodeHeader));
    footer->kind = kFooterKind;
    footer->pages = kAllPages;
    TextCode* newNumber = insertCode(paraAt(1), 0, kCodeNewNumber);
    newNumber[2] = 10;
    auto* header = getCodePayload<HeaderPayload>(insertCode(paraAt(2), 0, kCodeHeader));
    header->kind = kHeaderKind;
    header->pages = kEvenPages;
    insertCode(paraAt(3), 0, kCodeOddPageHide);
    TextCode* hide = insertCode(paraAt(4), 0, kCodeOddPageHide);
    hide[1] = 1;
    hide[2] = 5;
    paginateAll();
    PaginationShot shot = takePaginationShot();
    ASSERT_EQ(shot.pages.size(), 6u);
    std::vector<int> numbers;
    for (const auto& page : shot.pages)
        numbers.push_back(page.pageNumber);
    EXPECT_EQ(numbers, (std::vector<int>{1, 10, 11, 13, 14, 15})) << "a new number, then odd from page 4";
    EXPECT_EQ(shot.pages[4].hiddenItems, 5);
    EXPECT_EQ(shot.pages[5].hiddenItems, 0);
    for (int page = 0; page < 6; ++page) {
        EXPECT_EQ(shot.pages[page].headers[2], footer) << page;
        EXPECT_EQ(shot.pages[page].headers[3], footer) << page;
        EXPECT_EQ(shot.pages[page].headers[0], page >= 2 ? header : nullptr) << page;
        EXPECT_EQ(shot.pages[page].headers[1], nullptr) << page;
    }
}

TEST_F(PaginationTest, BeyondThePageLimitErrorIsSetAndTheLastPageTakesTheRest) {
    g_docWindows.pageLimit = kMinPageLimit;
    std::vector<std::string> texts(kMinPageLimit + 5, syllables(80));
    setDocParas(texts);
    paginateAll();
    EXPECT_EQ(g_errorState.code, kErrTooManyPages);
    EXPECT_EQ(g_editState.lastPage, kMinPageLimit - 1);
    EXPECT_FALSE(g_editState.pagination.pending);
    EXPECT_EQ(column(kMinPageLimit - 1).lastPara, kMinPageLimit + 4) << "the last page was filled again";
}

TEST_F(PaginationTest, ALineNoPageHasRoomForBesideItsFrameEndsAtThePageLimit) {
    // The frame takes the whole column down to 3900 wherever its line starts a page, so the line
    // never fits; pagination must still end.
    g_docWindows.pageLimit = kMinPageLimit;
    setDocParas({syllables(80), "x"});
    FrameObj* frame = getCodeFrame(insertCode(paraAt(1), 0, kCodeBox));
    frame->anchorKind = kAnchorPara;
    frame->wrapKind = kFlowOccupy;
    frame->hPos = kAlignFrameLeft;
    frame->outerWidth = 1000;
    frame->outerHeight = 3900;
    renumberDoc();
    paginateAll();
    EXPECT_FALSE(g_editState.pagination.pending);
    EXPECT_EQ(g_errorState.code, kErrTooManyPages);
    EXPECT_EQ(column(kMinPageLimit - 1).lastPara, 1) << "the last page took the line at last";
}

TEST_F(PaginationTest, ARunWithATargetStopsAPageAfterItAndResumes) {
    std::vector<std::string> texts;
    for (int i = 0; i < 12; ++i)
        texts.push_back(syllables(80, 50 * i));
    setDocParas(texts);
    paginateAll();
    PaginationShot full = takePaginationShot();

    markPagesDirty(paraAt(3), 0);
    paginateUpTo(5, false);
    const PaginationState& state = g_editState.pagination;
    EXPECT_TRUE(state.pending);
    EXPECT_TRUE(state.paused);
    EXPECT_EQ(state.pagesDone, 6);
    EXPECT_EQ(state.dirtyPos.para, paraAt(7));
    EXPECT_EQ(state.dirtyPos.page, 7);

    paginateUpTo(4, false);
    EXPECT_EQ(state.pagesDone, 6) << "the target lies behind the pause point";
    paginateUpTo(-1, false);
    EXPECT_FALSE(state.pending);
    EXPECT_EQ(takePaginationShot(), full);
}

TEST_F(PaginationTest, AWaitingKeyStopsABackgroundRunWithoutAPausePoint) {
    std::vector<std::string> texts(8, syllables(80));
    setDocParas(texts);
    paginateAll();
    PaginationShot full = takePaginationShot();

    static int polls = 0;
    polls = 0;
    g_docUiHooks.keyWaiting = [] { return ++polls > 25; };
    markPagesDirty(paraAt(2), 0);
    paginateInBackground();
    EXPECT_TRUE(g_editState.pagination.pending);
    EXPECT_FALSE(g_editState.pagination.paused);
    EXPECT_EQ(g_editState.pagination.dirtyPos.para, paraAt(1));
    g_docUiHooks.keyWaiting = nullptr;
    paginateInBackground();
    EXPECT_FALSE(g_editState.pagination.pending);
    EXPECT_EQ(takePaginationShot(), full);
}

// After an edit, pagination keeps the pages from the first one that begins where it began, after
// everything the edits changed, and repaginates only up to it.
class KeptPagesTest : public PaginationTest {
protected:
    // Five sections of three paragraphs (5, 5 and 3 lines), each ending in a page break: every
    // section takes two pages, the second with room for seven more lines.
    void setSectionedDoc() {
        std::vector<std::string> texts;
        for (int section = 0; section < 5; ++section) {
            texts.push_back(syllables(40, 300 * section));
            texts.push_back(syllables(40, 300 * section + 100));
            texts.push_back(syllables(24, 300 * section + 200));
        }
        setDocParas(texts);
        for (int section = 0; section < 5; ++section)
            paraAt(3 * section + 2)->flags = kParaPageBreak;
        paginateAll();
    }

    // One more line: eight syllables typed at the end of the paragraph.
    void typeALine(ParaNode* para) {
        setCursor(para, para->length - 1);
        Units line = unitsOf(syllables(8, 5000));
        ASSERT_TRUE(insTextRunAtCursor(line.data(), static_cast<int>(line.size())));
    }

    std::vector<uint32_t> pageStamps() {
        std::vector<uint32_t> stamps;
        for (int page = 0; page <= g_editState.lastPage; ++page)
            stamps.push_back(getPageTable()[page].runStamp);
        return stamps;
    }

    // The table and the progress equal those of a pagination from scratch.
    void expectSameAsFromScratch() {
        const PaginationState& state = g_editState.pagination;
        ASSERT_FALSE(state.pending);
        const PaginationShot incremental = takePaginationShot();
        const int pagesDone = state.pagesDone;
        const int lastPageCols = state.lastPageCols;
        const int lastPage = g_editState.lastPage;
        paginateAll();
        EXPECT_EQ(incremental, takePaginationShot()) << test::describeDifference(incremental, takePaginationShot());
        EXPECT_EQ(pagesDone, state.pagesDone);
        EXPECT_EQ(lastPageCols, state.lastPageCols);
        EXPECT_EQ(lastPage, g_editState.lastPage);
    }
};

TEST_F(KeptPagesTest, PagesAfterTheBreaksFallBackInLineAndAfterEveryChangeAreKept) {
    struct Case {
        const char* name;
        std::function<void()> edit;
        int rewrittenFrom; // the pages the run wrote; the others keep their records
        int rewrittenTo;
    };
    const Case cases[] = {
        {"a line more in section 1", [this] { typeALine(paraAt(0)); }, 0, 2},
        {"a line more in sections 1 and 3: section 3 changed too",
         [this] {
             typeALine(paraAt(7));
             typeALine(paraAt(0));
         },
         0, 6},
        // The run starts on the page where the paragraph before the edit ends.
        {"two paragraphs of section 2 joined: its second page begins where it began",
         [this] { joinParaWithNext(paraAt(3), kOwnerDocument); }, 1, 3},
        {"a line typed into a paragraph that is then joined to the one before",
         [this] {
             typeALine(paraAt(4));
             joinParaWithNext(paraAt(3), kOwnerDocument);
         },
         1, 4},
        {"section 4 ended without its page break: nothing falls back in line",
         [this] {
             paraAt(11)->flags = 0;
             markPagesDirty(paraAt(11), 0);
         },
         6, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSectionedDoc();
        const std::vector<uint32_t> before = pageStamps();
        ASSERT_EQ(before.size(), 10u);
        c.edit();
        paginateUpTo(-1, false);
        const std::vector<uint32_t> after = pageStamps();
        const uint32_t run = g_editState.pagination.runStamp;
        for (int page = 0; page < static_cast<int>(after.size()); ++page) {
            const bool rewritten = page >= c.rewrittenFrom && page < c.rewrittenTo;
            EXPECT_EQ(after[static_cast<std::size_t>(page)],
                      rewritten ? run : before.at(static_cast<std::size_t>(page)))
                << "page " << page;
        }
        expectSameAsFromScratch();
    }
}

// One more line in the first paragraph moves every later page break by a line: no page begins
// where it began, and the run lays out every page.
TEST_F(KeptPagesTest, AnEditThatMovesEveryLaterBreakRepaginatesToTheEnd) {
    std::vector<std::string> texts;
    for (int i = 0; i < 10; ++i)
        texts.push_back(syllables(40, 100 * i));
    setDocParas(texts);
    paginateAll();
    ASSERT_EQ(g_editState.lastPage, 4);
    typeALine(paraAt(0));
    paginateUpTo(-1, false);
    const uint32_t run = g_editState.pagination.runStamp;
    for (const uint32_t stamp : pageStamps())
        EXPECT_EQ(stamp, run);
    EXPECT_EQ(firstOf(1), std::make_pair(1, 4));
    EXPECT_EQ(firstOf(5), std::make_pair(9, 4)) << "a page more";
    expectSameAsFromScratch();
}

TEST_F(PaginationTest, ALongFootnoteRunsOnOverTheNextPages) {
    ParaNode* head = setDocParas({syllables(71), syllables(80, 100)});
    NotePayload* note = getCodePayload<NotePayload>(insertCode(head, 64, kCodeNote));
    setRingText(note->text, syllables(160, 300));
    renumberDoc();
    paginateAll();
    PaginationShot shot = takePaginationShot();
    ASSERT_GE(shot.pages.size(), 3u);
    // Page 1: one note line below the text; page 2 holds note lines only; page 3 the rest.
    EXPECT_EQ(shot.pages[0].columns[0], (ColumnShot{0, 0, 0, 8, 3600, 250, 0, note}));
    EXPECT_EQ(shot.pages[1].columns[0].lastPara, -1);
    EXPECT_EQ(shot.pages[1].columns[0].noteHeight, 3850);
    EXPECT_EQ(shot.pages[1].columns[0].noteAnchorPage, 0);
    EXPECT_EQ(shot.pages[2].columns[0].noteHeight, 3450);
    EXPECT_EQ(getPageTable()[1].columns[0].noteLine, 1);
    EXPECT_EQ(getPageTable()[2].columns[0].noteLine, 11);
    EXPECT_EQ(firstOf(2), std::make_pair(1, 0));
    ParaNode* para = nullptr;
    int line = 0;
    EXPECT_EQ(findRestartPage(2, &para, &line), 0) << "page 3's note area belongs to page 1";
}

TEST_F(PaginationTest, AFootnoteMovingToAnotherLineMarksPaginationDirty) {
    // Deleting four letters on line 0 pulls the note's word up from line 1, though no line
    // changes height: the note now belongs to the page before.
    setDocParas({syllables(72), "aaaaaaaa bbbbbbb cc dddddddd ffffffff gggggggg"});
    ParaNode* para = paraAt(1);
    NotePayload* note = getCodePayload<NotePayload>(insertCode(para, 17, kCodeNote));
    setRingText(note->text, "xyz");
    renumberDoc();
    paginateAll();
    ASSERT_EQ(para->lineCount, 4);
    ASSERT_EQ(column(1).noteAnchorPage, 1);
    g_editState.cursorPara = para;
    g_editState.cursorIndex = 0;
    g_editState.cursorLine = 0;
    ASSERT_TRUE(delAtCursor(4, false, true, false));
    ASSERT_EQ(para->lineCount, 4);
    EXPECT_EQ(test::lineTexts(para)[0], "aaaa bbbbbbb <17>cc ");
    EXPECT_TRUE(g_editState.pagination.pending);
    paginateUpTo(-1, false);
    PaginationShot incremental = takePaginationShot();
    EXPECT_EQ(incremental.pages[1].columns[0].noteAnchorPage, 0) << "the note runs on from page 1";
    paginateAll();
    EXPECT_EQ(incremental, takePaginationShot());
}

TEST_F(PaginationTest, EndnotesFollowTheTextAfterAGap) {
    ParaNode* head = setDocParas({syllables(14)});
    NotePayload* note = getCodePayload<NotePayload>(insertCode(head, 14, kCodeNote));
    note->kind = kEndnote;
    setRingText(note->text, syllables(16, 100));
    renumberDoc();
    ASSERT_EQ(g_editState.endnotes, note);
    paginateAll();
    const PaginationState& state = g_editState.pagination;
    EXPECT_FALSE(state.pending);
    EXPECT_EQ(state.endnoteStartPage, 0);
    EXPECT_EQ(state.endnoteStartCol, 0);
    // The text ends at 800 (two lines and the last gap); the endnote follows 360 lower.
    EXPECT_EQ(getLineRec(note->text, 0)->y, 1160);
    EXPECT_EQ(getLineRec(note->text, 1)->y, 1560);
    EXPECT_EQ(column(0).noteHeight, 0) << "endnotes take no footnote area";
}

TEST_F(PaginationTest, EditsMarkPaginationDirtyBeforeAKeptTogetherRange) {
    setDocParas({"p0", "p1", "p2", "p3", "p4", "p5"});
    paraAt(1)->flags = kParaProtFirst | kParaProtInside;
    paraAt(2)->flags = kParaProtInside;
    paraAt(3)->flags = kParaProtInside | kParaProtLast;
    paginateAll();
    markPagesDirty(paraAt(4), 0);
    EXPECT_EQ(g_editState.pagination.dirtyPos.para, paraAt(0));
    paginateUpTo(-1, false);
    paraAt(4)->flags = kParaWidowOrphan;
    markPagesDirty(paraAt(5), 0);
    EXPECT_EQ(g_editState.pagination.dirtyPos.para, paraAt(3)) << "before the widow/orphan paragraph";
    markPagesDirty(paraAt(5), 0);
    EXPECT_EQ(g_editState.pagination.dirtyPos.para, paraAt(3)) << "a later mark keeps the earlier one";
    markPagesDirty(paraAt(0), 0);
    EXPECT_EQ(g_editState.pagination.dirtyPos.para, paraAt(0));
    EXPECT_EQ(g_editState.pagination.dirtyPos.line, 0);
}

TEST_F(PaginationTest, CursorAndPositionQueries) {
    setDocParas({syllables(80), syllables(16, 100), syllables(16, 200)});
    paginateAll();
    LinePos pos = makeTextPos(paraAt(2), 1);
    searchPageTable(pos);
    EXPECT_EQ(pos.page, 1);
    EXPECT_EQ(pos.column, 0);
    g_editState.cursorPara = paraAt(1);
    g_editState.cursorLine = 0;
    EXPECT_TRUE(isCursorParaAtColumnTop());
    EXPECT_FALSE(isCursorOnFirstPage());
    g_editState.cursorPara = paraAt(2);
    EXPECT_FALSE(isCursorParaAtColumnTop());

    // findPosPage paginates a dirty table first.
    Units more = unitsOf(syllables(80, 300));
    g_editState.cursorPara = paraAt(0);
    g_editState.cursorIndex = 0;
    g_editState.cursorLine = 0;
    ASSERT_TRUE(insTextRunAtCursor(more.data(), static_cast<int>(more.size())));
    ASSERT_TRUE(g_editState.pagination.pending);
    pos = makeTextPos(paraAt(2), 1);
    findPosPage(pos);
    EXPECT_EQ(pos.page, 2);
}

TEST_F(PaginationTest, DeletingAParagraphLeavesNothingOfItInTheTable) {
    setDocParas({syllables(80), syllables(80, 100), syllables(40, 200)});
    paginateAll();
    ParaNode* second = paraAt(1);
    deletePara(g_editState.curText, second, kOwnerDocument);
    renumberParas(g_editState.curText, g_editState.curText);
    const PaginationState& state = g_editState.pagination;
    EXPECT_TRUE(state.pending);
    EXPECT_EQ(state.dirtyPos.para, paraAt(0));
    EXPECT_EQ(state.pagesDone, 0);
    paginateUpTo(-1, false);
    PaginationShot incremental = takePaginationShot();
    paginateAll();
    EXPECT_EQ(incremental, takePaginationShot());
}

TEST_F(PaginationTest, AlignAndOverlapRules) {
    EXPECT_EQ(alignFramePos(kAlignFrameLeft, 1000, 300), 0);
    EXPECT_EQ(alignFramePos(kAlignFrameRight, 1000, 300), 700);
    EXPECT_EQ(alignFramePos(kAlignFrameCentre, 1000, 300), 350);
    EXPECT_EQ(alignFramePos(kAlignFrameCentre, 1000, 1300), 0) << "never negative";
    EXPECT_EQ(alignFramePos(kAlignFrameRight, 1000, 1300), 0);
    EXPECT_EQ(alignFramePos(250, 1000, 300), 250);
    EXPECT_TRUE(overlapsRange(0, 10, 10, 20));
    EXPECT_TRUE(overlapsRange(5, 6, 0, 20));
    EXPECT_FALSE(overlapsRange(0, 9, 10, 20));
}

struct FlowCase {
    const char* name;
    uint8_t wrapKind;
    int x;
    int width;
    int left;
    int right;
    int y; // where the line ends up
    bool touched;
    uint8_t editCtx = kEditMainText;
};

void PrintTo(const FlowCase& c, std::ostream* out) {
    *out << c.name;
}

class FrameFlowTest : public PaginationTest, public ::testing::WithParamInterface<FlowCase> {
protected:
    void TearDown() override {
        g_editState.pageFrames = nullptr;
        PaginationTest::TearDown();
    }
};

TEST_P(FrameFlowTest, NarrowsALineBesideAFrameOrMovesItBelow) {
    const FlowCase& c = GetParam();
    curDocSlot().pageSetup.paperWidth = 7000; // a 5000-unit column
    setDocParas({"x"});
    FrameObj frame;
    frame.anchorKind = kAnchorPage;
    frame.wrapKind = c.wrapKind;
    frame.placedX = static_cast<int16_t>(c.x);
    frame.placedY = 0;
    frame.outerWidth = static_cast<int16_t>(c.width);
    frame.outerHeight = 1000;
    frame.page = 0;
    updateFrameYSpan(frame);
    g_editState.pageFrames = &frame;
    g_docWindows.editCtx = c.editCtx;
    LineRec record;
    record.tallest = 250;
    int y = 100;
    bool touched = getLineFrameLimits(0, 0, &y, &record);
    g_docWindows.editCtx = kEditMainText;
    EXPECT_EQ(touched, c.touched);
    EXPECT_EQ(record.leftLimit, c.left);
    EXPECT_EQ(record.rightLimit, c.right);
    EXPECT_EQ(y, c.y);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameFlowTest,
    ::testing::Values(FlowCase{"EqualRoomSendsTheTextLeft", kFlowWrap, 2000, 1000, 0, 1999, 100, true},
                      FlowCase{"MoreRoomOnTheRight", kFlowWrap, 300, 4200, 4500, 4999, 100, true},
                      FlowCase{"NoRoomOnEitherSide", kFlowWrap, 300, 4400, 0, 4999, 1000, true},
                      FlowCase{"AnOccupyFrameTakesTheWholeColumn", kFlowOccupy, 2000, 1000, 0, 4999, 1000, true},
                      FlowCase{"ATransparentFrameNeverNarrows", kFlowTransparent, 2000, 1000, 0, 4999, 100, false},
                      FlowCase{"NotInSubTexts", kFlowWrap, 2000, 1000, 0, 4999, 100, false, kEditSubText}),
    [](const ::testing::TestParamInfo<FlowCase>& info) { return std::string(info.param.name); });

// An object placed as a character in the first of three columns (533 units wide, 200 apart),
// 600 units tall on the column's third line (rows 799 to 1399), as wide as given and indented by
// the paragraph's left margin; the second and third columns each hold two lines. A column the
// object reaches into takes its first line above it (rows 0 to 399 with its gap) and its second
// below it; the others keep their lines at 0 and 400.
struct ReachCase {
    const char* name;
    int width;
    int leftMargin;
    int secondColumnLine1Y;
    int thirdColumnLine1Y;
};

void PrintTo(const ReachCase& c, std::ostream* out) {
    *out << c.name;
}

class ReachingObjectPageTest : public PaginationTest {
protected:
    // The page of the three columns with the object of the width and indent in the first.
    void buildPage(int width, int leftMargin) {
        setDocParas({syllables(4), "", syllables(4, 100), syllables(4, 200)});
        ParaShape shape = baseParaShape();
        shape.columns = 3;
        shape.columnGap = 200;
        const int columns = internParaShape(shape);
        shape.leftMargin = static_cast<int16_t>(leftMargin);
        const int indented = internParaShape(shape);
        for (int i = 0; i < 4; ++i)
            setParaShape(paraAt(i), i == 1 ? indented : columns);
        FrameObj* frame = getCodeFrame(insertCode(paraAt(1), 0, kCodeBox));
        ASSERT_NE(frame, nullptr);
        frame->anchorKind = kAnchorChar;
        frame->outerWidth = static_cast<int16_t>(width);
        frame->outerHeight = 600;
        paraAt(1)->flags = kParaColumnBreak;
        paraAt(2)->flags = kParaColumnBreak;
    }
};

class ReachingObjectTest : public ReachingObjectPageTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(ReachingObjectTest, LinesOfTheColumnsItReachesIntoGoBelowIt) {
    const ReachCase& c = GetParam();
    buildPage(c.width, c.leftMargin);
    renumberDoc();
    paginateAll();
    ASSERT_EQ(g_editState.colWidth, 533);
    ASSERT_EQ(getLineRec(paraAt(1), 0)->y, 800);
    ASSERT_EQ(column(0, 1).firstPara, 2);
    ASSERT_EQ(column(0, 2).firstPara, 3);
    for (int para = 2; para <= 3; ++para) {
        SCOPED_TRACE(para == 2 ? "the second column" : "the third column");
        ASSERT_EQ(paraAt(para)->lineCount, 2);
        EXPECT_EQ(getLineRec(paraAt(para), 0)->y, 0) << "the line above the object stays";
        EXPECT_EQ(getLineRec(paraAt(para), 1)->y, para == 2 ? c.secondColumnLine1Y : c.thirdColumnLine1Y);
    }

    // Text typed in the second column is laid out where pagination puts it.
    g_editState.cursorPara = paraAt(2);
    relayoutPara(paraAt(2), 0);
    paginateUpTo(-1, false);
    EXPECT_EQ(getLineRec(paraAt(2), 1)->y, c.secondColumnLine1Y) << "after an edit";
}

INSTANTIATE_TEST_SUITE_P(Cases, ReachingObjectTest,
                         ::testing::Values(ReachCase{"InsideItsColumn", 533, 0, 400, 400},
                                           ReachCase{"IntoTheGapOnly", 733, 0, 400, 400},
                                           ReachCase{"IntoTheSecondColumn", 734, 0, 1400, 400},
                                           ReachCase{"IntoTheThirdColumn", 1467, 0, 1400, 1400},
                                           ReachCase{"ByItsIndent", 600, 150, 1400, 400}),
                         [](const ::testing::TestParamInfo<ReachCase>& info) { return std::string(info.param.name); });

// A frame anchored to the first line of the second column, 1000 units tall, would stand over the
// object reaching into that column: it stands below it, and the column's second line below both.
TEST_F(ReachingObjectPageTest, AFrameAnchoredInTheColumnStandsBelowIt) {
    buildPage(1467, 0);
    FrameObj* frame = getCodeFrame(insertCode(paraAt(2), 0, kCodeBox));
    ASSERT_NE(frame, nullptr);
    frame->anchorKind = kAnchorPara;
    frame->wrapKind = kFlowOccupy;
    frame->hPos = kAlignFrameLeft;
    frame->vPos = 0;
    frame->outerWidth = 400;
    frame->outerHeight = 1000;
    renumberDoc();
    paginateAll();
    EXPECT_EQ(frame->page, 0);
    EXPECT_EQ(frame->placedX, 733) << "in the second column";
    EXPECT_EQ(frame->placedY, 1400) << "below the object's rows";
    EXPECT_EQ(getLineRec(paraAt(2), 0)->y, 0);
    EXPECT_EQ(getLineRec(paraAt(2), 1)->y, 2400) << "below the frame";
}

class PageFrameTest : public PaginationTest {
protected:
    // Three lines of text, then a paragraph whose page frame stands at y 600, where text already is.
    FrameObj* buildLateFrame() {
        setDocParas({syllables(24), syllables(8, 100)});
        FrameObj* frame = getCodeFrame(insertCode(paraAt(1), 0, kCodeBox));
        frame->anchorKind = kAnchorPage;
        frame->wrapKind = kFlowWrap;
        frame->hPos = kAlignFrameLeft;
        frame->vPos = 600;
        frame->outerWidth = 1000;
        frame->outerHeight = 500;
        renumberDoc();
        return frame;
    }
};

TEST_F(PageFrameTest, AFrameWhosePlaceIsFilledGoesToTheNextPage) {
    FrameObj* frame = buildLateFrame();
    paginateAll();
    EXPECT_EQ(frame->page, 1);
    EXPECT_EQ(frame->placedY, 600);
    EXPECT_EQ(paraText(paraAt(1))[0], kCodeBox) << "the code stays where it was";
}

TEST_F(PageFrameTest, WithTheMoveFramesSettingItsCodeMovesToTheTextBesideIt) {
    curDocSlot().pageSetup.moveFrames = 1;
    FrameObj* frame = buildLateFrame();
    paginateAll();
    EXPECT_EQ(frame->page, 0);
    EXPECT_EQ(frame->placedY, 600);
    EXPECT_EQ(paraText(paraAt(0))[0], kCodeBox) << "moved to the paragraph that begins above the frame";
    EXPECT_NE(paraText(paraAt(1))[0], kCodeBox);
    EXPECT_EQ(paraAt(0)->codeMask & (1u << kCodeBox), 1u << kCodeBox);
    EXPECT_EQ(paraAt(1)->codeMask & (1u << kCodeBox), 0u);
    // Line 1 (y 400 to 649) meets the frame (600 to 1099): it runs right of it.
    EXPECT_EQ(getLineRec(paraAt(0), 1)->leftLimit, 1000);
}

} // namespace
} // namespace qel
